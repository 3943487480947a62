// The learned-weights file, the export into stage 3 and the apply command.
#include "tools/devtools/learned_weights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "devtools_test_util.h"
#include "engine/eval/pattern_weights.h"

namespace vantel {
namespace {

using devtest::ScratchDir;

// Builds the value from four bytes with byte k shifted left by 8 * k, so the stored order is
// checked as little-endian whatever the host's order. The bytes 00 00 c0 3f become 0x3fc00000,
// which is 1.5f. The inner cast to uint8_t matters: where char is signed, 0xc0 would be
// sign-extended and its high bits would spoil the other bytes.
float floatAtOffset(const std::string& bytes, size_t offset) {
  uint32_t bits = 0;
  for (int k = 0; k < 4; ++k)
    bits |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + static_cast<size_t>(k)]))
            << (8 * k);
  float v;
  // Copying the bits avoids the aliasing violation that a pointer cast from uint32_t to float
  // would be.
  std::memcpy(&v, &bits, 4);
  return v;
}

// Draws stay inside the range of -31 to 31 to which loaded weights are limited. A wider range
// would make the round-trip comparisons fail on clamped values.
void randomWeights(LearnTables& t, std::mt19937& rng) {
  std::uniform_real_distribution<float> w(-31.0f, 31.0f);
  for (auto& table : t.tables)
    for (LearnEntry& e : table) e.weight = w(rng);
  t.parity.weight = w(rng);
  t.tempo.weight = w(rng);
}

// Compares weights exactly and ignores gradient sums and counts, which the file does not carry. A
// NaN weight makes the result false even against itself, so callers compare finite tables.
bool sameWeights(const LearnTables& a, const LearnTables& b) {
  for (size_t k = 0; k < a.tables.size(); ++k)
    for (size_t i = 0; i < a.tables[k].size(); ++i)
      if (a.tables[k][i].weight != b.tables[k][i].weight) return false;
  return a.parity.weight == b.parity.weight && a.tempo.weight == b.tempo.weight;
}

// The expected byte is 128 + weight * scale, rounded and held within 0..255. At scale 16 a weight
// of 1 gives 144, while 8 would give 256 and saturates at 255. At scale 4, -0.1 gives 127.6 and so
// 128, and -32.2 gives -0.8 and so 0. NaN must come out as 0, since converting it straight to an
// integer is undefined.
TEST(LearnedWeights, ExportedBytes) {
  struct Case {
    float weight, scale;
    int byte;
  };
  const Case cases[] = {
      {1.0f, 16, 144},
      {-1.0f, 16, 112},
      {8.0f, 16, 255},
      {-31.0f, 16, 0},
      {0.0f, 16, 128},
      {1.0f, 4, 132},
      {-0.1f, 4, 128},
      {31.0f, 4, 252},
      {-31.0f, 4, 4},
      {-32.2f, 4, 0},
      {7.96875f, 16, 255},
      {7.875f, 16, 254},
      {-8.03125f, 16, 0},
      {std::numeric_limits<float>::quiet_NaN(), 4, 0},
      {std::numeric_limits<float>::infinity(), 16, 255},
  };
  for (const Case& c : cases)
    EXPECT_EQ(exportedByte(c.weight, c.scale), c.byte) << c.weight << " x " << c.scale;
}

