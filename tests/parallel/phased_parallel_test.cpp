// The phased search on several threads sharing its tables: exact solves
// equal the plain solver's margin at 1, 2 and 4 threads, full-width searches
// give the single-threaded values (the remaining depth of a position is
// fixed by its discs, so the table cannot change a value), selective and
// full-width midgame searches give a legal move with every thread count, and
// a stop request from another thread ends every thread. These suites also
// run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "../search/search_test_support.h"
#include "engine/eval/phased_model.h"
#include "engine/search/phased_search.h"
#include "tests/eval/phased_test_model.h"

namespace vantel {
namespace {

using searchtest::TestHost;

// Compares the phased model's search at several thread counts with searchtest's plain solver, or
// with a one-thread run where no exact answer is at hand. One fixture goes through computerMove
// with the settings of a TestHost; the other drives PhasedSearch objects directly on own and
// opponent bitboards. Positions come from fixed seeds and are redrawn until the side to move has a
// legal move, so each returned move can be checked.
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
  // Sets the model and thread count on the host before every call, while ctx stays the same, so a
  // test that loops over thread counts changes them on a live context.
  ComputerMoveResult think(TestHost& host, const GameBoard& board, int threads, int analyse = 0) {
    host.host.evalModel = kEvalModelPhased;
    host.host.searchThreads = threads;
    return computerMove(*ctx, host.host, board.sideToMove(), board, analyse);
  }
  // Declared before ctx, so it is built first and destroyed last: the model's scope covers the
  // whole life of the context.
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
      // Several moves may share the best score, so the move is judged by its value, not its
      // square. exactWhiteScore keeps White's view whoever is to move, so the child must score the
      // same as the root, with no change of sign.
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
      // With 38 empty squares an 8-ply search ends far from the last move, so the result is an
      // evaluation and not an exact score.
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
  // think blocks this thread until the analysis ends, so the request has to come from another one.
  // The lambda holds analysis by reference; the join below must come before analysis goes out of
  // scope.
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

class PhasedSearchThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardTables();
    model_ = std::make_unique<PhasedModel>(evaltest::randomPhasedWeights(7, 4, kPhasedAllFeatures));
  }
  // The search gets a raw pointer while the fixture keeps ownership in model_, which outlives
  // every search made in a test body.
  std::unique_ptr<PhasedSearch> searcher(int threads) {
    auto search = std::make_unique<PhasedSearch>(16);
    search->setModel(model_.get());
    search->setThreads(threads);
    return search;
  }
  std::unique_ptr<PhasedModel> model_;
};

TEST_F(PhasedSearchThreads, SharedTablesGiveTheSingleThreadedValues) {
  Random random;
  random.seedRandom(21);
  // The generator is captured by reference, so each call continues its sequence and gives a new
  // position; adding or reordering draws changes all later ones. The returned optional is never
  // empty.
  const auto draw = [&random](int empties) {
    for (;;) {
      const auto board = searchtest::randomBoard(random, empties);
      if (board && !searchtest::legalSquares(*board, board->sideToMove()).empty()) return board;
    }
  };
  for (int k = 0; k < 3; ++k) {
    const auto mid = draw(34);
    const auto end = draw(16);
    const searchtest::Bits m = searchtest::bitsOf(*mid);
    const searchtest::Bits e = searchtest::bitsOf(*end);
    // Disc margins lie within -64 to 64, so the window -65 to 65 cannot cut one off and the result
    // is exact.
    const int exact = searchtest::solveMargin(e.own, e.opp, -65, 65);
    for (int depth : {5, 6}) {
      // With the full window and no selectivity the score is a value, not a bound, so it can be
      // compared for equality.
      const int single =
          searcher(1)->search(m.own, m.opp, depth, kNoSelectivity, -kSearchInfinity, kSearchInfinity).score;
      for (int threads : {2, 4}) {
        const PhasedSearch::Result r =
            searcher(threads)->search(m.own, m.opp, depth, kNoSelectivity, -kSearchInfinity, kSearchInfinity);
        EXPECT_FALSE(r.stopped);
        EXPECT_EQ(r.score, single) << boardToObf(*mid) << " depth " << depth << " threads " << threads;
      }
    }
    for (int threads : {2, 4}) {
      auto search = searcher(threads);
      const ExactSolver::Result solved = search->solve(e.own, e.opp);
      EXPECT_EQ(solved.score, exact) << boardToObf(*end) << " threads " << threads;
      ASSERT_GE(solved.move, 0);
      const uint64_t f = searchtest::flipsOf(e.own, e.opp, solved.move);
      ASSERT_NE(f, 0u);
      // After the move the mover owns the flipped discs and the new one, and the opponent moves
      // next. The arguments therefore swap and the margin is negated: -6 for the opponent is 6 for
      // the mover.
      EXPECT_EQ(-searchtest::solveMargin(e.opp & ~f, e.own | f | (uint64_t{1} << solved.move), -65, 65), exact)
          << boardToObf(*end) << " threads " << threads;
      // Depth 60 exceeds the 16 empty squares, so this search also reaches the end of the game,
      // but it reports points, hence the conversion of the margin.
      const PhasedSearch::Result toEnd =
          search->search(e.own, e.opp, 60, kNoSelectivity, -kSearchInfinity, kSearchInfinity);
      EXPECT_EQ(toEnd.score, pointsOfMargin(exact)) << boardToObf(*end) << " threads " << threads;
      EXPECT_GT(search->nodes(), 0u);
    }
  }
}

TEST_F(PhasedSearchThreads, ThePollOfTheMainSearchStopsTheHelpers) {
  Random random;
  random.seedRandom(23);
  const auto board = searchtest::randomBoard(random, 40);
  ASSERT_TRUE(board);
  const searchtest::Bits b = searchtest::bitsOf(*board);
  auto search = searcher(4);
  int polls = 0;
  // Answers true from the third call on and keeps doing so if asked again. The count is reset
  // before solve, which would otherwise be stopped at its first poll.
  search->setPoll([&polls] { return ++polls >= 3; });
  EXPECT_TRUE(search->search(b.own, b.opp, 30, 1, -kSearchInfinity, kSearchInfinity).stopped);
  polls = 0;
  EXPECT_TRUE(search->solve(b.own, b.opp).stopped);
  // The helpers were stopped too, and the next search runs normally.
  search->setPoll({});
  const PhasedSearch::Result r = search->search(b.own, b.opp, 4, 1, -kSearchInfinity, kSearchInfinity);
  EXPECT_FALSE(r.stopped);
  EXPECT_NE(searchtest::flipsOf(b.own, b.opp, r.move), 0u);
}

}  // namespace
}  // namespace vantel
