// vantel-cli games: the listing of a WTHOR sample and of a GGF file, the name
// filter, unknown names, damaged files (good games listed, exit 1; a damaged
// GGF game left out and the games after it listed) and usage errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/board/board_text.h"
#include "records/ggf.h"
#include "records/wthor.h"
#include "records_test_util.h"
#include "tests/search/cli_run.h"

namespace vantel {
namespace {

using test::kCli;
using test::runShell;
using testing_records::readBytes;
using testing_records::ScratchDir;
using testing_records::writeBytes;

// The name files wthor.jou and Wthor.Trn lie beside this fixture, and the names expected below
// come from them.
const std::string kSample = std::string(VANTEL_FIXTURES_DIR) + "/wthor/sample_2017.wtb";

// Standard output is kept as lines without their newlines, standard error as one text so that
// tests can compare it byte for byte.
struct GamesRun {
  int exitCode = -1;
  std::vector<std::string> lines;
  std::string err;
};

class CliGames : public ::testing::Test {
 protected:
  // A skip in SetUp also keeps the test body from running, so a build without the program skips
  // these tests instead of failing them.
  void SetUp() override {
    if (!std::filesystem::exists(kCli)) GTEST_SKIP() << "vantel-cli not built";
  }

  // The arguments are pasted into a shell command as they are, so callers put single quotes around
  // paths and patterns with spaces. Standard error goes to a scratch file that the next call
  // overwrites, which is why it is read into the result at once.
  GamesRun games(const std::string& args) {
    std::string errPath = dir_.file("err.txt");
    test::CommandRun r = runShell(kCli + " games " + args + " 2>'" + errPath + "'");
    GamesRun out;
    out.exitCode = r.exitCode;
    out.err = readBytes(errPath);
    size_t i = 0;
    // A newline at the end adds no empty line, and a last line without one still counts: "a\nb\n"
    // and "a\nb" both give two lines, and empty output gives none.
    while (i < r.out.size()) {
      size_t end = r.out.find('\n', i);
      if (end == std::string::npos) end = r.out.size();
      out.lines.push_back(r.out.substr(i, end - i));
      i = end + 1;
    }
    return out;
  }

