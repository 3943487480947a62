// vantel-cli convert: games move between GGF and transcripts by extension,
// and bad input gives exit 1 with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "records/ggf.h"
#include "records/record_common.h"
#include "records/transcript.h"
#include "records/wthor.h"
#include "records_test_util.h"
#include "tests/search/cli_run.h"

namespace vantel {
namespace {

using test::kCli;
using test::runShell;
using testing_records::ScratchDir;

// Runs the convert command through the shell on files in a scratch directory, then checks its exit
// code, its messages and the files it leaves. Inputs are written by the library or by hand, or
// taken from a WTHOR sample; outputs are read back with the library's readers and compared with
// the source games. Files are handled in binary mode, and writeText closes its file before
// returning, so the command finds the complete text.
void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The arguments are pasted unquoted into a shell line, so a space separates them and no path may
// contain one. Error messages are dropped; only the exit code counts here.
int convert(const std::string& args) {
  return runShell(kCli + " convert " + args + " 2>/dev/null").exitCode;
}

// The seed selects the moves and the name of Black tells the games apart, which lets a test see
// which game a transcript holds.
GgfGame fullGame(uint32_t seed, const std::string& black) {
  std::vector<int> squares = testing_records::randomGame(seed);
  GgfGame g = ggfFromRecord(initialBoard(), testing_records::moveListOf(squares));
  g.blackName = black;
  g.whiteName = "White Player";
  return g;
}

class CliConvert : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kCli)) GTEST_SKIP() << "vantel-cli not built";
  }
};

TEST_F(CliConvert, GamesTravelBetweenFormats) {
  ScratchDir dir("cli_convert");
  std::vector<GgfGame> games = {fullGame(1, "first"), fullGame(2, "second"), fullGame(3, "third")};
  writeText(dir.file("in.ggf"), ggfFileText(games));

  // All games to GGF again.
  ASSERT_EQ(convert(dir.file("in.ggf") + " " + dir.file("all.GGF")), 0);
  // The upper-case extension must select GGF just as .ggf does.
  GgfReading all = readGgfFile(dir.file("all.GGF"));
  ASSERT_TRUE(all.ok()) << all.error;
  EXPECT_EQ(all.games, games);

  // One game to a transcript, and the transcript back to GGF.
  ASSERT_EQ(convert(dir.file("in.ggf") + " " + dir.file("two.txt") + " --game 2"), 0);
  // --game counts from 1, so game 2 is games[1].
  TranscriptReading t = findTranscriptInFileText(readText(dir.file("two.txt")));
  ASSERT_TRUE(t.found());
  EXPECT_EQ(moveListText(t.moves), moveListText(ggfToRecord(games[1]).moves));
  EXPECT_NE(readText(dir.file("two.txt")).find("Black: second"), std::string::npos);
  ASSERT_EQ(convert(dir.file("two.txt") + " " + dir.file("two.ggf")), 0);
  GgfReading back = readGgfFile(dir.file("two.ggf"));
  ASSERT_TRUE(back.ok()) << back.error;
  ASSERT_EQ(back.games.size(), 1u);
  EXPECT_EQ(back.games[0].moves, games[1].moves);
  EXPECT_EQ(back.games[0].result, games[1].result);

  // Without --game a transcript gets the first game.
  ASSERT_EQ(convert(dir.file("in.ggf") + " " + dir.file("first.txt")), 0);
  EXPECT_NE(readText(dir.file("first.txt")).find("Black: first"), std::string::npos);
  // --game with GGF output keeps that game alone.
  ASSERT_EQ(convert(dir.file("in.ggf") + " " + dir.file("three.ggf") + " --game 3"), 0);
  // Comparing whole vectors checks the number of games as well as every compared field of the one
  // kept.
  EXPECT_EQ(readGgfFile(dir.file("three.ggf")).games, std::vector<GgfGame>{games[2]});
}

TEST_F(CliConvert, WthorGamesBecomeGgfAndTranscripts) {
  ScratchDir dir("cli_convert_wthor");
  const std::string wtb = std::string(VANTEL_FIXTURES_DIR) + "/wthor/sample_2017.wtb";
  WthorReading source = readWthorFile(wtb);
  ASSERT_TRUE(source.ok()) << source.error;
  ASSERT_EQ(convert(wtb + " " + dir.file("all.ggf")), 0);
  GgfReading games = readGgfFile(dir.file("all.ggf"));
  ASSERT_TRUE(games.ok()) << games.error;
  // Must stop the test on failure, because the loop below uses one index for both lists.
  ASSERT_EQ(games.games.size(), source.games.size());
  for (size_t i = 0; i < games.games.size(); ++i) {
    const GgfGame& g = games.games[i];
    EXPECT_EQ(recordedSquares(ggfToRecord(g).moves), source.games[i].moves) << i;
    EXPECT_EQ(g.blackName, source.games[i].blackName);
    EXPECT_EQ(g.whiteName, source.games[i].whiteName);
    EXPECT_EQ(g.place, source.games[i].tournament);
    // A finished game's result agrees with Black's disc count of the file.
    if (g.result != "?") {
      DiscCount d = countDiscs(ggfFinalBoard(g));
      // Only full boards are compared: a recorded score may credit empty squares to the winner, so
      // 40 to 20 with four empty could be listed as 44.
      if (d.black + d.white == 64) {
        EXPECT_EQ(d.black, source.games[i].blackDiscs) << i;
      }
    }
  }
  ASSERT_EQ(convert(wtb + " " + dir.file("five.txt") + " --game 5"), 0);
  TranscriptReading t = findTranscriptInFileText(readText(dir.file("five.txt")));
  EXPECT_EQ(recordedSquares(t.moves), source.games[4].moves);

  // A damaged database: nothing written.
  std::string bytes = readText(wtb);
  // A WTHOR game record takes 68 bytes, so losing 30 leaves the last one incomplete.
  writeText(dir.file("cut.wtb"), bytes.substr(0, bytes.size() - 30));
  EXPECT_EQ(convert(dir.file("cut.wtb") + " " + dir.file("cut.ggf")), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.file("cut.ggf")));
}

