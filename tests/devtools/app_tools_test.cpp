// The tools as the window runs them: commands 223, 344, 345 and 346 and the
// key N through the App, run tick by tick with their progress shown, the
// stop key, and the game and settings they leave behind.
#include <gtest/gtest.h>

#include <random>

#include "app_harness.h"
#include "engine/eval/pattern_weights.h"
#include "tools/devtools/learn_tables.h"
#include "tools/devtools/learned_weights.h"
#include "tools/devtools/tournament.h"

namespace vantel {
namespace {

using devtest::fileExists;
using devtest::readFile;
using devtest::writeFile;

// Runs the development tools through window commands on the headless platform, then checks the
// files, the info panel and the game they leave. A command starts a job and platform.tick()
// carries it forward, so the tests tick until jobRunning() turns false or press S to stop it. The
// tools hand data on through files in the scratch directory: newposE.vtl is solved into
// newSolvE.vtl, which is learned into gradienE.val and exported to newcoeff.dat. The helpers here
// write random input from seeded generators, so a test sees the same data in each run.
std::string openings(std::mt19937& rng, int count) {
  std::string list;
  while (count > 0) {
    std::vector<int> played;
    devtest::randomBoard(rng, 16, &played);
    // A random game can end short of 12 moves; such a game is thrown away without counting, so the
    // list still gets the number of openings asked for.
    if (played.size() != 12) continue;
    for (int sq : played) list += squareName(sq);
    --count;
  }
  return list;
}

// Records are joined without separators at 19 bytes each, so record k, counted from 1, starts at
// byte 19*(k-1).
std::string sampleFile(std::mt19937& rng, int records, int discs) {
  std::string file;
  for (int i = 0; i < records; ++i)
    file += devtest::recordBytes(devtest::recordOf(devtest::randomPlayableBoard(rng, discs), 63));
  return file;
}

class AppToolsTest : public devtest::AppHarness {};

class AppTournamentTest : public devtest::AppHarness {
 protected:
  void SetUp() override {
    // Must come before the base SetUp, which copies tournamentPairs into the options that DevTools
    // is built with.
    tournamentPairs = 2;
    AppHarness::SetUp();
  }
};

TEST_F(AppTournamentTest, RunsTickByTickAndLeavesANewGame) {
  std::mt19937 rng(1);
  writeFile(dir.file("outBoards.txt"), openings(rng, 2));
  platform.command(ids::kComputerBlack);  // would start thinking at once otherwise
  // Depth and engine start away from the values the tournament imposes, so the checks for 6 and 0
  // below cannot pass by leftover settings.
  app->settings.levelDepth = 12;
  app->settings.EngineKind = 1;
  app->settings.useTranspositionTable = 0;
  platform.command(ids::kTournament);
  EXPECT_TRUE(tools->jobRunning());
  EXPECT_EQ(app->settings.levelDepth, 6);
  int ticks = 0;
  // The tick limit turns a job that never ends into a failed check after the loop instead of a
  // hang.
  while (tools->jobRunning() && ticks < 100000) {
    platform.tick();
    ++ticks;
    EXPECT_EQ(app->game.thinking, 0);  // the computer does not start meanwhile
  }
  EXPECT_GT(ticks, 1);
  EXPECT_FALSE(tools->jobRunning());
  const std::vector<std::string> counter = platform.panelTextsOf(ids::kMoveCounter);
  EXPECT_NE(std::find(counter.begin(), counter.end(), "1"), counter.end());
  EXPECT_NE(std::find(counter.begin(), counter.end(), "2"), counter.end());

  const std::string file = readFile(dir.file("tourney.txt"));
  EXPECT_EQ(file.rfind("Game # 1 \n", 0), 0u);
  EXPECT_NE(file.find("Game # 2 \n"), std::string::npos);
  const size_t summary = file.find("-------- \n");
  ASSERT_NE(summary, std::string::npos);
  int p1 = 0, p2 = 0, ties = 0;
  ASSERT_EQ(std::sscanf(file.c_str() + file.find("P1Wins:", summary),
                        "P1Wins: %d P2Wins: %d Ties: %d", &p1, &p2, &ties),
            3);
  // Each of the two pairs is two games, and each game counts once as a win for either side or a
  // tie.
  EXPECT_EQ(p1 + p2 + ties, 4);
  EXPECT_EQ(info().rfind("Total Pairs: 2 Distinct Pairs: ", 0), 0u) << info();
  // The next ticks keep the result on show.
  platform.command(ids::kComputerOff);
  platform.tick();
  platform.tick();
  EXPECT_EQ(info().rfind("Total Pairs: 2 ", 0), 0u) << info();

  EXPECT_EQ(app->game.board, initialBoard());
  EXPECT_EQ(app->game.moves.recordedLength(), 0);
  // The depth of 12 set above is not brought back: the tournament's own settings stay in force
  // after it ends.
  EXPECT_EQ(app->settings.levelDepth, 6);
  EXPECT_EQ(app->settings.endgameDepth, 6);
  EXPECT_EQ(app->settings.EngineKind, 0);
  EXPECT_EQ(app->settings.useTranspositionTable, 0);
  EXPECT_FALSE(app->engine().eval.samplingMode);
}

TEST_F(AppTournamentTest, KeySStopsItWithTheTallySoFar) {
  std::mt19937 rng(2);
  writeFile(dir.file("outBoards.txt"), openings(rng, 2));
  platform.command(ids::kComputerOff);
  platform.command(ids::kTournament);
  platform.tick();
  platform.key('S');
  // The stop is checked only after one more tick, which gives the running job its turn to act on
  // the key.
  platform.tick();
  EXPECT_FALSE(tools->jobRunning());
  EXPECT_EQ(info().rfind("Tournament stopped after ", 0), 0u) << info();
  EXPECT_NE(readFile(dir.file("tourney.txt")).find("-------- \n"), std::string::npos);
}

TEST_F(AppTournamentTest, WithoutTheOpeningListOnlyTheHeaderIsWritten) {
  platform.command(ids::kComputerOff);
  platform.command(ids::kTournament);
  platform.tick();
  EXPECT_FALSE(tools->jobRunning());
  // The header is written before the missing list ends the job, and no summary line follows it.
  EXPECT_EQ(readFile(dir.file("tourney.txt")), "Game # 1 \n");
}

TEST_F(AppToolsTest, SolvingFromTheWindow) {
  std::mt19937 rng(3);
  writeFile(dir.file("newposE.vtl"), sampleFile(rng, 4, 52));
  platform.command(ids::kSolvePositions);
  EXPECT_EQ(info(), "Solving Positions...");
  ASSERT_TRUE(tickUntil([&] { return !tools->jobRunning(); }, 1000));
  const std::string solved = readFile(dir.file("newSolvE.vtl"));
  // Four positions give eight records, since the solver writes two for each position it reads.
  ASSERT_EQ(solved.size(), 8u * 19);
  // The last byte of a record holds the score plus 128, so 138 is shown as 10. The cast matters
  // where char is signed: 138 would otherwise read as -118.
  EXPECT_EQ(info(), "#4 Solved at " +
                        std::to_string(static_cast<uint8_t>(solved[solved.size() - 1]) - 128) +
                        " \n ");
  platform.tick();
  EXPECT_EQ(info().rfind("#4 Solved at ", 0), 0u);  // kept through the refresh
  // The last position read is on the board as the start of a game.
  SampleRecord last{};
  const std::string input = readFile(dir.file("newposE.vtl"));
  std::copy(input.end() - 19, input.end(), last.begin());
  EXPECT_EQ(devtest::recordOf(app->game.board, 63), last);
  EXPECT_EQ(app->game.startBoard, app->game.board);
  EXPECT_EQ(app->game.moves.current(), 0);
  EXPECT_EQ(app->game.playMode, PlayMode::ComputerOff);
}

TEST_F(AppToolsTest, SolvingIsStoppedByKeySKeepingWhatIsSolved) {
  std::mt19937 rng(4);
  writeFile(dir.file("newposE.vtl"), sampleFile(rng, 200, 40));
  platform.command(ids::kSolvePositions);
  platform.tick();
  platform.key('S');
  platform.tick();
  EXPECT_FALSE(tools->jobRunning());
  const size_t records = readFile(dir.file("newSolvE.vtl")).size() / 19;
  // At least one position was finished, with both its records; all 200 would have made 400.
  EXPECT_GE(records, 2u);
  EXPECT_LT(records, 400u);
  EXPECT_NE(info().find("Solving stopped"), std::string::npos) << info();
}

TEST_F(AppToolsTest, LearningApplyingAndReviewingFromTheWindow) {
  std::mt19937 rng(5);
  std::string solved;
  for (int i = 0; i < 40; ++i) {
    GameBoard b = devtest::randomPlayableBoard(rng, 50 + i % 8);
    DiscCount d = countDiscs(b);
    // Stands in for the solver's output: the score is White's discs minus Black's, held to -40..40
    // and stored plus 128. With 30 white and 20 black discs the byte is 138.
    solved += devtest::recordBytes(
        devtest::recordOf(b, static_cast<uint8_t>(128 + std::clamp(d.white - d.black, -40, 40))));
  }
  writeFile(dir.file("newSolvE.vtl"), solved);
  std::vector<uint8_t> image(kCoefficientImageBytes, 128);
  loadCoefficientImage(image);

  platform.command(ids::kLearning);
  EXPECT_EQ(info(), "Gradient Descent Learning in Progress...");
  ASSERT_TRUE(tickUntil([&] { return !tools->jobRunning(); }, 1000));
  int agree = -1, evaluated = -1;
  ASSERT_EQ(std::sscanf(info().c_str(), "%d out of %d (", &agree, &evaluated), 2) << info();
  EXPECT_EQ(evaluated, 40);
  EXPECT_NE(info().find("Max Error: "), std::string::npos);
  EXPECT_EQ(readFile(dir.file("gradienE.val")).size(), kLearnedWeightsBytes);
  EXPECT_EQ(readFile(dir.file("stats.txt")).rfind("0: \tAvg Val: ", 0), 0u);
  EXPECT_EQ(app->game.playMode, PlayMode::ComputerOff);
  // The worst-evaluated position is on the board.
  int maxRecord = 0;
  // %*d skips the size of the error, so only the record number is stored and sscanf returns 1.
  ASSERT_EQ(
      std::sscanf(info().c_str() + info().find("Max Error: "), "Max Error: %*d at %d", &maxRecord),
      1);
  ASSERT_GE(maxRecord, 1);
  SampleRecord worst{};
  // The reported record number counts from 1; record 3, for example, takes bytes 38 to 56.
  std::copy(solved.begin() + 19 * (maxRecord - 1), solved.begin() + 19 * maxRecord, worst.begin());
  // Byte 18 holds the score in the file, so it is set to the same 63 given to recordOf, leaving
  // only the position to compare.
  worst[18] = 63;
  EXPECT_EQ(devtest::recordOf(app->game.board, 63), worst);

  platform.command(ids::kExportLearned);
  const std::string coefficients = readFile(dir.file("newcoeff.dat"));
  ASSERT_EQ(coefficients.size(), kCoefficientImageBytes);
  LearnTables learned;
  ASSERT_EQ(loadLearnedWeights(learned, dir.file("gradienE.val")), LearnedLoadStatus::Loaded);
  // Checks one table in one stage of the exported image, byte by byte, against the weights read
  // back from gradienE.val.
  for (size_t i = 0; i < 6562; ++i)
    ASSERT_EQ(static_cast<uint8_t>(coefficients[3 * kStageBytes + kLine3Offset + i]),
              exportedByte(learned.table(kLearnLine3)[i].weight, 16.0f));

  for (int k = 1; k <= 3; ++k) {
    // Cleared before each key press, so the 1 expected below must have been set by this press and
    // not by the one before.
    app->game.keepInfoOnce = 0;
    platform.key('N');
    EXPECT_EQ(info().rfind("#" + std::to_string(k) + " (", 0), 0u) << info();
    SampleRecord r{};
    std::copy(solved.begin() + 19 * (k - 1), solved.begin() + 19 * k, r.begin());
    // The record's own last byte is passed in, so the comparison depends on the position alone.
    EXPECT_EQ(devtest::recordOf(app->game.board, r[18]), r);
    EXPECT_EQ(app->game.keepInfoOnce, 1);
  }
  // The pattern weights loaded above are not owned by the harness, so they are cleared here to
  // keep them from later tests.
  clearPatternWeights();
}

TEST_F(AppToolsTest, ToolsWaitForTheComputerAndTheFileGame) {
  std::mt19937 rng(6);
  writeFile(dir.file("newposE.vtl"), sampleFile(rng, 2, 56));
  platform.command(ids::kFileSystemGame);
  platform.command(ids::kSolvePositions);
  EXPECT_FALSE(tools->jobRunning());
  EXPECT_EQ(info(), "Stop the File System Game first.");
  // The same command switches the file game off again, after which the solver is allowed to start.
  platform.command(ids::kFileSystemGame);
  platform.command(ids::kSolvePositions);
  EXPECT_TRUE(tools->jobRunning());
  platform.command(ids::kLearning);  // a second tool waits for the first
  EXPECT_EQ(info(), "A development tool is running; press S to stop it.");
  ASSERT_TRUE(tickUntil([&] { return !tools->jobRunning(); }, 1000));
  EXPECT_EQ(readFile(dir.file("newSolvE.vtl")).size(), 4u * 19);
  // The refused learning command is not queued: once the solver has finished, no weights file has
  // appeared.
  EXPECT_FALSE(fileExists(dir.file("gradienE.val")));
}

}  // namespace
}  // namespace vantel
