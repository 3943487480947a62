// Reading and appending training record files.
#include "tools/train/records.h"

#include <cstdio>
#include <cstring>

#include "base/file_io.h"

namespace vantel::train {

Position positionOfRecord(const TrainRecord& record) {
  GameBoard board{};
  for (int sq = 0; sq < 64; ++sq) {
    if (record.black >> sq & 1)
      board[sq] = kBlack;
    else if (record.white >> sq & 1)
      board[sq] = kWhite;
  }
  // Element 64 of the board is the side to move; it has to be set before buildPosition reads the
  // board.
  board[64] = record.sideToMove;
  Position p;
  buildPosition(p, board);
  return p;
}

// Records are written as their raw memory image, so the field layout of TrainRecord is the file
// format.
bool appendRecords(const std::string& path, const std::vector<TrainRecord>& records) {
  // Whole records or nothing: a short write is cut back (see appendWhole).
  return appendWhole(path, std::string_view(reinterpret_cast<const char*>(records.data()),
                                            records.size() * sizeof(TrainRecord)));
}

bool readRecords(const std::string& path, std::vector<TrainRecord>& out, std::string* error) {
  FileReadError readError;
  auto bytes = readWholeFile(path, size_t{4} << 30, &readError);
  if (!bytes) {
    if (error) *error = readError.message;
    return false;
  }
  // Checked before `out` is touched, so a refused file leaves it unchanged. With 24-byte records,
  // a file of 50 bytes is refused for its 2 spare bytes.
  if (bytes->size() % sizeof(TrainRecord) != 0) {
    if (error) *error = path + " is not a whole number of training records";
    return false;
  }
  size_t n = bytes->size() / sizeof(TrainRecord);
  size_t old = out.size();
  out.resize(old + n);
  // An empty file is a success that adds nothing; the test avoids calling memcpy with pointers
  // that may be null.
  if (n > 0) std::memcpy(out.data() + old, bytes->data(), bytes->size());
  return true;
}

}  // namespace vantel::train
