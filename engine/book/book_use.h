// When the computer-move driver answers from the opening book instead of
// searching. The book is asked only for games from the standard start
// position (and the board the latest New Game set up), never for the Level
// menu's solves; its answer is dropped where the Brain menu's book mode, the
// chosen engine or a low level limits the book to the first few moves.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/board/game_board.h"
#include "engine/board/random.h"
#include "engine/book/book.h"
#include "engine/game/current_game.h"
#include "engine/search/search_state.h"

namespace vantel {

struct BookUse {
  bool asked = false;          // the book was probed
  int value = kNoBookMove;     // the probe's return value (the driver's result)
  int square = kNoMoveSquare;  // the move to play at once, 127 to search
  int candidates = 0;          // the probe's candidate count when a move is played
};

// The book step of the driver for `side` to move on `board` (the root of the
// coming search), with `depthLimit` the depth it set for that search. A book
// move that is not legal on `board` is dropped and the driver searches.
BookUse consultBook(const OpeningBook& book, const CurrentGame& game, Settings& settings, int side,
                    const GameBoard& board, int depthLimit, Random& random,
                    std::optional<uint32_t> seed = std::nullopt);

// A book answer as the driver's book step takes it.
inline BookStepResult toBookStep(const BookUse& use) {
  return {use.asked, use.value, use.square, use.candidates};
}

}  // namespace vantel
