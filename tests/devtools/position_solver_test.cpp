// Solving sampled positions: score bytes, the exact/6-ply switch at 48
// discs, exact scores against a plain solver, the two records per position,
// appending, damaged input, and the reviewer.
#include "tools/devtools/position_solver.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "devtools_test_util.h"
#include "engine/search/search.h"

namespace vantel {
namespace {

using devtest::ScratchDir;

// The pattern tables are set up once for the suite, while each test gets a new context with a
// fixed random seed, so tests do not inherit search state. The host points at the fixture's own
// game, which lives as long as the host does.
class PositionSolverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { devtest::initTablesOnly(); }
  void SetUp() override {
    ctx = std::make_unique<EngineContext>();
    ctx->table.allocateTable(0);
    ctx->eval.random.seedRandom(1);
    host.game = &game;
  }
  std::unique_ptr<EngineContext> ctx;
  CurrentGame game;
  SearchHost host;
};

// The byte is 128 + score / 3, with the division truncating toward zero, held within 1..254. So 5
// gives 129, 2 and -2 both give 128, -381 gives 1, and 400 would give 261 but stops at 254.
TEST(ScoreByte, ScoresToBytes) {
  const std::pair<int, int> cases[] = {
      {400, 254}, {-400, 1}, {0, 128},  {5, 129},   {-5, 127},  {2, 128},    {-2, 128},  {378, 254},
      {375, 253}, {-381, 1}, {-378, 2}, {192, 192}, {-192, 64}, {3000, 254}, {-99999, 1}};
  for (auto [score, byte] : cases) EXPECT_EQ(scoreByteOf(score), byte) << score;
}

TEST_F(PositionSolverTest, ExactFromFortyEightDiscsElseSixPlies) {
  // 48 discs: rows 3..8 black but a white d3; Black takes it and wins 49-0.
  GameBoard exact{};
  // Squares 16..63 are rows 3 to 8, as an index is row * 8 + column. Black starts with 47 discs,
  // adds one and turns one, which makes 49.
  for (int sq = 16; sq < 64; ++sq) exact[sq] = kBlack;
  exact[parseSquare("d3")] = kWhite;
  exact[64] = kBlack;
  std::mt19937 rng(5);
  const GameBoard boards[] = {exact, devtest::randomPlayableBoard(rng, 47)};
  // The boards have 48 and 47 discs and so sit on either side of the switch. The expected depth
  // limit is 17 for the first, one more than its 16 empty squares, and 6 for the second.
  for (const GameBoard& b : boards) {
    const int discs = countDiscs(b).white + countDiscs(b).black;
    SolvedPosition s = solvePosition(*ctx, host, b);
    EXPECT_EQ(s.exact, discs >= 48) << discs;
    EXPECT_EQ(ctx->search.searchMode, discs >= 48 ? kModeEndgame : kModeMidgame);
    EXPECT_EQ(ctx->search.depthLimit, discs >= 48 ? static_cast<uint32_t>(65 - discs) : 6u);
    EXPECT_FALSE(s.aborted);
    EXPECT_TRUE(isLegalMove(s.bestMove % 8, s.bestMove / 8, b, b.sideToMove()));
  }
  // Solved again after the 6-ply search, so the shared context has to switch back to the exact
  // mode.
  SolvedPosition s = solvePosition(*ctx, host, exact);
  // A 49-0 win counts as 64-0, because the empty squares go to the winner. At 3 points a disc, and
  // negative for Black, that is -192, and the byte is 128 - 64 = 64.
  EXPECT_EQ(s.score, -192);
  EXPECT_EQ(s.scoreByte, 64);
}

TEST_F(PositionSolverTest, ExactScoresMatchAPlainSolver) {
  std::mt19937 rng(31);
  for (int i = 0; i < 12; ++i) {
    // With 54 to 57 discs there are 7 to 10 empty squares, few enough for the plain solver to
    // search completely.
    GameBoard b = devtest::randomPlayableBoard(rng, 54 + i % 4);
    // A solve left over from a timed game must not limit this one.
    ctx->search.timeBudget = 0.001f;
    // Set anew on each pass, so that no solve gains from settings the previous one left behind.
    ctx->search.selectiveWinLoss = 1;
    ctx->search.winLossRequested = 1;
    SolvedPosition s = solvePosition(*ctx, host, b);
    // The window is far wider than the largest score of 192, so the solver returns the exact value
    // and not a bound.
    const int exact = devtest::plainSolve(b, -100000, 100000);
    ASSERT_EQ(s.score, exact) << i;
    ASSERT_EQ(s.scoreByte, 128 + exact / 3);
    // The successor on the best line has the same value.
    GameBoard next = b;
    // The side to move that applyMove leaves is kept here, since the plain solver has to continue
    // with the player who really moves. Scores are from White's side whoever is to move, so the
    // successor's value needs no change of sign.
    ASSERT_EQ(applyMove(s.bestMove % 8, s.bestMove / 8, next, nullptr), 1);
    EXPECT_EQ(devtest::plainSolve(next, -100000, 100000), exact) << i;
  }
}

TEST_F(PositionSolverTest, TheTwoRecordsOfAPosition) {
  std::mt19937 rng(12);
  GameBoard b = devtest::randomPlayableBoard(rng, 56);
  SolvedPosition s = solvePosition(*ctx, host, b);
  // Both records carry the same score byte, because the best move keeps the value of the position.
  std::array<SampleRecord, 2> r = solvedRecords(b, s);
  EXPECT_EQ(r[0], devtest::recordOf(b, s.scoreByte));
  GameBoard after = b;
  applyMove(s.bestMove % 8, s.bestMove / 8, after, nullptr);
  // The turn passes to the opponent even when the opponent has to pass.
  after[64] = static_cast<uint8_t>(opponent(b.sideToMove()));
  EXPECT_EQ(r[1], devtest::recordOf(after, s.scoreByte));

  // No best move (a full board): the position again.
  GameBoard full = devtest::randomBoard(rng, 64);
  while (countDiscs(full).white + countDiscs(full).black < 64) full = devtest::randomBoard(rng, 64);
  // randomBoard can stop short of 64 discs, hence the retry above. On a full board neither side
  // can move, so the score is the final count and there is no successor to record.
  SolvedPosition f = solvePosition(*ctx, host, full);
  EXPECT_EQ(f.score, devtest::finalScoreOf(full));
  std::array<SampleRecord, 2> rf = solvedRecords(full, f);
  EXPECT_EQ(rf[0], rf[1]);
  // Byte 18, the last of the 19 in a record, holds the score.
  EXPECT_EQ(rf[0][18], 128 + devtest::finalScoreOf(full) / 3);
}

TEST_F(PositionSolverTest, JobAppendsTwoRecordsPerPositionAndSkipsDamagedOnes) {
  ScratchDir dir;
  std::mt19937 rng(40);
  std::vector<GameBoard> boards;
  std::string input;
  for (int i = 0; i < 5; ++i) {
    // The third board has 40 discs, so the job also runs a 6-ply solve between exact ones.
    boards.push_back(devtest::randomPlayableBoard(rng, i == 2 ? 40 : 50 + i));
    // The score byte 63 is only a filler; the output must carry the solved score in its place.
    input += devtest::recordBytes(devtest::recordOf(boards.back(), 63));
  }
  SampleRecord damaged = devtest::recordOf(boards[0], 63);
  damaged[17] = 0;  // no side to move
  // Offset 19 makes the damaged record the second one, so the job has to carry on with good
  // records after it.
  input.insert(19, devtest::recordBytes(damaged));
  input += "\x01\x02\x03";  // a partial record at the end
  devtest::writeFile(dir.file("newposE.vtl"), input);

  int counted = 0;
  int boardsShown = 0;
  ToolDisplay display;
  display.showCounter = [&](int n) { counted = n; };
  display.showBoard = [&](const GameBoard&) { ++boardsShown; };
  SolveJob::Options options;
  options.directory = dir.str();
  Settings settings;
  SolveJob job(*ctx, settings, options, display);
  int steps = 0;
  while (job.step(std::chrono::milliseconds(0))) ++steps;
  EXPECT_GE(steps, 5);  // a zero slice still does one position per step
  // The damaged record counts as read but not as solved, and the three trailing bytes count as
  // neither.
  EXPECT_EQ(job.recordsRead(), 6);
  EXPECT_EQ(job.positionsSolved(), 5);
  EXPECT_EQ(job.damagedRecords(), 1);
  EXPECT_GT(counted, 0);
  EXPECT_GT(boardsShown, 0);
  ASSERT_TRUE(job.lastBoard().has_value());
  EXPECT_EQ(*job.lastBoard(), boards.back());

  const std::string out = devtest::readFile(dir.file("newSolvE.vtl"));
  ASSERT_EQ(out.size(), 10u * 19);
  for (int i = 0; i < 5; ++i) {
    // The expected records come from solving again in the context the job has used, so a solve
    // must give the same move and score whatever earlier solves left there.
    SolvedPosition s = solvePosition(*ctx, host, boards[static_cast<size_t>(i)]);
    std::array<SampleRecord, 2> r = solvedRecords(boards[static_cast<size_t>(i)], s);
    // Each position takes 38 bytes: the records of position 3 start at 114 and 133.
    EXPECT_EQ(out.substr(static_cast<size_t>(38 * i), 19), devtest::recordBytes(r[0])) << i;
    EXPECT_EQ(out.substr(static_cast<size_t>(38 * i + 19), 19), devtest::recordBytes(r[1])) << i;
  }
  // The number after # counts records read, damaged ones included. The score is taken from the
  // last byte written, cast to uint8_t so that values from 128 up do not turn negative.
  EXPECT_EQ(
      job.message(),
      "#6 Solved at " + std::to_string(static_cast<uint8_t>(out[out.size() - 1]) - 128) + " \n ");

  // A second run appends the same records again.
  SolveJob again(*ctx, settings, options, ToolDisplay{});
  again.runToEnd();
  EXPECT_EQ(devtest::readFile(dir.file("newSolvE.vtl")), out + out);
}

TEST_F(PositionSolverTest, MissingInputAndInterruption) {
  ScratchDir dir;
  SolveJob::Options options;
  options.directory = dir.str();
  Settings settings;
  SolveJob none(*ctx, settings, options, ToolDisplay{});
  EXPECT_FALSE(none.step(std::chrono::milliseconds(10)));
  EXPECT_EQ(none.recordsRead(), 0);
  EXPECT_EQ(none.message(), "#0 Solved at 0 \n ");
  // Without input the job must not leave an empty output file behind.
  EXPECT_FALSE(devtest::fileExists(dir.file("newSolvE.vtl")));

  std::mt19937 rng(2);
  std::string input;
  for (int i = 0; i < 6; ++i)
    input += devtest::recordBytes(devtest::recordOf(devtest::randomPlayableBoard(rng, 50), 63));
  devtest::writeFile(dir.file("newposE.vtl"), input);
  SolveJob job(*ctx, settings, options, ToolDisplay{});
  // A zero slice handles a single record, so two steps give an exact point at which to interrupt.
  ASSERT_TRUE(job.step(std::chrono::milliseconds(0)));
  ASSERT_TRUE(job.step(std::chrono::milliseconds(0)));
  job.interrupt();
  EXPECT_TRUE(job.interrupted());
  EXPECT_FALSE(job.step(std::chrono::milliseconds(10)));
  EXPECT_EQ(job.recordsRead(), 2);
  // The two positions finished before the interruption stay in the file, with two records each.
  EXPECT_EQ(devtest::readFile(dir.file("newSolvE.vtl")).size(), 4u * 19);

  // A limit stops after that many records.
  options.limit = 3;
  SolveJob limited(*ctx, settings, options, ToolDisplay{});
  limited.runToEnd();
  EXPECT_EQ(limited.recordsRead(), 3);
}

TEST(SolvedReview, ShowsRecordKWithItsScoreAndTheLearnedEvaluation) {
  devtest::initTablesOnly();
  ScratchDir dir;
  std::mt19937 rng(6);
  std::vector<GameBoard> boards;
  std::string file;
  const uint8_t values[] = {140, 100, 128};
  for (int i = 0; i < 3; ++i) {
    boards.push_back(devtest::randomPlayableBoard(rng, 49 + i));
    file += devtest::recordBytes(devtest::recordOf(boards.back(), values[i]));
  }
  // The two extra bytes form an incomplete record, which must not count as a fourth.
  devtest::writeFile(dir.file("newSolvE.vtl"), file + "\x05\x06");
  LearnTables t;
  t.tempo.weight = 3.3f;  // +3.3 with White to move, -3.3 with Black

  for (int k = 1; k <= 3; ++k) {
    SolvedReview r = reviewSolvedPosition(t, dir.file("newSolvE.vtl"), k);
    ASSERT_TRUE(r.shown) << k;
    const GameBoard& b = boards[static_cast<size_t>(k - 1)];
    EXPECT_EQ(r.board, b);
    // All other weights are zero, so only tempo contributes. Its 3.3 is reduced to the whole
    // number 3 before scaling, and 3 * 0.3125 prints as 0.94.
    const int eval = b.sideToMove() == kWhite ? 3 : -3;
    char expected[96];
    // Record k has 48 + k discs, which leaves 16 - k empty squares.
    std::snprintf(expected, sizeof expected, "#%d (%d e) Solved at %d \r\n Eval: %.2f", k, 16 - k,
                  values[k - 1] - 128, eval * 0.3125);
    EXPECT_EQ(r.text, expected);
  }
  // Beyond the end: the last complete record, under the number asked for.
  SolvedReview beyond = reviewSolvedPosition(t, dir.file("newSolvE.vtl"), 7);
  ASSERT_TRUE(beyond.shown);
  EXPECT_EQ(beyond.board, boards[2]);
  EXPECT_EQ(beyond.record, 3);
  EXPECT_EQ(beyond.text.substr(0, 3), "#7 ");

  // Record numbers start at 1, so 0 shows nothing, unlike a number beyond the end.
  EXPECT_FALSE(reviewSolvedPosition(t, dir.file("newSolvE.vtl"), 0).shown);
  EXPECT_FALSE(reviewSolvedPosition(t, dir.file("missing.vtl"), 1).shown);
  devtest::writeFile(dir.file("tiny.vtl"), "abc");
  // With three bytes there is no complete record to fall back on.
  EXPECT_FALSE(reviewSolvedPosition(t, dir.file("tiny.vtl"), 1).shown);
}

}  // namespace
}  // namespace vantel
