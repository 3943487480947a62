// Move ordering. Alpha-beta cuts off more the earlier it meets the best move,
// so every fresh move list is sorted before its moves are tried: by the
// static evaluation after each move near the root, or by the per-square
// scores remembered from earlier evaluations (history ordering) deeper down.
// A list arrives with the hint move (if legal) in entry 1 and the legal
// corners after it; sorting starts at entry 2 when a hint is present, so the
// hint stays first. The shallow-search ordering of the endgame lives in
// endgame.h and uses the same sort and history tables.
#pragma once

#include <array>
#include <cstdint>

#include "engine/board/move_gen.h"
#include "engine/engine_context.h"

namespace vantel {

// The deepest ply ordered by evaluation in the midgame, by depth limit D.
constexpr std::array<uint8_t, 31> evalOrderPly = {0,  0,  1,  1,  2,  3,  4,  5,  6,  6,  7,
                                                  7,  8,  9,  10, 10, 11, 12, 13, 14, 14, 14,
                                                  15, 15, 15, 15, 15, 15, 15, 15, 14};
inline int evalOrderPlyFor(int depthLimit) {
  return depthLimit >= 0 && depthLimit <= 30 ? evalOrderPly[static_cast<size_t>(depthLimit)] : 0;
}

// First list entry to sort: 2 when the list starts with a hint, else 1.
inline int sortStart(int hint) { return hint >= 0 && hint <= 63 ? 2 : 1; }

// Sorts entries start..count by orderScore, highest first: a shell sort with
// gaps 3 and 1 that moves an entry only past strictly smaller scores. The
// order of equal scores is the one this procedure gives (not a stable sort's).
void sortMoves(PlyMoves& list, int start, int count);

// Orders the list of ply p (the moves of history entry p - 1) by the
// evaluation after each move, from the mover's side; remembers each score in
// the mover's history table.
void orderByEvaluation(EngineContext& ctx, PlyMoves& list, int colour, int count, int p, int hint);

// Orders the list by the mover's history table.
void orderByHistory(EngineContext& ctx, PlyMoves& list, int colour, int hint, int count);

}  // namespace vantel
