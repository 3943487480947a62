// Learned weights of the last game stage, kept as floats with their gradient
// statistics, and the gradient learning that moves them towards solved
// results.
//
// The learning tools do not train the byte tables directly. They keep one
// float weight per entry of every evaluated pattern table (plus parity and
// tempo), evaluate positions over those floats (learnEvaluate, the pattern
// evaluation without stage, byte offset or scaling), and in a pass credit
// each solved position's error to every entry the position uses. Each credit
// also goes to the entry's mirror image (same sign) and colour-swapped images
// (opposite sign), so the tables stay symmetric under reflection and
// antisymmetric under exchanging the colours. At the end of a pass every
// entry with enough credits steps against its mean error.
//
// There is one set of learned tables for the run, created zero-filled on
// first use (ensureLearnTables) and never freed; tests may create their own.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/board/position.h"

namespace vantel {

struct LearnEntry {
  float weight = 0;        // evaluation points, kept within -31..+31
  double gradientSum = 0;  // errors credited since the last reset
  int32_t count = 0;       // credits since the last reset, plus the start of 6
};

// The learned tables in the order of the learned-weights file.
enum LearnTableId : int {
  kLearn2x5 = 0,
  kLearn3x3,
  kLearnEdgeX,
  kLearnInnerEdge,
  kLearnLine4,
  kLearnLine3,
  kLearnDiag8,
  kLearnDiag7,
  kLearnDiag6,
  kLearnDiag5,
  kLearnTableCount
};

struct LearnTableInfo {
  const char* name;
  int entries;
  // Line and diagonal tables learn at half the rate of the edge and corner
  // tables and are stored at scale 16 instead of 4.
  bool lineFamily;
};
extern const std::array<LearnTableInfo, kLearnTableCount> kLearnTableInfo;

// Images of one pattern index: the geometric image (same sign), the colour
// image and the colour image of the geometric image (opposite sign).
struct PatternImages {
  int32_t geometric = 0;
  int32_t colour = 0;
  int32_t colourOfGeometric = 0;
};

// Memo tables of the images, one per family. A slot holding 0 has not been
// computed yet (only index 0 really has images 0, and it is recomputed).
struct ImageMemo {
  std::vector<PatternImages> corner3x3;  // 19684
  std::vector<PatternImages> edgeX;      // 59050
  std::vector<PatternImages> innerEdge;  // 59050
  std::vector<PatternImages> line8;      // 6562
  std::vector<PatternImages> diag7;      // 3^7 + 2
  std::vector<PatternImages> diag6;      // 3^6 + 2
  std::vector<PatternImages> diag5;      // 3^5 + 2
  std::vector<int32_t> block2x5Colour;   // 59050
};

struct LearnTables {
  LearnTables();  // zero-filled: weights, sums and counts 0

  std::array<std::vector<LearnEntry>, kLearnTableCount> tables;
  LearnEntry parity;
  LearnEntry tempo;
  ImageMemo memo;

  std::vector<LearnEntry>& table(LearnTableId id) { return tables[static_cast<size_t>(id)]; }
  const std::vector<LearnEntry>& table(LearnTableId id) const {
    return tables[static_cast<size_t>(id)];
  }
};

// The run's learned tables: created zero-filled on the first call, then kept.
LearnTables& ensureLearnTables();

// --- Images of a pattern index (pure functions) ------------------------------

// Base-3 digits k <-> n - 1 - k of an n-digit index.
int32_t reverseDigits(int32_t index, int digits);
// Every digit 1 <-> 2 of an n-digit index.
int32_t swapColours(int32_t index, int digits);
// Inner edge: digits 0..5 reversed among themselves, digits 6..9 likewise.
int32_t reflectInnerEdge(int32_t index);
// Edge with X-squares: digits 0..7 reversed, digits 8 and 9 exchanged.
int32_t reflectEdgeX(int32_t index);
// 3x3 corner: digit 3r + c <-> digit 3c + r.
int32_t transposeCorner3x3(int32_t index);

// The images of `index` in `family` (computed, not memoised). family is one of
// kLearn3x3, kLearnEdgeX, kLearnInnerEdge, kLearnLine4/Line3/Diag8 (8 digits),
// kLearnDiag7, kLearnDiag6, kLearnDiag5. For kLearn2x5 only `colour` is set.
PatternImages computeImages(LearnTableId family, int32_t index);

// --- Evaluation and learning -------------------------------------------------

// The score of `position` in evaluation points from White's side over the
// learned weights: +-400 for a wipe-out, else the sum of the weights of the
// position's features, parity and tempo.
double learnEvaluate(const LearnTables& tables, const Position& position);

// Every entry: gradientSum 0 and count 6; parity and tempo counts 8 (their
// gradient sums are left as they are).
void resetAccumulators(LearnTables& tables);

// Credits `error` (learnEvaluate + 0.5 - 3.2 x margin) to every entry the
// position uses and to their images.
void accumulateGradient(LearnTables& tables, double error, const Position& position);

// One step for every entry with more than 12 credits: weight -= rate x
// gradientSum / count, the high rate from 23 credits on, then clamped to
// -31..+31 (not-a-number becomes -31).
void applyGradients(LearnTables& tables);

// Learning rates (high, low) of each family.
constexpr double kLineRateHigh = 0.0375;
constexpr double kLineRateLow = 0.01125;
constexpr double kEdgeRateHigh = 0.075;
constexpr double kEdgeRateLow = 0.0225;
constexpr float kLearnedWeightLimit = 31.0f;

// Sets every learned weight, and parity and tempo, to 0; sums and counts stay.
void zeroLearnedWeights(LearnTables& tables);

}  // namespace vantel