  ScratchDir dir_{"cli_games"};
};

// Splits at every tab and keeps empty fields, so a column keeps its index even when one before it
// is empty: "1\t\tx" gives three fields. The columns are number, year, Black, White, Black's discs
// and moves.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> f;
  size_t i = 0;
  for (;;) {
    size_t tab = line.find('\t', i);
    f.push_back(line.substr(i, tab == std::string::npos ? std::string::npos : tab - i));
    if (tab == std::string::npos) return f;
    i = tab + 1;
  }
}

TEST_F(CliGames, ListsTheSampleOneGamePerLine) {
  GamesRun r = games("'" + kSample + "'");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Stops the test here on a wrong count, because front() and back() must not be called on an
  // empty list.
  ASSERT_EQ(r.lines.size(), 49u);
  EXPECT_EQ(
      r.lines.front(),
      "1\t2017\tSchotte Tom\tReunes Nick\t40\tf5d6c3d3c4f4e3f3g4g5f6d2e6b5h4e7f7g6h5c5d8h3f2e2d7"
      "g3c1f1d1h6c2c8b8e8f8g7b6c6a5g2c7b7b4a7g8h8a8h7a6b3a4e1h1h2g1a3a2b1b2a1");
  EXPECT_EQ(
      r.lines.back(),
      "49\t2017\tLeenaert Tom\tSchotte Tom\t7\tf5f6d3g5e6d6c7c6c5f4e7d7g4f3g3e3h5g6h6c4c3b4a3d2"
      "e1c1d8c2b3h3h4h7d1f1g7a4a5h8b5f7f8g8b1a1b2a2e2f2b6a7a6b7a8b8c8e8g1g2h2h1");
  for (size_t i = 0; i < r.lines.size(); ++i) {
    std::vector<std::string> f = fields(r.lines[i]);
    ASSERT_EQ(f.size(), 6u) << r.lines[i];
    EXPECT_EQ(f[0], std::to_string(i + 1));
    // A move takes two characters and a game has at most 60 of them, hence an even length from 2
    // to 120.
    EXPECT_TRUE(f[5].size() % 2 == 0 && f[5].size() <= 120 && f[5].size() >= 2) << f[5];
  }
}

TEST_F(CliGames, GrepFiltersByPlayerOrTournamentInAnyCase) {
  GamesRun player = games("'" + kSample + "' --grep rOsE");
  EXPECT_EQ(player.exitCode, 0);
  ASSERT_EQ(player.lines.size(), 1u);
  EXPECT_EQ(fields(player.lines[0])[0], "28");  // numbers stay those of the file
  EXPECT_EQ(fields(player.lines[0])[2], "Rose Brian");

  // The options may also come before the file. The tournament is not among the printed columns, so
  // this match can only come from the game's data: game 49 belongs to it and game 1 does not.
  GamesRun tournament = games("--grep 'zottegem open' '" + kSample + "'");
  EXPECT_EQ(tournament.exitCode, 0);
  ASSERT_FALSE(tournament.lines.empty());
  EXPECT_LT(tournament.lines.size(), 49u);
  EXPECT_EQ(fields(tournament.lines.back())[0], "49");
  for (const std::string& line : tournament.lines) EXPECT_NE(fields(line)[0], "1");

  // A filter that matches nothing is a normal result, with exit 0 and no output.
  GamesRun none = games("'" + kSample + "' --grep 'nobody at all'");
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_TRUE(none.lines.empty());
}

TEST_F(CliGames, UnknownNamesAndDamagedFiles) {
  // Without the name files beside it every name is "?".
  std::string alone = dir_.file("alone.wtb");
  writeBytes(alone, readBytes(kSample));
  GamesRun unnamed = games("'" + alone + "'");
  EXPECT_EQ(unnamed.exitCode, 0);
  ASSERT_EQ(unnamed.lines.size(), 49u);
  EXPECT_EQ(fields(unnamed.lines[0])[2], "?");
  EXPECT_EQ(fields(unnamed.lines[0])[3], "?");
  // The year is stored in the game file itself, so it survives without the name files.
  EXPECT_EQ(fields(unnamed.lines[0])[1], "2017");

  // Cut inside game 11: the ten good games, the damage on stderr, exit 1.
  std::string cut = dir_.file("cut.wtb");
  // With a 16-byte header and 68-byte games this keeps 16 + 680 + 9 = 705 bytes: ten whole games
  // and the first 9 bytes of the eleventh.
  writeBytes(cut, readBytes(kSample).substr(0, kWthorHeaderBytes + 10 * kWthorGameBytes + 9));
  GamesRun damaged = games("'" + cut + "'");
  EXPECT_EQ(damaged.exitCode, 1);
  EXPECT_EQ(damaged.lines.size(), 10u);
  EXPECT_NE(damaged.err.find(cut + ": record 11: "), std::string::npos) << damaged.err;
  EXPECT_EQ(damaged.err.find('\n'), damaged.err.size() - 1);  // one line

  // A file that cannot be read exits 1 like a damaged one; exit 2 is kept for usage errors.
  GamesRun missing = games("'" + dir_.file("missing.wtb") + "'");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.lines.empty());
  EXPECT_NE(missing.err.find("missing.wtb"), std::string::npos);
}

