// The phased search under any thread count (it searches with one thread
// beside the classic search's idle pool): exact solves equal the plain
// solver's margin at 1, 2 and 4 threads, selective and full-width midgame
// searches give a legal move with every thread count, and a stop request
// from another thread ends an analysis. These suites also run under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "../search/search_test_support.h"
#include "engine/eval/phased_model.h"
#include "tests/eval/phased_test_model.h"

namespace vantel {
namespace {

using searchtest::TestHost;

GameBoard boardWith(uint32_t seed, int empties) {
  Random random;
  random.seedRandom(seed);
  for (;;) {
    if (auto board = searchtest::randomBoard(random, empties)) {
      if (!searchtest::legalSquares(*board, board->sideToMove()).empty()) return *board;
    }
  }
}

class PhasedParallel : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardTables();
    searchtest::loadSpreadWeights(4);
  }
  ComputerMoveResult think(TestHost& host, const GameBoard& board, int threads, int analyse = 0) {
    host.host.evalModel = kEvalModelPhased;
    host.host.searchThreads = threads;
    return computerMove(*ctx, host.host, board.sideToMove(), board, analyse);
  }
  evaltest::ScopedPhasedModel phased{33, 4};
  std::unique_ptr<EngineContext> ctx = searchtest::makeContext();
};

TEST_F(PhasedParallel, ExactSolvesDoNotDependOnTheThreadCount) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    const GameBoard board = boardWith(seed, 13);
    const int exact = searchtest::exactWhiteScore(board);
    for (int threads : {1, 2, 4}) {
      TestHost perfect(56, ThinkKind::SolvePerfect);
      const ComputerMoveResult r = think(perfect, board, threads);
      ASSERT_EQ(r.kind, ResultKind::Exact);
      EXPECT_EQ(r.score, exact) << boardToObf(board) << " threads " << threads;
      GameBoard after = board;
      applyMove(r.move % 8, r.move / 8, after, nullptr);
      EXPECT_EQ(searchtest::exactWhiteScore(after), exact) << boardToObf(board) << " threads " << threads;
    }
  }
}

TEST_F(PhasedParallel, MidgameSearchesGiveALegalMoveWithAnyThreadCount) {
  const GameBoard board = boardWith(7, 38);
  const std::vector<int> legal = searchtest::legalSquares(board, board.sideToMove());
  for (int threads : {1, 2, 4}) {
    for (bool selective : {true, false}) {
      TestHost level(56);
      level.host.selective = selective;
      const ComputerMoveResult r = think(level, board, threads);
      EXPECT_EQ(r.kind, ResultKind::Evaluation);
      EXPECT_EQ(r.depth, 8);
      EXPECT_NE(std::find(legal.begin(), legal.end(), r.move), legal.end())
          << threads << " " << selective << " " << r.move;
    }
  }
}

TEST_F(PhasedParallel, AStopRequestEndsEveryThread) {
  const GameBoard board = boardWith(9, 30);
  TestHost analysis(52, ThinkKind::AnalyzePosition);
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    analysis.game->stopRequest.store(1);
  });
  const ComputerMoveResult r = think(analysis, board, 4, 1);
  stopper.join();
  EXPECT_EQ(r.aborted, 1);
  const std::vector<int> legal = searchtest::legalSquares(board, board.sideToMove());
  EXPECT_NE(std::find(legal.begin(), legal.end(), r.move), legal.end()) << r.move;
}

}  // namespace
}  // namespace vantel
