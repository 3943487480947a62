// Saved games (".vt3"): everything needed to continue or review a game.
//
// Layout (binary, 16-bit numbers little-endian):
//   0    1    current move number n (signed byte)
//   1    1    reserved, 0
//   2    122  recorded moves 1..61 as letter-digit pairs, the pair after the
//             last move empty
//   124  64   the start board's squares (0 empty, 1 white, 2 black)
//   188  1    the start board's side to move (1 white, 2 black)
//   189  ...  black name and "\n", white name and "\n"
//   ...       comment records up to the end: move number (0..62), length L,
//             then L bytes of text; only non-empty comments are written
//
// Reading is defensive: a file shorter than the fixed 189 bytes or with a
// start board holding anything but 0, 1, 2 (side 1 or 2) is refused and the
// game is left alone; the recorded line ends at the first malformed pair and
// at 60 moves; n is kept within 0 .. the recorded count; a start board of
// exactly four discs becomes the initial position with Black to move; a name
// line missing at the end of the file keeps the previous name, one without
// its line end is taken whole, one of 200 characters or more is cut to 199;
// comment texts longer than 999 characters are cut to 999 (the rest is
// skipped, not read as record heads); records numbered above 62 are skipped
// with their text; a record cut short by the end of the file keeps the text
// that is there.

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/board/game_board.h"
#include "engine/game/current_game.h"

namespace vantel {

inline constexpr size_t kSavedGameFixedBytes = 189;
inline constexpr int kLastSavedComment = 62;
// Far larger than any saved game (names and 63 comments of 999 characters
// take under 64 KB); larger files are refused unread.
inline constexpr size_t kSavedGameReadLimit = 8u << 20;

// The parts of the current game that a saved game holds.
struct SavedGame {
  MoveList moves{};
  GameBoard startBoard = initialBoard();
  std::string blackName;
  std::string whiteName;
  std::array<std::string, kCommentCount> comments{};
};

SavedGame savedGameOf(const CurrentGame& game);

// The bytes of the saved-game file. Names are cut to 199 characters, line
// ends inside a name become spaces; comments are cut to 999 characters.
std::string encodeSavedGame(const SavedGame& game);

struct SavedGameDecode {
  bool ok = false;
  std::string error;       // why the file was refused
  bool truncated = false;  // the file ended inside a name line or a record
  int commentRecords = 0;  // records read (including skipped ones)
};

// Reads a saved game over `game`, which holds the values to keep for parts
// the file doesn't supply. On refusal `game` is unchanged.
SavedGameDecode decodeSavedGame(std::string_view bytes, SavedGame& game);

}  // namespace vantel
