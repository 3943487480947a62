// vantel-cli hints and review: every exact value against the plain solver of
// the search tests, the rows' agreement, the three game formats giving the
// same review, and the answers to bad input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/board/board_text.h"
#include "records/game_database.h"
#include "tests/analysis/analysis_test_support.h"
#include "tests/search/cli_run.h"

namespace vantel {
namespace {

using test::CommandRun;
using test::kCli;

const std::string kSample = std::string(VANTEL_FIXTURES_DIR) + "/wthor/sample_2017.wtb";

// Standard error is dropped, so the output the tests parse holds only what the command prints on
// standard output.
CommandRun run(const std::string& arguments) {
  return test::runShell(kCli + " " + arguments + " 2>/dev/null");
}

// Splits the text into lines, then each line at the separator. Two separators in a row give an
// empty field, a blank line gives a row with no fields, and a final newline adds no extra row.
// With '\n' as the separator each line stays whole, which turns the result into a line count.
std::vector<std::vector<std::string>> fields(const std::string& text, char separator) {
  std::vector<std::vector<std::string>> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> row;
    std::istringstream parts(line);
    for (std::string f; std::getline(parts, f, separator);) row.push_back(f);
    out.push_back(row);
  }
  return out;
}

// The review rows printed by the command, read back.
GameReview parseReview(const std::string& text, std::string& total) {
  GameReview review;
  for (const auto& f : fields(text, '\t')) {
    // A blank line comes back as an empty row, so the size is tested before the first field is
    // read.
    if (!f.empty() && f[0] == "TOTAL") {
      EXPECT_EQ(f.size(), 5u);
      // The two sides' totals are joined with one space, black first; the caller splits them there
      // again.
      total = f.size() == 5 ? f[2] + " " + f[4] : "";
      continue;
    }
    EXPECT_EQ(f.size(), 8u) << "a row has eight fields";
    // EXPECT_EQ records the failure but does not stop, so a row of the wrong length must be
    // skipped before f[7] is read.
    if (f.size() != 8) continue;
    ReviewRow row;
    row.number = std::stoi(f[0]);
    EXPECT_TRUE(f[1] == "black" || f[1] == "white") << f[1];
    row.colour = f[1] == "black" ? kBlack : kWhite;
    row.move = parseSquare(f[2]);
    row.played = std::stod(f[3]);
    row.bestMove = parseSquare(f[4]);
    row.best = std::stod(f[5]);
    row.loss = std::stod(f[6]);
    EXPECT_TRUE(f[7] == "exact" || f[7] == "search") << f[7];
    row.exact = f[7] == "exact";
    if (row.exact) {
      // Exact values print as integers.
      EXPECT_EQ(f[3].find('.'), std::string::npos) << f[3];
      EXPECT_EQ(f[5].find('.'), std::string::npos) << f[5];
    }
    review.rows.push_back(row);
  }
  // The TOTAL line is handed back as text and not stored in the review, so a caller can compare
  // the printed totals with those summed up from the rows.
  summarizeReview(review);
  return review;
}

class AnalysisCommands : public ::testing::Test {
 protected:
  // The tests also use the board code in this process, not only through the command, so its tables
  // are set up once before the first of them.
  static void SetUpTestSuite() { initBoardTables(); }
  void SetUp() override {
    if (!std::filesystem::exists(kCli)) GTEST_SKIP() << "vantel-cli not built";
  }
};

// Game 1 and the sample's first games with a pass or an early end, reviewed
// exactly from 13 empty squares.
TEST_F(AnalysisCommands, ReviewRowsAgreeWithIndependentSolves) {
  const GameDatabase db = readGameDatabase(kSample);
  ASSERT_TRUE(db.ok());
  std::vector<const DatabaseGame*> picked{&db.games.front()};
  // From the four starting discs 60 moves fill the board, so a shorter list leaves squares empty.
  for (const DatabaseGame& g : db.games)
    if (g.moves.size() < 60 && picked.size() < 3) picked.push_back(&g);
  ASSERT_EQ(picked.size(), 3u);
  for (const DatabaseGame* g : picked) {
    const std::string what = "game " + std::to_string(g->number);
    const CommandRun r = run("review " + kSample + " --game " + std::to_string(g->number) +
                             " --exact-from 13 --depth 4 --threads 1");
    ASSERT_EQ(r.exitCode, 0) << what;
    std::string total;
    const GameReview review = parseReview(r.out, total);
    // The last argument must match the --exact-from given to the command above.
    analysistest::checkReview(review, g->start, g->moves, what, 13);
    int exactRows = 0;
    for (const ReviewRow& row : review.rows) exactRows += row.exact ? 1 : 0;
    // A game played to the last square has 13 positions with 13 down to 1 empty squares; a floor
    // of 10 leaves room for one that ends a few squares early.
    EXPECT_GE(exactRows, 10) << what;
    EXPECT_EQ(std::stod(total.substr(0, total.find(' '))), review.black.totalLoss) << what;
    EXPECT_EQ(std::stod(total.substr(total.find(' ') + 1)), review.white.totalLoss) << what;
  }
}

// The same game as a WTHOR file, a GGF file and a transcript: the same review.
TEST_F(AnalysisCommands, EveryGameFormatGivesTheSameReview) {
  // The process id keeps runs at the same time from overwriting each other's files.
  const std::string base =
      std::filesystem::temp_directory_path() / ("vantel_review_test-" + std::to_string(::getpid()));
  ASSERT_EQ(run("convert " + kSample + " " + base + ".ggf --game 2").exitCode, 0);
  ASSERT_EQ(run("convert " + kSample + " " + base + ".txt --game 2").exitCode, 0);
  const std::string options = " --exact-from 10 --depth 3 --threads 1";
  const CommandRun wtb = run("review " + kSample + " --game 2" + options);
  // The converted files were written with --game 2, so no game is chosen here.
  const CommandRun ggf = run("review " + base + ".ggf" + options);
  const CommandRun txt = run("review " + base + ".txt" + options);
  // Removed before the reviews are checked, so that a failed assertion there does not leave them
  // behind.
  std::filesystem::remove(base + ".ggf");
  std::filesystem::remove(base + ".txt");
  ASSERT_EQ(wtb.exitCode, 0);
  // 60 rows for the moves and the TOTAL line.
  EXPECT_EQ(fields(wtb.out, '\n').size(), 61u);
  EXPECT_EQ(ggf.exitCode, 0);
  EXPECT_EQ(ggf.out, wtb.out);
  EXPECT_EQ(txt.exitCode, 0);
  EXPECT_EQ(txt.out, wtb.out);
}

TEST_F(AnalysisCommands, ExactHintsEqualIndependentSolves) {
  Random random;
  // A fixed seed gives the same boards on every run.
  random.seedRandom(31337);
  int checked = 0;
  for (int empties : {6, 9, 11, 12, 12}) {
    const std::optional<GameBoard> board = searchtest::randomBoard(random, empties);
    if (!board || legalMovesOf(*board).empty()) continue;
    const std::string obf = boardToObf(*board);
    // The position contains a space before the side to move, so the quotes keep it one argument
    // for the shell.
    const CommandRun r = run("hints '" + obf + "' --exact --threads 1");
    ASSERT_EQ(r.exitCode, 0) << obf;
    const auto lines = fields(r.out, ' ');
    ASSERT_EQ(lines.size(), legalMovesOf(*board).size()) << obf;
    // One above the largest possible margin of 64, so the first line passes the order check
    // whatever its value.
    int previous = 65;
    for (const auto& f : lines) {
      ASSERT_EQ(f.size(), 3u) << obf;
      const int square = parseSquare(f[0]);
      ASSERT_GE(square, 0) << f[0];
      EXPECT_EQ(f[2], "exact");
      // stoi reads "+4" and "4" alike, which is why the sign of a positive value is checked
      // separately below.
      const int value = std::stoi(f[1]);
      EXPECT_EQ(value, analysistest::independentMoveValue(*board, square)) << obf << " " << f[0];
      EXPECT_LE(value, previous) << "best first";
      if (value > 0) {
        EXPECT_EQ(f[1][0], '+');
      }
      previous = value;
    }
    ++checked;
  }
  // Boards without a legal move are skipped above; of the five, at most one may be lost that way.
  EXPECT_GE(checked, 4);
  // A search by default: one line per move, values with a tenth.
  const CommandRun searched =
      run("hints 'OOOOOOO--OXXXXX--OOXOX-OO-XXXXXOOOOXOXXOOO-OXXXOO-OOOOOO-OOOOOOO O' --depth 3");
  ASSERT_EQ(searched.exitCode, 0);
  for (const auto& f : fields(searched.out, ' ')) {
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[2], "search");
    EXPECT_NE(f[1].find('.'), std::string::npos) << f[1];
  }
}