TEST(LearnedWeights, FileLayoutAndRoundTrip) {
  ScratchDir dir;
  std::mt19937 rng(9);
  LearnTables t;
  randomWeights(t, rng);
  // Distinct values at table boundaries pin the order of the tables in the file, which a plain
  // save and load round trip would not notice.
  t.table(kLearn2x5)[0].weight = 1.5f;
  t.table(kLearn3x3)[0].weight = -2.25f;
  t.table(kLearnDiag5)[242].weight = 0.125f;
  const std::string path = dir.file("gradienE.val");
  std::string error;
  ASSERT_TRUE(saveLearnedWeights(t, path, &error)) << error;
  const std::string bytes = devtest::readFile(path);
  // 219682 floats of 4 bytes: 219680 table entries, then parity, then tempo.
  ASSERT_EQ(bytes.size(), 878728u);
  // The explicit length is needed because the literal starts with zero bytes; without it the
  // string would be empty.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x00\xc0\x3f", 4));  // 1.5, little-endian
  // The 3x3 table starts at float 59050, directly after the 2x5 table.
  EXPECT_EQ(floatAtOffset(bytes, 4 * 59050), -2.25f);
  EXPECT_EQ(floatAtOffset(bytes, 4 * (219680 - 1)), 0.125f);  // the last 5-square entry
  EXPECT_EQ(floatAtOffset(bytes, 4 * 219680), t.parity.weight);
  EXPECT_EQ(floatAtOffset(bytes, 4 * 219681), t.tempo.weight);
  // Sums and counts are not stored: a table with other statistics saves the
  // same bytes.
  LearnTables same = t;
  resetAccumulators(same);
  ASSERT_TRUE(saveLearnedWeights(same, dir.file("again.val"), nullptr));
  EXPECT_EQ(devtest::readFile(dir.file("again.val")), bytes);

  LearnTables back;
  EXPECT_EQ(loadLearnedWeights(back, path), LearnedLoadStatus::Loaded);
  EXPECT_TRUE(sameWeights(back, t));
}

// Only the final tempo weight may be absent. Cutting 4 bytes removes exactly that float, while
// cutting 9 also removes parity and one byte of the last table entry, which makes the file too
// short.
TEST(LearnedWeights, ShortAndMissingFiles) {
  ScratchDir dir;
  std::mt19937 rng(4);
  LearnTables t;
  randomWeights(t, rng);
  const std::string bytes = learnedWeightsImage(t);

  // Without the tempo weight: everything else is read, tempo becomes 0.
  devtest::writeFile(dir.file("a.val"), bytes.substr(0, bytes.size() - 4));
  LearnTables a;
  // A nonzero start value shows that the load itself sets tempo to 0.
  a.tempo.weight = 5.0f;
  EXPECT_EQ(loadLearnedWeights(a, dir.file("a.val")), LearnedLoadStatus::Loaded);
  EXPECT_EQ(a.tempo.weight, 0.0f);
  EXPECT_EQ(a.parity.weight, t.parity.weight);
  // Tempo is the one expected difference, so it is filled in by hand before all other weights are
  // compared.
  a.tempo.weight = t.tempo.weight;
  EXPECT_TRUE(sameWeights(a, t));

  // Ending earlier, or missing: nothing changes.
  LearnTables b;
  randomWeights(b, rng);
  LearnTables keep = b;
  devtest::writeFile(dir.file("b.val"), bytes.substr(0, bytes.size() - 9));
  // The load must find the file too short before it changes any weight, or b would be left half
  // overwritten.
  EXPECT_EQ(loadLearnedWeights(b, dir.file("b.val")), LearnedLoadStatus::TooShort);
  EXPECT_EQ(loadLearnedWeights(b, dir.file("none.val")), LearnedLoadStatus::Missing);
  EXPECT_TRUE(sameWeights(b, keep));

  // Out-of-range weights are limited as the learning limits them.
  LearnTables wild;
  wild.table(kLearn2x5)[3].weight = 100.0f;
  wild.table(kLearnDiag6)[4].weight = -std::numeric_limits<float>::infinity();
  wild.parity.weight = std::numeric_limits<float>::quiet_NaN();
  devtest::writeFile(dir.file("w.val"), learnedWeightsImage(wild));
  LearnTables w;
  EXPECT_EQ(loadLearnedWeights(w, dir.file("w.val")), LearnedLoadStatus::Loaded);
  EXPECT_EQ(w.table(kLearn2x5)[3].weight, 31.0f);
  EXPECT_EQ(w.table(kLearnDiag6)[4].weight, -31.0f);
  // NaN ends at the lower limit, as it does in the gradient step.
  EXPECT_EQ(w.parity.weight, -31.0f);

  // Trailing bytes are ignored.
  devtest::writeFile(dir.file("c.val"), bytes + "extra");
  LearnTables c;
  EXPECT_EQ(loadLearnedWeights(c, dir.file("c.val")), LearnedLoadStatus::Loaded);
  EXPECT_TRUE(sameWeights(c, t));
}