TEST_F(CliGames, ListsGgfGamesWithoutTheirPasses) {
  // A random game that holds a pass, and a second one.
  std::vector<GgfGame> ggf;
  std::vector<std::vector<int>> squares;
  // Seeds are tried in turn until a game with a pass is found; the game of the next seed is then
  // taken whether it has a pass or not.
  for (uint32_t seed = 1; ggf.size() < 2; ++seed) {
    std::vector<int> game = testing_records::randomGame(seed);
    GgfGame g = ggfFromRecord(initialBoard(), testing_records::moveListOf(game));
    bool hasPass = false;
    for (const GgfMove& m : g.moves) hasPass = hasPass || m.isPass();
    if (ggf.empty() && !hasPass) continue;
    g.blackName = ggf.empty() ? "Anna" : "Ben";
    g.whiteName = "Cleo";
    // The second game has no date, which must show as "?" in the year column.
    g.date = ggf.empty() ? "2003.05.12_10:00:00.GMT" : "";
    ggf.push_back(g);
    squares.push_back(game);
  }
  std::string path = dir_.file("two.ggf");
  writeBytes(path, ggfFileText(ggf));
  GamesRun r = games("'" + path + "'");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.lines.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    std::vector<std::string> f = fields(r.lines[i]);
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[1], i == 0 ? "2003" : "?");
    EXPECT_EQ(f[2], i == 0 ? "Anna" : "Ben");
    EXPECT_EQ(f[3], "Cleo");
    EXPECT_EQ(f[4], std::to_string(countDiscs(ggfFinalBoard(ggf[i])).black));
    // The expected text is built from the generated squares, not from the GGF moves, which hold
    // the pass as a move of its own.
    EXPECT_EQ(f[5], testing_records::movesText(squares[i]));
  }
  EXPECT_EQ(games("'" + path + "' --grep cleo").lines.size(), 2u);
  EXPECT_EQ(games("'" + path + "' --grep ANNA").lines.size(), 1u);
}

TEST_F(CliGames, DamagedGgfGameIsReportedAndTheOthersListed) {
  std::vector<std::vector<int>> squares;
  std::vector<std::string> names;
  std::string path = dir_.file("four.ggf");
  // The call also fills squares and names, indexed by a game's place in the file, so index 3 is
  // the game after the damaged one.
  writeBytes(path, testing_records::ggfFileWithIllegalThirdGame(squares, names));
  GamesRun r = games("'" + path + "'");
  EXPECT_EQ(r.exitCode, 1);
  ASSERT_EQ(r.lines.size(), 3u) << r.err;
  const size_t kept[] = {0, 1, 3};
  for (size_t i = 0; i < 3; ++i) {
    std::vector<std::string> f = fields(r.lines[i]);
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[0], std::to_string(kept[i] + 1));  // numbered as in the file
    EXPECT_EQ(f[2], names[kept[i]]);
    EXPECT_EQ(f[5], testing_records::movesText(squares[kept[i]]));
  }
  // Comparing the whole text also proves that nothing else was reported.
  EXPECT_EQ(r.err, "vantel-cli: " + path +
                       ": GGF game 3: move 1 (B[a1]): a1 is not a legal move for Black\n");
  // The filter keeps the file's numbers.
  GamesRun last = games("'" + path + "' --grep '" + names[3] + "'");
  // Damage anywhere in the file decides the exit code, even when the filter selects only a good
  // game.
  EXPECT_EQ(last.exitCode, 1);
  ASSERT_EQ(last.lines.size(), 1u);
  EXPECT_EQ(fields(last.lines[0])[0], "4");
}

TEST_F(CliGames, UsageAndHelp) {
  GamesRun help = games("--help");
  EXPECT_EQ(help.exitCode, 0);
  ASSERT_FALSE(help.lines.empty());
  EXPECT_EQ(help.lines[0].rfind("usage: vantel-cli games FILE", 0), 0u);
  const std::string sample = "'" + kSample + "'";
  // In turn: no file, --grep without a pattern before and after a file, an unknown option, a
  // second file, and a file name refused as a usage error.
  for (const std::string& args :
       std::vector<std::string>{"", "--grep", sample + " --grep", sample + " --sort",
                                sample + " other.wtb", "games.txt"}) {
    SCOPED_TRACE(args);
    GamesRun r = games(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.lines.empty());
    EXPECT_NE(r.err.find("usage: vantel-cli games"), std::string::npos);
  }
}

}  // namespace
}  // namespace vantel
