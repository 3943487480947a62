// The evaluation's features as the fitter sees them. For a Position, the
// pattern evaluation sums about thirty byte weights of the stage that its
// disc count selects; here each lookup becomes a reference to a parameter of
// the four loaded stages (an averaged stage 4, 5 or 6 counts half on each of
// its two parent stages, as the program averages them at start-up).
//
// Parameters are tied the way the board's symmetries and the colour swap tie
// them: an entry and its mirror image share one parameter, and the entry of
// the colour-swapped pattern takes the negated parameter. Entries equal to
// their own colour-swapped image are fixed at weight 0.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/board/position.h"

namespace vantel::train {

// The byte tables of one stage that the evaluation reads.
enum class Table : uint8_t {
  EdgeX,
  EdgeInner,
  Corner3x3,
  Corner2x5,
  Line3,
  Line4,
  Diag8,
  Diag7,
  Diag6,
  Diag5,
  Count
};
constexpr int kTableCount = static_cast<int>(Table::Count);

struct TableInfo {
  uint32_t entries;       // used entries
  uint32_t imageOffset;   // offset inside a stage of the coefficient image
  float scale;            // bytes per point: 4 or 16
};
const TableInfo& tableInfo(Table t);

// One weight reference of a position: tied parameter id, sign and weight
// (0.5 for a half of an averaged stage, 1 otherwise).
struct FeatureRef {
  uint32_t param;
  float coefficient;
};

// Parameter space: per loaded stage, the tied table entries, then parity and
// tempo.
class ParameterSpace {
 public:
  ParameterSpace();
  uint32_t parameterCount() const { return count_; }
  // Tied parameter of (stage 0..3, table, index) and its sign (+1, -1, or 0
  // for an entry fixed at zero).
  void tie(int stage, Table t, uint32_t index, uint32_t& param, int& sign) const;
  uint32_t parityParam(int stage) const { return parityBase_ + 2 * static_cast<uint32_t>(stage); }
  uint32_t tempoParam(int stage) const { return parityParam(stage) + 1; }

  // Appends the features of `position` to `out` (returns how many).
  size_t features(const Position& position, std::vector<FeatureRef>& out) const;

  // The largest magnitude each parameter can take in the coefficient image:
  // 127 / scale points for a table entry (a byte holds 128 + w * scale),
  // unbounded (infinity) for the parity and tempo floats.
  std::vector<float> bounds() const;

  // Turns fitted parameters into the coefficient image (bytes rounded and
  // clamped, floats as they are).
  std::vector<uint8_t> quantise(const std::vector<float>& params) const;

 private:
  struct TiedEntry {
    uint32_t rep;   // representative index within the table
    int8_t sign;
  };
  std::array<std::vector<TiedEntry>, kTableCount> ties_;
  std::array<std::vector<uint32_t>, kTableCount> paramOfRep_;  // per stage offset added later
  std::array<uint32_t, kTableCount> tableParamCount_{};
  uint32_t stageParams_ = 0;
  uint32_t parityBase_ = 0;
  uint32_t count_ = 0;

  void addLookup(int stage, Table t, uint32_t index, float weight,
                 std::vector<FeatureRef>& out) const;
};

}  // namespace vantel::train
