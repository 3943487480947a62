// The phased model's search against plain references on random positions:
// full-width values equal a plain negamax of the model at every depth,
// searches to the end equal the exact margin (whole window and fail-soft
// bounds), probability cuts that can never fire change no value, and the
// error model's text form and its reader. The driver's use of the search
// (levels, solves, reports, the selective switch, stopping and the time
// budget) is tested in phased_driver_test.cpp.
#include "engine/search/phased_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/eval/phased_model.h"
#include "engine/search/probcut.h"
#include "search_test_support.h"
#include "tests/eval/phased_test_model.h"

namespace vantel {
namespace {

using searchtest::flipsOf;
using searchtest::randomBoard;
using searchtest::solveMargin;

using searchtest::Bits;
using searchtest::bitsOf;

// Plain negamax of the model without pruning: depth 0 is the model's value,
// a finished game its margin in points, a pass keeps the depth.
int plainValue(const PhasedModel& model, uint64_t own, uint64_t opp, int depth, bool passed = false) {
  const int empties = 64 - std::popcount(own | opp);
  const auto final = [&] { return pointsOfMargin(searchtest::finalMargin(own, opp)); };
  if (empties == 0) return final();
  if (depth == 0) return phasedBitsValue(model, own, opp);
  int best = -kSearchInfinity;
  bool moved = false;
  for (uint64_t empty = ~(own | opp); empty != 0; empty &= empty - 1) {
    const int sq = std::countr_zero(empty);
    const uint64_t f = flipsOf(own, opp, sq);
    if (f == 0) continue;
    moved = true;
    best = std::max(best, -plainValue(model, opp & ~f, own | f | (uint64_t{1} << sq), depth - 1));
  }
  if (moved) return best;
  if (passed) return final();
  return -plainValue(model, opp, own, depth, true);
}

// The errors of a model under which no cut can ever fire, and one under
// which cuts fire all the time.
ProbCutErrors errorsOf(double constant) {
  ProbCutErrors e;
  e.midgame = {0, 0, 0, constant};
  e.endgame = {0, 0, constant};
  return e;
}

constexpr uint64_t kPinnedSolveNodes = 378187;
constexpr uint64_t kPinnedFullNodes = 673660;
constexpr uint64_t kPinnedSelectiveNodes = 189905;

class PhasedSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardTables();
    model_ = std::make_unique<PhasedModel>(evaltest::randomPhasedWeights(7, 4, kPhasedAllFeatures));
    saved_ = probCutErrors();
  }
  void TearDown() override { setProbCutErrors(saved_); }
  std::unique_ptr<PhasedModel> model_;
  ProbCutErrors saved_;
};

// The node counts of the phased searches, pinned for a fixed model and
// fixed positions: a change of move order or pruning shows here first (the
// classic search's counts are pinned by its own suites).
TEST_F(PhasedSearchTest, NodeCountsArePinnedForAFixedModel) {
  setProbCutErrors(defaultProbCutErrors());
  const GameBoard ffo1 = *parseBoardText(
      "--XXXXX--OOOXX-O-OOOXXOX-OXOXOXXOXXXOXXX--XOXOXX-XXXOOO--OOOOO-- X");
  const Bits b = bitsOf(ffo1);
  PhasedSearch search(16);
  search.setModel(model_.get());
  const ExactSolver::Result solved = search.solve(b.own, b.opp);
  EXPECT_EQ(solved.score, 18);
  EXPECT_EQ(search.nodes(), kPinnedSolveNodes);
  Random random;
  random.seedRandom(17);
  const auto mid = randomBoard(random, 36);
  ASSERT_TRUE(mid);
  const Bits m = bitsOf(*mid);
  for (const auto& [selectivity, pinned] : {std::pair{kNoSelectivity, kPinnedFullNodes}, std::pair{1, kPinnedSelectiveNodes}}) {
    PhasedSearch fresh(16);
    fresh.setModel(model_.get());
    int hint = -1;
    for (int depth = 1; depth <= 8; ++depth) {
      hint = fresh.search(m.own, m.opp, depth, selectivity, -kSearchInfinity, kSearchInfinity, hint).move;
    }
    EXPECT_EQ(fresh.nodes(), pinned) << "selectivity " << selectivity;
  }
}

TEST(PointsOfMargin, IsMonotoneAndRoundsBack) {
  for (int m = -64; m <= 64; ++m) {
    EXPECT_EQ(marginOfPoints(pointsOfMargin(m)), m) << m;
    EXPECT_NEAR(pointsOfMargin(m), 3.2 * m, 0.5) << m;
    if (m > -64) {
      EXPECT_LT(pointsOfMargin(m - 1), pointsOfMargin(m)) << m;
    }
  }
}

