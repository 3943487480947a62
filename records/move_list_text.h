// Plain move lists: a game written as its moves and nothing else, the way
// players pass games around ("f5d6c3d3c4f4", "F5 D6 C3", "1. f5 d6 2. c3 d3",
// one move a line). Unlike the transcript reader, which looks for a game
// somewhere in arbitrary text and therefore wants a long line before it
// trusts it, this reader takes a text of any length that is a move list as
// a whole, and refuses every other text with the reason.
//
// Accepted: moves as a letter a-h and a digit 1-8 in either case, written
// together or apart; spaces, tabs, line ends, commas and semicolons between
// them; move numbers (1 to 60, each larger than the one before, or the same
// one again with "..." for White's move) followed by nothing, '.', '...', ')'
// or ':'; and "pass", "PA" or "--" where the side to
// move has no legal move (such a pass may also be left out). The moves are
// played from the initial position with Black to move and must all be
// legal; moves after the end of the game are refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/board/game_board.h"

namespace vantel {

// A text longer than this is not taken for a move list.
inline constexpr size_t kMoveListTextLimit = 20000;

struct MoveListReading {
  bool ok = false;
  std::vector<int> squares;  // the moves in order (passes are not moves)
  std::string error;         // when !ok: why the text is not a move list
};

MoveListReading readMoveListText(std::string_view text);

// The reading as the game's move list: the moves as pairs 1..k, move number k.
MoveList moveListOfReading(const MoveListReading& reading);

}  // namespace vantel
