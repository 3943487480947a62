// The PatternWeights block: image layout, loading from an archive and its
// failures, the derived stages, and writing the coefficient image back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "base/file_io.h"
#include "engine/engine.h"
#include "engine/eval/evaluate.h"
#include "engine/eval/pattern_weights.h"
#include "engine/eval/weight_archive.h"
#include "engine/eval/weight_archive_writer.h"
#include "tests/eval/eval_test_support.h"

namespace vantel {
namespace {

namespace fs = std::filesystem;
using namespace evaltest;

// A table of a stage by number, with its storage size and image offset.
struct TableInfo {
  // Used only in failure messages, so a failed check names the table and not just its index.
  const char* name;
  // Counted from the start of one stage. The tables lie end to end, so each offset is the previous
  // offset plus the previous size, as in 118200 + 19684 = 137884.
  size_t offset;
  size_t bytes;
  // May be smaller than the storage size; the entries past it keep their old values when two
  // stages are averaged. Zero leaves the whole table out.
  size_t averaged;  // entries averaged into the derived stages
};
// The order must match the cases of tableOf, because the tests use one index for both.
constexpr TableInfo kTables[] = {
    {"edgeXTable", 0, 59100, 59050},
    {"edgeInnerTable", 59100, 59100, 59050},
    {"corner3x3Table", 118200, 19684, 19684},
    {"corner2x5Table", 137884, 59100, 59050},
    {"line3Table", 196984, 6562, 6562},
    {"line4Table", 203546, 6562, 6562},
    {"diag8Table", 210108, 6562, 6562},
    {"diag7Table", 216670, 2200, 2188},
    {"diag6Table", 218870, 730, 729},
    {"diag5Table", 219600, 245, 243},
    {"diag4Table", 219845, 85, 0},
};

// Returns a view into the stage itself, so writing through it changes the weights. Any index past
// 9 falls through to diag4Table, so callers keep t within 0 to 10.
std::span<uint8_t> tableOf(StageWeights& s, int t) {
  switch (t) {
    case 0:
      return s.edgeXTable;
    case 1:
      return s.edgeInnerTable;
    case 2:
      return s.corner3x3Table;
    case 3:
      return s.corner2x5Table;
    case 4:
      return s.line3Table;
    case 5:
      return s.line4Table;
    case 6:
      return s.diag8Table;
    case 7:
      return s.diag7Table;
    case 8:
      return s.diag6Table;
    case 9:
      return s.diag5Table;
    default:
      return s.diag4Table;
  }
}

// Stores the float low byte first whatever the host's byte order: 1.5f has the bits 0x3FC00000 and
// becomes 00 00 C0 3F. Writing byte by byte also allows offsets that are not multiples of four,
// such as 219930. The caller guarantees four bytes of room at the offset.
void putFloat(std::vector<uint8_t>& image, size_t at, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  for (int i = 0; i < 4; ++i)
    image[at + static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));
}

// An image that compresses well enough to be packed: bytes near 128.
std::vector<uint8_t> smoothImage(uint32_t seed) {
  Random random;
  // A fixed seed gives the same image on each run, so a failure can be repeated.
  random.seedRandom(seed);
  std::vector<uint8_t> image(kCoefficientImageBytes);
  for (uint8_t& b : image) b = static_cast<uint8_t>(120 + random.nextRandom() % 17);
  // The fill above also covered the float fields, so they are overwritten with plain values. A top
  // byte of 120 would make a float near 1e34, which loading may turn into zero, and the image
  // would then not come back unchanged.
  for (int stage = 0; stage < 4; ++stage) {
    // Parity runs 0.25, 0.5, 0.75, 1.0 and tempo -1.5, -0.5, 0.5, 1.5 over the stages. All are
    // exact in binary, so tests can compare them and their averages with ==.
    putFloat(image, static_cast<size_t>(stage) * kStageBytes + kParityWeightOffset,
             0.25f * (stage + 1));
    putFloat(image, static_cast<size_t>(stage) * kStageBytes + kTempoWeightOffset, -1.5f + stage);
  }
  return image;
}

class WeightsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardTables();
    setArchiveReportStream(nullptr);
    // The directory carries the running test's name, so tests of this fixture do not share files.
    dir_ = fs::path(::testing::TempDir()) /
           ("vantel-weights-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // An aborted run may have left files behind; they must not be taken for this run's output.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The weights are shared by the whole process, so they are cleared to keep one test's values
    // from reaching the next.
    clearPatternWeights();
    fs::remove_all(dir_);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  // Packs the image and returns the path of the archive. The file name is fixed, so a second call
  // within a test replaces the first archive.
  std::string writeArchive(const std::vector<uint8_t>& image) const {
    std::string error;
    auto archive = packCoefficientImage(image, &error);
    EXPECT_TRUE(archive) << error;
    const std::string p = path("Pattern.pwa");
    EXPECT_TRUE(writeFileAtomically(
        p, std::string_view(reinterpret_cast<const char*>(archive->data()), archive->size())));
    return p;
  }

  fs::path dir_;
};

TEST_F(WeightsTest, RecordsViewTheImageLayout) {
  std::vector<uint8_t> image(kCoefficientImageBytes, 128);
  for (int stage = 0; stage < 4; ++stage) {
    const size_t base = static_cast<size_t>(stage) * kStageBytes;
    for (int t = 0; t < 11; ++t) {
      // Marks the first and last byte of each table against a filler of 128: stage 2, table 3 gets
      // 23 and 223. The marks stay within 0 to 40 and 200 to 240, so they fit a byte and differ
      // from the filler.
      image[base + kTables[t].offset] = static_cast<uint8_t>(10 * stage + t);
      image[base + kTables[t].offset + kTables[t].bytes - 1] =
          static_cast<uint8_t>(200 + 10 * stage + t);
    }
    // The literal offsets pin the layout independently of the named constants: the last table ends
    // at 219845 + 85 = 219930, and the second float follows four bytes later.
    putFloat(image, base + 219930, 1.5f + stage);
    putFloat(image, base + 219934, -0.25f * stage);
  }
  loadCoefficientImage(image);
  for (int stage = 0; stage < 4; ++stage) {
    StageWeights& s = mutableStageWeights(stage);
    for (int t = 0; t < 11; ++t) {
      std::span<uint8_t> table = tableOf(s, t);
      // Stops the test on a wrong size, since front and back below need a table that is not empty.
      ASSERT_EQ(table.size(), kTables[t].bytes) << kTables[t].name;
      EXPECT_EQ(table.front(), 10 * stage + t) << kTables[t].name << " stage " << stage;
      EXPECT_EQ(table.back(), 200 + 10 * stage + t) << kTables[t].name << " stage " << stage;
    }
    EXPECT_EQ(s.parityWeight, 1.5f + stage);
    EXPECT_EQ(s.tempoWeight, -0.25f * stage);
  }
  // The derived stages are empty until averaged.
  for (int stage = 4; stage < 7; ++stage) {
    StageWeights& s = mutableStageWeights(stage);
    for (int t = 0; t < 11; ++t) {
      for (uint8_t b : tableOf(s, t)) ASSERT_EQ(b, 0);
    }
    EXPECT_EQ(s.parityWeight, 0.0f);
  }
  // The image comes back out unchanged.
  std::vector<uint8_t> out(kCoefficientImageBytes);
  // The span has a fixed extent, so the vector must hold exactly kCoefficientImageBytes.
  coefficientImage(std::span<uint8_t, kCoefficientImageBytes>(out.data(), out.size()));
  EXPECT_EQ(out, image);
}

TEST_F(WeightsTest, AveragingRoundsDownOverTheAveragedEntries) {
  // The target stage has to start at zero; otherwise the entries that averaging skips could not be
  // told from averaged ones.
  clearPatternWeights();
  for (int t = 0; t < 11; ++t) {
    std::span<uint8_t> a = tableOf(mutableStageWeights(0), t);
    std::span<uint8_t> b = tableOf(mutableStageWeights(1), t);
    std::fill(a.begin(), a.end(), 100);
    // The sum is odd on purpose: (100 + 201) >> 1 is 150, where rounding up would give 151.
    std::fill(b.begin(), b.end(), 201);
    a[0] = 255;  // unsigned: (255 + 255) >> 1 = 255
    b[0] = 255;
  }
  mutableStageWeights(0).parityWeight = 1.0f;
  mutableStageWeights(1).parityWeight = 2.0f;
  mutableStageWeights(0).tempoWeight = -3.0f;
  mutableStageWeights(1).tempoWeight = 0.5f;
  // The target stage comes first, then its two sources.
  averageStages(4, 0, 1);
  StageWeights& target = mutableStageWeights(4);
  for (int t = 0; t < 11; ++t) {
    std::span<uint8_t> table = tableOf(target, t);
    for (size_t i = 0; i < table.size(); ++i) {
      // The range check comes first because diag4Table averages nothing, so even its entry 0 must
      // stay 0 and not become 255.
      const int expected = i >= kTables[t].averaged ? 0 : i == 0 ? 255 : 150;
      ASSERT_EQ(table[i], expected) << kTables[t].name << " entry " << i;
    }
  }
  EXPECT_EQ(target.parityWeight, 1.5f);
  EXPECT_EQ(target.tempoWeight, -1.25f);
  // Other stages untouched.
  EXPECT_EQ(mutableStageWeights(5).edgeXTable[0], 0);
}

TEST_F(WeightsTest, LoadsAnArchiveAndAveragesAtStartUp) {
  const std::vector<uint8_t> image = smoothImage(1);
  const std::string archive = writeArchive(image);
  EngineInitOptions options;
  // The book and model paths are emptied so that the error list depends on the weights alone.
  options.bookPath.clear();
  options.weightsPath = archive;
  options.phasedModelPath.clear();
  const EngineInitResult result = initEngine(options);
  EXPECT_TRUE(result.errors.empty());

  std::vector<uint8_t> out(kCoefficientImageBytes);
  coefficientImage(std::span<uint8_t, kCoefficientImageBytes>(out.data(), out.size()));
  EXPECT_EQ(out, image);
  // Start-up derives stage 5 from stages 1 and 2, and stage 6 from stages 2 and 3.
  EXPECT_EQ(stageWeights(5).parityWeight,
            (stageWeights(1).parityWeight + stageWeights(2).parityWeight) * 0.5f);
  EXPECT_EQ(stageWeights(6).tempoWeight,
            (stageWeights(2).tempoWeight + stageWeights(3).tempoWeight) * 0.5f);
  // Stops before diag4Table, which is not averaged.
  for (int t = 0; t < 10; ++t) {
    const size_t off = static_cast<size_t>(2) * kStageBytes + kTables[t].offset;
    const size_t off3 = static_cast<size_t>(3) * kStageBytes + kTables[t].offset;
    std::span<uint8_t> six = tableOf(mutableStageWeights(6), t);
    for (size_t i = 0; i < kTables[t].averaged; ++i) {
      // The bytes are added as int, so a sum above 255 is not cut off: 136 + 135 = 271 gives 135.
      ASSERT_EQ(six[i], (image[off + i] + image[off3 + i]) >> 1) << kTables[t].name << " " << i;
    }
  }
  for (uint8_t b : mutableStageWeights(4).diag4Table) ASSERT_EQ(b, 0);

  // Writing the coefficients right after loading gives back the decoded image.
  const std::string written = path("newcoeff.dat");
  ASSERT_TRUE(writeCoefficients(written));
  auto bytes = readWholeFile(written);
  ASSERT_TRUE(bytes);
  // Four stages of 219938 bytes each; the derived stages are not written.
  EXPECT_EQ(bytes->size(), 879752u);
  EXPECT_EQ(*bytes, image);
}

TEST_F(WeightsTest, MissingOrInvalidArchiveLeavesZeroWeights) {
  std::ofstream(path("garbage.pwa"), std::ios::binary) << "not an archive at all";
  // An archive whose only member has another name.
  std::vector<ArchiveMember> members{{"other.dat", {1, 2, 3}}};
  const std::vector<uint8_t> otherArchive = buildArchive(members);
  ASSERT_TRUE(writeFileAtomically(
      path("other.pwa"),
      std::string_view(reinterpret_cast<const char*>(otherArchive.data()), otherArchive.size())));

  for (const char* name : {"missing.pwa", "garbage.pwa", "other.pwa"}) {
    loadCoefficientImage(smoothImage(2));  // something to be cleared
    EngineInitOptions options;
    options.bookPath.clear();
    options.weightsPath = path(name);
    options.phasedModelPath.clear();
    const EngineInitResult result = initEngine(options);
    ASSERT_EQ(result.errors.size(), 1u) << name;
    // The message text is fixed: it names Pattern.pwa whichever path was given.
    EXPECT_EQ(result.errors[0],
              "Error Loading Pattern Weights from Pattern.pwa. Vantel will not play properly.");
    for (int stage = 0; stage < kStageCount; ++stage) {
      StageWeights& s = mutableStageWeights(stage);
      for (int t = 0; t < 11; ++t) {
        for (uint8_t b : tableOf(s, t)) ASSERT_EQ(b, 0) << name << " stage " << stage;
      }
      EXPECT_EQ(s.parityWeight, 0.0f);
      EXPECT_EQ(s.tempoWeight, 0.0f);
    }
    EXPECT_EQ(loadPatternWeights(path(name)), 0);
    Position start;
    buildPosition(start, initialBoard());
    EvalContext context;
    // Zero table bytes are not neutral: the starting position scores -432 here, but 0 in the test
    // that fills the tables with 128.
    EXPECT_EQ(evaluate(start, context), -432);
  }
}

TEST_F(WeightsTest, OnlyAWholeOrAnEmptyImageLoads) {
  const std::vector<uint8_t> whole = smoothImage(3);
  struct Case {
    size_t bytes;
    int loaded;
  };
  // An empty image counts as loaded although it supplies no weights. A single whole stage is
  // refused, as is an image one byte short.
  const Case cases[] = {{0, 1},
                        {1, 0},
                        {kStageBytes, 0},
                        {kCoefficientImageBytes - 1, 0},
                        {kCoefficientImageBytes, 1}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> image(whole.begin(), whole.begin() + static_cast<long>(c.bytes));
    const std::string archive = writeArchive(image);
    loadCoefficientImage(smoothImage(2));  // something to be replaced
    EXPECT_EQ(loadPatternWeights(archive), c.loaded) << c.bytes;
    // A refused image leaves no trace of itself: all weights are zero.
    const StageWeights& s = stageWeights(0);
    // Only the full image brings its own first byte; the empty one succeeds but still leaves zero.
    const uint8_t expected = c.loaded == 1 && c.bytes > 0 ? whole[0] : 0;
    EXPECT_EQ(s.edgeXTable[0], expected) << c.bytes;
    EngineInitOptions options;
    options.bookPath.clear();
    options.weightsPath = archive;
    options.phasedModelPath.clear();
    EXPECT_EQ(initEngine(options).errors.size(), c.loaded == 1 ? 0u : 1u) << c.bytes;
  }
}

TEST_F(WeightsTest, FloatsThatCannotBeWeightsReadAsZero) {
  std::vector<uint8_t> image(kCoefficientImageBytes, 128);
  putFloat(image, kParityWeightOffset, std::numeric_limits<float>::quiet_NaN());
  // Finite, but too large to be accepted as a weight.
  putFloat(image, kTempoWeightOffset, 1.0e30f);
  putFloat(image, kStageBytes + kParityWeightOffset, -std::numeric_limits<float>::infinity());
  // An ordinary value beside a refused one in the same stage must survive, so each float is judged
  // on its own.
  putFloat(image, kStageBytes + kTempoWeightOffset, 2.5f);
  loadCoefficientImage(image);
  EXPECT_EQ(stageWeights(0).parityWeight, 0.0f);
  EXPECT_EQ(stageWeights(0).tempoWeight, 0.0f);
  EXPECT_EQ(stageWeights(1).parityWeight, 0.0f);
  EXPECT_EQ(stageWeights(1).tempoWeight, 2.5f);
  Position start;
  buildPosition(start, initialBoard());
  EvalContext context;
  EXPECT_EQ(evaluate(start, context), 0);
}

TEST_F(WeightsTest, WriteFailureIsReportedAndLeavesNoFile) {
  loadCoefficientImage(smoothImage(3));
  std::string error;
  // The parent directory does not exist, so the file cannot be created there.
  const std::string target = (dir_ / "no-such-dir" / "newcoeff.dat").string();
  EXPECT_FALSE(writeCoefficients(target, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace vantel
