// Exact solving of all FForum positions #1..#19 at 2 and 4 threads against
// the published scores and best moves (the default suite takes a few of
// them at 1, 2 and 4 threads).
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "../../search/search_test_support.h"
#include "engine/search/parallel_search.h"

namespace vantel {
namespace {

// Solves each fixture line through computerMove on a fresh context per thread count and checks
// both the score and the chosen square. Lines too short for a 66-character board are skipped, so
// the final count catches a fixture with missing entries.
TEST(ParallelSolve, AllFForumOneToNineteenAtTwoAndFourThreads) {
  initBoardTables();
  searchtest::loadSpreadWeights(1);
  std::ifstream in(std::string(VANTEL_FIXTURES_DIR) + "/positions/fforum-1-19.obf");
  ASSERT_TRUE(in);
  const std::regex move(R"(([A-H][1-8]):([+-]?\d+))");
  searchtest::TestHost perfect(59, ThinkKind::SolvePerfect);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.size() < 66) continue;
    ++number;
    const GameBoard board = parseBoardText(line.substr(0, 66)).value();
    int bestMargin = -100;
    std::set<std::string> bestMoves;
    for (std::sregex_iterator it(line.begin() + 66, line.end(), move), end; it != end; ++it) {
      const int margin = std::stoi((*it)[2]);
      std::string name = (*it)[1];
      name[0] = static_cast<char>(name[0] - 'A' + 'a');
      // A better margin empties the set before the insert below, so ties are all kept: margins 2,
      // 6, 6 leave the two moves worth 6.
      if (margin > bestMargin) {
        bestMargin = margin;
        bestMoves.clear();
      }
      if (margin == bestMargin) bestMoves.insert(name);
    }
    const int side = board.sideToMove();
    for (int threads : {2, 4}) {
      auto ctx = searchtest::makeContext();
      perfect.host.searchThreads = threads;
      const ComputerMoveResult r = computerMove(*ctx, perfect.host, side, board, 0);
      // Scores are White's, three points per disc, while the published margin is the mover's: with
      // Black to move, -18 becomes 6.
      EXPECT_EQ((side == kWhite ? r.score : -r.score) / 3, bestMargin)
          << "#" << number << " at " << threads << " threads";
      EXPECT_EQ(bestMoves.count(squareName(r.move)), 1u)
          << "#" << number << " " << squareName(r.move) << " at " << threads << " threads";
    }
  }
  EXPECT_EQ(number, 19);
}

}  // namespace
}  // namespace vantel