TEST_F(PhasedSearchTest, FullWidthValuesEqualAPlainNegamaxAtEveryDepth) {
  PhasedSearch search(12);  // a small table: entries collide
  search.setModel(model_.get());
  Random random;
  random.seedRandom(11);
  int checked = 0;
  for (int empties : {50, 40, 30, 20, 12, 7}) {
    for (int k = 0; k < 4; ++k) {
      const auto board = randomBoard(random, empties);
      if (!board) continue;
      const Bits b = bitsOf(*board);
      for (int depth = 1; depth <= 4; ++depth) {
        const PhasedSearch::Result r =
            search.search(b.own, b.opp, depth, kNoSelectivity, -kSearchInfinity, kSearchInfinity);
        const int expected = plainValue(*model_, b.own, b.opp, depth);
        ASSERT_EQ(r.score, expected) << boardToObf(*board) << " depth " << depth;
        ASSERT_FALSE(r.stopped);
        if (r.move >= 0) {
          // The best move's own value is the result.
          const uint64_t f = flipsOf(b.own, b.opp, r.move);
          ASSERT_NE(f, 0u);
          EXPECT_EQ(-plainValue(*model_, b.opp & ~f, b.own | f | (uint64_t{1} << r.move), depth - 1),
                    expected)
              << boardToObf(*board) << " depth " << depth;
        }
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 60);
}

TEST_F(PhasedSearchTest, SearchesToTheEndGiveTheExactMarginAndFailSoftBounds) {
  PhasedSearch search(14);
  search.setModel(model_.get());
  Random random;
  random.seedRandom(5);
  // 16 empties go through the search's own nodes before the exact solver
  // takes over at 14.
  for (int empties : {9, 13, 16}) {
    for (int k = 0; k < 3; ++k) {
      const auto board = randomBoard(random, empties);
      if (!board) continue;
      const Bits b = bitsOf(*board);
      const int exact = pointsOfMargin(solveMargin(b.own, b.opp, -65, 65));
      const PhasedSearch::Result whole =
          search.search(b.own, b.opp, 60, kNoSelectivity, -kSearchInfinity, kSearchInfinity);
      ASSERT_EQ(whole.score, exact) << boardToObf(*board);
      for (const auto& [alpha, beta] : {std::pair{exact - 10, exact + 10}, std::pair{exact + 3, exact + 20},
                                       std::pair{exact - 20, exact - 3}, std::pair{exact, exact + 1}}) {
        const int v = search.search(b.own, b.opp, 60, kNoSelectivity, alpha, beta).score;
        if (v > alpha && v < beta) {
          EXPECT_EQ(v, exact) << boardToObf(*board) << " " << alpha << ".." << beta;
        } else if (v >= beta) {
          EXPECT_GE(exact, beta) << boardToObf(*board) << " v " << v;
          EXPECT_LE(v, exact) << boardToObf(*board);
        } else {
          EXPECT_LE(exact, alpha) << boardToObf(*board) << " v " << v;
          EXPECT_GE(v, exact) << boardToObf(*board);
        }
      }
    }
  }
}

TEST_F(PhasedSearchTest, CutsThatCannotFireChangeNoValueAndCutsThatFireSaveNodes) {
  Random random;
  random.seedRandom(3);
  std::vector<Bits> positions;
  while (positions.size() < 6) {
    if (const auto board = randomBoard(random, 36)) positions.push_back(bitsOf(*board));
  }
  const auto run = [&](int selectivity, uint64_t& nodes) {
    PhasedSearch search(16);
    search.setModel(model_.get());
    std::vector<int> values;
    for (const Bits& b : positions) {
      values.push_back(search.search(b.own, b.opp, 7, selectivity, -kSearchInfinity, kSearchInfinity).score);
    }
    nodes = search.nodes();
    return values;
  };
  uint64_t fullNodes = 0;
  const std::vector<int> full = run(kNoSelectivity, fullNodes);
  setProbCutErrors(errorsOf(1e6));
  uint64_t neverNodes = 0;
  EXPECT_EQ(run(0, neverNodes), full);
  setProbCutErrors(errorsOf(1));
  uint64_t alwaysNodes = 0;
  const std::vector<int> cut = run(0, alwaysNodes);
  EXPECT_LT(alwaysNodes, fullNodes / 2);
  EXPECT_NE(cut, full);  // with errors this small the cuts must change something
}

TEST_F(PhasedSearchTest, ThePollStopsTheSearchAndTheSolver) {
  PhasedSearch search(14);
  search.setModel(model_.get());
  int polls = 0;
  search.setPoll([&polls] { return ++polls >= 2; });
  Random random;
  random.seedRandom(9);
  const auto mid = randomBoard(random, 40);
  ASSERT_TRUE(mid);
  const Bits b = bitsOf(*mid);
  EXPECT_TRUE(search.search(b.own, b.opp, 30, kNoSelectivity, -kSearchInfinity, kSearchInfinity).stopped);
  polls = 0;
  EXPECT_TRUE(search.solve(b.own, b.opp).stopped);
  EXPECT_GE(polls, 2);
}

// A position where the side to move (X) has 33 legal moves, more than fit
// in a list of 32: the search, the exact solver and the plain negamax agree.
TEST_F(PhasedSearchTest, APositionWithThirtyThreeMovesIsSearchedAndSolved) {
  const std::string squares = "-OX--------XOOO--OO--OX--OXXOOO---OX-X-XX--XOOO-O-OOXO----------";
  uint64_t own = 0;
  uint64_t opp = 0;
  for (size_t sq = 0; sq < squares.size(); ++sq) {
    if (squares[sq] == 'X') own |= uint64_t{1} << sq;
    if (squares[sq] == 'O') opp |= uint64_t{1} << sq;
  }
  ASSERT_EQ(searchtest::mobility(own, opp), 33);
  PhasedSearch search(14);
  search.setModel(model_.get());
  const PhasedSearch::Result full = search.search(own, opp, 3, kNoSelectivity, -kSearchInfinity, kSearchInfinity);
  EXPECT_EQ(full.score, plainValue(*model_, own, opp, 3));
  EXPECT_NE(flipsOf(own, opp, full.move), 0u);
  const PhasedSearch::Result selective = search.search(own, opp, 5, 0, -kSearchInfinity, kSearchInfinity);
  EXPECT_NE(flipsOf(own, opp, selective.move), 0u);
  // The solves cannot finish: each is stopped by its poll after a while.
  int polls = 0;
  search.setPoll([&polls] { return ++polls >= 3; });
  EXPECT_TRUE(search.solve(own, opp).stopped);
  ExactSolver plain(12);
  polls = 0;
  plain.setPoll([&polls] { return ++polls >= 3; });
  EXPECT_TRUE(plain.solve(own, opp).stopped);
}

TEST(ProbCutErrorsText, RoundTripsAndRejectsBadTexts) {
  ProbCutErrors e;
  e.midgame = {0.125, -0.5, 0.75, 6.5};
  e.endgame = {0.25, -0.375, 5.5};
  ProbCutErrors back;
  std::string error;
  ASSERT_TRUE(parseProbCutErrors(formatProbCutErrors(e), back, error)) << error;
  EXPECT_EQ(back.midgame, e.midgame);
  EXPECT_EQ(back.endgame, e.endgame);
  ASSERT_TRUE(parseProbCutErrors(formatProbCutErrors(defaultProbCutErrors()), back, error)) << error;
  for (const char* bad : {"", "midgame 1 2 3 4\n", "endgame 1 2 3\n", "midgame 1 2 3\nendgame 1 2 3\n",
                          "midgame 1 2 3 4 5\nendgame 1 2 3\n", "midgame 1 2 3 nan\nendgame 1 2 3\n",
                          "midgame 0 0 0 -1\nendgame 0 0 1\n", "midgame 0 0 0 1\nendgame -1 0 1\n",
                          "opening 1\nmidgame 0 0 0 1\nendgame 0 0 1\n"}) {
    error.clear();
    EXPECT_FALSE(parseProbCutErrors(bad, back, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(ProbCutErrorsFile, TheFileBesideTheModelReplacesTheBuiltInErrorsUnlessItIsBroken) {
  const ProbCutErrors saved = probCutErrors();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vantel-probcut-test";
  std::filesystem::create_directories(dir);
  const std::string model = (dir / "m.vpe").string();
  EXPECT_EQ(probCutPathBeside(model), (dir / "m.mpc").string());
  EXPECT_EQ(probCutPathBeside("model"), "model.mpc");
  std::string error;
  std::filesystem::remove(dir / "m.mpc");
  EXPECT_TRUE(loadProbCutBeside(model, error)) << error;
  EXPECT_EQ(probCutErrors().midgame, defaultProbCutErrors().midgame);
  {
    std::ofstream out(dir / "m.mpc");
    out << "# fitted\nmidgame 0 0 0.5 4\nendgame 0 0 9\n";
  }
  EXPECT_TRUE(loadProbCutBeside(model, error)) << error;
  EXPECT_EQ(probCutErrors().midgame[2], 0.5);
  EXPECT_EQ(probCutErrors().endgame[2], 9);
  {
    std::ofstream out(dir / "m.mpc");
    out << "midgame 0 0 0.5\n";
  }
  EXPECT_FALSE(loadProbCutBeside(model, error));
  EXPECT_NE(error.find("m.mpc"), std::string::npos) << error;
  EXPECT_EQ(probCutErrors().midgame, defaultProbCutErrors().midgame);
  std::filesystem::remove_all(dir);
  setProbCutErrors(saved);
}

TEST(ProbCutShallowDepth, KeepsTheParityAndStaysBelowTheDeepSearch) {
  for (int depth = 3; depth <= 60; ++depth) {
    const int d = probCutShallowDepth(depth);
    EXPECT_LT(d, depth);
    EXPECT_GE(d, 0);
    EXPECT_EQ(d % 2, depth % 2) << depth;
  }
}

}  // namespace
}  // namespace vantel
