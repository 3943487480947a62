// The alpha-beta search: a recursive, depth-limited minimax over the
// positions of the engine context's history, copy-make per ply. White
// (colour 1) maximises and Black (colour 2) minimises; there is no negamax.
//
// Around the plain recursion: the transposition table gives scores and first
// moves; move lists are ordered by evaluation, history or shallow searches; a
// trial move one ply above the leaves often refutes without generating moves;
// leaves look at the corner reply; forward pruning cuts subtrees whose static
// values are far outside the window unless a corner is in danger; wipe-outs
// and full boards score at once. The same routine serves the midgame
// iterations, the preparatory and shallow ordering searches and the endgame
// solve, which differ only in SearchState; positions with seven or fewer
// empty squares go to the exact solver (endgame.h).
#pragma once

#include <array>
#include <cstdint>

#include "engine/board/position.h"
#include "engine/engine_context.h"
#include "engine/search/search_state.h"

namespace vantel {

// Static pruning margin by disc count.
extern const std::array<uint8_t, 65> pruneMargin;

// Score of a finished game: 3 points per disc of margin, the empty squares
// counted for the winner (+-192 at most).
int finalScore(const Position& position);

// The static value of a leaf, looking at the corner reply of the side to
// move (the position is changed in place when the reply is made).
int leafValue(EngineContext& ctx, Position& position, int mover);

// Whether an X-square of the opponent of x next to an empty corner weighs
// more than `threshold` on the edges (by the edge table of the position's
// stage).
bool cornerDanger(const Position& position, int x, int threshold);

// Forward pruning for the child at ply q (modes 0 and 2), and the win/loss
// estimate in mode 1. Sets value to beta, alpha or an estimate, or leaves it
// at kUnknownValue (search normally).
void pruneTest(EngineContext& ctx, int& value, int alpha, int beta, int q);

// Searches history entry `ply` for colour to move. On entry bestMove is the
// hint (127 for none); on return the best move found. Returns the score, the
// bound at a cut-off, or kAbortScore when stopped.
int searchNode(EngineContext& ctx, int colour, int ply, int alpha, int beta, int& bestMove);

// Sets the search mode; any mode but the midgame also makes the evaluation
// use the pattern engine whatever the engine choice.
inline void setSearchMode(EngineContext& ctx, int mode) {
  ctx.search.searchMode = mode;
  ctx.eval.endgameMode = mode != kModeMidgame;
}

// Connects the context to a host for the searches that follow: settings,
// stop flag, clock and report target. The host must outlive those searches.
void attachHost(EngineContext& ctx, const SearchHost& host);

// The host's process clock.
inline int64_t nowMs(const EngineContext& ctx) { return ctx.host->now(); }

}  // namespace vantel
