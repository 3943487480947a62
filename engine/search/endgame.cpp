// The win/loss estimate, the exact solver over the list of empty squares
// (on bitboards, with a step of its own for the last two squares), the
// last-empty-square score, and the shallow-search move ordering.
#include "engine/search/endgame.h"

#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#include "engine/board/bitboard_moves.h"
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

namespace {

// The exact solver works on two bitboards (bit s for square s) instead of the
// Position's line indices: with seven or fewer empty squares nothing but the
// discs matters, and a move becomes a handful of masks on a copy in
// registers. It visits the moves of the list in the list's order, counts the
// same nodes and returns the same scores and moves as the line-index form.
using bits::discCount;
using bits::flipsIfLegal;
using bits::kNeighbours;
using bits::movesOf;

// finalScore of the discs given, the empty squares to the winner.
inline int finalScoreOf(int white, int black) { return 3 * finalDiscMargin(white, black); }

// White and Black discs of each row index (bit k for the row's k-th square).
struct RowDiscs {
  uint8_t white, black;
};
constexpr std::array<RowDiscs, 6561> kRowDiscs = [] {
  std::array<RowDiscs, 6561> t{};
  for (int v = 0; v < 6561; ++v) {
    int x = v;
    for (int k = 0; k < 8; ++k, x /= 3) {
      if (x % 3 == kWhite) t[static_cast<size_t>(v)].white |= static_cast<uint8_t>(1 << k);
      if (x % 3 == kBlack) t[static_cast<size_t>(v)].black |= static_cast<uint8_t>(1 << k);
    }
  }
  return t;
}();

// The White and Black discs of a position as bitboards, from its rows.
inline void discsOf(const Position& position, uint64_t& white, uint64_t& black) {
  white = 0;
  black = 0;
  for (int r = 0; r < 8; ++r) {
    const RowDiscs& row = kRowDiscs[position.lines[kRowSlot + r + 1]];
    white |= static_cast<uint64_t>(row.white) << (8 * r);
    black |= static_cast<uint64_t>(row.black) << (8 * r);
  }
}

}  // namespace

void buildEmptiesList(EngineContext& ctx, const Position& position, int hint) {
  auto& list = ctx.emptiesList;
  list.fill(kNoSquare);
  uint64_t white;
  uint64_t black;
  discsOf(position, white, black);
  uint64_t rest = ~(white | black);
  int n = 0;
  auto append = [&list, &n](int square) {
    if (n < kEmptiesListSize) list[static_cast<size_t>(n++)] = static_cast<uint8_t>(square);
  };

  // Corners first: a1, then h1 when it is the only empty square left in
  // row 1; a8 and h8 likewise. They do not count as neighbours below.
  for (int base : {0, 56}) {
    if (((rest >> base) & 1) != 0) {
      append(base);
      rest &= ~(uint64_t{1} << base);
    }
    if (((rest >> base) & 0xFF) == 0x80) {
      append(base + 7);
      rest &= ~(uint64_t{1} << (base + 7));
    }
  }
  // The remaining empty squares in square order; they are the neighbours
  // the partition looks for.
  const uint64_t others = rest;
  for (; rest != 0; rest &= rest - 1) append(__builtin_ctzll(rest));

  int start = 0;
  for (int i = 0; i < kEmptiesListSize; ++i) {
    if (list[static_cast<size_t>(i)] == hint && hint <= 63) {
      std::swap(list[0], list[static_cast<size_t>(i)]);
      start = 1;
      break;
    }
  }
  // Isolated empty squares (no empty neighbour among the others) first,
  // then the rest.
  int w = start;
  for (int i = start; i < kEmptiesListSize; ++i) {
    const int s = list[static_cast<size_t>(i)];
    if (s == kNoSquare) continue;
    if ((kNeighbours[static_cast<size_t>(s)] & others) == 0) {
      std::swap(list[static_cast<size_t>(w)], list[static_cast<size_t>(i)]);
      ++w;
    }
  }
}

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
      return finalScoreOf(position.discs + 1 - black, black);
    }
  }
  return finalScore(position);
}

namespace {

// The solver's list of empty squares, packed one square a byte in list
// order: byte j is the j-th square still empty. Taking a square out closes
// the gap, so a child sees the remaining squares in the same order.
inline int listSquare(uint64_t list, int j) { return static_cast<int>((list >> (8 * j)) & 0xFF); }
inline uint64_t listWithout(uint64_t list, int j) {
  const uint64_t below = (uint64_t{1} << (8 * j)) - 1;
  return (list & below) | ((list >> 8) & ~below);
}

// The fail-hard window step after a move scored v: White raises alpha,
// Black lowers beta. True when the move cuts the node off, with the bound to
// return in v and the move in bestMove; otherwise best takes the move when
// it improved the window.
template <int kColour>
inline bool cutsOff(int& v, int s, int& alpha, int& beta, int& best, int& bestMove) {
  if constexpr (kColour == kWhite) {
    if (v > alpha) {
      if (v >= beta) {
        bestMove = s;
        v = beta;
        return true;
      }
      alpha = v;
      best = s;
    }
  } else if (v < beta) {
    if (v <= alpha) {
      bestMove = s;
      v = alpha;
      return true;
    }
    beta = v;
    best = s;
  }
  return false;
}

// One instance per side to move (and per number of empty squares), so the
// side's discs, the opponent's and the window step are fixed in the code.
struct BitSolver {
  uint64_t nodes = 0;

