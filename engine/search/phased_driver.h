// The driver's search with the phased model (PhasedSearch): iterative
// deepening with Multi-ProbCut in the midgame; once the depth reaches the end
// of the game, endgame passes at rising confidence (73% .. 99%) and then the
// exact solve, so that the likely result and move are known many empty
// squares before they can be proved. Fixed levels search their nominal
// depth; the timed levels and analysis deepen until the time budget or the
// stop request ends them, and an iteration is only started when it can
// finish in time (longer when the best move has just changed).
//
// With more than one search thread the phased search's helpers search the
// same root beside it, sharing its tables.
//
// The classic tables never come here: their search is the driver's own.
#pragma once

#include "engine/board/game_board.h"
#include "engine/engine_context.h"
#include "engine/search/driver.h"

namespace vantel {

struct PhasedRequest {
  int colour = kBlack;  // the side to move
  int analyse = 0;      // 1: until stopped
  bool timed = false;   // a timed level (the budget is in ctx.search)
  int depth = 1;        // the nominal midgame depth
  bool exact = false;   // solve exactly
  bool winLoss = false; // solve for the verdict only
  bool selective = true;
};

struct PhasedOutcome {
  int move = kNoMoveSquare;
  int score = 0;  // White's view, in the units of `kind`
  ResultKind kind = ResultKind::None;
  int depth = 0;
  int selectivity = 100;
  int aborted = 0;
};

// Whether the driver searches with the phased search: the phased model is in
// force and loaded, the engine is the program's own and no self-play
// sampling runs.
bool phasedSearchApplies(const EngineContext& ctx);

// Searches `board` for request.colour, with the driver's search state of
// ctx (clock, budget, host). Keeps the
// search state's report fields up to date and sends the periodic reports.
PhasedOutcome phasedThink(EngineContext& ctx, const GameBoard& board, const PhasedRequest& request);

}  // namespace vantel
