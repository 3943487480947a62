// The analysis on top of the search: every move's exact value, the review of
// whole games (random ones and recorded ones with passes and early ends)
// against the plain solver of the search tests, stopping, and the texts.
#include "engine/analysis/analyzer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/analysis/game_review.h"
#include "records/game_database.h"
#include "tests/analysis/analysis_test_support.h"
#include "tests/eval/phased_test_model.h"

namespace vantel {
namespace {

using analysistest::checkReview;
using analysistest::independentMoveValue;

// The board tables and weights are set up once for the suite, before any context is made; each
// test then gets a context of its own. Analyzers are built on *ctx, so they must not be used once
// the fixture is gone.
class Analysis : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    initBoardTables();
    searchtest::loadSpreadWeights(4242);
  }
  void SetUp() override { ctx = searchtest::makeContext(); }

  // Tests that need another evaluation model or selective search construct their Analyzer
  // directly, since this helper fixes the classic model.
  Analyzer analyzer(const std::atomic<int32_t>* stop = nullptr, int threads = 1) {
    return Analyzer(*ctx, Settings{}, kEvalModelClassic, threads, stop);
  }
  std::unique_ptr<EngineContext> ctx;
};

// A random game to its end (or cut after `cutAt` moves), from the start.
std::vector<int> randomGame(Random& random, size_t cutAt = 64) {
  GameBoard board = initialBoard();
  std::vector<int> moves;
  while (moves.size() < cutAt) {
    const std::vector<int> legal = legalMovesOf(board);
    if (legal.empty()) break;
    // The break above keeps the divisor from being zero. The seeded generator makes the same game
    // come out on each run.
    const int sq = legal[static_cast<size_t>(random.nextRandom()) % legal.size()];
    applyMove(sq % 8, sq / 8, board, nullptr);
    moves.push_back(sq);
  }
  return moves;
}

TEST_F(Analysis, ExactMoveValuesEqualIndependentSolves) {
  Random random;
  random.seedRandom(77);
  int positions = 0;
  for (int empties : {4, 7, 9, 10, 11, 12, 12, 12}) {
    // A draw may yield no board, or one without a legal move; both are skipped, and the count at
    // the end makes sure that at least 6 of the 8 draws were really tested.
    const std::optional<GameBoard> board = searchtest::randomBoard(random, empties);
    if (!board || legalMovesOf(*board).empty()) continue;
    ++positions;
    Analyzer a = analyzer();
    // The last argument asks for exact values, so the depth of 4 must not limit the result even
    // with 12 empty squares.
    const auto values = a.moveValues(*board, 4, true);
    ASSERT_TRUE(values);
    ASSERT_EQ(values->size(), legalMovesOf(*board).size());
    for (size_t i = 0; i < values->size(); ++i) {
      const MoveValue& v = (*values)[i];
      EXPECT_TRUE(v.exact);
      // Both values are from the mover's side. The helper solves the position after the move and
      // turns the sign when the turn has changed: -6 for the opponent is +6 for the mover.
      EXPECT_EQ(v.value, independentMoveValue(*board, v.move))
          << boardToObf(*board) << " " << squareName(v.move);
      if (i > 0) {
        EXPECT_GE((*values)[i - 1].value, v.value) << "best first";
      }
    }
  }
  EXPECT_GE(positions, 6);
}

TEST_F(Analysis, SearchedValuesBecomeExactWhenTheDepthReachesTheEnd) {
  Random random;
  random.seedRandom(5);
  const std::optional<GameBoard> board = searchtest::randomBoard(random, 8);
  ASSERT_TRUE(board);
  Analyzer a = analyzer();
  // Exact values are not requested here, but a depth of 9 runs past the 8 empty squares, so the
  // search reaches the end of the game and its values must be marked exact.
  const auto deep = a.moveValues(*board, 9, false);
  ASSERT_TRUE(deep);
  for (const MoveValue& v : *deep) {
    EXPECT_TRUE(v.exact);
    EXPECT_EQ(v.value, independentMoveValue(*board, v.move));
  }
  // This runs on the analyzer that has just reached the end of the same position. Depth 3 stops
  // short of it, so the values must still be marked inexact.
  const auto shallow = a.moveValues(*board, 3, false);
  ASSERT_TRUE(shallow);
  ASSERT_EQ(shallow->size(), deep->size());
  for (const MoveValue& v : *shallow) EXPECT_FALSE(v.exact);
}