  // lastEmptyScore on bitboards, with the one empty square s: the score
  // follows from the White discs once the square is played (or not).
  template <int kColour>
  int lastEmpty(uint64_t white, uint64_t black, int s) {
    nodes += 1;
    const uint64_t bit = uint64_t{1} << s;
    if constexpr (kColour == kWhite) {
      if (const uint64_t flips = flipsIfLegal(white, black, s); flips != 0) {
        const int w = discCount(white | flips | bit);
        return finalScoreOf(w, 64 - w);
      }
    }
    if (const uint64_t flips = flipsIfLegal(black, white, s); flips != 0) {
      const int w = discCount(white ^ flips);
      return finalScoreOf(w, 64 - w);
    }
    if constexpr (kColour == kBlack) {
      if (const uint64_t flips = flipsIfLegal(white, black, s); flips != 0) {
        const int w = discCount(white | flips | bit);
        return finalScoreOf(w, 64 - w);
      }
    }
    const int w = discCount(white);
    return finalScoreOf(w, 63 - w);
  }

  // The solver with two empty squares a and b (in list order): each move
  // leaves one square, scored at once.
  template <int kColour>
  int solveTwo(uint64_t white, uint64_t black, int a, int b, int alpha, int beta, int passed,
               int& bestMove) {
    constexpr int kOther = 3 - kColour;
    const uint64_t own = kColour == kWhite ? white : black;
    const uint64_t other = kColour == kWhite ? black : white;
    int best = bestMove;
    bool moved = false;
    for (int i = 0; i < 2; ++i) {
      const int s = i == 0 ? a : b;
      const uint64_t flips = flipsIfLegal(own, other, s);
      if (flips == 0) continue;
      moved = true;
      nodes += 1;
      const uint64_t ownAfter = own | flips | (uint64_t{1} << s);
      const uint64_t otherAfter = other ^ flips;
      int v = kColour == kWhite ? lastEmpty<kOther>(ownAfter, otherAfter, i == 0 ? b : a)
                                : lastEmpty<kOther>(otherAfter, ownAfter, i == 0 ? b : a);
      if (cutsOff<kColour>(v, s, alpha, beta, best, bestMove)) return v;
    }
    if (!moved) {
      if (passed == 1) return finalScoreOf(discCount(white), discCount(black));
      const int v = solveTwo<kOther>(white, black, a, b, alpha, beta, 1, bestMove);
      bestMove = best;
      return v;
    }
    bestMove = best;
    return kColour == kWhite ? alpha : beta;
  }

  // solveEndgame with kEmpties squares in the list; one instance per count,
  // so the loop over the list has a fixed length. bestMove is shared with
  // the callers' recursion exactly as in the line-index form.
  template <int kEmpties, int kColour>
  int solve(uint64_t white, uint64_t black, uint64_t list, int alpha, int beta, int passed,
            int& bestMove) {
    constexpr int kOther = 3 - kColour;
    if constexpr (kEmpties == 2) {
      return solveTwo<kColour>(white, black, listSquare(list, 0), listSquare(list, 1), alpha, beta,
                               passed, bestMove);
    } else {
      const uint64_t own = kColour == kWhite ? white : black;
      const uint64_t other = kColour == kWhite ? black : white;
      int best = bestMove;
      bool moved = false;
      for (int j = 0; j < kEmpties; ++j) {
        const int s = listSquare(list, j);
        const uint64_t flips = flipsIfLegal(own, other, s);
        if (flips == 0) continue;
        moved = true;
        nodes += 1;
        const uint64_t ownAfter = own | flips | (uint64_t{1} << s);
        const uint64_t otherAfter = other ^ flips;
        const uint64_t whiteAfter = kColour == kWhite ? ownAfter : otherAfter;
        const uint64_t blackAfter = kColour == kWhite ? otherAfter : ownAfter;
        int v;
        if constexpr (kEmpties <= 1) {
          // Only when the solve started with one empty square: the board is full.
          v = finalScoreOf(discCount(whiteAfter), discCount(blackAfter));
        } else {
          v = solve<kEmpties - 1, kOther>(whiteAfter, blackAfter, listWithout(list, j), alpha, beta,
                                          0, bestMove);
        }
        if (cutsOff<kColour>(v, s, alpha, beta, best, bestMove)) return v;
      }
      if (!moved) {
        // No legal move: after a pass the game is over, otherwise the
        // opponent moves from the unchanged position.
        if (passed == 1) return finalScoreOf(discCount(white), discCount(black));
        const int v = solve<kEmpties, kOther>(white, black, list, alpha, beta, 1, bestMove);
        bestMove = best;
        return v;
      }
      bestMove = best;
      return kColour == kWhite ? alpha : beta;
    }
  }