TEST_F(AnalysisCommands, BadInputIsAMessageAndExitOne) {
  const std::string dir = std::filesystem::temp_directory_path();
  const std::string illegal = dir + "/vantel_review_illegal-" + std::to_string(::getpid()) + ".txt";
  { std::ofstream(illegal) << "f5d6c3a1\n"; }
  struct Case {
    std::string arguments;
    int exitCode;
  };
  // The table expects 1 where the file, game or position named is bad, and 2 where the command
  // line itself is: game 5000 gives 1, but --exact-from 61 gives 2.
  const Case cases[] = {
      {"review " + dir + "/vantel-no-such-file.wtb", 1},
      {"review " + dir + "/vantel-no-such-file.txt", 1},
      {"review " + kSample + " --game 5000", 1},
      {"review " + illegal, 1},
      {"review " + kSample + ".pdf", 1},
      {"hints 'not a position'", 1},
      {"hints 'OOOOOOO--OXXXXX--OOXOX-OO-XXXXXOOOOXOXXOOO-OXXXOO-OOOOOO-OOOOOOO Q'", 1},
      {"review", 2},
      {"review " + kSample + " --exact-from 61", 2},
      {"review " + kSample + " --depth 0", 2},
      {"hints", 2},
      {"hints --depth x", 2},
      {"hints --no-such-option", 2},
  };
  for (const Case& c : cases) {
    // Calls runShell directly because run() would throw away the error output, where a message may
    // appear.
    const CommandRun r = test::runShell(kCli + " " + c.arguments + " 2>&1");
    EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments;
    EXPECT_FALSE(r.out.empty()) << c.arguments << ": a message";
  }
  std::filesystem::remove(illegal);
}

}  // namespace
}  // namespace vantel
