// The driver with the phased model's search: fixed levels search their
// depth selectively (or full width when the switch is off) and say so in
// the report, the solves are exact against a plain solver, the timed levels
// end by their budget, a stop request ends an analysis with a move, and the
// classic tables are untouched by a loaded phased model.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/eval/phased_model.h"
#include "engine/search/phased_driver.h"
#include "engine/search/search_report.h"
#include "search_test_support.h"
#include "tests/eval/phased_test_model.h"

namespace vantel {
namespace {

using searchtest::TestHost;

class PhasedDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardTables();
    searchtest::loadSpreadWeights(4);
  }
  ComputerMoveResult think(TestHost& host, const GameBoard& board, int analyse = 0) {
    host.host.evalModel = model;
    return computerMove(*ctx, host.host, board.sideToMove(), board, analyse);
  }
  std::string report() {
    std::string text;
    EXPECT_TRUE(hostOf.game->takeInfoText(text));
    return text;
  }
  evaltest::ScopedPhasedModel phased{21, 4};
  std::unique_ptr<EngineContext> ctx = searchtest::makeContext();
  int model = kEvalModelPhased;
  TestHost hostOf{56};
};

std::optional<GameBoard> boardWith(uint32_t seed, int empties) {
  Random random;
  random.seedRandom(seed);
  for (;;) {
    if (auto board = searchtest::randomBoard(random, empties)) {
      if (!searchtest::legalSquares(*board, board->sideToMove()).empty()) return board;
    }
  }
}

TEST_F(PhasedDriverTest, FixedLevelsSearchTheirDepthSelectivelyOrFullWidth) {
  hostOf.host.settings.showSearchInfo = 1;
  const GameBoard board = *boardWith(2, 40);
  const std::vector<int> legal = searchtest::legalSquares(board, board.sideToMove());
  for (const bool selective : {true, false}) {
    hostOf.host.selective = selective;
    const ComputerMoveResult r = think(hostOf, board);
    EXPECT_EQ(r.kind, ResultKind::Evaluation);
    EXPECT_EQ(r.depth, 8);  // the level "8 ply, 16 ply end"
    EXPECT_EQ(r.aborted, 0);
    EXPECT_NE(std::find(legal.begin(), legal.end(), r.move), legal.end()) << r.move;
    const std::string text = report();
    EXPECT_EQ(text.find("Solve:"), std::string::npos) << text;
    if (selective) {
      EXPECT_LT(r.selectivity, 100);
      EXPECT_NE(text.find("Depth: 8@" + std::to_string(r.selectivity) + "% \r\n"), std::string::npos)
          << text;
    } else {
      EXPECT_EQ(r.selectivity, 100);
      EXPECT_NE(text.find("Depth: 8 \r\n"), std::string::npos) << text;
    }
  }
}

TEST_F(PhasedDriverTest, SolvesAreExactAndVerdictsHaveTheRightSign) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    const GameBoard board = *boardWith(seed, 12 + static_cast<int>(seed % 3));
    const int exact = searchtest::exactWhiteScore(board);
    TestHost perfect(56, ThinkKind::SolvePerfect);
    const ComputerMoveResult r = think(perfect, board);
    ASSERT_EQ(r.kind, ResultKind::Exact) << boardToObf(board);
    EXPECT_EQ(r.score, exact) << boardToObf(board);
    EXPECT_EQ(r.selectivity, 100);
    // The move reaches the value.
    GameBoard after = board;
    applyMove(r.move % 8, r.move / 8, after, nullptr);
    EXPECT_EQ(searchtest::exactWhiteScore(after), exact) << boardToObf(board) << " move " << r.move;

    // A level whose endgame depth does not reach (else it solves exactly).
    TestHost winLoss(52, ThinkKind::SolveWinLoss);
    const ComputerMoveResult w = think(winLoss, board);
    ASSERT_EQ(w.kind, ResultKind::WinLoss);
    EXPECT_EQ((w.score > 0) - (w.score < 0), (exact > 0) - (exact < 0)) << boardToObf(board);
  }
}

