// Position sampling: the 19-byte record, appending, the draw and the files
// each disc count can reach, and robustness against unwritable places.
#include "engine/eval/sampling.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/file_io.h"
#include "engine/engine.h"
#include "engine/eval/evaluate.h"
#include "engine/eval/pattern_weights.h"
#include "tests/eval/eval_test_support.h"

namespace vantel {
namespace {

namespace fs = std::filesystem;
using namespace evaltest;

// Gives each test its own directory, named after the running test, so files written by one test
// are not read as the output of another.
class SamplingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardTables();
    dir_ = fs::path(::testing::TempDir()) /
           ("vantel-sampling-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Samples are appended, so records left here by a run that ended before TearDown would be
    // counted with the new ones.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The error_code overloads keep a failed clean-up from throwing out of TearDown.
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  // A file that cannot be read and an empty file both come back as an empty vector, so a test that
  // expects nothing written accepts either.
  std::vector<uint8_t> contents(const std::string& name) const {
    auto bytes = readWholeFile((dir_ / name).string());
    return bytes ? *bytes : std::vector<uint8_t>{};
  }

  fs::path dir_;
};

// A generator state whose next draw gives r (mod 2800).
Random randomDrawing(int r) {
  // Tries seeds from 0 upwards with no limit, so r must lie in 0..2799 or the loop does not end.
  // The probe has already spent its draw, hence a second generator from the same seed is returned.
  for (uint32_t seed = 0;; ++seed) {
    Random probe;
    probe.seedRandom(seed);
    if (probe.nextRandom() % 2800 == r) {
      Random result;
      result.seedRandom(seed);
      return result;
    }
  }
}

// A position with the given disc count from a seeded random game.
Position positionWithDiscs(int discs) {
  Random random;
  random.seedRandom(static_cast<uint32_t>(1000 + discs));
  // A random game can end before the board holds the wanted number of discs, so further games are
  // drawn from the same generator.
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (const GameStep& step : randomGame(random)) {
      if (step.incremental.discs == discs) return step.incremental;
    }
  }
  // ADD_FAILURE marks the test as failed but does not stop it; the caller goes on with a default
  // Position.
  ADD_FAILURE() << "no position with " << discs << " discs";
  return {};
}

TEST_F(SamplingTest, RecordOfTheStartPosition) {
  Position start;
  buildPosition(start, initialBoard());
  const SampleRecord record = makeSampleRecord(start, kSampledValue);
  // Two bytes per row, low byte first, with column c weighing 3^c. Row 4 has White on d and Black
  // on e: 1 x 27 + 2 x 81 = 189; row 5 is the reverse: 2 x 27 + 1 x 81 = 135. Then come 4 discs,
  // Black (2) to move and the value 63.
  const SampleRecord expected = {0, 0, 0, 0, 0, 0, 189, 0, 135, 0, 0, 0, 0, 0, 0, 0, 4, 2, 63};
  EXPECT_EQ(record, expected);
}

TEST_F(SamplingTest, RecordRowsAreLittleEndianBase3) {
  GameBoard board{};
  for (int c = 0; c < 8; ++c) board[c] = kBlack;  // row 1: 2 x 3280 = 6560 = 0x19A0
  board[8 + 7] = kWhite;                          // row 2: h2 white = 2187 = 0x088B
  board[64] = kWhite;
  Position p;
  buildPosition(p, board);
  const SampleRecord r = makeSampleRecord(p, 63);
  EXPECT_EQ(r[0], 0xA0);
  EXPECT_EQ(r[1], 0x19);
  EXPECT_EQ(r[2], 0x8B);
  EXPECT_EQ(r[3], 0x08);
  // The disc count covers both colours: 8 black and 1 white.
  EXPECT_EQ(r[16], 9);
  EXPECT_EQ(r[17], kWhite);
  EXPECT_EQ(r[18], 63);
}

TEST_F(SamplingTest, SamplePositionAppends) {
  const Position a = positionWithDiscs(30);
  const Position b = positionWithDiscs(50);
  const std::string file = (dir_ / "newposMB.vtl").string();
  samplePosition(a, file, 63);
  samplePosition(b, file, 17);
  const std::vector<uint8_t> bytes = contents("newposMB.vtl");
  ASSERT_EQ(bytes.size(), 38u);
  const SampleRecord ra = makeSampleRecord(a, 63);
  const SampleRecord rb = makeSampleRecord(b, 17);
  EXPECT_TRUE(std::equal(ra.begin(), ra.end(), bytes.begin()));
  EXPECT_TRUE(std::equal(rb.begin(), rb.end(), bytes.begin() + 19));
  // An unopenable path is skipped without harm.
  samplePosition(a, (dir_ / "missing" / "x.vtl").string(), 63);
  // Appending must not create the missing parent directory either.
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

// Which files one draw writes, by disc count and draw value.
TEST_F(SamplingTest, DrawSelectsFilesByDiscsAndDraw) {
  struct Case {
    int discs;
    int r;
    bool b, mb, me, e;
  };
  // Several rows pair the last draw that writes with the first that does not: 11 and 12 at 12
  // discs, 4 and 5 at 36. At 24 discs two ranges overlap, so draw 3 writes two files and draw 4
  // only one.
  const Case cases[] = {
      {11, 0, false, false, false, false}, {12, 0, true, false, false, false},
      {12, 11, true, false, false, false}, {12, 12, false, false, false, false},
      {24, 3, true, true, false, false},   {24, 4, true, false, false, false},
      {24, 11, true, false, false, false}, {25, 3, false, true, false, false},
      {35, 4, false, false, false, false}, {36, 4, false, false, true, false},
      {36, 5, false, false, false, false}, {47, 0, false, false, true, false},
      {48, 11, false, false, false, true}, {48, 12, false, false, false, false},
      {64, 0, false, false, false, true},  {30, 2799, false, false, false, false},
  };
  for (const Case& c : cases) {
    // Starts each case from an empty directory, since appended records would otherwise pile up
    // from case to case.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const Position p = positionWithDiscs(c.discs);
    {
      // The inner scope destroys the sampler before the files are read, so the check does not
      // depend on what an open sampler has written so far.
      PositionSampler sampler(dir_.string());
      Random random = randomDrawing(c.r);
      samplingDraw(p, random, &sampler);
    }
    const SampleRecord record = makeSampleRecord(p, kSampledValue);
    const std::vector<uint8_t> one(record.begin(), record.end());
    const bool expected[4] = {c.b, c.mb, c.me, c.e};
    for (int i = 0; i < kSampleFileCount; ++i) {
      // Comparing whole contents also catches a record written twice or put in a file that should
      // have stayed empty.
      EXPECT_EQ(contents(kSampleFiles[i].name), expected[i] ? one : std::vector<uint8_t>{})
          << "discs " << c.discs << " r " << c.r << " file " << kSampleFiles[i].name;
    }
  }
}

// Sampling through the evaluation: records land in the right files in order,
// and every one is a valid record of an evaluated position.
TEST_F(SamplingTest, EvaluationInSamplingModeWritesRecords) {
  initBoardTables();
  fillAllStages(128, 0.0f, 0.0f);
  std::vector<Position> positions;
  Random games;
  games.seedRandom(5);
  for (int g = 0; g < 20; ++g) {
    for (const GameStep& step : randomGame(games)) positions.push_back(step.incremental);
  }
  PositionSampler sampler(dir_.string());
  EvalContext context;
  context.samplingMode = true;
  context.sampler = &sampler;
  context.random.seedRandom(17);
  // Expected records, from replaying the draws.
  std::vector<uint8_t> expected[4];
  // Copied after seeding and before the first evaluation, so the replay sees the same sequence of
  // numbers as evaluate.
  Random replay = context.random;
  // A position is rarely sampled: 12 draws of 2800 is about 1 in 233. Repeating the positions
  // gives the files something to hold.
  for (int round = 0; round < 30; ++round) {
    for (const Position& p : positions) {
      // Positions with one colour wiped out are neither evaluated nor replayed, which keeps the
      // two generators in step.
      if (p.blackDiscs == 0 || p.blackDiscs == p.discs) continue;
      evaluate(p, context);
      // Each evaluation takes two numbers, and the second decides the sampling. Leaving this one
      // out would shift every later draw.
      replay.nextRandom();  // noise
      const int r = replay.nextRandom() % 2800;
      for (int i = 0; i < 4; ++i) {
        const SampleFileRange& f = kSampleFiles[i];
        // One draw is tested against all four ranges, bounds included, so a position can belong to
        // more than one file.
        if (p.discs >= f.minDiscs && p.discs <= f.maxDiscs && r <= f.maxDraw) {
          const SampleRecord rec = makeSampleRecord(p, 63);
          expected[i].insert(expected[i].end(), rec.begin(), rec.end());
        }
      }
    }
  }
  // Closed before the files are read back, so that the comparison sees complete files.
  sampler.close();
  size_t total = 0;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(contents(kSampleFiles[i].name), expected[i]) << kSampleFiles[i].name;
    total += expected[i].size();
  }
  // Without this the comparisons would also pass if nothing had been sampled at all.
  EXPECT_GT(total, 0u);
  // The weights are not local to this test; this keeps the 128s from reaching whatever runs next.
  fillAllStages(0, 0.0f, 0.0f);
}

TEST_F(SamplingTest, SamplerSurvivesAnUnwritableDirectory) {
  const Position p = positionWithDiscs(20);
  const fs::path missing = dir_ / "later";
  PositionSampler sampler(missing.string());
  sampler.append(0, p, 63);  // the directory does not exist yet: skipped
  sampler.append(7, p, 63);  // no such file: ignored
  EXPECT_FALSE(fs::exists(missing));
  fs::create_directories(missing);
  // The earlier failure to open must not stick: the same sampler tries the file again once the
  // directory exists.
  sampler.append(0, p, 63);  // opens now
  sampler.close();
  auto bytes = readWholeFile((missing / "newposB.vtl").string());
  ASSERT_TRUE(bytes);
  // Exactly one record: the append skipped earlier was dropped, not kept for later.
  EXPECT_EQ(bytes->size(), kSampleRecordBytes);
}

}  // namespace
}  // namespace vantel
