// The fast exact solver against the plain negamax of the test support, on
// random positions: full-window scores, fail-soft bounds for any window,
// the best move's own value, both with and without a model ordering the
// deep nodes, and a table small enough to make entries collide.
#include "engine/search/exact_solver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "engine/eval/phased_model.h"
#include "search_test_support.h"
#include "tests/eval/phased_test_model.h"

namespace vantel {
namespace {

using searchtest::flipsOf;
using searchtest::randomBoard;
using searchtest::solveMargin;

using searchtest::Bits;
using searchtest::bitsOf;

class ExactSolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardTables();
    model_ = std::make_unique<PhasedModel>(evaltest::randomPhasedWeights(5, 2, kPhasedAllFeatures));
  }
  std::unique_ptr<PhasedModel> model_;
};

TEST_F(ExactSolverTest, ScoresAndBestMovesAgreeWithThePlainSolver) {
  struct Case {
    uint32_t seed;
    int empties;
    int tableBits;
    bool model;
  };
  // Tables of 2^8 buckets make different positions share buckets all the
  // time; the model orders the nodes from 11 empties up.
  for (const Case c : {Case{1, 6, 20, false}, Case{2, 9, 20, true}, Case{3, 12, 8, true},
                       Case{4, 13, 20, false}, Case{5, 14, 12, true}}) {
    ExactSolver solver(c.tableBits);
    if (c.model) solver.setModel(model_.get());
    Random random;
    random.seedRandom(c.seed);
    int solved = 0;
    while (solved < 12) {
      const auto board = randomBoard(random, c.empties);
      if (!board) continue;
      ++solved;
      const Bits b = bitsOf(*board);
      const int expected = solveMargin(b.own, b.opp, -65, 65);
      const ExactSolver::Result r = solver.solve(b.own, b.opp);
      ASSERT_EQ(r.score, expected) << boardToObf(*board);
      ASSERT_FALSE(r.stopped);
      if (r.move < 0) {
        // Only when the side to move has no move.
        for (int sq = 0; sq < 64; ++sq) ASSERT_EQ(flipsOf(b.own, b.opp, sq), 0u) << sq;
        continue;
      }
      const uint64_t f = flipsOf(b.own, b.opp, r.move);
      ASSERT_NE(f, 0u) << boardToObf(*board) << " move " << r.move;
      const int moveValue = -solveMargin(b.opp & ~f, b.own | f | (uint64_t{1} << r.move), -65, 65);
      EXPECT_EQ(moveValue, expected) << boardToObf(*board) << " move " << r.move;
    }
  }
}

TEST_F(ExactSolverTest, WindowedResultsAreExactInsideAndBoundsOutside) {
  ExactSolver solver(16);
  solver.setModel(model_.get());
  Random random;
  random.seedRandom(77);
  int solved = 0;
  while (solved < 40) {
    const auto board = randomBoard(random, 11 + solved % 3);
    if (!board) continue;
    ++solved;
    const Bits b = bitsOf(*board);
    const int v = solveMargin(b.own, b.opp, -65, 65);
    // Windows around, below, above and on the value, null windows included.
    for (const auto& [alpha, beta] : {std::pair{v - 3, v + 3}, std::pair{v + 1, v + 2},
                                      std::pair{v - 2, v - 1}, std::pair{v, v + 1},
                                      std::pair{v - 1, v}, std::pair{-64, v}}) {
      const int r = solver.solve(b.own, b.opp, alpha, beta).score;
      if (r > alpha && r < beta) {
        EXPECT_EQ(r, v) << boardToObf(*board) << " window " << alpha << "," << beta;
      } else if (r <= alpha) {
        EXPECT_LE(v, r) << boardToObf(*board) << " window " << alpha << "," << beta;
        EXPECT_LE(v, alpha);
      } else {
        EXPECT_GE(v, r) << boardToObf(*board) << " window " << alpha << "," << beta;
        EXPECT_GE(v, beta);
      }
    }
  }
}

TEST_F(ExactSolverTest, StopRequestEndsTheSolveAndSaysSo) {
  std::atomic<int> stop{1};
  ExactSolver solver(16);
  solver.setStop(&stop);
  Random random;
  random.seedRandom(9);
  std::optional<GameBoard> board;
  while (!board) board = randomBoard(random, 20);
  const Bits b = bitsOf(*board);
  EXPECT_TRUE(solver.solve(b.own, b.opp).stopped);
  stop.store(0);
  const auto settled = randomBoard(random, 10);
  if (settled) {
    const Bits s = bitsOf(*settled);
    const ExactSolver::Result r = solver.solve(s.own, s.opp);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.score, solveMargin(s.own, s.opp, -65, 65));
  }
}

}  // namespace
}  // namespace vantel