TEST_F(PhasedDriverTest, AnEndgameLevelSolvesAndAnalysisPassesThroughSelectiveResults) {
  const GameBoard board = *boardWith(8, 14);
  const int exact = searchtest::exactWhiteScore(board);
  TestHost level(56);  // 16 ply end: solved
  const ComputerMoveResult r = think(level, board);
  EXPECT_EQ(r.kind, ResultKind::Exact);
  EXPECT_EQ(r.score, exact);
  // Analysis deepens to the end, then through the selective passes to the
  // exact value.
  TestHost analysis(52, ThinkKind::AnalyzePosition);
  const ComputerMoveResult a = think(analysis, board, 1);
  EXPECT_EQ(a.kind, ResultKind::Exact);
  EXPECT_EQ(a.score, exact);
  std::string text;
  ASSERT_TRUE(analysis.game->takeInfoText(text));
  EXPECT_NE(text.find("\r\nSolve: exact \r\nDepth: 14 \r\n"), std::string::npos) << text;
  // A verdict says so.
  TestHost verdict(52, ThinkKind::SolveWinLoss);
  verdict.host.settings.showSearchInfo = 1;
  think(verdict, board);
  ASSERT_TRUE(verdict.game->takeInfoText(text));
  EXPECT_NE(text.find("\r\nSolve: win/loss \r\n"), std::string::npos) << text;
}

int64_t fakeNow() {
  static std::atomic<int64_t> now{0};
  return now += 40;  // every look at the clock costs 40 ms
}

TEST_F(PhasedDriverTest, TimedLevelsStopWithinTheirBudgetWithAMove) {
  const GameBoard board = *boardWith(5, 44);
  TestHost timed(60);
  timed.host.settings.timeLimitMinutes = 1;
  timed.host.now = fakeNow;
  const ComputerMoveResult r = think(timed, board);
  const std::vector<int> legal = searchtest::legalSquares(board, board.sideToMove());
  EXPECT_NE(std::find(legal.begin(), legal.end(), r.move), legal.end()) << r.move;
  EXPECT_EQ(r.kind, ResultKind::Evaluation);
  // A minute for the game, 16 moves to go: a few seconds, far from the
  // depth an unlimited search would reach before the end.
  EXPECT_LT(r.depth, 30);
  EXPECT_GE(r.depth, 1);
}

TEST_F(PhasedDriverTest, AStopRequestEndsAnAnalysisWithAMove) {
  const GameBoard board = *boardWith(6, 40);
  TestHost analysis(52, ThinkKind::AnalyzePosition);
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    analysis.game->stopRequest.store(1);
  });
  const ComputerMoveResult r = think(analysis, board, 1);
  stopper.join();
  EXPECT_EQ(r.aborted, 1);
  const std::vector<int> legal = searchtest::legalSquares(board, board.sideToMove());
  EXPECT_NE(std::find(legal.begin(), legal.end(), r.move), legal.end()) << r.move;
  EXPECT_EQ(r.kind, ResultKind::Evaluation);
}

TEST_F(PhasedDriverTest, TheClassicTablesSearchAsIfNoPhasedModelWereLoaded) {
  const GameBoard board = *boardWith(3, 36);
  model = kEvalModelClassic;
  const ComputerMoveResult with = think(hostOf, board);
  const uint64_t nodesWith = ctx->search.nodeCount;
  setPhasedModel(nullptr);
  ctx = searchtest::makeContext();
  const ComputerMoveResult without = think(hostOf, board);
  EXPECT_EQ(ctx->search.nodeCount, nodesWith);
  EXPECT_EQ(with.move, without.move);
  EXPECT_EQ(with.score, without.score);
  EXPECT_EQ(with.selectivity, 100);
}

}  // namespace
}  // namespace vantel
