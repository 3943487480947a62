// The PatternWeights block: loading stages 0..3 from the weight archive,
// binding the seven StageWeights records, averaging the derived stages and
// writing the coefficient image back out.
#include "engine/eval/pattern_weights.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/file_io.h"
#include "engine/eval/weight_archive.h"

namespace vantel {

const char* const kWeightLoadErrorText =
    "Error Loading Pattern Weights from Pattern.pwa. Vantel will not play properly.";

namespace {

// One zero-filled block for the life of the program: room for eight stages
// plus 16 bytes; stage k starts at k x kStageBytes.
alignas(64) uint8_t gBlock[kPatternWeightsBlockBytes];

constexpr uint8_t* stageBase(int stage) {
  return gBlock + static_cast<size_t>(stage) * kStageBytes;
}

template <size_t N>
constexpr std::span<uint8_t, N> viewAt(int stage, size_t offset) {
  return std::span<uint8_t, N>(stageBase(stage) + offset, N);
}

// A float weight far outside any sensible range would make the integer
// parity and tempo terms overflow; such values (and NaN) are treated as 0.
constexpr float kFloatWeightLimit = 1.0e6f;
float sanitizedWeight(float value) {
  return std::isfinite(value) && std::fabs(value) <= kFloatWeightLimit ? value : 0.0f;
}

float readFloatLE(const uint8_t* bytes) {
  uint32_t bits = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                  (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  return std::bit_cast<float>(bits);
}

void writeFloatLE(uint8_t* bytes, float value) {
  uint32_t bits = std::bit_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// The record of a stage with the given floats.
constexpr StageWeights stageRecord(int stage, float parity, float tempo) {
  return StageWeights{
      viewAt<kEdgeXBytes>(stage, kEdgeXOffset),
      viewAt<kEdgeInnerBytes>(stage, kEdgeInnerOffset),
      viewAt<kCorner3x3Bytes>(stage, kCorner3x3Offset),
      viewAt<kCorner2x5Bytes>(stage, kCorner2x5Offset),
      viewAt<kLine3Bytes>(stage, kLine3Offset),
      viewAt<kLine4Bytes>(stage, kLine4Offset),
      viewAt<kDiag8Bytes>(stage, kDiag8Offset),
      viewAt<kDiag7Bytes>(stage, kDiag7Offset),
      viewAt<kDiag6Bytes>(stage, kDiag6Offset),
      viewAt<kDiag5Bytes>(stage, kDiag5Offset),
      viewAt<kDiag4Bytes>(stage, kDiag4Offset),
      parity,
      tempo,
  };
}

// Binds a stage to its bytes, copying the two floats from the block.
StageWeights boundStage(int stage) {
  return stageRecord(stage, sanitizedWeight(readFloatLE(stageBase(stage) + kParityWeightOffset)),
                     sanitizedWeight(readFloatLE(stageBase(stage) + kTempoWeightOffset)));
}

// The records of the empty block, bound before any code runs.
constexpr PatternWeights emptyWeights() {
  return PatternWeights{{stageRecord(0, 0, 0), stageRecord(1, 0, 0), stageRecord(2, 0, 0),
                         stageRecord(3, 0, 0), stageRecord(4, 0, 0), stageRecord(5, 0, 0),
                         stageRecord(6, 0, 0)}};
}

void bindStages() {
  for (int stage = 0; stage < kStageCount; ++stage)
    patternWeights.stages[stage] = boundStage(stage);
}

template <size_t N>
void averageTable(std::span<uint8_t, N> target, std::span<const uint8_t, N> first,
                  std::span<const uint8_t, N> second, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    target[i] = static_cast<uint8_t>((static_cast<unsigned>(first[i]) + second[i]) >> 1);
  }
}

}  // namespace

constinit PatternWeights patternWeights = emptyWeights();

void clearPatternWeights() {
  std::memset(gBlock, 0, sizeof gBlock);
  bindStages();
}

int loadPatternWeights(const std::string& archivePath) {
  std::memset(gBlock, 0, sizeof gBlock);
  size_t decoded = 0;
  int result = readArchiveMember(archivePath, std::span<uint8_t>(gBlock, sizeof gBlock), &decoded);
  // A truncated image would leave the tail of the tables zero and skew every
  // evaluation without a word: only the empty image or a whole one loads.
  if (result == 1 && decoded != 0 && decoded < kCoefficientImageBytes) result = 0;
  if (result == 1) {
    // Only stages 0..3 come from the image; the derived stages start empty.
    if (decoded > kCoefficientImageBytes) {
      std::memset(gBlock + kCoefficientImageBytes, 0, sizeof gBlock - kCoefficientImageBytes);
    }
  } else {
    // A failed decode may have written part of an image: play on zero weights.
    std::memset(gBlock, 0, sizeof gBlock);
  }
  bindStages();
  return result == 1 ? 1 : 0;
}

void loadCoefficientImage(std::span<const uint8_t> image) {
  std::memset(gBlock, 0, sizeof gBlock);
  const size_t n = std::min(image.size(), kCoefficientImageBytes);
  if (n > 0) std::memcpy(gBlock, image.data(), n);
  bindStages();
}

void averageStages(int target, int first, int second) {
  StageWeights& t = patternWeights.stages[target];
  const StageWeights& a = patternWeights.stages[first];
  const StageWeights& b = patternWeights.stages[second];
  averageTable<kEdgeXBytes>(t.edgeXTable, a.edgeXTable, b.edgeXTable, 59050);
  averageTable<kEdgeInnerBytes>(t.edgeInnerTable, a.edgeInnerTable, b.edgeInnerTable, 59050);
  averageTable<kCorner3x3Bytes>(t.corner3x3Table, a.corner3x3Table, b.corner3x3Table, 19684);
  averageTable<kCorner2x5Bytes>(t.corner2x5Table, a.corner2x5Table, b.corner2x5Table, 59050);
  averageTable<kLine3Bytes>(t.line3Table, a.line3Table, b.line3Table, 6562);
  averageTable<kLine4Bytes>(t.line4Table, a.line4Table, b.line4Table, 6562);
  averageTable<kDiag8Bytes>(t.diag8Table, a.diag8Table, b.diag8Table, 6562);
  averageTable<kDiag7Bytes>(t.diag7Table, a.diag7Table, b.diag7Table, 2188);
  averageTable<kDiag6Bytes>(t.diag6Table, a.diag6Table, b.diag6Table, 729);
  averageTable<kDiag5Bytes>(t.diag5Table, a.diag5Table, b.diag5Table, 243);
  t.parityWeight = (a.parityWeight + b.parityWeight) * 0.5f;
  t.tempoWeight = (a.tempoWeight + b.tempoWeight) * 0.5f;
}

void averageDerivedStages() {
  averageStages(4, 0, 1);
  averageStages(5, 1, 2);
  averageStages(6, 2, 3);
}

void coefficientImage(std::span<uint8_t, kCoefficientImageBytes> out) {
  for (int stage = 0; stage < kLoadedStageCount; ++stage) {
    uint8_t* dst = out.data() + static_cast<size_t>(stage) * kStageBytes;
    const StageWeights& s = patternWeights.stages[stage];
    auto put = [dst](size_t offset, std::span<const uint8_t> table) {
      std::memcpy(dst + offset, table.data(), table.size());
    };
    put(kEdgeXOffset, s.edgeXTable);
    put(kEdgeInnerOffset, s.edgeInnerTable);
    put(kCorner3x3Offset, s.corner3x3Table);
    put(kCorner2x5Offset, s.corner2x5Table);
    put(kLine3Offset, s.line3Table);
    put(kLine4Offset, s.line4Table);
    put(kDiag8Offset, s.diag8Table);
    put(kDiag7Offset, s.diag7Table);
    put(kDiag6Offset, s.diag6Table);
    put(kDiag5Offset, s.diag5Table);
    put(kDiag4Offset, s.diag4Table);
    writeFloatLE(dst + kParityWeightOffset, s.parityWeight);
    writeFloatLE(dst + kTempoWeightOffset, s.tempoWeight);
  }
}

bool writeCoefficients(const std::string& path, std::string* error) {
  std::vector<uint8_t> image(kCoefficientImageBytes);
  coefficientImage(std::span<uint8_t, kCoefficientImageBytes>(image.data(), image.size()));
  return writeFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()), error);
}

}  // namespace vantel
