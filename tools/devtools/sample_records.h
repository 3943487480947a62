// Reading the 19-byte position records of the sample files ("newposE.vtl")
// and of the solved-position file ("newSolvE.vtl"): eight row codes (base-3,
// digit k = column k: 0 empty, 1 white, 2 black; 16-bit little-endian), the
// disc count, the side to move and a value byte.
//
// Records come from files on disk, so a record is checked before use: a row
// code above 6560 or a side to move other than 1 or 2 makes it unusable.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/board/game_board.h"
#include "engine/eval/sampling.h"

namespace vantel {

inline constexpr const char* kEndgameSampleFileName = "newposE.vtl";
inline constexpr const char* kSolvedFileName = "newSolvE.vtl";

inline int recordDiscs(const SampleRecord& r) { return r[16]; }
inline int recordSide(const SampleRecord& r) { return r[17]; }
inline int recordValue(const SampleRecord& r) { return r[18]; }
int recordRowCode(const SampleRecord& r, int row);  // row 0..7

// The board of a record with its side to move; nothing when the record is
// damaged.
std::optional<GameBoard> decodeSampleBoard(const SampleRecord& record);

// The record of a board as the sampler writes it (rows, discs, side, value).
SampleRecord encodeSampleBoard(const GameBoard& board, uint8_t value);

// Reads records one after another; a partial record at the end is not
// returned.
class SampleReader {
 public:
  SampleReader() = default;
  ~SampleReader();
  SampleReader(const SampleReader&) = delete;
  SampleReader& operator=(const SampleReader&) = delete;

  bool open(const std::string& path);
  bool isOpen() const { return file_ != nullptr; }
  bool next(SampleRecord& record);
  void close();

 private:
  std::FILE* file_ = nullptr;
};

// Appends records to a file, opening and closing it per call; false when the
// file cannot be opened or written.
bool appendRecords(const std::string& path, const SampleRecord* records, size_t count);

}  // namespace vantel
