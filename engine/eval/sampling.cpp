// Writing sampled positions: the 19-byte record, the one-shot append of
// samplePosition, the PositionSampler that keeps the four files open during
// a tournament, and the draw that decides which file (if any) gets a record.
#include "engine/eval/sampling.h"

#include <filesystem>

namespace vantel {

const SampleFileRange kSampleFiles[kSampleFileCount] = {
    {"newposB.vtl", 12, 24, 11},
    {"newposMB.vtl", 24, 35, 3},
    {"newposME.vtl", 36, 47, 4},
    {"newposE.vtl", 48, 64, 11},
};

SampleRecord makeSampleRecord(const Position& position, uint8_t value) {
  SampleRecord record{};
  for (int row = 1; row <= 8; ++row) {
    const uint16_t line = position.lines[row];
    record[static_cast<size_t>(2 * (row - 1))] = static_cast<uint8_t>(line & 0xFF);
    record[static_cast<size_t>(2 * (row - 1) + 1)] = static_cast<uint8_t>(line >> 8);
  }
  record[16] = position.discs;
  record[17] = position.sideToMove;
  record[18] = value;
  return record;
}

void samplePosition(const Position& position, const std::string& path, uint8_t value) {
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) return;
  const SampleRecord record = makeSampleRecord(position, value);
  std::fwrite(record.data(), 1, record.size(), file);
  std::fclose(file);
}

PositionSampler::PositionSampler(std::string directory) : directory_(std::move(directory)) {}

PositionSampler::~PositionSampler() { close(); }

std::string PositionSampler::pathOf(int fileIndex) const {
  const char* name = kSampleFiles[fileIndex].name;
  if (directory_.empty()) return name;
  return (std::filesystem::path(directory_) / name).string();
}

void PositionSampler::append(int fileIndex, const Position& position, uint8_t value) {
  if (fileIndex < 0 || fileIndex >= kSampleFileCount) return;
  std::FILE*& file = files_[fileIndex];
  if (!file) {
    file = std::fopen(pathOf(fileIndex).c_str(), "ab");
    if (!file) return;  // skipped silently; tried again at the next record
  }
  const SampleRecord record = makeSampleRecord(position, value);
  const bool written = std::fwrite(record.data(), 1, record.size(), file) == record.size();
  if (std::fflush(file) != 0 || !written) {
    // A failing stream (disk full, file removed) is reopened at the next
    // record rather than left in an error state.
    std::fclose(file);
    file = nullptr;
  }
}

void PositionSampler::close() {
  for (std::FILE*& file : files_) {
    if (file) std::fclose(file);
    file = nullptr;
  }
}

void samplingDraw(const Position& position, Random& random, PositionSampler* sampler) {
  const int r = random.nextRandom() % 2800;
  for (int i = 0; i < kSampleFileCount; ++i) {
    const SampleFileRange& range = kSampleFiles[i];
    if (position.discs < range.minDiscs || position.discs > range.maxDiscs || r > range.maxDraw) {
      continue;
    }
    if (sampler) {
      sampler->append(i, position, kSampledValue);
    } else {
      samplePosition(position, range.name, kSampledValue);
    }
  }
}

}  // namespace vantel
