// The engine's mutable state in one object: evaluation context, GameHistory,
// the per-ply move lists and the square map of the generator. The search adds
// its transposition table, history tables, SearchState and EmptiesList here.
// The program owns exactly one; tests, benchmarks and training tools may
// create their own (training runs several in parallel).
#pragma once

#include <array>

#include "engine/board/move_gen.h"
#include "engine/board/position.h"
#include "engine/eval/eval_context.h"

namespace vantel {

struct EngineContext {
  EvalContext eval;
  GameHistory history{};
  std::array<PlyMoves, kPlyCount> plyMoves{};
  MoveIndexMap moveIndex{};
};

}  // namespace vantel
