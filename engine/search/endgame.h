// The endgame solver. Near the end the search runs in its endgame mode with
// a depth limit beyond the last empty square, so every line ends in a
// finished game scored exactly. This adds three things:
//
// - the win/loss estimate, which in the selective win/loss passes cuts lines
//   whose static values have been clearly won or lost for three plies;
// - the exact solver for seven or fewer empty squares: a lean alpha-beta over
//   a short list of the empty squares (isolated squares first, the hint
//   before them), no table, no evaluation, and a closed-form score for the
//   last empty square. It takes the discs of the position as two bitboards
//   and the list packed one square a byte, makes moves with one flip
//   function per square, and has one instance per number of empty squares;
//   it visits the same moves in the same order as light make-moves on the
//   line indices would;
// - move ordering by a shallow search of each move, which probes the table
//   and can cut the node off outright.
#pragma once

#include "engine/board/move_gen.h"
#include "engine/board/position.h"
#include "engine/engine_context.h"

namespace vantel {

// The mode-1 form of the pruning test for the child at ply q: sets value to
// -8 or +8 when the line is clearly lost or won for White.
void winLossEstimate(EngineContext& ctx, int& value, int q);

// Fills the list of empty squares of a position with at most seven of them:
// the hint first (when empty), then the squares without empty neighbours,
// then the others.
void buildEmptiesList(EngineContext& ctx, const Position& position, int hint);

// Solves history entry k for colour to move, making moves in entry k + 1.
// Fail-hard: the result lies within alpha..beta. bestMove receives the best
// move found (or keeps its value when no move improved).
int solveEndgame(EngineContext& ctx, int k, int alpha, int beta, int colour, int passed,
                 int& bestMove);

// The final score of a position with one empty square (the list holds it),
// colour to move.
int lastEmptyScore(EngineContext& ctx, const Position& position, int colour);

// Orders the list of ply p by a shallow search of each move. Returns +1 when
// a move fails high for White (the caller returns beta), -1 when one fails
// low for Black (the caller returns alpha), with the move in hint; else 0.
int orderByShallowSearch(EngineContext& ctx, PlyMoves& list, int colour, int count, int p,
                         int& hint, int alpha, int beta);

// The number of legal moves of colour in the position (the length of the
// list generateMoves would fill), counted on bitboards.
int legalMoveCount(const Position& position, int colour);

// A search of t plies of history entry p - 1 for colour to move, in the
// scratch plies; t = 0 is the static evaluation.
int shallowSearch(EngineContext& ctx, int colour, int p, int& hint, int alpha, int beta, int t);

}  // namespace vantel