TEST_F(CliConvert, BadInputIsRefusedAndNothingIsWritten) {
  ScratchDir dir("cli_convert_bad");
  writeText(dir.file("good.ggf"), ggfFileText({fullGame(4, "x")}));
  // White's a1 touches no disc after f5 and flips nothing, so the game is illegal at its second
  // move.
  writeText(dir.file("illegal.ggf"), "(;GM[Othello]B[f5]W[a1];)");
  writeText(dir.file("truncated.ggf"), "(;GM[Othello]B[f5]W[d6");
  writeText(dir.file("empty.txt"), "nothing here\n");
  // The eleventh move, a1, is illegal, and both lines are the same, so neither offers a playable
  // game.
  writeText(dir.file("illegal.txt"), "f5d6c3d3c4f4f6f3e6e7a1c5b4\nf5d6c3d3c4f4f6f3e6e7a1c5b4\n");
  GameBoard setup = initialBoard();
  // One extra disc makes the start differ from the standard one. The table below expects a
  // transcript of this game to be refused, while GGF can carry it.
  setup[0] = kBlack;
  GgfGame setUpGame = ggfFromRecord(setup, MoveList{});
  writeText(dir.file("setup.ggf"), ggfFileText({setUpGame}));

  struct Case {
    std::string args;
    int exitCode;
  };
  // Code 1 means the request was understood but could not be carried out; code 2 means the command
  // line itself was rejected. good.pgn is never created and still expects 2, so the extension is
  // judged before the file is opened. good.ggf holds one game: --game 2 lies past its end and
  // gives 1, while --game 0 can never be valid and gives 2.
  const Case cases[] = {
      {dir.file("illegal.ggf") + " " + dir.file("out.txt"), 1},
      {dir.file("truncated.ggf") + " " + dir.file("out.ggf"), 1},
      {dir.file("missing.ggf") + " " + dir.file("out.ggf"), 1},
      {dir.file("empty.txt") + " " + dir.file("out.ggf"), 1},
      {dir.file("illegal.txt") + " " + dir.file("out.ggf"), 1},
      {dir.file("good.ggf") + " " + dir.file("out.txt") + " --game 2", 1},
      {dir.file("setup.ggf") + " " + dir.file("out.txt"), 1},
      {dir.file("good.ggf") + " " + dir.file("out.sgf"), 2},
      {dir.file("good.pgn") + " " + dir.file("out.ggf"), 2},
      {dir.file("good.ggf"), 2},
      {dir.file("good.ggf") + " " + dir.file("out.ggf") + " --game 0", 2},
      {dir.file("good.ggf") + " " + dir.file("out.ggf") + " --game", 2},
      {dir.file("good.ggf") + " " + dir.file("out.ggf") + " --fast", 2},
  };
  for (const Case& c : cases) {
    // The order of the redirections matters: stderr first takes over the captured output, then
    // stdout is discarded. The other way round both would be lost.
    test::CommandRun r = runShell(kCli + " convert " + c.args + " 2>&1 >/dev/null");
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
    EXPECT_FALSE(r.out.empty()) << "no message for " << c.args;
    // A refused file gives exactly one line of message; for usage errors any text will do.
    if (c.exitCode == 1) {
      EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
    // All cases share these two output names, so a file left behind by one case would also fail
    // the later ones.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.txt"))) << c.args;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.ggf"))) << c.args;
  }
  // The set-up game itself converts to GGF unchanged.
  ASSERT_EQ(convert(dir.file("setup.ggf") + " " + dir.file("setup2.ggf")), 0);
  EXPECT_EQ(readGgfFile(dir.file("setup2.ggf")).games, std::vector<GgfGame>{setUpGame});

  // Asking for help is a success and prints to stdout, unlike the misuse cases above, which exit
  // with 2.
  test::CommandRun help = runShell(kCli + " convert --help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("convert IN OUT"), std::string::npos);
}

}  // namespace
}  // namespace vantel
