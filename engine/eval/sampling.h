// Sampling training positions during self-play. While sampling mode is on,
// each pattern evaluation draws a number and may append the position as a
// 19-byte SampleRecord to one of four files, one per phase of the game:
// "newposB.vtl" (12..24 discs), "newposMB.vtl" (24..35), "newposME.vtl"
// (36..47) and "newposE.vtl" (48..64). Files are only ever appended to; a
// file that cannot be opened is skipped silently.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/board/position.h"
#include "engine/board/random.h"

namespace vantel {

constexpr size_t kSampleRecordBytes = 19;
constexpr uint8_t kSampledValue = 63;

// Rows 1..8 (little-endian base-3, digit k = column k), discs, side to move,
// value.
using SampleRecord = std::array<uint8_t, kSampleRecordBytes>;
SampleRecord makeSampleRecord(const Position& position, uint8_t value);

// Appends one record to `path`, opening and closing the file. Does nothing
// when the file cannot be opened.
void samplePosition(const Position& position, const std::string& path, uint8_t value);

// The four sample files in draw order.
constexpr int kSampleFileCount = 4;
struct SampleFileRange {
  const char* name;
  int minDiscs;
  int maxDiscs;
  int maxDraw;  // sampled when the draw r (0..2799) is at most this
};
extern const SampleFileRange kSampleFiles[kSampleFileCount];

// Keeps the four sample files open in append mode for a tournament, so the
// rare sampled evaluation costs one buffered write and a flush instead of an
// open and a close. Each record is flushed as it is written, so records
// reach the file in order and a crash loses none. A file that cannot be
// opened is tried again at its next record.
class PositionSampler {
 public:
  // Sample files live in `directory` (empty: the working directory).
  explicit PositionSampler(std::string directory = {});
  ~PositionSampler();
  PositionSampler(const PositionSampler&) = delete;
  PositionSampler& operator=(const PositionSampler&) = delete;

  // Appends the record of `position` to sample file `fileIndex` (0..3).
  void append(int fileIndex, const Position& position, uint8_t value);
  // Closes the files (they reopen on the next record).
  void close();
  std::string pathOf(int fileIndex) const;

 private:
  std::string directory_;
  int files_[kSampleFileCount] = {-1, -1, -1, -1};  // descriptors open for appending
};

// The sampling draw of one evaluation: r = nextRandom() mod 2800; every file
// whose disc range holds the position's discs and whose draw limit r meets
// gets a record with kSampledValue (through `sampler`, or opened per record
// in the working directory when `sampler` is null).
void samplingDraw(const Position& position, Random& random, PositionSampler* sampler);

}  // namespace vantel
