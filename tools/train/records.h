// Training records: a position as two bitboards, the side to move and its
// label, the final disc margin from White's side. `exact` marks labels that
// are an exact solve of the position itself (rather than the result of the
// game it was played in).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/board/position.h"

namespace vantel::train {

struct TrainRecord {
  uint64_t black = 0;
  uint64_t white = 0;
  uint8_t sideToMove = 2;
  int8_t margin = 0;  // White discs minus Black discs at the end, empties to the winner
  uint8_t exact = 0;
  uint8_t reserved = 0;
  uint32_t gameId = 0;
};
static_assert(sizeof(TrainRecord) == 24);

// The record's position as the engine keeps it.
Position positionOfRecord(const TrainRecord& record);

bool appendRecords(const std::string& path, const std::vector<TrainRecord>& records);
// Reads every record of `path` into `out`; false when the file can't be read
// or its size is not a whole number of records, with a reason in `error`.
bool readRecords(const std::string& path, std::vector<TrainRecord>& out,
                 std::string* error = nullptr);

}  // namespace vantel::train
