// The pattern weights: seven StageWeights over one block of bytes.
//
// Each stage holds eleven byte tables and two float weights. A byte b stands
// for the weight (b - 128) / scale in evaluation points (scale 4 for the edge
// and corner tables, 16 for the line and diagonal tables). Stages 0..3 come
// from the coefficient image decoded out of the weight archive; stages 4, 5
// and 6 are byte-wise averages of stages (0, 1), (1, 2) and (2, 3).
//
// The block and the records are global: filled at start-up and read-only
// afterwards, except stage 3 (rewritten by the learning tools, followed by
// averageStages) and explicit reloads by tools and tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vantel {

// Storage sizes and offsets of the tables inside one stage of the
// coefficient image ("newcoeff.dat").
constexpr size_t kEdgeXBytes = 59100;
constexpr size_t kEdgeInnerBytes = 59100;
constexpr size_t kCorner3x3Bytes = 19684;
constexpr size_t kCorner2x5Bytes = 59100;
constexpr size_t kLine3Bytes = 6562;
constexpr size_t kLine4Bytes = 6562;
constexpr size_t kDiag8Bytes = 6562;
constexpr size_t kDiag7Bytes = 2200;
constexpr size_t kDiag6Bytes = 730;
constexpr size_t kDiag5Bytes = 245;
constexpr size_t kDiag4Bytes = 85;

constexpr size_t kEdgeXOffset = 0;
constexpr size_t kEdgeInnerOffset = kEdgeXOffset + kEdgeXBytes;          // 59100
constexpr size_t kCorner3x3Offset = kEdgeInnerOffset + kEdgeInnerBytes;  // 118200
constexpr size_t kCorner2x5Offset = kCorner3x3Offset + kCorner3x3Bytes;  // 137884
constexpr size_t kLine3Offset = kCorner2x5Offset + kCorner2x5Bytes;      // 196984
constexpr size_t kLine4Offset = kLine3Offset + kLine3Bytes;              // 203546
constexpr size_t kDiag8Offset = kLine4Offset + kLine4Bytes;              // 210108
constexpr size_t kDiag7Offset = kDiag8Offset + kDiag8Bytes;              // 216670
constexpr size_t kDiag6Offset = kDiag7Offset + kDiag7Bytes;              // 218870
constexpr size_t kDiag5Offset = kDiag6Offset + kDiag6Bytes;              // 219600
constexpr size_t kDiag4Offset = kDiag5Offset + kDiag5Bytes;              // 219845
constexpr size_t kParityWeightOffset = kDiag4Offset + kDiag4Bytes;       // 219930
constexpr size_t kTempoWeightOffset = kParityWeightOffset + 4;           // 219934
constexpr size_t kStageBytes = kTempoWeightOffset + 4;                   // 219938

constexpr int kStageCount = 7;
constexpr int kLoadedStageCount = 4;                                        // stages 0..3
constexpr size_t kCoefficientImageBytes = kLoadedStageCount * kStageBytes;  // 879752
constexpr size_t kPatternWeightsBlockBytes = 8 * kStageBytes + 16;          // 1759520

// One stage's weights: views of its tables inside the block and the two
// float weights held by value.
struct StageWeights {
  std::span<uint8_t, kEdgeXBytes> edgeXTable;
  std::span<uint8_t, kEdgeInnerBytes> edgeInnerTable;
  std::span<uint8_t, kCorner3x3Bytes> corner3x3Table;
  std::span<uint8_t, kCorner2x5Bytes> corner2x5Table;
  std::span<uint8_t, kLine3Bytes> line3Table;
  std::span<uint8_t, kLine4Bytes> line4Table;
  std::span<uint8_t, kDiag8Bytes> diag8Table;
  std::span<uint8_t, kDiag7Bytes> diag7Table;
  std::span<uint8_t, kDiag6Bytes> diag6Table;
  std::span<uint8_t, kDiag5Bytes> diag5Table;
  std::span<uint8_t, kDiag4Bytes> diag4Table;
  float parityWeight;
  float tempoWeight;
};

// The seven stages, numbered 0..6, always bound to the block.
struct PatternWeights {
  StageWeights stages[kStageCount];
};
extern PatternWeights patternWeights;

inline const StageWeights& stageWeights(int stage) { return patternWeights.stages[stage]; }
// Writable access for the learning tools (stage 3) and tests.
inline StageWeights& mutableStageWeights(int stage) { return patternWeights.stages[stage]; }

// The text of the start-up message when the archive cannot be loaded.
extern const char* const kWeightLoadErrorText;

// Clears the block, decodes the archive's coefficient image into stages 0..3
// and binds the seven records (floats copied from each stage's bytes).
// Returns 1 on success; otherwise (also for an image shorter than
// kCoefficientImageBytes that is not empty) the block stays zero and the
// caller reports kWeightLoadErrorText. Does not average.
int loadPatternWeights(const std::string& archivePath);

// Like a successful loadPatternWeights from an image in memory: clears the
// block, copies `image` (at most kCoefficientImageBytes) into stages 0..3 and
// binds the records. For tools and tests.
void loadCoefficientImage(std::span<const uint8_t> image);

// Clears every stage and float to zero (the state of a failed load).
void clearPatternWeights();

// target := byte-wise average (rounding down) of first and second over the
// evaluated tables, and the mean of their floats. diag4Table is untouched.
void averageStages(int target, int first, int second);
// The three start-up averages: (4, 0, 1), (5, 1, 2), (6, 2, 3).
void averageDerivedStages();

// The coefficient image of stages 0..3 (tables with their full storage, then
// each stage's floats from its record).
void coefficientImage(std::span<uint8_t, kCoefficientImageBytes> out);
// Writes that image to `path` ("newcoeff.dat") atomically. Returns false on
// failure, with a one-line reason in `error` when given.
bool writeCoefficients(const std::string& path = "newcoeff.dat", std::string* error = nullptr);

}  // namespace vantel