// Each test starts from a coefficient image of random bytes, kept in original_ so that untouched
// regions can be compared later. The engine's stage weights are shared by the whole process, so
// TearDown clears them for the tests that follow.
class ApplyLearned : public ::testing::Test {
 protected:
  void SetUp() override {
    devtest::initTablesOnly();
    std::mt19937 rng(17);
    original_.resize(kCoefficientImageBytes);
    for (auto& b : original_) b = static_cast<uint8_t>(rng());
    // Plausible float weights (the loader refuses absurd ones).
    for (int stage = 0; stage < 4; ++stage)
      for (size_t off : {kParityWeightOffset, kTempoWeightOffset}) {
        // Values differ by stage and by kind, for example 3.0 for parity and -6.0 for tempo in
        // stage 3, so a mix-up of stages or offsets shows.
        const float w =
            static_cast<float>(stage + 1) * (off == kParityWeightOffset ? 0.75f : -1.5f);
        std::memcpy(original_.data() + static_cast<size_t>(stage) * kStageBytes + off, &w, 4);
      }
    loadCoefficientImage(original_);
    // Derives the remaining stages from the loaded image, so stage 6 holds an average with the old
    // stage 3 until the apply command refreshes it.
    averageDerivedStages();
  }
  void TearDown() override { clearPatternWeights(); }
  std::vector<uint8_t> original_;
};

