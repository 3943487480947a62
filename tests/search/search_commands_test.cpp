// The command-line solve and search commands: output lines, reading from a
// file or standard input, and their usage and input errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/search/cli_run.h"

namespace {

using vantel::test::CommandRun;
using vantel::test::kCli;

// Arguments go to the shell as they stand, so a caller must quote a position that has to stay one
// argument. Input is wrapped in single quotes and therefore must not contain one; printf '%s'
// passes it on without reading escapes or adding a line end. Error output is dropped here, and
// tests that check messages call runShell themselves.
CommandRun run(const std::string& arguments, const std::string& input = "") {
  std::string command = kCli + " " + arguments + " 2>/dev/null";
  if (!input.empty()) command = "printf '%s' '" + input + "' | " + command;
  return vantel::test::runShell(command);
}

// A final line end adds no empty entry, so the size of the result is the number of printed lines.
// Blank lines inside the text are kept.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A position with 10 empty squares.
const char* kSmallPosition = "OOOOOOO--OXXXXX--OOXOX-OO-XXXXXOOOOXOXXOOO-OXXXOO-OOOOOO-OOOOOOO O\n";

// Gives each test a small input file with two positions taken from a shared fixture. Several tests
// expect g8 +32 for the first and a6 +8 for the second, so another choice of fixture lines means
// new expected values.
class SearchCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here keeps the test body from running, but TearDown still runs, with `file` left
    // empty.
    if (!std::filesystem::exists(kCli)) GTEST_SKIP() << "vantel-cli not built";
    const std::string source = std::string(VANTEL_FIXTURES_DIR) + "/positions/fforum-1-19.obf";
    std::ifstream in(source);
    ASSERT_TRUE(in) << source;
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    // Index 6 is read below, so at least seven lines must be there.
    ASSERT_GE(all.size(), 7u);
    // One file per test and process: the tests of this fixture run side by
    // side, and one's TearDown must not remove another's input.
    file = std::filesystem::temp_directory_path() /
           ("vantel_solve_test-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(::getpid()) + ".obf");
    std::ofstream out(file);
    out << all[4] << "\n\n" << all[6] << "\n";  // a blank line is skipped
  }
  void TearDown() override {
    // The overload with an error code does not throw, so a file that was never created does not
    // fail the test.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
  std::filesystem::path file;
};

TEST_F(SearchCommands, SolvePrintsOneLinePerPositionAndATotal) {
  const CommandRun r = run("solve " + file.string());
  ASSERT_EQ(r.exitCode, 0);
  const std::vector<std::string> out = lines(r.out);
  ASSERT_EQ(out.size(), 3u) << r.out;
  // The groups are the position's number, the move, the signed score, the node count and one more
  // number. regex_match must cover the whole line, so extra text would fail too.
  const std::regex line(R"((\d+) ([a-h][1-8]) ([+-]?\d+) (\d+) (\d+))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(out[0], m, line)) << out[0];
  EXPECT_EQ(m[1], "1");
  EXPECT_EQ(m[2], "g8");
  EXPECT_EQ(m[3], "+32");
  // Taken out now because the next match overwrites `m`.
  const unsigned long long first = std::stoull(m[4]);
  ASSERT_TRUE(std::regex_match(out[1], m, line)) << out[1];
  EXPECT_EQ(m[1], "2");
  EXPECT_EQ(m[2], "a6");
  EXPECT_EQ(m[3], "+8");
  const unsigned long long second = std::stoull(m[4]);
  ASSERT_TRUE(std::regex_match(out[2], m, std::regex(R"(total (\d+) (\d+) (\d+))"))) << out[2];
  // The first number of the total line is the sum of the fourth fields of the two position lines.
  EXPECT_EQ(std::stoull(m[1]), first + second);
}

// The `-` argument makes the command read standard input. getline removed the line end, so it is
// put back. The verdict WIN takes the place of the score and agrees with the +32 of the full
// solve.
TEST_F(SearchCommands, WinLossSolveFromStandardInput) {
  std::ifstream in(file);
  std::string first;
  std::getline(in, first);
  const CommandRun r = run("solve --win-loss --tt 0 -", first + "\n");
  ASSERT_EQ(r.exitCode, 0);
  const std::vector<std::string> out = lines(r.out);
  ASSERT_EQ(out.size(), 2u) << r.out;
  EXPECT_TRUE(std::regex_match(out[0], std::regex(R"(1 [a-h][1-8] WIN \d+ \d+)"))) << out[0];
}

// Exit code 2 stands for a wrong command line, 1 for input that cannot be opened or read as
// positions.
TEST_F(SearchCommands, SolveRejectsBadInput) {
  EXPECT_EQ(run("solve").exitCode, 2);
  EXPECT_EQ(run("solve --tt 8 " + file.string()).exitCode, 2);
  EXPECT_EQ(run("solve --bogus " + file.string()).exitCode, 2);
  EXPECT_EQ(run("solve /nonexistent/positions.obf").exitCode, 1);
  // A damaged second line: the first is solved, then the command stops.
  const CommandRun r = run("solve -", std::string(kSmallPosition) + "XXOO short line\n");
  EXPECT_EQ(r.exitCode, 1);
  // The single line is the first position's result; no total follows after a failure.
  EXPECT_EQ(lines(r.out).size(), 1u) << r.out;
}

TEST_F(SearchCommands, DamagedObfIsRefusedNeverSolvedAsAnotherPosition) {
  // A G where c2's X was: read leniently it would be an empty square.
  std::string damaged(kSmallPosition, 66);
  // Index 10 is row 1, column 2 counted from zero, which is c2. The copy takes 66 characters: 64
  // squares, a space and the side, without the line end.
  ASSERT_EQ(damaged[10], 'X');
  damaged[10] = 'G';
  std::ofstream(file) << kSmallPosition << "\n" << damaged << "\n" << kSmallPosition;
  const std::string errFile = file.string() + ".err";
  // Errors go to a file of their own, so that the count of output lines below is not disturbed by
  // the message.
  const CommandRun r =
      vantel::test::runShell(kCli + " solve " + file.string() + " 2>'" + errFile + "'");
  EXPECT_EQ(r.exitCode, 1);
  const std::vector<std::string> out = lines(r.out);
  ASSERT_EQ(out.size(), 1u) << r.out;  // the first position only
  EXPECT_EQ(out[0].rfind("1 ", 0), 0u) << out[0];
  std::ifstream errIn(errFile);
  const std::string err((std::istreambuf_iterator<char>(errIn)), std::istreambuf_iterator<char>());
  // TearDown removes just the input file, so this one is deleted here.
  std::filesystem::remove(errFile);
  EXPECT_NE(err.find("vantel-cli: line 3: square c2 is 'G'"), std::string::npos) << err;
  // The position arguments of the other commands are read the same way.
  for (const std::string command : {"search --depth 2", "eval", "perft 1"}) {
    // A bad position given as an argument is a usage error with exit code 2, while the same text
    // in a file gives 1. The quotes keep the squares and the side together.
    const CommandRun c = vantel::test::runShell(kCli + " " + command + " \"" + damaged + "\" 2>&1");
    EXPECT_EQ(c.exitCode, 2) << command;
    EXPECT_NE(c.out.find("bad POSITION: square c2 is 'G'"), std::string::npos) << c.out;
  }
}

TEST_F(SearchCommands, SolveRefusesALineBeyondTheLimit) {
  // A file without line ends is not read whole: its first line is too long.
  const std::filesystem::path big =
      std::filesystem::temp_directory_path() / "vantel_solve_no_line_ends.obf";
  {
    // The inner block closes the stream before the command starts. The line opens with a complete
    // position, so accepting its first 66 characters and ignoring the rest would go unnoticed
    // without this test.
    std::ofstream out(big, std::ios::binary);
    out << std::string(kSmallPosition, 66) << std::string(1 << 20, 'X');
  }
  const CommandRun r = vantel::test::runShell(kCli + " solve " + big.string() + " 2>&1");
  std::filesystem::remove(big);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("line 1: longer than 4096 characters"), std::string::npos) << r.out;
}

TEST_F(SearchCommands, SearchPrintsTheFinalReport) {
  const std::string start = "---------------------------OX------XO--------------------------- X";
  const CommandRun r = run("search --depth 4 \"" + start + "\"");
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_TRUE(
      std::regex_search(r.out, std::regex(R"(^Eval: [+-]?\d+\.\d \nDepth: 4(@\d+%)? \nNodes: \d+ \n)")))
      << r.out;
  const CommandRun level = run("search --level 52 " + start);  // squares and side as two arguments
  ASSERT_EQ(level.exitCode, 0);
  EXPECT_NE(level.out.find("Depth: 2 \n"), std::string::npos) << level.out;
  std::string small = kSmallPosition;
  // The line end is dropped so that the quoted argument holds the position alone. With 10 empty
  // squares, level 59 gives a final value instead of a midgame one.
  small.pop_back();
  const CommandRun endgame = run("search --level 59 \"" + small + "\"");
  ASSERT_EQ(endgame.exitCode, 0);
  EXPECT_EQ(endgame.out.rfind("Final Eval: ", 0), 0u) << endgame.out;
}

// In order: neither level nor depth, both at once, a level too high, a depth of zero, a position
// too short, and a time limit that is no number.
TEST_F(SearchCommands, SearchRejectsBadArguments) {
  const std::string start = "---------------------------OX------XO--------------------------- X";
  EXPECT_EQ(run("search " + start).exitCode, 2);
  EXPECT_EQ(run("search --level 59 --depth 4 " + start).exitCode, 2);
  EXPECT_EQ(run("search --level 61 " + start).exitCode, 2);
  EXPECT_EQ(run("search --depth 0 " + start).exitCode, 2);
  EXPECT_EQ(run("search --depth 4 XO").exitCode, 2);
  EXPECT_EQ(run("search --depth 4 --time-limit x " + start).exitCode, 2);
}

TEST_F(SearchCommands, ThreadsOptionIsCheckedAndKeepsTheExactResults) {
  // The same moves and scores with one and with several threads; the node
  // counts may differ.
  auto movesAndScores = [](const std::string& out) {
    // Keeps the number, move and score of each result and drops the last two fields. A line of
    // another form is left out, so it shows up as a difference from the expected text.
    std::string kept;
    for (const std::string& line : lines(out)) {
      if (line.rfind("total", 0) == 0) continue;
      std::smatch m;
      if (std::regex_match(line, m, std::regex(R"((\d+ [a-h][1-8] [+-]?\d+) \d+ \d+)"))) {
        kept += m[1].str() + "\n";
      }
    }
    return kept;
  };
  const CommandRun one = run("solve --threads 1 " + file.string());
  ASSERT_EQ(one.exitCode, 0);
  const std::string expected = movesAndScores(one.out);
  // Fixed text is compared first; otherwise two runs that both yielded nothing would count as
  // equal.
  EXPECT_EQ(expected, "1 g8 +32\n2 a6 +8\n");
  for (const char* threads : {"2", "4"}) {
    const CommandRun several = run("solve --threads " + std::string(threads) + " " + file.string());
    ASSERT_EQ(several.exitCode, 0) << threads;
    EXPECT_EQ(movesAndScores(several.out), expected) << threads;
  }
  const std::string start = "---------------------------OX------XO--------------------------- X";
  const CommandRun search = run("search --depth 4 --threads 3 \"" + start + "\"");
  ASSERT_EQ(search.exitCode, 0);
  EXPECT_TRUE(std::regex_search(search.out, std::regex(R"(\nDepth: 4(@\d+%)? \n)"))) << search.out;

  // Bad counts are usage errors of every command that takes the option.
  for (const char* bad : {"0", "65", "x", "2x", "-1", "100", ""}) {
    // The count is not quoted. For the empty string the shell passes no value at all, so the next
    // word, such as the file name or --no-book, stands where the count belongs.
    const std::string option = std::string(" --threads ") + bad;
    EXPECT_EQ(run("solve" + option + " " + file.string()).exitCode, 2) << bad;
    EXPECT_EQ(run("search --depth 4" + option + " \"" + start + "\"").exitCode, 2) << bad;
    for (const char* protocol : {"gtp", "nboard"}) {
      // With /dev/null as input, a command that wrongly accepted the count would meet the end of
      // input instead of waiting. Empty output shows that the refusal comes before any protocol
      // reply.
      const CommandRun r = vantel::test::runShell(kCli + " " + protocol + option +
                                                  " --no-book </dev/null 2>/dev/null");
      EXPECT_EQ(r.exitCode, 2) << protocol << option;
      EXPECT_TRUE(r.out.empty()) << protocol << option;
    }
  }
  // Run with both streams joined, since `run` would throw the usage text away.
  const CommandRun usage = vantel::test::runShell(kCli + " solve --threads 0 x 2>&1");
  EXPECT_NE(usage.out.find("usage: vantel-cli solve"), std::string::npos) << usage.out;
}

}  // namespace
