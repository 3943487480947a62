// Saving, loading and exporting the learned weights.
#include "tools/devtools/learned_weights.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <vector>

#include "base/file_io.h"
#include "base/portable_io.h"
#include "engine/eval/pattern_weights.h"

namespace vantel {

namespace {

// Converts the learned weights between memory, a headerless file of floats and the engine's stage
// bytes. Since the file names no table, learnedWeightsImage and loadLearnedWeights must walk the
// tables in the same order, with parity and tempo last. Loading changes only the LearnTables
// passed in; exportLearnedWeights carries them into the shared stage weights, and
// applyLearnedWeights chains loading, exporting and writing the coefficients.
void appendFloat(std::string& out, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((bits >> (8 * k)) & 0xFF));
}

// Weights read from the file are kept within the learning's limits; not a
// number becomes the lower limit, as in the gradient step.
float clampedWeight(float w) {
  if (w > kLearnedWeightLimit) return kLearnedWeightLimit;
  if (!(w >= -kLearnedWeightLimit)) return -kLearnedWeightLimit;
  return w;
}

float floatAt(const std::vector<uint8_t>& bytes, size_t index) {
  // The index counts floats, not bytes, and the caller must ensure that all four bytes exist.
  // Assembling them by shifts makes the result independent of the host's byte order and alignment.
  const uint8_t* p = bytes.data() + 4 * index;
  const uint32_t bits = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                        (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The stage table a learned table is exported into.
std::span<uint8_t> stageTableOf(StageWeights& s, LearnTableId id) {
  // The span refers to the storage inside s, so writing through it changes the stage itself.
  switch (id) {
    case kLearn2x5:
      return s.corner2x5Table;
    case kLearn3x3:
      return s.corner3x3Table;
    case kLearnEdgeX:
      return s.edgeXTable;
    case kLearnInnerEdge:
      return s.edgeInnerTable;
    case kLearnLine4:
      return s.line4Table;
    case kLearnLine3:
      return s.line3Table;
    case kLearnDiag8:
      return s.diag8Table;
    case kLearnDiag7:
      return s.diag7Table;
    case kLearnDiag6:
      return s.diag6Table;
    default:
      return s.diag5Table;
  }
}

}  // namespace

std::string toolFilePath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return portable::utf8Of(portable::pathOf(directory) / portable::pathOf(name));
}

std::string learnedWeightsImage(const LearnTables& t) {
  std::string out;
  out.reserve(kLearnedWeightsBytes);
  for (const auto& table : t.tables)
    for (const LearnEntry& e : table) appendFloat(out, e.weight);
  appendFloat(out, t.parity.weight);
  appendFloat(out, t.tempo.weight);
  return out;
}

bool saveLearnedWeights(const LearnTables& t, const std::string& path, std::string* error) {
  return writeFileAtomically(path, learnedWeightsImage(t), error);
}

LearnedLoadStatus loadLearnedWeights(LearnTables& t, const std::string& path) {
  std::FILE* f = portable::openFile(path, "rb");
  if (f == nullptr) return LearnedLoadStatus::Missing;
  // A file too short to hold the weights up to the parity weight is refused
  // before the image buffer is allocated.
  std::error_code sizeError;
  const auto fileSize = std::filesystem::file_size(portable::pathOf(path), sizeError);
  // The smallest accepted file has 219,681 floats, or 878,724 bytes; one byte less gives 219,680 +
  // 1 and is refused. If the size cannot be found, the count of bytes read decides below.
  if (!sizeError && fileSize / 4 + 1 < kLearnedWeightCount) {
    std::fclose(f);
    return LearnedLoadStatus::TooShort;
  }
  std::vector<uint8_t> bytes(kLearnedWeightsBytes);
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  // One to three trailing bytes are dropped here, so a partly written tempo weight counts as
  // absent.
  const size_t floats = got / 4;
  // Everything up to and including the parity weight must be there; only the
  // tempo weight may be missing.
  if (floats + 1 < kLearnedWeightCount) return LearnedLoadStatus::TooShort;
  size_t i = 0;
  for (auto& table : t.tables)
    for (LearnEntry& e : table) e.weight = clampedWeight(floatAt(bytes, i++));
  t.parity.weight = clampedWeight(floatAt(bytes, i++));
  // An absent tempo weight becomes 0 instead of keeping its value from before the load.
  t.tempo.weight = floats >= kLearnedWeightCount ? clampedWeight(floatAt(bytes, i)) : 0.0f;
  return LearnedLoadStatus::Loaded;
}

uint8_t exportedByte(float weight, float scale) {
  // Weight 0 maps to 128, and the extra 0.5 turns truncation into rounding. At scale 4, 1.3 gives
  // 133.7 and so 133, and the limits -31 and +31 give 4 and 252. At scale 16 the byte saturates
  // near -8 and +8.
  const float v = weight * scale + 128.5f;
  // Both range tests must precede the cast, because converting a float outside the range of int is
  // undefined.
  if (!(v >= 0.0f)) return 0;  // negative or not a number
  if (v >= 255.0f) return 255;
  return static_cast<uint8_t>(static_cast<int>(v));  // truncation toward zero
}

void exportLearnedWeights(const LearnTables& t) {
  StageWeights& stage = mutableStageWeights(3);
  for (int k = 0; k < kLearnTableCount; ++k) {
    const auto id = static_cast<LearnTableId>(k);
    const LearnTableInfo& info = kLearnTableInfo[static_cast<size_t>(k)];
    const float scale = info.lineFamily ? 16.0f : 4.0f;
    std::span<uint8_t> out = stageTableOf(stage, id);
    const auto& learned = t.table(id);
    // The loop stops at the shorter of the two tables; stage bytes beyond the learned entries keep
    // their values.
    for (size_t i = 0; i < static_cast<size_t>(info.entries) && i < out.size(); ++i)
      out[i] = exportedByte(learned[i].weight, scale);
  }
  // Parity and tempo are handed over unscaled, without the byte offset.
  stage.parityWeight = t.parity.weight;
  stage.tempoWeight = t.tempo.weight;
}

ApplyLearnedResult applyLearnedWeights(LearnTables& t, const std::string& directory) {
  ApplyLearnedResult result;
  result.load = loadLearnedWeights(t, toolFilePath(directory, kLearnedWeightsFileName));
  // This runs even when the load failed, and then exports whatever weights are in memory;
  // result.load tells the caller which case occurred.
  exportLearnedWeights(t);
  result.coefficientsWritten =
      writeCoefficients(toolFilePath(directory, kCoefficientFileName), &result.error);
  // The averages are derived after the export so that they see the new stage 3, and also when
  // writing the file failed.
  averageDerivedStages();
  return result;
}

}  // namespace vantel
