// Exact solving of the FForum positions #1..#19 through the Level menu's
// "&Perfect", against the published scores and best moves, and of random
// positions with 15 empty squares (which take the stepped aspiration windows)
// against a plain bitboard alpha-beta.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "../search_test_support.h"

namespace vantel {
namespace {

using searchtest::TestHost;

// Expected answers come from two sources here: margins listed per move in a text fixture, and the
// alpha-beta solver of the shared helpers. readPositions reduces each fixture line to a board, its
// highest margin and the moves that share it, and the first test runs computerMove on every board
// in two solving modes. Engine scores count 3 points per disc from White's side, while the listed
// margins belong to the side to move, so results are converted before they are compared. Both
// tests set up the board tables and the weights before they search.
struct Published {
  GameBoard board;
  // Lies below any real margin (-64 to 64), so the first move read always replaces it.
  int bestMargin = -100;
  std::set<std::string> bestMoves;
};

std::vector<Published> readPositions(const std::string& path) {
  std::vector<Published> out;
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  const std::regex move(R"(([A-H][1-8]):([+-]?\d+))");
  for (std::string line; std::getline(in, line);) {
    // Shorter lines, such as blank ones, cannot hold the board text, and the move scan below
    // starts at offset 66.
    if (line.size() < 66) continue;
    Published p;
    p.board = parseBoardText(line.substr(0, 66)).value();
    for (std::sregex_iterator it(line.begin() + 66, line.end(), move), end; it != end; ++it) {
      const int margin = std::stoi((*it)[2]);
      std::string name = (*it)[1];
      // The file writes columns in upper case; "F5" becomes "f5" so that it can match squareName.
      name[0] = static_cast<char>(name[0] - 'A' + 'a');
      // A strictly better margin restarts the set and an equal one joins it: margins 2, 4, 4 leave
      // the last two moves.
      if (margin > p.bestMargin) {
        p.bestMargin = margin;
        p.bestMoves.clear();
      }
      if (margin == p.bestMargin) p.bestMoves.insert(name);
    }
    out.push_back(p);
  }
  return out;
}

TEST(ExactSolve, FForumOneToNineteenMatchPublishedScores) {
  initBoardTables();
  searchtest::loadSpreadWeights(1);
  const auto positions =
      readPositions(std::string(VANTEL_FIXTURES_DIR) + "/positions/fforum-1-19.obf");
  // Fatal, because with an empty list the loop below would check nothing and still pass.
  ASSERT_EQ(positions.size(), 19u);
  auto ctx = std::make_unique<EngineContext>();
  ctx->eval.random.seedRandom(1);
  ctx->table.allocateTable(3);
  TestHost perfect(59, ThinkKind::SolvePerfect);
  TestHost winLoss(59, ThinkKind::SolveWinLoss);
  for (size_t i = 0; i < positions.size(); ++i) {
    const Published& p = positions[i];
    const int side = p.board.sideToMove();
    const ComputerMoveResult r = computerMove(*ctx, perfect.host, side, p.board, 0);
    // With Black to move, a score of -24 becomes a margin of 8.
    const int margin = (side == kWhite ? r.score : -r.score) / 3;
    EXPECT_EQ(margin, p.bestMargin) << "#" << i + 1;
    // Several moves can share the best margin, and any of them is a correct answer.
    EXPECT_EQ(p.bestMoves.count(squareName(r.move)), 1u)
        << "#" << i + 1 << " " << squareName(r.move);
    const ComputerMoveResult w = computerMove(*ctx, winLoss.host, side, p.board, 0);
    const int verdict = side == kWhite ? w.score : -w.score;
    // Only the signs (1, 0 or -1) are compared, so the size of the win/loss score does not matter.
    EXPECT_EQ((verdict > 0) - (verdict < 0), (p.bestMargin > 0) - (p.bestMargin < 0))
        << "#" << i + 1;
  }
}

TEST(ExactSolve, RandomPositionsWithFifteenEmptiesAgreeWithPlainAlphaBeta) {
  initBoardTables();
  searchtest::loadSpreadWeights(2);
  Random random;
  random.seedRandom(15);
  auto ctx = searchtest::makeContext();
  TestHost perfect(59, ThinkKind::SolvePerfect);
  int checked = 0;
  while (checked < 6) {
    auto board = searchtest::randomBoard(random, 15);
    // The game ended before 15 empties; the generator has moved on, so the next try plays another
    // game.
    if (!board) continue;
    const int exact = searchtest::exactWhiteScore(*board);
    const ComputerMoveResult r = computerMove(*ctx, perfect.host, board->sideToMove(), *board, 0);
    EXPECT_EQ(r.score, exact) << boardToObf(*board);
    GameBoard after = *board;
    ASSERT_EQ(applyMove(r.move % 8, r.move / 8, after, nullptr), 1);
    // A best move must keep the exact value. Both scores are from White's side, so no sign change
    // is needed after the turn passes.
    EXPECT_EQ(searchtest::exactWhiteScore(after), exact) << boardToObf(*board);
    ++checked;
  }
}

}  // namespace
}  // namespace vantel
