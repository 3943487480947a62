// The phased evaluation model: one weight set per phase of the game (a phase
// is a number of empty squares, or a few of them), 16-bit weights, and a
// pattern set of eleven groups with 46 instances on the board:
//
//   3x3 corner (4), 2x5 corner (8), edge with both X-squares (4),
//   rows and columns 2, 3 and 4 (4 each), diagonals of 8, 7, 6, 5 and 4
//   squares (2, 4, 4, 4, 4),
//
// plus global features: the mobility of each side, the mover's disc count
// and a constant. Weights are in 1/64 disc from the side to move's view, so
// one table set serves both colours; the board's symmetries that map a
// pattern onto itself share one weight (the "parameters" below), so the
// value of a position does not depend on its orientation.
//
// At run time the model is expanded into direct tables indexed by the
// Position's base-3 line indices (rows, columns, diagonals, 3x3 regions, and
// the edge patterns assembled from two lines), one copy per colour to move.
// The expanded model is loaded once and read-only afterwards.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/board/position.h"

namespace vantel {

// The evaluation models of the Brain menu's "Evaluation" submenu.
constexpr int kEvalModelClassic = 0;
constexpr int kEvalModelPhased = 1;

// One pattern group: its squares in digit order for the first instance (the
// lowest digit first), and how many instances it has on the board.
struct PhasedGroup {
  const char* name;
  int size;
  int instances;
  std::array<uint8_t, 10> squares;
};
constexpr int kPhasedGroupCount = 11;
extern const std::array<PhasedGroup, kPhasedGroupCount> kPhasedGroups;
constexpr int kPhasedInstanceCount = 46;

// The squares of pattern instance `instance` (0..45, group by group) in
// digit order: the order the fast evaluation reads them in.
std::vector<int> phasedInstanceSquares(int instance);
int phasedGroupOfInstance(int instance);

// Global features after the patterns: mobility of the mover (0..63), of the
// opponent (0..63), the mover's disc count (0..64) and a constant.
constexpr int kPhasedMobilityEntries = 64;
constexpr int kPhasedDiscEntries = 65;
constexpr uint32_t kPhasedFeatureMobility = 1;
constexpr uint32_t kPhasedFeatureDiscs = 2;
constexpr uint32_t kPhasedFeatureBias = 4;
constexpr uint32_t kPhasedAllFeatures = 7;

// Entries of one phase's direct tables (every pattern index plus the
// feature entries) and parameters of one phase (after the symmetry ties).
size_t phasedTableEntries();
size_t phasedParameterCount();

// Weights as stored and fitted: `phaseCount` phases of `phaseWidth`
// numbers of empties each (phase = empties / phaseWidth), every phase
// phasedParameterCount() parameters.
struct PhasedWeights {
  int phaseCount = 61;
  int phaseWidth = 1;
  uint32_t features = kPhasedAllFeatures;
  std::vector<int16_t> parameters;  // phaseCount x phasedParameterCount()

  int16_t* phase(int p) { return parameters.data() + static_cast<size_t>(p) * phasedParameterCount(); }
  const int16_t* phase(int p) const {
    return parameters.data() + static_cast<size_t>(p) * phasedParameterCount();
  }
};

// A position's parameters, for fitting and checks: with `own`/`opp` the
// bitboards of the side to move and of its opponent (bit i = square i,
// a1 = 0), writes the parameter index of every pattern instance (46) and of
// each enabled feature into `out` and returns how many it wrote (at most
// kPhasedMaxActive). Reads squares one by one: the slow, plain form.
constexpr int kPhasedMaxActive = kPhasedInstanceCount + 4;
int phasedActiveParameters(uint64_t own, uint64_t opp, uint32_t features,
                           std::array<uint32_t, kPhasedMaxActive>& out);
// The value of that position in 1/64 disc, from the mover's view, by the
// plain form.
int32_t phasedPlainValue(const PhasedWeights& weights, uint64_t own, uint64_t opp);

// The expanded model the search reads.
class PhasedModel {
 public:
  explicit PhasedModel(const PhasedWeights& weights);
  const PhasedWeights& weights() const { return weights_; }
  // The tables of the phase of `empties` for `colour` to move.
  const int16_t* tables(int colour, int empties) const {
    return data_.get() + tableOffset_[colour == 1 ? 0 : 1][static_cast<size_t>(empties)];
  }
  uint32_t features() const { return weights_.features; }

 private:
  PhasedWeights weights_;
  std::unique_ptr<int16_t[]> data_;
  std::array<std::array<size_t, 61>, 2> tableOffset_{};
};

// The position's value from White's side in evaluation points (3.2 points
// per disc), by the fast form over the Position's line indices.
int phasedScore(const PhasedModel& model, const Position& position);

// The value in evaluation points from the mover's view of the position with
// `own` to move against `opp` (bitboards, a1 = bit 0): the same value as
// phasedScore of that position, built from the discs without a Position.
int phasedBitsValue(const PhasedModel& model, uint64_t own, uint64_t opp);

// The line indices of a position as the searches keep them from move to
// move, in two views: `mover` with the side to move's discs as digit 2 and
// the opponent's as 1 (what the model reads), `opponent` with the digits
// exchanged (what the next position's mover view is made from). Slots as
// in Position::lines; slots the model does not read stay 0.
struct PhasedLines {
  uint16_t mover[kLineSlotCount];
  uint16_t opponent[kLineSlotCount];
};
// From the discs: `own` to move against `opp`.
void phasedLinesOf(uint64_t own, uint64_t opp, PhasedLines& out);
// After the mover plays `square` flipping `flips`, and after a pass.
void phasedLinesAfterMove(const PhasedLines& before, int square, uint64_t flips, PhasedLines& after);
void phasedLinesAfterPass(const PhasedLines& before, PhasedLines& after);
// The same value as phasedBitsValue(model, own, opp), read from the lines of
// that position.
int phasedLinesValue(const PhasedModel& model, const PhasedLines& lines, uint64_t own, uint64_t opp);

// The loaded model (null while none is); set at start-up or by the tools.
const PhasedModel* phasedModel();
void setPhasedModel(std::shared_ptr<const PhasedModel> model);

// The file: see docs/phased-model-format.md. Encoding never fails; decoding
// refuses a damaged, truncated or mismatched file with a one-line reason.
std::vector<uint8_t> encodePhasedWeights(const PhasedWeights& weights);
bool decodePhasedWeights(std::span<const uint8_t> bytes, PhasedWeights& out, std::string& reason);

// Reads and decodes `path` and makes it the loaded model. On failure the
// loaded model is unchanged and `error` says "<path>: <reason>".
bool loadPhasedModel(const std::string& path, std::string& error);
// Writes the file atomically; false with a reason in `error` on failure.
bool writePhasedWeights(const std::string& path, const PhasedWeights& weights, std::string& error);

// The default name of the model file beside the classic weights.
constexpr const char* kPhasedModelFileName = "phased.vpe";

}  // namespace vantel