TEST_F(ApplyLearned, WritesStageThreeOnlyAndRederivesStageSix) {
  ScratchDir dir;
  std::mt19937 rng(2);
  LearnTables t;
  randomWeights(t, rng);
  // Two fixed weights give bytes known in advance, 144 and 128. The loop over the tables further
  // down takes its expectation from exportedByte itself and could not reveal an error there.
  t.table(kLearnLine3)[10].weight = 1.0f;
  t.table(kLearn2x5)[10].weight = -0.1f;
  ASSERT_TRUE(saveLearnedWeights(t, dir.file("gradienE.val"), nullptr));

  LearnTables inMemory;
  ApplyLearnedResult r = applyLearnedWeights(inMemory, dir.str());
  EXPECT_EQ(r.load, LearnedLoadStatus::Loaded);
  ASSERT_TRUE(r.coefficientsWritten) << r.error;
  const std::string image = devtest::readFile(dir.file("newcoeff.dat"));
  ASSERT_EQ(image.size(), kCoefficientImageBytes);
  // Stages 0..2 as loaded.
  EXPECT_EQ(image.substr(0, 3 * kStageBytes),
            std::string(original_.begin(), original_.begin() + 3 * kStageBytes));
  const size_t s3 = 3 * kStageBytes;
  auto byteAt = [&](size_t offset) { return static_cast<uint8_t>(image[s3 + offset]); };
  EXPECT_EQ(byteAt(kLine3Offset + 10), 144);
  EXPECT_EQ(byteAt(kCorner2x5Offset + 10), 128);
  for (int k = 0; k < kLearnTableCount; ++k) {
    const auto id = static_cast<LearnTableId>(k);
    // Line families are exported at scale 16 and the others at scale 4. At scale 4 the limit of 31
    // still fits, as 128 + 124 = 252, while line weights saturate from about 8.
    const bool line = kLearnTableInfo[static_cast<size_t>(k)].lineFamily;
    size_t offset = 0;
    switch (id) {
      case kLearn2x5:
        offset = kCorner2x5Offset;
        break;
      case kLearn3x3:
        offset = kCorner3x3Offset;
        break;
      case kLearnEdgeX:
        offset = kEdgeXOffset;
        break;
      case kLearnInnerEdge:
        offset = kEdgeInnerOffset;
        break;
      case kLearnLine4:
        offset = kLine4Offset;
        break;
      case kLearnLine3:
        offset = kLine3Offset;
        break;
      case kLearnDiag8:
        offset = kDiag8Offset;
        break;
      case kLearnDiag7:
        offset = kDiag7Offset;
        break;
      case kLearnDiag6:
        offset = kDiag6Offset;
        break;
      // kLearnDiag5 lands here. A table id added later needs its own case, or it would be compared
      // with the 5-square diagonal's bytes.
      default:
        offset = kDiag5Offset;
        break;
    }
    const auto& learned = t.table(id);
    for (size_t i = 0; i < learned.size(); ++i)
      ASSERT_EQ(byteAt(offset + i), exportedByte(learned[i].weight, line ? 16.0f : 4.0f))
          << kLearnTableInfo[static_cast<size_t>(k)].name << " " << i;
  }
  // Padding after the learned entries and the unlearned diag4Table keep
  // their loaded bytes.
  for (size_t off : {kEdgeXOffset + 59050, kEdgeXOffset + 59099, kDiag7Offset + 2188,
                     kDiag5Offset + 243, kDiag4Offset, kDiag4Offset + 84})
    EXPECT_EQ(byteAt(off), original_[s3 + off]) << off;
  // Parity and tempo are written as plain floats, without scaling or rounding.
  EXPECT_EQ(floatAtOffset(image, s3 + kParityWeightOffset), t.parity.weight);
  EXPECT_EQ(floatAtOffset(image, s3 + kTempoWeightOffset), t.tempo.weight);

  // Stage 6 is the byte-wise average of stage 2 and the new stage 3.
  const StageWeights& two = stageWeights(2);
  const StageWeights& three = stageWeights(3);
  const StageWeights& six = stageWeights(6);
  // The bytes are promoted to int before the sum, so it cannot overflow, and the shift rounds
  // down: 128 and 131 give 129.
  for (size_t i = 0; i < 59050; ++i)
    ASSERT_EQ(six.corner2x5Table[i], (two.corner2x5Table[i] + three.corner2x5Table[i]) >> 1);
  for (size_t i = 0; i < 243; ++i)
    ASSERT_EQ(six.diag5Table[i], (two.diag5Table[i] + three.diag5Table[i]) >> 1);
  EXPECT_EQ(six.parityWeight, (two.parityWeight + three.parityWeight) * 0.5f);

  // A second run writes the same file.
  LearnTables again;
  // Equality also shows that the file is replaced rather than appended to.
  ASSERT_TRUE(applyLearnedWeights(again, dir.str()).coefficientsWritten);
  EXPECT_EQ(devtest::readFile(dir.file("newcoeff.dat")), image);
}

// A missing weights file is reported but does not stop the export. The untouched zero weights
// become byte 128, the zero point at either scale.
TEST_F(ApplyLearned, WithoutAFileTheWeightsInMemoryAreExported) {
  ScratchDir dir;
  LearnTables zero;
  ApplyLearnedResult r = applyLearnedWeights(zero, dir.str());
  EXPECT_EQ(r.load, LearnedLoadStatus::Missing);
  ASSERT_TRUE(r.coefficientsWritten);
  const std::string image = devtest::readFile(dir.file("newcoeff.dat"));
  const size_t s3 = 3 * kStageBytes;
  for (size_t i = 0; i < 59050; ++i) ASSERT_EQ(static_cast<uint8_t>(image[s3 + i]), 128);
  EXPECT_EQ(floatAtOffset(image, s3 + kParityWeightOffset), 0.0f);
}

}  // namespace
}  // namespace vantel
