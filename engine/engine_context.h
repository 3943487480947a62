// The engine's mutable state in one object: evaluation context, the search
// history of positions, the per-ply move lists and the square map of the
// generator, the transposition table, the history tables of move ordering,
// the state of the current search and the endgame solver's list of empty
// squares. The program owns exactly one; tests, benchmarks and training
// tools may create their own (training runs several in parallel).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/board/move_gen.h"
#include "engine/board/position.h"
#include "engine/eval/eval_context.h"
#include "engine/search/search_state.h"
#include "engine/search/transposition_table.h"

namespace vantel {

// Entries of the endgame solver's list of empty squares.
constexpr int kEmptiesListSize = 7;

class SearchHelpers;
class PhasedSearch;

struct EngineContext {
  // Each context draws its own random sequence: the generator is seeded from
  // the clock (tests that need a fixed sequence seed it again).
  EngineContext() { eval.random.seedRandom(clockSeed()); }

  EvalContext eval;
  // One position per ply: entry 0 is the root of the current search. Plies
  // 46 and up double as the scratch area of the shallow ordering searches.
  std::array<Position, kSearchPlies> history{};
  std::array<PlyMoves, kSearchPlies> plyMoves{};
  MoveIndexMap moveIndex{};

  TranspositionTable table;
  // The latest ordering score of a move on each square, by White and by
  // Black, from the mover's side. Never cleared.
  std::array<int32_t, 64> squareScoreWhite{};
  std::array<int32_t, 64> squareScoreBlack{};

  SearchState search;
  // The host of the running driver call (settings, shared flags, clock).
  const SearchHost* host = nullptr;
  // The stop request the search polls, settled once per call by attachHost:
  // the host's own when it names one (a search on a scratch game), else its
  // game's.
  const std::atomic<int32_t>* stopFlag = nullptr;

  // The endgame solver's empty squares (66 for filler or a square in use).
  std::array<uint8_t, kEmptiesListSize> emptiesList{};

  // Parallel search (parallel_search.h): the pool of helper threads when more
  // than one search thread is chosen, and the nodes its helpers searched
  // since the driver's call began. In a helper's own context, helperStop is
  // the pool's flag that ends the helper's search besides the game's stop
  // request.
  std::shared_ptr<SearchHelpers> helpers;
  // The phased model's search (phased_search.h), made on its first use.
  std::shared_ptr<PhasedSearch> phasedSearch;
  uint64_t helperNodeCount = 0;
  const std::atomic<int32_t>* helperStop = nullptr;
  // The positions some thread of the parallel search is searching right now
  // (keyB by keyA & searchingMask); null with one thread.
  std::atomic<uint32_t>* searching = nullptr;
  uint32_t searchingMask = 0;
};

}  // namespace vantel
