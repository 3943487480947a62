// Move ordering: the two-pass shell sort and its order of equal scores,
// ordering by evaluation and by the history tables, and the hint staying
// first.
#include "engine/search/move_ordering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search_test_support.h"

namespace vantel {
namespace {

using searchtest::loadSpreadWeights;
using searchtest::randomBoard;

// A list whose entry i (from 1) has square = an identity and the given score.
PlyMoves listOf(const std::vector<int>& scores) {
  PlyMoves list{};
  for (size_t i = 0; i < scores.size(); ++i) {
    // The identity is 10 plus the zero-based index, so entry 1 carries square 10 and entry 4
    // square 13. It travels with the entry, which lets squaresOf tell entries with equal scores
    // apart after a sort. Entry 0 stays zero because the lists count from 1.
    list.e[i + 1] = withOrderScore(static_cast<MoveEntry>(10 + i), scores[i]);
  }
  return list;
}

std::vector<int> scoresOf(const PlyMoves& list, int count) {
  std::vector<int> s;
  for (int i = 1; i <= count; ++i) s.push_back(entryOrderScore(list.e[i]));
  return s;
}

std::vector<int> squaresOf(const PlyMoves& list, int count) {
  std::vector<int> s;
  for (int i = 1; i <= count; ++i) s.push_back(entrySquare(list.e[i]));
  return s;
}

TEST(SortMoves, SortsHighestFirst) {
  PlyMoves list = listOf({5, 7, 5, 9});
  sortMoves(list, 1, 4);
  EXPECT_EQ(scoresOf(list, 4), (std::vector<int>{9, 7, 5, 5}));
}

TEST(SortMoves, EqualScoresKeepTheOrderOfTheTwoPasses) {
  struct Case {
    std::vector<int> scores;
    int start;
    std::vector<int> squares;  // identities after sorting (10 = entry 1, ...)
  };
  // The first case, traced: at gap 3 entries 1 and 4 swap, giving scores 5, 5, 3, 3, 3, and the
  // gap-1 pass finds nothing to move. A stable sort would give 11, 13, 10, 12, 14 instead. The
  // last case shows that equal entries are not exchanged at all.
  const Case cases[] = {
      // The gap-3 pass moves entry 4 past entry 1 first: not a stable order.
      {{3, 5, 3, 5, 3}, 1, {13, 11, 12, 10, 14}},
      {{5, 7, 5, 9}, 1, {13, 11, 12, 10}},
      // Sorting from entry 2 leaves entry 1 where it is.
      {{-40, 1, 8, 1, 8}, 2, {10, 14, 12, 13, 11}},
      {{2, 2, 2, 2, 2, 2, 2}, 1, {10, 11, 12, 13, 14, 15, 16}},
  };
  for (const Case& c : cases) {
    PlyMoves list = listOf(c.scores);
    const int count = static_cast<int>(c.scores.size());
    sortMoves(list, c.start, count);
    EXPECT_EQ(squaresOf(list, count), c.squares);
  }
}

TEST(SortMoves, RandomListsComeOutOrderedAndComplete) {
  Random random;
  random.seedRandom(4242);
  for (int round = 0; round < 300; ++round) {
    const int count = 1 + random.nextRandom() % 40;
    // A start of 2 with a count of 1 leaves an empty range, which sortMoves must accept.
    const int start = 1 + random.nextRandom() % 2;
    std::vector<int> scores;
    // There are fewer distinct scores than entries in the longest lists, so ties are certain
    // there.
    for (int i = 0; i < count; ++i) scores.push_back(random.nextRandom() % 21 - 10);
    PlyMoves list = listOf(scores);
    list.e[count + 1] = 12345;  // beyond the list: untouched
    sortMoves(list, start, count);
    EXPECT_EQ(list.e[count + 1], 12345);
    const std::vector<int> sorted = scoresOf(list, count);
    EXPECT_TRUE(std::is_sorted(sorted.begin() + (start - 1), sorted.end(), std::greater<int>()));
    if (start == 2) {
      EXPECT_EQ(entrySquare(list.e[1]), 10);
    }
    // Sorted, the identities must run from 10 to 10 + count - 1 without a gap, which proves that
    // no entry was lost or doubled.
    std::vector<int> squares = squaresOf(list, count);
    std::sort(squares.begin(), squares.end());
    for (int i = 0; i < count; ++i) EXPECT_EQ(squares[static_cast<size_t>(i)], 10 + i);
  }
}

class OrderingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    initBoardTables();
    loadSpreadWeights(77);
  }
};