// Values searched selectively carry the search's confidence; full-width,
// classic and exact values say 100%.
TEST_F(Analysis, SelectiveValuesCarryTheirConfidence) {
  // Declared before the analyzers, so it is destroyed after them.
  const evaltest::ScopedPhasedModel phased(11, 4);
  Random random;
  random.seedRandom(31);
  // With 30 empty squares a depth of 6 cannot reach the end, so no value below may be exact.
  std::optional<GameBoard> board;
  while (!board || legalMovesOf(*board).empty()) board = searchtest::randomBoard(random, 30);
  struct Case {
    int evalModel;
    bool selective;
    bool exact;
    int percent;
  };
  // Only the phased model with selective search on gives less than 100; the other two cases switch
  // off one of these conditions each.
  for (const Case& c : {Case{kEvalModelPhased, true, false, 87}, Case{kEvalModelPhased, false, false, 100},
                        Case{kEvalModelClassic, true, false, 100}}) {
    Analyzer a(*ctx, Settings{}, c.evalModel, 1, nullptr, c.selective);
    const auto values = a.moveValues(*board, 6, c.exact);
    ASSERT_TRUE(values);
    ASSERT_FALSE(values->empty());
    for (const MoveValue& v : *values) {
      EXPECT_FALSE(v.exact);
      EXPECT_EQ(v.selectivity, c.percent) << c.evalModel << " " << c.selective << " " << squareName(v.move);
    }
  }
  std::optional<GameBoard> end;
  while (!end || legalMovesOf(*end).empty()) end = searchtest::randomBoard(random, 9);
  // Selective search stays on here, but exact values were requested, so the confidence must be 100
  // all the same.
  Analyzer a(*ctx, Settings{}, kEvalModelPhased, 1, nullptr, true);
  const auto solved = a.moveValues(*end, 4, true);
  ASSERT_TRUE(solved);
  for (const MoveValue& v : *solved) EXPECT_EQ(v.selectivity, 100) << squareName(v.move);
}

TEST_F(Analysis, ReviewOfRandomGamesAgreesWithIndependentSolves) {
  Random random;
  random.seedRandom(2024);
  for (int game = 0; game < 6; ++game) {
    // Two of the games end before the board is full: their record stops.
    const std::vector<int> moves = randomGame(random, game < 2 ? 55 : 64);
    Analyzer a = analyzer();
    ReviewOptions options;
    // Move n of a game from the start is played with 61 - n squares empty, so the exact rows begin
    // at move 50. Passing the same 11 to checkReview also tests that earlier rows are not marked
    // exact.
    options.exactFrom = 11;
    options.depth = 3;
    int calls = 0;
    const auto review = reviewGame(a, initialBoard(), moves, options, [&](int done, int total) {
      // Progress must come once per move, in order and counted from 1, with the total unchanged.
      ++calls;
      EXPECT_EQ(done, calls);
      EXPECT_EQ(total, static_cast<int>(moves.size()));
    });
    ASSERT_TRUE(review);
    EXPECT_EQ(calls, static_cast<int>(moves.size()));
    checkReview(*review, initialBoard(), moves, "random game " + std::to_string(game), 11);
  }
}

// The sample's games with passes and early ends, reviewed exactly from 12
// empty squares.
TEST_F(Analysis, ReviewOfRecordedGamesWithPassesAgreesWithIndependentSolves) {
  const GameDatabase db =
      readGameDatabase(std::string(VANTEL_FIXTURES_DIR) + "/wthor/sample_2017.wtb");
  ASSERT_TRUE(db.ok());
  int reviewed = 0;
  for (const DatabaseGame& g : db.games) {
    // Fewer than 60 moves, or a side moving twice: a pass or an early end.
    bool special = g.moves.size() < 60;
    GameBoard board = g.start;
    for (int m : g.moves) {
      const int side = board.sideToMove();
      applyMove(m % 8, m / 8, board, nullptr);
      // The same side to move again means that the opponent had to pass. After the last move the
      // side to move says nothing about a pass, so a finished game does not count here.
      if (board.sideToMove() == side && !isGameOver(board)) special = true;
    }
    if (!special) continue;
    ++reviewed;
    Analyzer a = analyzer();
    ReviewOptions options;
    options.exactFrom = 12;
    options.depth = 2;
    const auto review = reviewGame(a, g.start, g.moves, options);
    ASSERT_TRUE(review);
    checkReview(*review, g.start, g.moves, "sample game " + std::to_string(g.number), 12);
  }
  // Without this lower bound the test would pass even if no game had been picked.
  EXPECT_GE(reviewed, 5);
}

TEST_F(Analysis, IllegalMovesAreNamed) {
  const std::vector<int> moves = {parseSquare("f5"), parseSquare("d6"), parseSquare("a1")};
  // Moves are counted from 1 in the message, and the check stops at the illegal a1 after two legal
  // moves. reviewGame below must refuse the same list.
  EXPECT_EQ(checkGameMoves(initialBoard(), moves), "move 3 (a1) is not legal");
  EXPECT_EQ(checkGameMoves(initialBoard(), {parseSquare("f5"), parseSquare("d6")}), "");
  // 99 lies outside the 64 squares; it has no square name and is shown as two dashes.
  EXPECT_EQ(checkGameMoves(initialBoard(), {99}), "move 1 (--) is not legal");
  Analyzer a = analyzer();
  EXPECT_FALSE(reviewGame(a, initialBoard(), moves, ReviewOptions{}));
}

