// vantel-cli gtp: the protocol's answers and errors, undo, and whole games
// played through genmove that must be legal and scored correctly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/board/game_board.h"
#include "tests/search/cli_run.h"

namespace {

using vantel::test::kCli;
const std::string kData = VANTEL_DATA_DIR;

struct GtpRun {
  int exitCode = -1;
  std::vector<std::string> answers;  // one per command, without the blank line
};

// Runs "vantel-cli gtp <arguments>" on a script of commands fed on stdin.
GtpRun runGtp(const std::string& arguments, const std::string& script) {
  const std::filesystem::path input = std::filesystem::temp_directory_path() /
                                      ("vantel_gtp_" + std::to_string(::getpid()) + ".txt");
  {
    std::ofstream out(input, std::ios::binary);
    out << script;
  }
  const std::string command = kCli + " gtp " + arguments + " < " + input.string() + " 2>/dev/null";
  const vantel::test::CommandRun run = vantel::test::runShell(command);
  GtpRun r;
  r.exitCode = run.exitCode;
  const std::string& text = run.out;
  std::error_code ignored;
  std::filesystem::remove(input, ignored);
  // Answers end with an empty line.
  size_t start = 0;
  for (size_t end; (end = text.find("\n\n", start)) != std::string::npos; start = end + 2)
    r.answers.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "output does not end with a complete answer: " << text;
  return r;
}

class GtpCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kCli)) GTEST_SKIP() << "vantel-cli not built";
  }
};

TEST_F(GtpCommand, AnswersCommandsAndRejectsBadInputWithoutChangingTheBoard) {
  struct Case {
    const char* command;
    const char* answer;
  };
  const Case cases[] = {
      {"protocol_version", "= 2"},
      {"7 name", "=7 Vantel"},
      {"known_command genmove", "= true"},
      {"known_command fly", "= false"},
      {"boardsize 8", "="},
      {"boardsize 19", "? unacceptable size"},
      {"boardsize", "? unacceptable size"},
      {"final_score", "= 0"},
      {"play b", "? syntax error"},
      {"play purple d3", "? syntax error"},
      {"play b z9", "? invalid coordinate"},
      {"play b a1", "? illegal move"},
      {"play w d3", "? illegal move"},  // d3 flips nothing for White
      {"play b pass", "? illegal move"},
      {"genmove", "? syntax error"},
      {"time_settings soon", "? syntax error"},
      {"time_left b -5", "? syntax error"},
      {"undo", "? cannot undo"},
      {"12 fly_away", "?12 unknown command"},
      {"\x01\x02\x7f", nullptr},  // control bytes only: no command, no answer
      {"# a comment line", nullptr},
      {"play B D3   # colour and square in upper case, a trailing comment", "="},
      {"final_score", "= B+62"},  // 4 to 1, the 59 empties to the winner
      {"play w c5", "="},
      {"undo", "="},
      {"undo", "="},
      {"undo", "? cannot undo"},
      {"quit", "="},
      {"name", nullptr},  // after quit nothing is read
  };
  std::string script;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    script += std::string(c.command) + "\n";
    if (c.answer != nullptr) expected.push_back(c.answer);
  }
  const GtpRun r = runGtp("--no-book --level 51", script);
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_EQ(r.answers.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(r.answers[i], expected[i]) << "answer " << i;
}

TEST_F(GtpCommand, UndoRestoresTheBoardAfterMovesPassesAndGenmove) {
  const std::string script =
      "showboard\n"
      "play b d3\nplay w c5\ngenmove b\n"
      "undo\nundo\nundo\n"
      "showboard\n";
  const GtpRun r = runGtp("--no-book --engine greedy --level 51", script);
  ASSERT_EQ(r.answers.size(), 8u);
  EXPECT_EQ(r.answers[0].substr(0, 1), "=");
  EXPECT_EQ(r.answers[7], r.answers[0]);
  for (size_t i = 1; i < 7; ++i) EXPECT_EQ(r.answers[i].substr(0, 1), "=") << i;
}

// Replays genmove answers on a board of the test's own: every move must be
// legal, "pass" only when the side has no move, and final_score must count
// the discs of the finished game (empties to the winner).
void playWholeGame(const std::string& arguments) {
  std::string script;
  for (int i = 0; i < 64; ++i) script += "genmove b\ngenmove w\n";
  script += "final_score\nquit\n";
  const GtpRun r = runGtp(arguments, script);
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_EQ(r.answers.size(), 130u);

  vantel::GameBoard board = vantel::initialBoard();
  int played = 0;
  for (int i = 0; i < 128; ++i) {
    const int side = i % 2 == 0 ? vantel::kBlack : vantel::kWhite;
    const std::string& a = r.answers[static_cast<size_t>(i)];
    ASSERT_EQ(a.substr(0, 2), "= ") << "genmove " << i << ": " << a;
    const std::string move = a.substr(2);
    board[64] = static_cast<uint8_t>(side);
    if (move == "pass") {
      EXPECT_EQ(vantel::countLegalMoves(board, side), 0) << "pass with a legal move, genmove " << i;
      continue;
    }
    const int sq = vantel::parseSquare(move);
    ASSERT_GE(sq, 0) << move;
    ASSERT_EQ(vantel::applyMove(sq % 8, sq / 8, board, nullptr), 1) << "illegal " << move;
    ++played;
  }
  EXPECT_EQ(vantel::countLegalMoves(board, vantel::kBlack), 0);
  EXPECT_EQ(vantel::countLegalMoves(board, vantel::kWhite), 0);
  // The game is over (above); the shortest finished game has 9 moves, and a
  // random player, seeded from the clock, can lose all its discs that early.
  EXPECT_GE(played, 9);

  const vantel::DiscCount d = vantel::countDiscs(board);
  const int empties = 64 - d.black - d.white;
  std::string score = "= 0";
  if (d.black > d.white) score = "= B+" + std::to_string(d.black - d.white + empties);
  if (d.white > d.black) score = "= W+" + std::to_string(d.white - d.black + empties);
  EXPECT_EQ(r.answers[128], score);
  EXPECT_EQ(r.answers[129], "=");
}

TEST_F(GtpCommand, GenmovePlaysALegalGameWithTheShippedWeightsAndBook) {
  playWholeGame("--level 51 --eval classic --weights " + kData + "/Pattern.pwa --book " + kData +
                "/bookn3.vtl");
}

TEST_F(GtpCommand, GenmovePlaysALegalGameWithTheShippedPhasedModel) {
  playWholeGame("--level 51 --eval-file " + kData + "/phased.vpe --book " + kData + "/bookn3.vtl");
}

TEST_F(GtpCommand, GenmovePlaysALegalGameWithTheRandomEngine) {
  playWholeGame("--engine random --no-book --level 51");
}

TEST_F(GtpCommand, BadArgumentsAreUsageErrors) {
  for (const char* arguments :
       {"--level 99", "--level", "--time-limit -1", "--engine deep", "--fast"}) {
    const GtpRun r = runGtp(arguments, "name\n");
    EXPECT_EQ(r.exitCode, 2) << arguments;
    EXPECT_TRUE(r.answers.empty()) << arguments;
  }
}

TEST_F(GtpCommand, ALineBeyondTheLimitIsAnsweredAndSkipped) {
  const GtpRun r = runGtp("--no-book", "name " + std::string(100000, 'a') + "\nname\n");
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_EQ(r.answers.size(), 2u);
  EXPECT_EQ(r.answers[0], "? line too long");
  EXPECT_EQ(r.answers[1], "= Vantel");
}

}  // namespace
