// Two small position inputs: a board given as o-x text on the clipboard and
// the list of 12-move openings "outBoards.txt" from which a game is set up
// by number.
//
// O-x text: characters 0..63 are the squares a1, b1, ..., h8 ('O' white,
// 'X' black, anything else empty), character 64 is ignored and character 65
// is 'O' when White is to move (anything else: Black). A shorter text is not
// a position.
//
// "outBoards.txt": records of 24 characters, 12 moves as letter-digit pairs
// from the initial position, one after another. Whitespace between records
// is skipped, so a list with one record per line reads the same.

#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/game/current_game.h"

namespace vantel {

inline constexpr size_t kOxTextLength = 66;
inline constexpr const char* kOpeningListFileName = "outBoards.txt";
inline constexpr int kOpeningRecordMoves = 12;
inline constexpr size_t kOpeningRecordLength = 24;
// Far larger than any list of openings; larger files are refused unread.
inline constexpr size_t kOpeningListReadLimit = 64u << 20;

// The board of an o-x text; nothing when the text is shorter than 66.
std::optional<GameBoard> parseOxPosition(std::string_view text);

enum class OpeningRecordStatus {
  Loaded,        // the game is set up at move 12 of the opening
  FileMissing,   // the list can't be opened; nothing changed
  NoSuchRecord,  // k is below 1 or beyond the last complete record; nothing changed
  BadRecord,     // the record is not 12 legal moves from the initial position; nothing changed
};

struct OpeningRecord {
  OpeningRecordStatus status = OpeningRecordStatus::NoSuchRecord;
  std::array<int, kOpeningRecordMoves> squares{};
};

// Record k (1 = the first) of the list's contents.
OpeningRecord findOpeningRecord(std::string_view contents, int k);

}  // namespace vantel
