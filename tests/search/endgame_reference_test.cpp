// The exact solver against a straightforward transcription of its line-index
// form: copy the position, flip the segments of the line tables with the
// light primitives, and score the last square from the flip counts. Both
// must visit the same moves in the same order, so scores, best moves
// (including the best-move variable shared along the recursion) and node
// counts agree exactly for any window, hint and side to move. The list of
// empty squares is checked the same way against a transcription that reads
// the rows' lowest empty digits and marks the squares on a bordered grid,
// and the bitboard count of legal moves against the generator's list.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "engine/board/line_tables.h"
#include "engine/eval/pattern_tables.h"
#include "engine/search/endgame.h"
#include "search_test_support.h"

namespace vantel {
namespace {

using searchtest::TestHost;

struct LineSolver {
  EngineContext& ctx;
  uint64_t nodes = 0;

  // Flips colour's segments through s along the row, column, diagonal and
  // anti-diagonal, in light form; false when the move flips nothing.
  bool makeLight(Position& work, int s, int colour) {
    const int c = s % 8;
    const int r = s / 8;
    const int base = colour == kWhite ? 0 : 16;
    const SquareLinePosEntry& pos = SquareLinePos[s];
    const int slot[4] = {kRowSlot + r + 1, kColumnSlot + c + 1, kDiagSlot + (c - r + 7),
                         kAntiDiagSlot + (c + r)};
    const int at[4] = {pos.row, pos.column, pos.diag, pos.antiDiag};
    uint8_t first[4];
    uint8_t last[4];
    bool any = false;
    for (int k = 0; k < 4; ++k) {
      const uint8_t* range = FlipRangesByPosition[work.lines[slot[k]]].b + base + 2 * (at[k] - 1);
      first[k] = range[0];
      last[k] = range[1];
      any = any || first[k] != 0;
    }
    if (!any) return false;
    if (first[0]) flipSegment(work, 1, 8 * r + first[0] - 1, 8 * r + last[0] - 1, s, colour, false);
    if (first[1])
      flipSegment(work, 8, 8 * (first[1] - 1) + c, 8 * (last[1] - 1) + c, s, colour, false);
    if (first[2]) {
      const int d = 8 * (c - r + 7);
      flipSegment(work, 9, DiagSquare[d + first[2]], DiagSquare[d + last[2]], s, colour, false);
    }
    if (first[3]) {
      const int a = 8 * (c + r);
      flipSegment(work, 7, AntiDiagSquare[a + last[3]], AntiDiagSquare[a + first[3]], s, colour,
                  false);
    }
    work.discs += 1;
    placeDiscLight(work, s, colour);
    return true;
  }

