// vantel-cli tourney, solve-samples, learn and apply-learned, run as a
// separate program in a scratch directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "devtools_test_util.h"
#include "engine/eval/pattern_weights.h"
#include "tools/devtools/learned_weights.h"
#include "tools/devtools/sample_records.h"

namespace vantel {
namespace {

using devtest::readFile;
using devtest::ScratchDir;
using devtest::writeFile;

// Runs the command-line tool as a child process and judges it from outside, by its exit status,
// its two output streams and the files it leaves. The fixture gives each test its own scratch
// directory, where the test puts input files before calling runCli. In the learning test the steps
// form a chain: solving feeds learning, which feeds the export, so their order matters. That test
// also loads pattern weights into this process, which is state shared with the engine, and reads
// them back as an image to compare with the tool's output.
const std::string kCli = VANTEL_BINARY_DIR "/apps/vantel-cli";

struct CliRun {
  int exitCode;
  std::string out;
  std::string err;
};

// The shell changes into the scratch directory first, so the tool's relative file names land
// there. VANTEL_DATA_DIR points to the same place, so a test that needs Pattern.pwa must copy it
// in. The arguments are left unquoted so that the shell splits them.
CliRun runCli(const ScratchDir& dir, const std::string& arguments) {
  const std::string command = "cd '" + dir.str() + "' && VANTEL_DATA_DIR='" + dir.str() + "' '" +
                              kCli + "' " + arguments + " > cli-out.txt 2> cli-err.txt";
  const int status = std::system(command.c_str());
  // A child that did not exit normally gives -1, which matches none of the expected codes.
  CliRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(dir.file("cli-out.txt")),
             readFile(dir.file("cli-err.txt"))};
  // Both captures are already held in run, so the directory keeps just the tool's own files.
  std::filesystem::remove(dir.file("cli-out.txt"));
  std::filesystem::remove(dir.file("cli-err.txt"));
  return run;
}

class CliTools : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp at once, and the test body does not run.
    if (!std::filesystem::exists(kCli)) GTEST_SKIP() << "vantel-cli not built";
    devtest::initTablesOnly();
  }
  ScratchDir dir;
};

TEST_F(CliTools, UsageErrors) {
  // Bad command lines exit with 2, while the failures at run time tested below exit with 1.
  for (const char* args :
       {"tourney --pairs", "tourney --pairs 0", "tourney --depth 40", "tourney --frob",
        "solve-samples --limit x", "learn --passes 0", "apply-learned --archive", "learn extra"}) {
    CliRun r = runCli(dir, args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_NE(r.err.find("usage: vantel-cli"), std::string::npos) << args;
  }
}

TEST_F(CliTools, TourneyWritesTheTournamentFile) {
  std::mt19937 rng(7);
  std::string list;
  // 48 characters are two openings of 12 moves at two characters each. Going from 4 to 16 discs
  // takes 12 moves; a random game that ends sooner is thrown away.
  while (list.size() < 48) {
    std::vector<int> played;
    devtest::randomBoard(rng, 16, &played);
    if (played.size() != 12) continue;
    for (int sq : played) list += squareName(sq);
  }
  // Without outBoards.txt the run fails, but the heading of the first game is already in the file.
  CliRun missing = runCli(dir, "tourney --pairs 1");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(readFile(dir.file("tourney.txt")), "Game # 1 \n");

  writeFile(dir.file("outBoards.txt"), list);
  CliRun r = runCli(dir, "tourney --pairs 2 --depth 2");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("pair 2 of 2 done"), std::string::npos);
  int pairs = 0, distinct = 0, p1d = 0, p2d = 0, p1 = 0, p2 = 0, ties = 0;
  ASSERT_EQ(std::sscanf(r.out.c_str(),
                        "pairs %d\ndistinct %d\np1-discs %d\np2-discs %d\np1-wins %d\np2-wins "
                        "%d\nties %d\n",
                        &pairs, &distinct, &p1d, &p2d, &p1, &p2, &ties),
            7)
      << r.out;
  EXPECT_EQ(pairs, 2);
  // Each pair is two games, so two pairs give four results.
  EXPECT_EQ(p1 + p2 + ties, 4);
  const std::string file = readFile(dir.file("tourney.txt"));
  char summary[200];
  std::snprintf(summary, sizeof summary,
                "-------- \n\nP1 Nodes: 0 P2 Nodes: 0\n\nDistinct Pairs: %d \nTotal Discs P1: %d "
                "Total Discs P2: %d \nP1Wins: %d P2Wins: %d Ties: %d \n",
                distinct, p1d, p2d, p1, p2, ties);
  // Guards the unsigned subtraction below, which would wrap if the file were shorter than the
  // summary.
  ASSERT_GT(file.size(), std::strlen(summary));
  EXPECT_EQ(file.substr(file.size() - std::strlen(summary)), summary);
}

