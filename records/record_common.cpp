// Move-list helpers and bounded file reads for the game records.
#include "records/record_common.h"

#include <cstdio>

#include "base/portable_io.h"

namespace vantel {

std::vector<int> recordedSquares(const MoveList& moves, int limit) {
  std::vector<int> squares;
  // A larger limit is cut to 64, while zero or less skips the loop and gives an empty list.
  if (limit > 64) limit = 64;
  for (int k = 1; k <= limit; ++k) {
    int sq = moves.squareAt(k);
    if (sq < 0) break;
    squares.push_back(sq);
  }
  return squares;
}

std::string moveListText(const MoveList& moves, int limit) {
  std::string text;
  for (int sq : recordedSquares(moves, limit)) text += squareName(sq);
  return text;
}

void setRecordedSquares(MoveList& moves, const std::vector<int>& squares) {
  moves = MoveList{};
  int k = 0;
  for (int sq : squares) {
    if (k == kMaxGameMoves) break;
    // A square off the board ends the list instead of being skipped, so the pairs stay gapless.
    if (sq < 0 || sq > 63) break;
    ++k;
    // Square 19 has column 3 and row 2, which is stored as 'd' and '3'.
    moves.setMove(k, static_cast<uint8_t>('a' + sq % 8), static_cast<uint8_t>('1' + sq / 8));
  }
}

GameBoard replayRecordedMoves(const GameBoard& start, const MoveList& moves, int count) {
  GameBoard board = start;
  int limit = count < 0 ? 64 : (count > 64 ? 64 : count);
  for (int k = 1; k <= limit; ++k) {
    if (moves.letter(k) == 0) {
      // With a negative count the first empty pair ends the line. With a given count an empty pair
      // is passed over but still uses up one of the `count` places.
      if (count < 0) break;
      continue;
    }
    int sq = moves.squareAt(k);
    // A pair that has a letter but names no square is skipped here, whereas recordedSquares ends
    // its line at one.
    if (sq < 0) continue;
    applyMove(sq % 8, sq / 8, board, nullptr);
  }
  return board;
}

namespace {

FileReadStatus readFileImpl(const std::string& path, size_t maxBytes, bool prefixOnly,
                            std::string& bytes) {
  bytes.clear();
  std::FILE* f = portable::openFile(path, "rb");
  if (f == nullptr) return FileReadStatus::CannotOpen;
  char buffer[65536];
  FileReadStatus status = FileReadStatus::Ok;
  for (;;) {
    size_t got = std::fread(buffer, 1, sizeof buffer, f);
    // fread gives 0 both at the end and on an error; the ferror check after the loop tells them
    // apart.
    if (got == 0) break;
    // A file of exactly maxBytes is accepted: with a limit of 100000, reads of 65536 and 34464
    // bytes fit, and one byte more does not.
    if (bytes.size() + got > maxBytes) {
      if (prefixOnly) {
        // The subtraction can't wrap, because `bytes` never grows past maxBytes. The status stays
        // Ok, since a cut is what the prefix reader asks for.
        bytes.append(buffer, maxBytes - bytes.size());
      } else {
        bytes.clear();
        status = FileReadStatus::TooLarge;
      }
      break;
    }
    bytes.append(buffer, got);
  }
  // A read error (a folder opened as a file, a failing disk) is not the end
  // of the file: nothing of it is taken.
  if (std::ferror(f) != 0) {
    bytes.clear();
    status = FileReadStatus::CannotOpen;
  }
  std::fclose(f);
  return status;
}

}  // namespace

FileReadStatus readFileBounded(const std::string& path, size_t maxBytes, std::string& bytes) {
  return readFileImpl(path, maxBytes, false, bytes);
}

FileReadStatus readFilePrefix(const std::string& path, size_t maxBytes, std::string& bytes) {
  return readFileImpl(path, maxBytes, true, bytes);
}

}  // namespace vantel
