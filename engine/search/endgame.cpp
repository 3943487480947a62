// The win/loss estimate, the exact solver over the list of empty squares,
// the last-empty-square score, and the shallow-search move ordering.
#include "engine/search/endgame.h"

#include <utility>

#include "engine/board/line_tables.h"
#include "engine/eval/evaluate.h"
#include "engine/eval/pattern_tables.h"
#include "engine/search/move_ordering.h"
#include "engine/search/search.h"

namespace vantel {

void winLossEstimate(EngineContext& ctx, int& value, int q) {
  const SearchState& st = ctx.search;
  Position& child = ctx.history[static_cast<size_t>(q)];
  if (st.selectiveWinLoss != 1 || st.winLossRequested != 1 || child.discs >= 56) return;
  const int e0 = evaluate(child, ctx.eval);
  child.staticEval = static_cast<int16_t>(e0);
  if (q < 3) return;
  const Position& parent = ctx.history[static_cast<size_t>(q - 1)];
  const int e1 = parent.staticEval;
  const int e2 = ctx.history[static_cast<size_t>(q - 2)].staticEval;
  const int m = st.winLossMargin;
  if (e0 < -m && e1 < -m && e2 - 5 < -m &&
      (child.cornerReply == kNoSquare || child.sideToMove != kWhite) &&
      !cornerDanger(child, kBlack, 68) && !cornerDanger(parent, kBlack, 68)) {
    value = -8;
  } else if (e0 > m && e1 > m && e2 + 5 > m &&
             (child.cornerReply == kNoSquare || child.sideToMove != kBlack) &&
             !cornerDanger(child, kWhite, 68) && !cornerDanger(parent, kWhite, 68)) {
    value = 8;
  }
}

void buildEmptiesList(EngineContext& ctx, const Position& position, int hint) {
  auto& list = ctx.emptiesList;
  auto& grid = ctx.emptyStampGrid;
  list.fill(kNoSquare);
  ctx.emptyStamp += 1;
  if (ctx.emptyStamp == 0) {
    // The counter wrapped: old stamps could match again, so start afresh.
    for (auto& row : grid) row.fill(0);
    ctx.emptyStamp = 1;
  }
  const uint32_t stamp = ctx.emptyStamp;
  int rows[9];
  for (int r = 1; r <= 8; ++r) rows[r] = position.lines[kRowSlot + r];
  int n = 0;
  auto append = [&list, &n](int square) {
    if (n < kEmptiesListSize) list[static_cast<size_t>(n++)] = static_cast<uint8_t>(square);
  };
  constexpr int kPow3[8] = {1, 3, 9, 27, 81, 243, 729, 2187};

  // Corners first (not stamped): a1, h1 when it is the only empty square
  // left in row 1, then a8 and h8 likewise.
  for (int r : {1, 8}) {
    const int base = 8 * (r - 1);
    if (lowestEmptyDigit[rows[r]] == 1) {
      append(base);
      rows[r] += kPow3[0];
    }
    if (lowestEmptyDigit[rows[r]] == 8) {
      append(base + 7);
      rows[r] += kPow3[7];
    }
  }
  // The remaining empty squares in square order, stamped.
  for (int r = 1; r <= 8; ++r) {
    for (int o = lowestEmptyDigit[rows[r]]; o != 0; o = lowestEmptyDigit[rows[r]]) {
      append(8 * (r - 1) + o - 1);
      grid[static_cast<size_t>(r)][static_cast<size_t>(o)] = stamp;
      rows[r] += kPow3[o - 1];
    }
  }

  int start = 0;
  for (int i = 0; i < kEmptiesListSize; ++i) {
    if (list[static_cast<size_t>(i)] == hint && hint <= 63) {
      std::swap(list[0], list[static_cast<size_t>(i)]);
      start = 1;
      break;
    }
  }
  // Isolated empty squares (no stamped neighbour) first, then the others.
  int w = start;
  for (int i = start; i < kEmptiesListSize; ++i) {
    const int s = list[static_cast<size_t>(i)];
    if (s == kNoSquare) continue;
    const int r = s / 8 + 1;
    const int c = s % 8 + 1;
    bool isolated = true;
    for (int dr = -1; dr <= 1 && isolated; ++dr) {
      for (int dc = -1; dc <= 1; ++dc) {
        if ((dr != 0 || dc != 0) &&
            grid[static_cast<size_t>(r + dr)][static_cast<size_t>(c + dc)] == stamp) {
          isolated = false;
          break;
        }
      }
    }
    if (isolated) {
      std::swap(list[static_cast<size_t>(w)], list[static_cast<size_t>(i)]);
      ++w;
    }
  }
}

namespace {

// Light disc updates: only the row, column, diagonal and anti-diagonal
// indices and the Black count, as the solver needs no hash, no 3x3 regions
// and no evaluation. Flipping to Black adds each increment once, to White
// subtracts it.
inline void flipLight(Position& work, int square, int sign) {
  const SquareSlots& s = SquareSlotTable[square];
  uint16_t* L = work.lines;
  L[s.slot[0]] = static_cast<uint16_t>(L[s.slot[0]] + sign * s.inc[0]);
  L[s.slot[1]] = static_cast<uint16_t>(L[s.slot[1]] + sign * s.inc[1]);
  L[s.slot[2]] = static_cast<uint16_t>(L[s.slot[2]] + sign * s.inc[2]);
  L[s.slot[3]] = static_cast<uint16_t>(L[s.slot[3]] + sign * s.inc[3]);
}

// Flips the squares from, from + step, ..., to (skipping the move's own
// square) to the colour of `sign`; returns how many.
inline int flipRun(Position& work, int step, int from, int to, int skip, int sign) {
  int n = 0;
  for (int sq = from; sq <= to; sq += step) {
    if (sq == skip) continue;
    flipLight(work, sq, sign);
    ++n;
  }
  return n;
}

// Flips, in light form, the discs that colour's move at square flips along
// the row, column, diagonal and anti-diagonal, in that order. Returns false
// (nothing changed) when the move flips nothing.
inline bool flipLinesLight(Position& work, int square, int colour) {
  const int c = square % 8;
  const int r = square / 8;
  const SquareSlots& slots = SquareSlotTable[square];
  const SquareLinePosEntry& pos = SquareLinePos[square];
  const int rangeBase = colour == kWhite ? 0 : 16;
  const int sign = colour == kWhite ? -1 : 1;
  // Read all four segments first: flips along one line never change the
  // other three lines through the move's square.
  const uint8_t* row =
      FlipRangesByPosition[work.lines[slots.slot[0]]].b + rangeBase + 2 * (pos.row - 1);
  const uint8_t* column =
      FlipRangesByPosition[work.lines[slots.slot[1]]].b + rangeBase + 2 * (pos.column - 1);
  const uint8_t* diag =
      FlipRangesByPosition[work.lines[slots.slot[2]]].b + rangeBase + 2 * (pos.diag - 1);
  const uint8_t* anti =
      FlipRangesByPosition[work.lines[slots.slot[3]]].b + rangeBase + 2 * (pos.antiDiag - 1);
  const uint8_t row0 = row[0], row1 = row[1];
  const uint8_t col0 = column[0], col1 = column[1];
  const uint8_t diag0 = diag[0], diag1 = diag[1];
  const uint8_t anti0 = anti[0], anti1 = anti[1];
  if ((row0 | col0 | diag0 | anti0) == 0) return false;
  int flipped = 0;
  if (row0 != 0) flipped += flipRun(work, 1, 8 * r + row0 - 1, 8 * r + row1 - 1, square, sign);
  if (col0 != 0) {
    flipped += flipRun(work, 8, 8 * (col0 - 1) + c, 8 * (col1 - 1) + c, square, sign);
  }
  if (diag0 != 0) {
    const int d = 8 * (c - r + 7);
    flipped += flipRun(work, 9, DiagSquare[d + diag0], DiagSquare[d + diag1], square, sign);
  }
  if (anti0 != 0) {
    const int a = 8 * (c + r);
    flipped += flipRun(work, 7, AntiDiagSquare[a + anti1], AntiDiagSquare[a + anti0], square, sign);
  }
  work.blackDiscs = static_cast<uint8_t>(work.blackDiscs + sign * flipped);
  return true;
}

// Places a disc in light form.
inline void placeLight(Position& work, int square, int colour) {
  flipLight(work, square, colour);  // White adds each increment once, Black twice
  if (colour == kBlack) work.blackDiscs += 1;
}

}  // namespace

int lastEmptyScore(EngineContext& ctx, const Position& position, int colour) {
  ctx.search.nodeCount += 1;
  int s = kNoSquare;
  for (uint8_t e : ctx.emptiesList) {
    if (e != kNoSquare) {
      s = e;
      break;
    }
  }
  if (s == kNoSquare) return finalScore(position);
  const int r = s / 8 + 1;
  const int c = s % 8 + 1;
  const int d = c - r + 7;
  const int a = c + r - 2;
  const uint16_t* L = position.lines;
  for (int x : {colour, 3 - colour}) {
    const int32_t* count = x == kWhite ? FlipCountWhite : FlipCountBlack;
    const int flips = count[L[kRowSlot + r]] + count[L[kColumnSlot + c]] +
                      count[L[kDiagSlot + d] + LineOffset[static_cast<size_t>(d)]] +
                      count[L[kAntiDiagSlot + a] + LineOffset[static_cast<size_t>(a)]];
    if (flips > 0) {
      const int black = x == kWhite ? position.blackDiscs - flips : position.blackDiscs + flips + 1;
      const int white = position.discs + 1 - black;
      if (black > white) return (white - 32) * 6;
      if (black < white) return (32 - black) * 6;
      return 0;
    }
  }
  return finalScore(position);
}

int solveEndgame(EngineContext& ctx, int k, int alpha, int beta, int colour, int passed,
                 int& bestMove) {
  SearchState& st = ctx.search;
  auto& list = ctx.emptiesList;
  const Position& position = ctx.history[static_cast<size_t>(k)];
  Position& work = ctx.history[static_cast<size_t>(k + 1)];
  const uint64_t before = st.nodeCount;
  int best = bestMove;
  bool dirty = true;
  for (int i = 0; i < kEmptiesListSize; ++i) {
    const int s = list[static_cast<size_t>(i)];
    if (s == kNoSquare) continue;
    if (dirty) work = position;
    if (!flipLinesLight(work, s, colour)) {
      dirty = false;
      continue;
    }
    work.discs += 1;
    st.nodeCount += 1;
    placeLight(work, s, colour);
    list[static_cast<size_t>(i)] = kNoSquare;
    int v;
    if (work.discs == 63) {
      v = lastEmptyScore(ctx, work, 3 - colour);
    } else if (work.discs == 64) {
      // Only when the solve started with one empty square: the board is full.
      v = finalScore(work);
    } else {
      v = solveEndgame(ctx, k + 1, alpha, beta, 3 - colour, 0, bestMove);
    }
    list[static_cast<size_t>(i)] = static_cast<uint8_t>(s);
    dirty = true;
    if (colour == kWhite) {
      if (v > alpha) {
        if (v >= beta) {
          bestMove = s;
          return beta;
        }
        alpha = v;
        best = s;
      }
    } else if (v < beta) {
      if (v <= alpha) {
        bestMove = s;
        return alpha;
      }
      beta = v;
      best = s;
    }
  }
  if (st.nodeCount == before) {
    // No legal move: after a pass the game is over, otherwise the opponent
    // moves from the unchanged position.
    if (passed == 1) return finalScore(position);
    if (dirty) work = position;
    const int v = solveEndgame(ctx, k + 1, alpha, beta, 3 - colour, 1, bestMove);
    bestMove = best;
    return v;
  }
  bestMove = best;
  return colour == kWhite ? alpha : beta;
}

int shallowSearch(EngineContext& ctx, int colour, int p, int& hint, int alpha, int beta, int t) {
  const Position& position = ctx.history[static_cast<size_t>(p - 1)];
  if (t == 0) return evaluate(position, ctx.eval);
  SearchState& st = ctx.search;
  ctx.history[kShallowBasePly] = position;
  const int savedMode = st.searchMode;
  const uint32_t savedDepth = st.depthLimit;
  setSearchMode(ctx, kModeShallow);
  st.depthLimit = static_cast<uint32_t>(kShallowBasePly + t);
  const int v = searchNode(ctx, colour, kShallowBasePly, alpha - 80, beta + 80, hint);
  setSearchMode(ctx, savedMode);
  st.depthLimit = savedDepth;
  return v;
}

int orderByShallowSearch(EngineContext& ctx, PlyMoves& list, int colour, int count, int p,
                         int& hint, int alpha, int beta) {
  const int start = sortStart(hint);
  SearchState& st = ctx.search;
  if (!st.useTable) {
    orderByEvaluation(ctx, list, colour, count, p, hint);
    return 0;
  }
  const int bound = colour == kWhite ? beta : -alpha;
  int childHint = kNoMoveSquare;
  const int D = static_cast<int>(st.depthLimit);
  const int mode = st.searchMode;
  const Position& parent = ctx.history[static_cast<size_t>(p - 1)];
  Position& made = ctx.history[static_cast<size_t>(p)];
  std::array<int32_t, 64>& table = colour == kWhite ? ctx.squareScoreWhite : ctx.squareScoreBlack;
  for (int i = start; i <= count; ++i) {
    made = parent;
    makeMoveFromEntry(made, list.e[i], colour);
    const int square = entrySquare(list.e[i]);
    if (p < D - 1) {
      const TTProbeResult probe =
          ctx.table.probeTable(positionKey(made), D - p, alpha, beta, mode == kModeEndgame);
      if (probe.hintTaken) childHint = probe.hint;
      if (probe.scoreAccepted) {
        if (colour == kWhite && probe.score >= beta) {
          hint = square;
          return 1;
        }
        if (colour == kBlack && probe.score <= alpha) {
          hint = square;
          return -1;
        }
      }
    }
    const int d = made.discs;
    int t;
    if (d > 46 || (start == 2 && p > 1)) {
      t = 0;
    } else if (d <= 44 && mode == kModeEndgame) {
      t = 3;
    } else {
      t = 1;
    }
    const int v = shallowSearch(ctx, 3 - colour, p + 1, childHint, alpha, beta, t);
    const int score = colour == kWhite ? v : -v;
    list.e[i] = withOrderScore(list.e[i], score);
    table[static_cast<size_t>(square)] = score;
    // Mobility: moves that leave the opponent few replies, and that score
    // near or above the bound, rise.
    if (parent.discs <= 54 && score - bound + 3 > -14) {
      int replies = 0;
      generateMoves(made, 3 - colour, ctx.plyMoves[kMobilityScratchPly], replies, kNoMoveSquare,
                    ctx.moveIndex);
      const int bonus = ((score - bound + 33) >> 1) * (17 - replies);
      list.e[i] =
          withOrderScore(list.e[i], static_cast<int16_t>(entryOrderScore(list.e[i]) + bonus));
    }
  }
  sortMoves(list, start, count);
  return 0;
}

}  // namespace vantel