TEST_F(CliTools, SolveLearnAndApply) {
  std::mt19937 rng(8);
  std::string samples;
  // Six records against a limit of 5 show that the limit is applied. With 56 discs there are 8
  // empty squares, few enough for the plain solver.
  for (int i = 0; i < 6; ++i)
    samples += devtest::recordBytes(devtest::recordOf(devtest::randomPlayableBoard(rng, 56), 63));
  writeFile(dir.file("newposE.vtl"), samples);

  // The unsolved samples alone are not enough for learn: it fails and leaves no weights file.
  CliRun noSolved = runCli(dir, "learn");
  EXPECT_EQ(noSolved.exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.file("gradienE.val")));

  CliRun solved = runCli(dir, "solve-samples --limit 5");
  ASSERT_EQ(solved.exitCode, 0) << solved.err;
  EXPECT_EQ(solved.out.rfind("records 5\nsolved 5\ndamaged 0\n", 0), 0u) << solved.out;
  const std::string solvedFile = readFile(dir.file("newSolvE.vtl"));
  // Each of the five solved samples yields two 19-byte records, hence the stride of 38 below,
  // which checks the first of each two.
  ASSERT_EQ(solvedFile.size(), 10u * 19);
  // Exact solves: the stored margins are the plain solver's.
  for (int i = 0; i < 5; ++i) {
    SampleRecord record{};
    std::copy_n(solvedFile.begin() + 38 * i, 19, record.begin());
    GameBoard b = *decodeSampleBoard(record);
    // plainSolve returns three times White's margin, so dividing by 3 and adding 128 gives the
    // stored byte. A 40 to 24 win for White scores (32 - 24) * 6 = 48, which is 16 discs and byte
    // 144.
    EXPECT_EQ(static_cast<uint8_t>(solvedFile[static_cast<size_t>(38 * i + 18)]),
              128 + devtest::plainSolve(b, -100000, 100000) / 3);
  }

  CliRun learned = runCli(dir, "learn --passes 3");
  ASSERT_EQ(learned.exitCode, 0) << learned.err;
  EXPECT_EQ(learned.out.rfind("pass 0: ", 0), 0u) << learned.out;
  EXPECT_NE(learned.out.find("pass 2: "), std::string::npos);
  EXPECT_EQ(readFile(dir.file("gradienE.val")).size(), kLearnedWeightsBytes);
  const std::string stats = readFile(dir.file("stats.txt"));
  EXPECT_EQ(std::count(stats.begin(), stats.end(), '\n'), 3);
  // The leading newline ties the match to the start of a line; passes count from 0, so the third
  // is 2.
  EXPECT_NE(stats.find("\n2: \tAvg Val: "), std::string::npos);

  std::filesystem::copy_file(VANTEL_DATA_DIR "/Pattern.pwa", dir.file("Pattern.pwa"));
  CliRun applied = runCli(dir, "apply-learned --archive new.pwa");
  ASSERT_EQ(applied.exitCode, 0) << applied.err;
  EXPECT_EQ(applied.out, "newcoeff.dat written\nnew.pwa written\n");
  const std::string image = readFile(dir.file("newcoeff.dat"));
  ASSERT_EQ(image.size(), kCoefficientImageBytes);
  // Stages 0..2 are those of the weight archive.
  ASSERT_EQ(loadPatternWeights(dir.file("Pattern.pwa")), 1);
  std::vector<uint8_t> shipped(kCoefficientImageBytes);
  coefficientImage(std::span<uint8_t, kCoefficientImageBytes>(shipped.data(), shipped.size()));
  EXPECT_EQ(image.substr(0, 3 * kStageBytes),
            std::string(shipped.begin(), shipped.begin() + 3 * kStageBytes));
  LearnTables t;
  ASSERT_EQ(loadLearnedWeights(t, dir.file("gradienE.val")), LearnedLoadStatus::Loaded);
  // The learned values begin after the three archive stages; this samples one table of the next
  // stage.
  for (size_t i = 0; i < 243; ++i)
    ASSERT_EQ(static_cast<uint8_t>(image[3 * kStageBytes + kDiag5Offset + i]),
              exportedByte(t.table(kLearnDiag5)[i].weight, 16.0f));
  // The packed archive holds the same image.
  ASSERT_EQ(loadPatternWeights(dir.file("new.pwa")), 1);
  std::vector<uint8_t> back(kCoefficientImageBytes);
  coefficientImage(std::span<uint8_t, kCoefficientImageBytes>(back.data(), back.size()));
  // Plain char may be signed: byte 200 would read as -56 and never equal 200 without the cast. The
  // size check on image above keeps this three-iterator form in range.
  EXPECT_TRUE(std::equal(back.begin(), back.end(), image.begin(),
                         [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));
  clearPatternWeights();
}

TEST_F(CliTools, ApplyLearnedChecksItsInputsBeforeWritingAnything) {
  // Known old content reveals any write to the file.
  writeFile(dir.file("newcoeff.dat"), "old image");
  // No weight archive: stages 0..2 would be zero.
  LearnTables t;
  // The learned file is complete here, leaving the absent archive as the one cause of failure.
  ASSERT_TRUE(saveLearnedWeights(t, dir.file("gradienE.val"), nullptr));
  CliRun noArchive = runCli(dir, "apply-learned");
  EXPECT_EQ(noArchive.exitCode, 1);
  EXPECT_EQ(std::count(noArchive.err.begin(), noArchive.err.end(), '\n'), 1) << noArchive.err;
  EXPECT_EQ(readFile(dir.file("newcoeff.dat")), "old image");
  // A short gradienE.val.
  std::filesystem::copy_file(VANTEL_DATA_DIR "/Pattern.pwa", dir.file("Pattern.pwa"));
  // Now the archive is present and the learned file is the one bad input.
  writeFile(dir.file("gradienE.val"), std::string(100, '\0'));
  CliRun shortFile = runCli(dir, "apply-learned --archive new.pwa");
  EXPECT_EQ(shortFile.exitCode, 1);
  EXPECT_NE(shortFile.err.find("gradienE.val is too short"), std::string::npos) << shortFile.err;
  EXPECT_EQ(readFile(dir.file("newcoeff.dat")), "old image");
  EXPECT_FALSE(std::filesystem::exists(dir.file("new.pwa")));
}

}  // namespace
}  // namespace vantel
