// Sorting move lists by evaluation and by the history tables.
#include "engine/search/move_ordering.h"

#include "engine/eval/evaluate.h"

namespace vantel {

namespace {

// Insertion sort over entries a fixed gap apart, both ends inclusive. From start 1, scores 5, 9,
// 7, 8 become 8, 9, 7, 5 with gap 3, then 9, 8, 7, 5 with gap 1.
inline void insertionPass(PlyMoves& list, int start, int count, int gap) {
  for (int i = start + gap; i <= count; ++i) {
    const MoveEntry x = list.e[i];
    const int score = entryOrderScore(x);
    int j = i;
    // The bound keeps j - gap at or after start, so a hint before start is never moved.
    while (j >= start + gap && entryOrderScore(list.e[j - gap]) < score) {
      list.e[j] = list.e[j - gap];
      j -= gap;
    }
    list.e[j] = x;
  }
}

}  // namespace

void sortMoves(PlyMoves& list, int start, int count) {
  insertionPass(list, start, count, 3);
  insertionPass(list, start, count, 1);
}

void orderByEvaluation(EngineContext& ctx, PlyMoves& list, int colour, int count, int p, int hint) {
  const int start = sortStart(hint);
  // Needs p of at least 1, since entry p - 1 is the parent.
  const Position& parent = ctx.history[static_cast<size_t>(p - 1)];
  Position& made = ctx.history[static_cast<size_t>(p)];
  std::array<int32_t, 64>& table = colour == kWhite ? ctx.squareScoreWhite : ctx.squareScoreBlack;
  // The search probes the table for these children (below the last two
  // plies): start fetching their entries now.
  const bool prefetch = ctx.search.useTable && p < static_cast<int>(ctx.search.depthLimit) - 1;
  for (int i = start; i <= count; ++i) {
    // Entry p is scratch here: reset for each move, it ends up holding the position after the last
    // listed move, not the best one.
    made = parent;
    makeMoveFromEntry(made, list.e[i], colour);
    if (prefetch) ctx.table.prefetch(positionKey(made));
    const int value = evaluate(made, ctx.eval);
    const int score = colour == kWhite ? value : -value;
    list.e[i] = withOrderScore(list.e[i], score);
    // Keyed by square alone, so a later evaluation overwrites this score; a skipped hint's square
    // keeps its older one.
    table[static_cast<size_t>(entrySquare(list.e[i]))] = score;
  }
  sortMoves(list, start, count);
}

void orderByHistory(EngineContext& ctx, PlyMoves& list, int colour, int hint, int count) {
  const int start = sortStart(hint);
  const std::array<int32_t, 64>& table =
      colour == kWhite ? ctx.squareScoreWhite : ctx.squareScoreBlack;
  // Nothing is evaluated here: the scores may come from other positions.
  for (int i = start; i <= count; ++i) {
    list.e[i] = withOrderScore(list.e[i], table[static_cast<size_t>(entrySquare(list.e[i]))]);
  }
  sortMoves(list, start, count);
}

}  // namespace vantel
