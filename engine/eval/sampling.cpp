// Writing sampled positions: the 19-byte record, the one-shot append of
// samplePosition, the PositionSampler that keeps the four files open during
// a tournament, and the draw that decides which file (if any) gets a record.
#include "engine/eval/sampling.h"

#include <filesystem>
#include <string_view>

#include "base/file_io.h"
#include "base/portable_io.h"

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

namespace {

std::string_view recordBytes(const SampleRecord& record) {
  return {reinterpret_cast<const char*>(record.data()), record.size()};
}

}  // namespace

// Each record goes in with one write; a short one is cut back, so a full
// disk never leaves a partial record that would misalign the rest.
void samplePosition(const Position& position, const std::string& path, uint8_t value) {
  appendWhole(path, recordBytes(makeSampleRecord(position, value)));
}

PositionSampler::PositionSampler(std::string directory) : directory_(std::move(directory)) {}

PositionSampler::~PositionSampler() { close(); }

std::string PositionSampler::pathOf(int fileIndex) const {
  const char* name = kSampleFiles[fileIndex].name;
  if (directory_.empty()) return name;
  return portable::utf8Of(portable::pathOf(directory_) / portable::pathOf(name));
}

void PositionSampler::append(int fileIndex, const Position& position, uint8_t value) {
  if (fileIndex < 0 || fileIndex >= kSampleFileCount) return;
  int& fd = files_[fileIndex];
  if (fd < 0) {
    fd = portable::openForAppend(pathOf(fileIndex));
    if (fd < 0) return;  // skipped silently; tried again at the next record
  }
  if (!appendWholeToFd(fd, recordBytes(makeSampleRecord(position, value)))) {
    // A failing file (disk full, file removed) is reopened at the next
    // record.
    portable::closeHandle(fd);
    fd = -1;
  }
}

void PositionSampler::close() {
  for (int& fd : files_) {
    if (fd >= 0) portable::closeHandle(fd);
    fd = -1;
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