TEST_F(OrderingTest, EvaluationOrderScoresEachMoveByTheEvaluationAfterIt) {
  Random random;
  random.seedRandom(99);
  auto ctx = searchtest::makeContext();
  int checked = 0;
  for (int round = 0; round < 40; ++round) {
    auto board = randomBoard(random, 20 + random.nextRandom() % 30);
    if (!board) continue;
    const int colour = board->sideToMove();
    const std::vector<int> legal = searchtest::legalSquares(*board, colour);
    if (legal.size() < 2) continue;
    // orderByEvaluation is given ply 5 but no position, so the position before the move goes in
    // slot 4 and its moves in slot 5.
    buildPosition(ctx->history[4], *board);
    const int hint = round % 2 == 0 ? legal.back() : kNoMoveSquare;
    PlyMoves& list = ctx->plyMoves[5];
    int count = 0;
    ASSERT_TRUE(generateMoves(ctx->history[4], colour, list, count, hint, ctx->moveIndex));
    orderByEvaluation(*ctx, list, colour, count, 5, hint);

    if (hint != kNoMoveSquare) {
      EXPECT_EQ(entrySquare(list.e[1]), hint);
    }
    // A hint in entry 1 keeps its place whatever it scores, so the checks of score and order begin
    // behind it.
    const int start = hint == kNoMoveSquare ? 1 : 2;
    int previous = 1 << 20;
    for (int i = start; i <= count; ++i) {
      const int square = entrySquare(list.e[i]);
      GameBoard after = *board;
      ASSERT_EQ(applyMove(square % 8, square / 8, after, nullptr), 1);
      Position made;
      buildPosition(made, after);
      const int value = patternScore(made);
      // patternScore counts for White, so Black's scores are negated: a value of 120 is -120 with
      // Black to move. Highest first then means best for the mover on both sides.
      const int expected = colour == kWhite ? value : -value;
      EXPECT_EQ(entryOrderScore(list.e[i]), expected);
      // Each score is also left in the mover's table by square, the same table that orderByHistory
      // sorts by.
      const auto& table = colour == kWhite ? ctx->squareScoreWhite : ctx->squareScoreBlack;
      EXPECT_EQ(table[static_cast<size_t>(square)], expected);
      EXPECT_LE(expected, previous);
      previous = expected;
      ++checked;
    }
  }
  // Rounds without a board or with fewer than two moves are skipped, so this makes sure enough
  // moves were really compared.
  EXPECT_GT(checked, 100);
}

TEST_F(OrderingTest, HistoryOrderUsesTheLow16BitsOfTheMoversTable) {
  auto ctx = searchtest::makeContext();
  GameBoard board = initialBoard();  // Black: c4, d3, f5, e6
  buildPosition(ctx->history[0], board);
  ctx->squareScoreBlack[squareOf(2, 3)] = 70000;  // c4: 70000 - 65536 = 4464
  ctx->squareScoreBlack[squareOf(3, 2)] = 5000;   // d3
  ctx->squareScoreBlack[squareOf(5, 4)] = -3;     // f5
  ctx->squareScoreBlack[squareOf(4, 5)] = 65535;  // e6: -1
  // Read by mistake, this table would give each entry 999999 - 15 * 65536 = 16959.
  ctx->squareScoreWhite.fill(999999);             // not the mover's table
  PlyMoves& list = ctx->plyMoves[1];
  int count = 0;
  generateMoves(ctx->history[0], kBlack, list, count, kNoMoveSquare, ctx->moveIndex);
  ASSERT_EQ(count, 4);
  // The low 16 bits are read as signed. By the full values c4 and e6 would lead with 70000 and
  // 65535; cut down, they fall behind d3's 5000.
  orderByHistory(*ctx, list, kBlack, kNoMoveSquare, count);
  EXPECT_EQ(squaresOf(list, 4),
            (std::vector<int>{squareOf(3, 2), squareOf(2, 3), squareOf(4, 5), squareOf(5, 4)}));
  EXPECT_EQ(scoresOf(list, 4), (std::vector<int>{5000, 4464, -1, -3}));

  // With a hint the hint stays first whatever its score.
  const int hint = squareOf(5, 4);
  // f5 has the lowest score of the four, -3, so sorting alone could not put it in front.
  generateMoves(ctx->history[0], kBlack, list, count, hint, ctx->moveIndex);
  orderByHistory(*ctx, list, kBlack, hint, count);
  EXPECT_EQ(squaresOf(list, 4),
            (std::vector<int>{hint, squareOf(3, 2), squareOf(2, 3), squareOf(4, 5)}));
}

TEST(EvalOrderPly, TableByDepthLimit) {
  // The ply does not simply grow with the limit: it reaches 15 at 22, still holds at 29, then
  // drops to 14 at 30 and to 0 at 31. The neighbouring limits 29, 30 and 31 pin those edges.
  const std::vector<std::pair<int, int>> cases = {{0, 0},   {2, 1},   {4, 2},   {8, 6},   {9, 6},
                                                  {12, 8},  {15, 10}, {16, 11}, {19, 14}, {21, 14},
                                                  {22, 15}, {29, 15}, {30, 14}, {31, 0},  {73, 0}};
  for (auto [d, ply] : cases) EXPECT_EQ(evalOrderPlyFor(d), ply) << d;
}

}  // namespace
}  // namespace vantel
