// The terminal game of vantel-cli play: typed moves go through the game flow,
// bad input is answered and skipped, the end of the input ends the game
// quietly, and a computer game ends with its result.
#include "apps/vantel-cli/terminal_game.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "engine/board/board_text.h"
#include "engine/engine.h"
#include "engine/eval/phased_model.h"
#include "tests/eval/phased_test_model.h"

namespace vantel::testing {
namespace {

class TerminalGameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EngineInitOptions options;
    options.bookPath.clear();
    options.weightsPath.clear();
    options.phasedModelPath.clear();
    initEngine(options);
  }
  struct Run {
    std::string out, err;
    int code;
  };
  Run play(TerminalGameOptions options, const std::string& input) {
    options.realTime = false;
    std::istringstream in(input);
    std::ostringstream out, err;
    int code = runTerminalGame(options, in, out, err);
    return {out.str(), err.str(), code};
  }
};

TEST_F(TerminalGameTest, TypedMovesAndTheComputersRepliesWithBadInputSkipped) {
  TerminalGameOptions options;
  options.levelItem = 51;
  auto r = play(options, "f5\nhello\n  A1 \nd3\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("1. Black plays f5"), std::string::npos) << r.out;
  EXPECT_TRUE(std::regex_search(r.out, std::regex("2\\. White \\(computer\\) plays [a-h][1-8]")));
  EXPECT_NE(r.out.find("3. Black plays d3"), std::string::npos) << r.out;
  EXPECT_TRUE(std::regex_search(r.out, std::regex("4\\. White \\(computer\\) plays [a-h][1-8]")));
  EXPECT_NE(r.out.find("Eval"), std::string::npos);
  EXPECT_NE(r.err.find("not a move: \"hello\""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("illegal move for Black: a1"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("end of input"), std::string::npos);
  EXPECT_EQ(r.out.find("Result:"), std::string::npos);
}

TEST_F(TerminalGameTest, QuitAndEmptyInputEndTheGame) {
  TerminalGameOptions options;
  options.mode = PlayMode::ComputerOff;
  auto r = play(options, "\n\nquit\nf5\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.find("plays"), std::string::npos);
  auto empty = play(options, "");
  EXPECT_EQ(empty.code, 0);
  EXPECT_NE(empty.err.find("end of input"), std::string::npos);
}

TEST_F(TerminalGameTest, ComputerAgainstItselfPlaysToTheResult) {
  TerminalGameOptions options;
  options.levelItem = 52;
  options.mode = PlayMode::SelfPlay;
  auto r = play(options, "");
  EXPECT_EQ(r.code, 0);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      r.out, m, std::regex("Result: (BLACK WINS|WHITE WINS|DRAWN GAME) ([0-9]+)-([0-9]+)")))
      << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
  int black = std::stoi(m[2]), white = std::stoi(m[3]);
  std::string expected = black > white ? "BLACK WINS" : white > black ? "WHITE WINS" : "DRAWN GAME";
  EXPECT_EQ(m[1], expected);
  // The moves printed replay to the final counts.
  std::regex moveLine("\\n[0-9]+\\. (Black|White) \\(computer\\) plays ([a-h][1-8])");
  GameBoard b = initialBoard();
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), moveLine);
       it != std::sregex_iterator(); ++it) {
    int s = parseSquare((*it)[2]);
    ASSERT_EQ(b.sideToMove(), (*it)[1] == "Black" ? kBlack : kWhite);
    ASSERT_EQ(applyMove(s % 8, s / 8, b, nullptr), 1);
  }
  DiscCount d = countDiscs(b);
  EXPECT_EQ(d.black, black);
  EXPECT_EQ(d.white, white);
  EXPECT_TRUE(r.err.empty()) << r.err;
}

// The game flow searches with the model the command line chose: with a
// phased model loaded, its games open alike every time and differently from
// the classic tables' (whose zero weights here leave every move equal, so
// their games vary).
TEST_F(TerminalGameTest, TheComputerPlaysWithTheModelItIsGiven) {
  auto movesOf = [&](int model) {
    TerminalGameOptions options;
    options.levelItem = 51;
    options.mode = PlayMode::SelfPlay;
    options.evalModel = model;
    const auto r = play(options, "");
    std::string moves;
    std::regex moveLine("[0-9]+\\. (Black|White) \\(computer\\) plays ([a-h][1-8])");
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), moveLine);
         it != std::sregex_iterator(); ++it)
      moves += (*it)[2].str();
    return moves;
  };
  // The first twenty moves: the middle game at one ply, where no two moves
  // are worth the same (the exact endgame may pick either of equal moves),
  // but for the four first moves, which the symmetries of the start make
  // equal: the game is seen in the orientation that starts with f5.
  auto opening = [](const std::string& moves) {
    std::string best;
    for (int symmetry = 0; symmetry < 8; ++symmetry) {
      std::string seen;
      for (size_t i = 0; i + 1 < moves.size() && i < 40; i += 2) {
        int c = moves[i] - 'a', r = moves[i + 1] - '1';
        if (symmetry & 4) std::swap(c, r);
        if (symmetry & 1) c = 7 - c;
        if (symmetry & 2) r = 7 - r;
        seen += static_cast<char>('a' + c);
        seen += static_cast<char>('1' + r);
      }
      if (seen.rfind("f5", 0) == 0 && (best.empty() || seen < best)) best = seen;
    }
    return best;
  };
  const evaltest::ScopedPhasedModel model(9);
  const std::string phased = opening(movesOf(kEvalModelPhased));
  ASSERT_EQ(phased.size(), 40u);
  EXPECT_EQ(opening(movesOf(kEvalModelPhased)), phased);
  EXPECT_NE(opening(movesOf(kEvalModelClassic)), phased);
}

TEST_F(TerminalGameTest, PersonPlaysBothSidesToAWipeOut) {
  TerminalGameOptions options;
  options.mode = PlayMode::ComputerOff;
  // Black wipes out white in nine moves.
  auto r = play(options, "d3\nc3\nb3\nd2\ne1\nd6\nd7\ne3\nf4\n");
  ASSERT_NE(r.out.find("Result: BLACK WINS 13-0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("9. Black plays f4"), std::string::npos);
}

TEST_F(TerminalGameTest, APassIsAnnouncedAndTheSameSideMovesAgain) {
  TerminalGameOptions options;
  options.mode = PlayMode::ComputerOff;
  // After c1 black has no move: white plays again.
  auto r = play(options, "d3\nc3\nb3\nb2\nf5\na3\na1\nc1\ne3\n");
  EXPECT_NE(r.out.find("8. White plays c1\nBlack has no move and passes.\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("White to move> 9. White plays e3"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("7. Black plays a1\nWhite has no move"), std::string::npos);
}

}  // namespace
}  // namespace vantel::testing
