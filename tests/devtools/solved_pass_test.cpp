// The learning pass over solved positions: the margin filter, the
// statistics and their texts, the worst position with truncated maxima, the
// gradient it applies, and the learning command's files.
#include "tools/devtools/solved_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "devtools_test_util.h"
#include "tools/devtools/learned_weights.h"

namespace vantel {
namespace {

using devtest::ScratchDir;

GameBoard boardFrom(std::initializer_list<std::pair<const char*, int>> discs, int side) {
  GameBoard b{};
  for (const auto& [square, colour] : discs) b[parseSquare(square)] = static_cast<uint8_t>(colour);
  b[64] = static_cast<uint8_t>(side);
  return b;
}

class SolvedPassTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { devtest::initTablesOnly(); }
};

TEST_F(SolvedPassTest, MarginFilterAndStatistics) {
  ScratchDir dir;
  std::mt19937 rng(3);
  // Margins: 50 (not learned), 0, 10, -5, -43 (not learned), 42.
  const int margins[] = {50, 0, 10, -5, -43, 42};
  std::string file;
  for (int m : margins)
    file += devtest::recordBytes(
        devtest::recordOf(devtest::randomPlayableBoard(rng, 50), static_cast<uint8_t>(128 + m)));
  devtest::writeFile(dir.file("s.vtl"), file);

  LearnTables t;  // all weights 0: every evaluation is 0
  std::optional<PassStatistics> s = runSolvedPass(t, dir.file("s.vtl"), 4, dir.file("stats.txt"));
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->r, 6);
  EXPECT_EQ(s->n, 4);
  EXPECT_EQ(s->nonZero, 3);
  EXPECT_EQ(s->agree, 0);  // an evaluation of exactly 0 never agrees
  // Errors 0.5 - 3.2 m: 0.5, -31.5, 16.5, -133.9.
  EXPECT_EQ(s->maxErr, 133);
  EXPECT_EQ(s->maxRecord, 6);
  EXPECT_NEAR(s->avgErr, (0.5 + 31.5 + 16.5 + 133.9) / 4, 1e-4);
  EXPECT_EQ(s->avgVal, 0.0f);
  char info[120];
  std::snprintf(info, sizeof info,
                "0 out of 4 (0.00%%)\r\nMax Error: 133 at 6 \r\n Average Err: %f",
                static_cast<double>(s->avgErr));
  EXPECT_EQ(passInfoText(*s), info);
  char line[200];
  std::snprintf(
      line, sizeof line,
      "4: \tAvg Val: 0.000 \tAvg.Err %.03f W/L (0ply) %%= 0.000 Max Error: 133 (6) Sample "
      "Size: 4 \n",
      static_cast<double>(s->avgErr) * 0.3125);
  EXPECT_EQ(devtest::readFile(dir.file("stats.txt")), line);
}