  int solve(int k, int alpha, int beta, int colour, int passed, int& bestMove) {
    auto& list = ctx.emptiesList;
    const Position& position = ctx.history[static_cast<size_t>(k)];
    Position& work = ctx.history[static_cast<size_t>(k + 1)];
    int best = bestMove;
    bool moved = false;
    for (size_t i = 0; i < list.size(); ++i) {
      const int s = list[i];
      if (s == kNoSquare) continue;
      work = position;
      if (!makeLight(work, s, colour)) continue;
      moved = true;
      ++nodes;
      list[i] = kNoSquare;
      int v;
      if (work.discs == 63) {
        const uint64_t before = ctx.search.nodeCount;
        v = lastEmptyScore(ctx, work, 3 - colour);
        nodes += ctx.search.nodeCount - before;
      } else if (work.discs == 64) {
        v = finalScore(work);
      } else {
        v = solve(k + 1, alpha, beta, 3 - colour, 0, bestMove);
      }
      list[i] = static_cast<uint8_t>(s);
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
    if (!moved) {
      if (passed == 1) return finalScore(position);
      work = position;
      const int v = solve(k + 1, alpha, beta, 3 - colour, 1, bestMove);
      bestMove = best;
      return v;
    }
    bestMove = best;
    return colour == kWhite ? alpha : beta;
  }
};

// The list of empty squares from the row indices: corners a1 (and h1 when it
// is row 1's last empty square), a8 and h8 likewise, then the other empty
// squares in square order, marked on a grid with a one-cell border; the hint
// swapped to the front; then the squares without a marked neighbour moved
// forward in turn.
std::array<uint8_t, kEmptiesListSize> referenceEmptiesList(const Position& position, int hint) {
  constexpr int kPow3[8] = {1, 3, 9, 27, 81, 243, 729, 2187};
  std::array<uint8_t, kEmptiesListSize> list;
  list.fill(kNoSquare);
  bool marked[10][10] = {};
  int rows[9];
  for (int r = 1; r <= 8; ++r) rows[r] = position.lines[kRowSlot + r];
  int n = 0;
  auto append = [&](int square) {
    if (n < kEmptiesListSize) list[static_cast<size_t>(n++)] = static_cast<uint8_t>(square);
  };
  for (int r : {1, 8}) {
    if (lowestEmptyDigit[rows[r]] == 1) {
      append(8 * (r - 1));
      rows[r] += kPow3[0];
    }
    if (lowestEmptyDigit[rows[r]] == 8) {
      append(8 * (r - 1) + 7);
      rows[r] += kPow3[7];
    }
  }
  for (int r = 1; r <= 8; ++r) {
    for (int o = lowestEmptyDigit[rows[r]]; o != 0; o = lowestEmptyDigit[rows[r]]) {
      append(8 * (r - 1) + o - 1);
      marked[r][o] = true;
      rows[r] += kPow3[o - 1];
    }
  }
  int start = 0;
  for (int i = 0; i < kEmptiesListSize; ++i) {
    if (hint <= 63 && list[static_cast<size_t>(i)] == hint) {
      std::swap(list[0], list[static_cast<size_t>(i)]);
      start = 1;
      break;
    }
  }
  int w = start;
  for (int i = start; i < kEmptiesListSize; ++i) {
    const int s = list[static_cast<size_t>(i)];
    if (s == kNoSquare) continue;
    bool isolated = true;
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dc = -1; dc <= 1; ++dc) {
        if ((dr != 0 || dc != 0) && marked[s / 8 + 1 + dr][s % 8 + 1 + dc]) isolated = false;
      }
    }
    if (isolated) std::swap(list[static_cast<size_t>(w++)], list[static_cast<size_t>(i)]);
  }
  return list;
}

TEST(EndgameReference, BitboardSolverVisitsWhatTheLineFormVisits) {
  initBoardTables();
  TestHost host;
  auto ctx = searchtest::makeContext();
  attachHost(*ctx, host.host);
  Random random;
  random.seedRandom(71);
  const int k = 30;
  int checked = 0;
  int cutoffs = 0;
  for (int round = 0; round < 1500 && checked < 600; ++round) {
    auto board = searchtest::randomBoard(random, 1 + round % 7);
    if (!board) continue;
    const int colour = 1 + random.nextRandom() % 2;
    buildPosition(ctx->history[k], *board);
    // A hint on an empty square about half the time, else none.
    int hint = kNoMoveSquare;
    if (random.nextRandom() % 2 == 0) {
      for (int sq = 0; sq < 64; ++sq)
        if ((*board)[sq] == kEmpty) hint = sq;
    }
    buildEmptiesList(*ctx, ctx->history[k], hint);
    // Narrow windows, wide windows and the win/loss window.
    const int centre = 6 * (random.nextRandom() % 41 - 20);
    const int half = random.nextRandom() % 3 == 0 ? 6 : 6 * (1 + random.nextRandom() % 20);
    const int alpha = random.nextRandom() % 4 == 0 ? -6 : centre - half;
    const int beta = alpha == -6 ? 6 : centre + half;
    const int startBest = random.nextRandom() % 3 == 0 ? kNoMoveSquare : random.nextRandom() % 64;

    LineSolver line{*ctx};
    int lineBest = startBest;
    const uint64_t lineStart = ctx->search.nodeCount;
    const int lineScore = line.solve(k, alpha, beta, colour, 0, lineBest);
    ctx->search.nodeCount = lineStart;

    int fastBest = startBest;
    const int fastScore = solveEndgame(*ctx, k, alpha, beta, colour, 0, fastBest);
    const std::string where = boardToObf(*board) + " colour " + std::to_string(colour) +
                              " window " + std::to_string(alpha) + ".." + std::to_string(beta);
    EXPECT_EQ(fastScore, lineScore) << where;
    EXPECT_EQ(fastBest, lineBest) << where;
    EXPECT_EQ(ctx->search.nodeCount - lineStart, line.nodes) << where;
    if (fastScore == alpha || fastScore == beta) ++cutoffs;
    ++checked;
  }
  EXPECT_GE(checked, 600);
  EXPECT_GT(cutoffs, 100);
}

TEST(EndgameReference, EmptiesListMatchesTheRowDigitForm) {
  initBoardTables();
  auto ctx = searchtest::makeContext();
  Random random;
  random.seedRandom(1207);
  int checked = 0;
  int hinted = 0;
  for (int round = 0; round < 1500; ++round) {
    auto board = searchtest::randomBoard(random, 1 + round % 7);
    if (!board) continue;
    // Corners and edges empty more often than chance, where the corner rules
    // and the border of the neighbour test matter.
    if (round % 3 == 0) {
      const int picks[] = {0, 1, 6, 7, 8, 15, 48, 55, 56, 57, 62, 63};
      const int s = picks[random.nextRandom() % 12];
      (*board)[s] = kEmpty;
    }
    Position position;
    buildPosition(position, *board);
    if (64 - position.discs > kEmptiesListSize) continue;
    int hint = random.nextRandom() % 2 == 0 ? kNoMoveSquare : random.nextRandom() % 64;
    if (hint != kNoMoveSquare && (*board)[hint] == kEmpty) ++hinted;
    buildEmptiesList(*ctx, position, hint);
    EXPECT_EQ(ctx->emptiesList, referenceEmptiesList(position, hint))
        << boardToObf(*board) << " hint " << hint;
    ++checked;
  }
  EXPECT_GT(checked, 1000);
  EXPECT_GT(hinted, 30);
}

TEST(EndgameReference, LegalMoveCountMatchesTheGenerator) {
  initBoardTables();
  Random random;
  random.seedRandom(4242);
  PlyMoves list{};
  MoveIndexMap map{};
  int checked = 0;
  int withMoves = 0;
  for (int round = 0; round < 400; ++round) {
    auto board = searchtest::randomBoard(random, 4 + round % 56);
    if (!board) continue;
    Position position;
    buildPosition(position, *board);
    for (int colour : {kWhite, kBlack}) {
      int count = 0;
      generateMoves(position, colour, list, count, kNoMoveSquare, map);
      EXPECT_EQ(legalMoveCount(position, colour), count)
          << boardToObf(*board) << " colour " << colour;
      if (count > 0) ++withMoves;
      ++checked;
    }
  }
  EXPECT_GT(checked, 700);
  EXPECT_GT(withMoves, 500);
}

}  // namespace
}  // namespace vantel