  template <int kEmpties>
  int solveFor(uint64_t white, uint64_t black, uint64_t list, int alpha, int beta, int colour,
               int passed, int& bestMove) {
    return colour == kWhite
               ? solve<kEmpties, kWhite>(white, black, list, alpha, beta, passed, bestMove)
               : solve<kEmpties, kBlack>(white, black, list, alpha, beta, passed, bestMove);
  }
};

}  // namespace

int solveEndgame(EngineContext& ctx, int k, int alpha, int beta, int colour, int passed,
                 int& bestMove) {
  uint64_t white;
  uint64_t black;
  discsOf(ctx.history[static_cast<size_t>(k)], white, black);
  uint64_t list = 0;
  int n = 0;
  for (uint8_t s : ctx.emptiesList) {
    if (s == kNoSquare) continue;
    list |= static_cast<uint64_t>(s) << (8 * n);
    ++n;
  }
  BitSolver solver;
  int v;
  switch (n) {
    case 0:
      v = solver.solveFor<0>(white, black, list, alpha, beta, colour, passed, bestMove);
      break;
    case 1:
      v = solver.solveFor<1>(white, black, list, alpha, beta, colour, passed, bestMove);
      break;
    case 2:
      v = solver.solveFor<2>(white, black, list, alpha, beta, colour, passed, bestMove);
      break;
    case 3:
      v = solver.solveFor<3>(white, black, list, alpha, beta, colour, passed, bestMove);
      break;
    case 4:
      v = solver.solveFor<4>(white, black, list, alpha, beta, colour, passed, bestMove);
      break;
    case 5:
      v = solver.solveFor<5>(white, black, list, alpha, beta, colour, passed, bestMove);
      break;
    case 6:
      v = solver.solveFor<6>(white, black, list, alpha, beta, colour, passed, bestMove);
      break;
    default:
      v = solver.solveFor<7>(white, black, list, alpha, beta, colour, passed, bestMove);
      break;
  }
  ctx.search.nodeCount += solver.nodes;
  return v;
}

namespace {

// shallowSearch of a given position (the child made by the caller).
int shallowSearchOf(EngineContext& ctx, const Position& position, int colour, int& hint, int alpha,
                    int beta, int t) {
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

}  // namespace

int legalMoveCount(const Position& position, int colour) {
  uint64_t white;
  uint64_t black;
  discsOf(position, white, black);
  return colour == kWhite ? discCount(movesOf(white, black)) : discCount(movesOf(black, white));
}

int shallowSearch(EngineContext& ctx, int colour, int p, int& hint, int alpha, int beta, int t) {
  return shallowSearchOf(ctx, ctx.history[static_cast<size_t>(p - 1)], colour, hint, alpha, beta,
                         t);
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
  std::array<int32_t, 64>& table = colour == kWhite ? ctx.squareScoreWhite : ctx.squareScoreBlack;
  // Each child's table entry is probed below; the table is far larger than
  // the caches, so make every child first and have all their entries
  // fetched together instead of waiting for them one by one.
  const bool probing = p < D - 1;
  std::array<Position, kPlyMovesCapacity> children;
  for (int i = start; i <= count; ++i) {
    Position& child = children[static_cast<size_t>(i)];
    child = parent;
    makeMoveFromEntry(child, list.e[i], colour);
    if (probing) ctx.table.prefetch(positionKey(child));
  }
  for (int i = start; i <= count; ++i) {
    const Position& made = children[static_cast<size_t>(i)];
    const int square = entrySquare(list.e[i]);
    if (probing) {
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
    const int v = shallowSearchOf(ctx, made, 3 - colour, childHint, alpha, beta, t);
    const int score = colour == kWhite ? v : -v;
    list.e[i] = withOrderScore(list.e[i], score);
    table[static_cast<size_t>(square)] = score;
    // Mobility: moves that leave the opponent few replies, and that score
    // near or above the bound, rise.
    if (parent.discs <= 54 && score - bound + 3 > -14) {
      const int replies = legalMoveCount(made, 3 - colour);
      const int bonus = ((score - bound + 33) >> 1) * (17 - replies);
      list.e[i] =
          withOrderScore(list.e[i], static_cast<int16_t>(entryOrderScore(list.e[i]) + bonus));
    }
  }
  sortMoves(list, start, count);
  return 0;
}

}  // namespace vantel