TEST_F(SolvedPassTest, AgreementAndTheWorstPositionByTruncatedMaxima) {
  ScratchDir dir;
  // Three positions that differ in row 3 only, so each evaluates to one
  // learned third-line weight: errors 12.3, 12.7 and 12.0 (m = 0).
  const GameBoard a = boardFrom({{"a3", kWhite}, {"b3", kBlack}}, kBlack);  // row 3 index 7
  const GameBoard b = boardFrom({{"a3", kBlack}, {"b3", kWhite}}, kBlack);  // index 5
  const GameBoard c = boardFrom({{"a3", kWhite}, {"b3", kWhite}, {"h8", kBlack}}, kBlack);  // 4
  LearnTables t;
  t.table(kLearnLine3)[7].weight = 11.8f;
  t.table(kLearnLine3)[5].weight = 12.2f;
  t.table(kLearnLine3)[4].weight = 11.5f;
  std::string file;
  for (const GameBoard& g : {a, b, c}) file += devtest::recordBytes(devtest::recordOf(g, 128));
  // A won position for White that the evaluation calls won: agrees.
  file += devtest::recordBytes(devtest::recordOf(a, 130));
  // A lost one for White that it also calls won: does not.
  file += devtest::recordBytes(devtest::recordOf(b, 126));
  devtest::writeFile(dir.file("s.vtl"), file);
  std::optional<PassStatistics> s = runSolvedPass(t, dir.file("s.vtl"), 0, "");
  ASSERT_TRUE(s.has_value());
  ASSERT_TRUE(s->worstBoard.has_value());
  // 12.3 -> 12 (record 1); 12.7 > 12 replaces it (record 2); 12.0 does not;
  // record 4 has error 11.8 + 0.5 - 6.4 = 5.9; record 5: 12.2 + 0.5 + 6.4.
  EXPECT_EQ(s->maxErr, 19);
  EXPECT_EQ(s->maxRecord, 5);
  EXPECT_EQ(s->nonZero, 2);
  EXPECT_EQ(s->agree, 1);
  EXPECT_EQ(passInfoText(*s).substr(0, 18), "1 out of 5 (50.00%");

  LearnTables u;
  u.table(kLearnLine3)[7].weight = 11.8f;
  u.table(kLearnLine3)[5].weight = 12.2f;
  u.table(kLearnLine3)[4].weight = 11.5f;
  devtest::writeFile(dir.file("three.vtl"), file.substr(0, 3 * 19));
  std::optional<PassStatistics> s3 = runSolvedPass(u, dir.file("three.vtl"), 0, "");
  ASSERT_TRUE(s3.has_value());
  EXPECT_EQ(s3->maxErr, 12);
  EXPECT_EQ(s3->maxRecord, 2);
  EXPECT_EQ(*s3->worstBoard, b);
  EXPECT_EQ(s3->nonZero, 0);
  EXPECT_EQ(passInfoText(*s3).substr(0, 16), "0 out of 3 (n/a)");
  EXPECT_NE(passStatsLine(1, *s3).find("%= n/a Max Error: 12 (2) Sample Size: 3 \n"),
            std::string::npos);
}

TEST_F(SolvedPassTest, OnePassStepsAgainstTheMeanError) {
  ScratchDir dir;
  // Twenty records of one position with margin +4 for White.
  const GameBoard g = boardFrom({{"a3", kWhite}, {"b1", kBlack}, {"b2", kWhite}}, kBlack);
  std::string file;
  for (int i = 0; i < 20; ++i) file += devtest::recordBytes(devtest::recordOf(g, 132));
  devtest::writeFile(dir.file("s.vtl"), file);
  LearnTables t;
  ASSERT_TRUE(runSolvedPass(t, dir.file("s.vtl"), 0, "").has_value());
  // Every evaluation was 0: error 0.5 - 12.8 = -12.3 each time; the row-3
  // entry (index 1) got 20 credits, count 26: the high rate.
  const double error = 0.5 - 3.2 * 4;
  double sum = 0;
  for (int i = 0; i < 20; ++i) sum += error;
  EXPECT_EQ(t.table(kLearnLine3)[1].weight, static_cast<float>(-0.0375 * sum / 26));
  EXPECT_EQ(t.table(kLearnLine3)[2].weight, -t.table(kLearnLine3)[1].weight);
  // Tempo (Black to move: -e each time) with count 8 + 20.
  double tempoSum = 0;
  for (int i = 0; i < 20; ++i) tempoSum += -error;
  EXPECT_EQ(t.tempo.weight, static_cast<float>(-0.075 * tempoSum / 28));
}

TEST_F(SolvedPassTest, MissingFileOnlyResetsTheAccumulators) {
  ScratchDir dir;
  LearnTables t;
  t.table(kLearnDiag5)[3] = LearnEntry{2.0f, 5.0, 40};
  EXPECT_FALSE(runSolvedPass(t, dir.file("none.vtl"), 0, dir.file("stats.txt")).has_value());
  EXPECT_EQ(t.table(kLearnDiag5)[3].weight, 2.0f);
  EXPECT_EQ(t.table(kLearnDiag5)[3].count, 6);
  EXPECT_EQ(t.table(kLearnDiag5)[3].gradientSum, 0.0);
  EXPECT_FALSE(devtest::fileExists(dir.file("stats.txt")));
}

// Records labelled with their disc difference (limited to 40 either way), a
// result the patterns can learn.
std::string solvedFile(std::mt19937& rng, int records) {
  std::string file;
  for (int i = 0; i < records; ++i) {
    GameBoard b = devtest::randomPlayableBoard(rng, 48 + i % 12);
    DiscCount d = countDiscs(b);
    const int m = std::clamp(d.white - d.black, -40, 40);
    file += devtest::recordBytes(devtest::recordOf(b, static_cast<uint8_t>(128 + m)));
  }
  return file;
}