TEST_F(Analysis, RaisedStopAnswersNothing) {
  std::atomic<int32_t> stop{1};
  Analyzer a = analyzer(&stop);
  Random random;
  random.seedRandom(9);
  const std::optional<GameBoard> board = searchtest::randomBoard(random, 10);
  ASSERT_TRUE(board);
  EXPECT_FALSE(a.solve(*board));
  EXPECT_FALSE(a.search(*board, 4));
  EXPECT_FALSE(a.moveValues(*board, 4, true));
  // The random game is legal, so an empty answer can only come from the stop and not from a
  // refused move.
  EXPECT_FALSE(reviewGame(a, initialBoard(), randomGame(random), ReviewOptions{}));
}

// A long analysis on another thread ends soon after the stop is raised (the
// bound only guards against a hang).
TEST_F(Analysis, StopEndsARunningAnalysis) {
  std::atomic<int32_t> stop{0};
  Analyzer a = analyzer(&stop, 2);
  Random random;
  random.seedRandom(10);
  // 34 empty squares searched to depth 30 should keep the worker busy well beyond the 100 ms wait,
  // so that the stop meets a running analysis.
  const std::optional<GameBoard> board = searchtest::randomBoard(random, 34);
  ASSERT_TRUE(board);
  std::atomic<bool> answered{false};
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    answered = a.moveValues(*board, 30, false).has_value();
    finished = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  stop = 1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!finished && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Sampled before the join, because finished is true after it in any case. answered is read after
  // the join, when the worker has written it.
  const bool ended = finished;
  worker.join();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(answered);
}

TEST(ReviewTexts, ValuesLossesAndComments) {
  struct Case {
    double value;
    bool exact;
    const char* text;
  };
  // Exact values are whole numbers, searched ones have one decimal, and a plus marks gains. -0.04
  // rounds to zero and must lose its minus sign.
  for (const Case& c : {Case{4, true, "+4"}, Case{-2, true, "-2"}, Case{0, true, "0"},
                        Case{1.25, false, "+1.2"}, Case{-0.6, false, "-0.6"},
                        Case{0.0, false, "0.0"}, Case{-0.04, false, "0.0"}, Case{64, true, "+64"}})
    EXPECT_EQ(formatValue(c.value, c.exact), c.text) << c.value;
  EXPECT_EQ(formatLoss(6, true), "6");
  EXPECT_EQ(formatLoss(1.3, false), "1.3");

  ReviewRow row;
  row.move = parseSquare("c4");
  row.bestMove = parseSquare("d3");
  row.exact = true;
  row.best = 2;
  row.played = -4;
  row.loss = 6;
  // The loss is best minus played, 2 - (-4) = 6. It is written with the minus sign U+2212, whereas
  // negative values such as -1.5 further down use the plain hyphen.
  EXPECT_EQ(reviewComment(row), "Mistake \u22126: best d3 +2");
  row.played = 0;
  row.loss = 2;
  EXPECT_EQ(reviewComment(row), "Inaccuracy \u22122: best d3 +2");
  row.played = 2;
  row.loss = 0;
  row.bestMove = row.move;
  EXPECT_EQ(reviewComment(row), "Best move +2");
  // An inexact row shows its numbers with one decimal. The loss of 4, from -1.5 - (-5.5), is
  // already a mistake, while the 2 above was an inaccuracy.
  row.exact = false;
  row.best = -1.5;
  row.played = -5.5;
  row.loss = 4;
  row.bestMove = parseSquare("e6");
  EXPECT_EQ(reviewComment(row), "Mistake \u22124.0: best e6 -1.5");
}

TEST(ReviewSummaryTest, TotalsMistakesAndWorstMovePerSide) {
  GameReview review;
  // Black has the even places with 0, 4, 6 and 2, White the odd ones with 1.5, 0, 8 and 4. Only
  // losses of 4 and more are counted as mistakes here, two for each side.
  const double losses[] = {0, 1.5, 4, 0, 6, 8, 2, 4};
  for (int i = 0; i < 8; ++i) {
    ReviewRow row;
    row.number = i + 1;
    row.colour = i % 2 == 0 ? kBlack : kWhite;
    row.loss = losses[i];
    review.rows.push_back(row);
  }
  summarizeReview(review);
  EXPECT_DOUBLE_EQ(review.black.totalLoss, 12);
  EXPECT_EQ(review.black.mistakes, 2);
  // worstRow is an index into rows, counted from 0: Black's loss of 6 is at index 4, although that
  // row's number is 5.
  EXPECT_EQ(review.black.worstRow, 4);
  EXPECT_DOUBLE_EQ(review.white.totalLoss, 13.5);
  EXPECT_EQ(review.white.mistakes, 2);
  EXPECT_EQ(review.white.worstRow, 5);
}

}  // namespace
}  // namespace vantel
