// Bitboard helpers of the training tools: legal moves, flips and an exact
// endgame solver used to label training positions. Bit i is square i
// (a1 = bit 0, h8 = bit 63). Independent of the engine's line-table code, so
// the labels are a check on the engine as well as its teacher.
#pragma once

#include <bit>
#include <cstdint>

#include "engine/board/game_board.h"

namespace vantel::train {

struct Bits {
  uint64_t own = 0;  // discs of the side to move
  uint64_t opp = 0;
};

uint64_t legalMoves(uint64_t own, uint64_t opp);
uint64_t flipsOf(uint64_t own, uint64_t opp, int square);

// Side to move's exact final disc margin with perfect play (empties to the
// winner). `nodes` counts visited positions.
int solveExact(uint64_t own, uint64_t opp, uint64_t& nodes);
// Best move (square) of an exact solve and its score; -1 when no move (pass
// or game over).
int solveBestMove(uint64_t own, uint64_t opp, int& score, uint64_t& nodes);

Bits bitsOfBoard(const GameBoard& board);  // own = side to move of byte 64
GameBoard boardOfBits(const Bits& b, int sideToMove);

}  // namespace vantel::train
