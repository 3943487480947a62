// The o-x clipboard position and the 12-move opening records.
#include "records/position_inputs.h"

#include "records/record_common.h"

namespace vantel {

namespace {

bool isBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

}  // namespace

// Length is the only check, so a long enough text of other characters still gives a board.
std::optional<GameBoard> parseOxPosition(std::string_view text) {
  if (text.size() < kOxTextLength) return std::nullopt;
  GameBoard board;
  for (int sq = 0; sq < 64; ++sq) {
    char ch = text[static_cast<size_t>(sq)];
    board[sq] = ch == 'O' ? kWhite : ch == 'X' ? kBlack : kEmpty;
  }
  // Index 65 of the text fills slot 64 of the board, the side to move.
  board[64] = text[65] == 'O' ? kWhite : kBlack;
  return board;
}

OpeningRecord findOpeningRecord(std::string_view contents, int k) {
  OpeningRecord record;
  if (k < 1) return record;
  std::string current;
  int index = 0;
  for (char ch : contents) {
    // Blanks are dropped inside a record too, so records are counted purely in runs of 24
    // non-blank characters.
    if (isBlank(ch)) continue;
    current.push_back(ch);
    if (current.size() < kOpeningRecordLength) continue;
    // Leaving before the clear keeps record k in `current` for the replay below.
    if (++index == k) break;
    current.clear();
  }
  if (index != k) return record;  // the list ends before record k is complete

  // Set before the replay so that each early return below reports a bad record; Loaded is reached
  // only after all 12 moves.
  record.status = OpeningRecordStatus::BadRecord;
  GameBoard board = initialBoard();
  for (int i = 0; i < kOpeningRecordMoves; ++i) {
    int sq = parseSquare(current.substr(static_cast<size_t>(2 * i), 2));
    if (sq < 0 || current[static_cast<size_t>(2 * i)] < 'a') return record;  // lower case only
    if (applyMove(sq % 8, sq / 8, board, nullptr) != 1) return record;
    record.squares[static_cast<size_t>(i)] = sq;
  }
  record.status = OpeningRecordStatus::Loaded;
  return record;
}

}  // namespace vantel