TEST_F(SolvedPassTest, LearningCommandFromZeroWeightsSavesTheResult) {
  ScratchDir dir;
  std::mt19937 rng(14);
  devtest::writeFile(dir.file("newSolvE.vtl"), solvedFile(rng, 60));
  LearnTables t;
  t.table(kLearnLine4)[100].weight = 9.0f;  // a stale weight: the command starts from zero
  std::string shown;
  ToolDisplay display;
  display.showInfoText = [&](const std::string& text) { shown = text; };
  LearningJob::Options options;
  options.directory = dir.str();
  LearningJob job(t, options, display);
  job.runToEnd();
  EXPECT_TRUE(job.fileFound());
  ASSERT_TRUE(job.saved()) << job.saveError();
  EXPECT_EQ(job.passesDone(), 1);
  EXPECT_EQ(job.recordsRead(), 60);
  EXPECT_EQ(shown, job.infoText());
  EXPECT_TRUE(job.worstBoard().has_value());

  // The same pass by hand from zero weights gives the saved weights.
  LearnTables fresh;
  ASSERT_TRUE(runSolvedPass(fresh, dir.file("newSolvE.vtl"), 0, "").has_value());
  EXPECT_EQ(devtest::readFile(dir.file("gradienE.val")), learnedWeightsImage(fresh));
  EXPECT_EQ(learnedWeightsImage(t), learnedWeightsImage(fresh));
  const std::string stats = devtest::readFile(dir.file("stats.txt"));
  EXPECT_EQ(stats.substr(0, 3), "0: ");
  EXPECT_EQ(std::count(stats.begin(), stats.end(), '\n'), 1);
  EXPECT_NE(stats.find("Sample Size: 60 \n"), std::string::npos);
}

TEST_F(SolvedPassTest, RepeatedPassesReduceTheError) {
  ScratchDir dir;
  std::mt19937 rng(15);
  devtest::writeFile(dir.file("newSolvE.vtl"), solvedFile(rng, 80));
  LearnTables t;
  LearningJob::Options options;
  options.directory = dir.str();
  options.passes = 12;
  LearningJob job(t, options, ToolDisplay{});
  job.runToEnd();
  ASSERT_TRUE(job.saved());
  EXPECT_EQ(job.passesDone(), 12);
  // One stats line per pass; the mean error of the last is below the first.
  std::istringstream lines(devtest::readFile(dir.file("stats.txt")));
  std::vector<double> errors;
  std::string line;
  while (std::getline(lines, line)) {
    size_t at = line.find("Avg.Err ");
    ASSERT_NE(at, std::string::npos);
    errors.push_back(std::stod(line.substr(at + 8)));
  }
  ASSERT_EQ(errors.size(), 12u);
  EXPECT_LT(errors.back(), errors.front() * 0.9);
}

TEST_F(SolvedPassTest, InterruptedOrWithoutInputNothingChanges) {
  ScratchDir dir;
  std::mt19937 rng(16);
  LearnTables t;
  t.table(kLearnLine4)[100].weight = 9.0f;
  const std::string before = learnedWeightsImage(t);
  devtest::writeFile(dir.file("gradienE.val"), "old");

  LearningJob::Options options;
  options.directory = dir.str();
  LearningJob none(t, options, ToolDisplay{});
  EXPECT_FALSE(none.step(std::chrono::milliseconds(10)));
  EXPECT_FALSE(none.fileFound());
  EXPECT_EQ(learnedWeightsImage(t), before);
  EXPECT_EQ(devtest::readFile(dir.file("gradienE.val")), "old");

  devtest::writeFile(dir.file("newSolvE.vtl"), solvedFile(rng, 600));
  LearningJob job(t, options, ToolDisplay{});
  EXPECT_TRUE(job.step(std::chrono::milliseconds(0)));  // one batch, then stop
  job.interrupt();
  EXPECT_TRUE(job.interrupted());
  EXPECT_FALSE(job.step(std::chrono::milliseconds(10)));
  EXPECT_EQ(learnedWeightsImage(t), before);
  EXPECT_EQ(t.table(kLearnLine4)[100].weight, 9.0f);
  EXPECT_EQ(devtest::readFile(dir.file("gradienE.val")), "old");
  EXPECT_FALSE(devtest::fileExists(dir.file("stats.txt")));
}

}  // namespace
}  // namespace vantel
