// The learned tables: images of pattern indices, learnEvaluate against the
// pattern evaluation and the board's symmetries, crediting and the gradient
// step.
#include "tools/devtools/learn_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "devtools_test_util.h"
#include "engine/eval/evaluate.h"
#include "engine/eval/pattern_weights.h"

namespace vantel {
namespace {

using devtest::initTablesOnly;

class LearnTablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { initTablesOnly(); }
};

Position positionOf(const GameBoard& board) {
  Position p;
  buildPosition(p, board);
  return p;
}

GameBoard boardFrom(std::initializer_list<std::pair<const char*, int>> discs, int side) {
  GameBoard b{};
  for (const auto& [square, colour] : discs) b[parseSquare(square)] = static_cast<uint8_t>(colour);
  b[64] = static_cast<uint8_t>(side);
  return b;
}

// ------------------------------------------------------------------ images

TEST(LearnImages, DigitOperationsOnKnownIndices) {
  struct Case {
    int32_t index, digits, reversed, swapped;
  };
  const Case cases[] = {
      {0, 8, 0, 0},
      {2188, 8, 2188, 4376},                // white on both ends of an 8-square line
      {1, 8, 2187, 2},                      // white on digit 0 only
      {2, 5, 162, 1},                       // black on digit 0 of a 5-square line
      {6560, 8, 6560, 3280},                // all black -> all white
      {1 + 3 * 2, 6, 2 * 81 + 243, 2 + 3},  // d0 = 1, d1 = 2 of a 6-square line
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reverseDigits(c.index, c.digits), c.reversed) << c.index;
    EXPECT_EQ(swapColours(c.index, c.digits), c.swapped) << c.index;
  }
}

TEST(LearnImages, FamiliesReflectTheRightDigits) {
  // Inner edge: edge digits 0..5 reversed, second-line digits 6..9 reversed.
  EXPECT_EQ(reflectInnerEdge(1), 243);         // digit 0 -> digit 5
  EXPECT_EQ(reflectInnerEdge(729), 729 * 27);  // digit 6 -> digit 9
  EXPECT_EQ(reflectInnerEdge(2 * 3 + 729 * 2 * 3), 2 * 81 + 729 * 2 * 9);
  // Edge with X-squares: the edge reversed, the two X-squares exchanged.
  EXPECT_EQ(reflectEdgeX(6561), 19683);
  EXPECT_EQ(reflectEdgeX(1 + 2 * 19683), 2187 + 2 * 6561);
  // 3x3 corner: digit 3r + c <-> digit 3c + r.
  EXPECT_EQ(transposeCorner3x3(3), 27);           // (row 0, col 1) <-> (row 1, col 0)
  EXPECT_EQ(transposeCorner3x3(2 * 9), 2 * 729);  // (row 0, col 2) <-> (row 2, col 0)
  EXPECT_EQ(transposeCorner3x3(81), 81);          // the centre stays
  EXPECT_EQ(transposeCorner3x3(1 + 3 * 2 + 9 * 1 + 81), 1 + 27 * 2 + 729 * 1 + 81);
}

TEST(LearnImages, EveryFamilyIsAnInvolutionThatCommutesWithTheColourSwap) {
  struct Family {
    LearnTableId id;
    int32_t entries;
    int digits;
  };
  const Family families[] = {{kLearn3x3, 19683, 9},        {kLearnEdgeX, 59049, 10},
                             {kLearnInnerEdge, 59049, 10}, {kLearnLine3, 6561, 8},
                             {kLearnDiag7, 2187, 7},       {kLearnDiag6, 729, 6},
                             {kLearnDiag5, 243, 5},        {kLearn2x5, 59049, 10}};
  for (const Family& f : families) {
    for (int32_t i = 0; i < f.entries; ++i) {
      PatternImages im = computeImages(f.id, i);
      ASSERT_EQ(im.colour, swapColours(i, f.digits));
      ASSERT_EQ(swapColours(im.colour, f.digits), i);
      ASSERT_LT(im.colour, f.entries);
      if (f.id == kLearn2x5) continue;
      ASSERT_LT(im.geometric, f.entries);
      ASSERT_EQ(computeImages(f.id, im.geometric).geometric, i) << f.id << " " << i;
      ASSERT_EQ(im.colourOfGeometric, computeImages(f.id, im.colour).geometric) << f.id << " " << i;
    }
  }
}

// -------------------------------------------------------------- evaluation

TEST_F(LearnTablesTest, KnownValuesOfLearnEvaluate) {
  LearnTables t;
  std::mt19937 rng(5);
  for (int i = 0; i < 50; ++i) {
    GameBoard b = devtest::randomBoard(rng, 10 + i);
    EXPECT_EQ(learnEvaluate(t, positionOf(b)), 0.0);
  }
  t.parity.weight = 1.0f;
  GameBoard fifty = devtest::randomPlayableBoard(rng, 50);
  fifty[64] = kWhite;
  EXPECT_EQ(learnEvaluate(t, positionOf(fifty)), -1.0);
  fifty[64] = kBlack;
  EXPECT_EQ(learnEvaluate(t, positionOf(fifty)), 1.0);
  GameBoard fiftyOne = devtest::randomPlayableBoard(rng, 51);
  fiftyOne[64] = kWhite;
  EXPECT_EQ(learnEvaluate(t, positionOf(fiftyOne)), 1.0);
  t.tempo.weight = 2.5f;
  EXPECT_EQ(learnEvaluate(t, positionOf(fiftyOne)), 3.5);

  GameBoard whiteOnly = boardFrom({{"d4", kWhite}, {"e5", kWhite}}, kBlack);
  t.table(kLearnLine4)[0] = LearnEntry{25.0f, 0, 0};
  EXPECT_EQ(learnEvaluate(t, positionOf(whiteOnly)), 400.0);
  EXPECT_EQ(learnEvaluate(t, positionOf(devtest::swapColours(whiteOnly))), -400.0);
}

// With integer weights the byte tables hold them exactly, so the pattern
// evaluation of the exported stage equals learnEvaluate.
TEST_F(LearnTablesTest, MatchesThePatternEvaluationOfTheSameWeights) {
  std::mt19937 rng(11);
  LearnTables t;
  std::vector<uint8_t> image(kCoefficientImageBytes, 128);
  loadCoefficientImage(image);
  StageWeights& s = mutableStageWeights(3);
  auto fill = [&](LearnTableId id, std::span<uint8_t> bytes, int scale, int limit) {
    std::uniform_int_distribution<int> w(-limit, limit);
    for (size_t i = 0; i < t.table(id).size(); ++i) {
      const int v = w(rng);
      t.table(id)[i].weight = static_cast<float>(v);
      bytes[i] = static_cast<uint8_t>(128 + scale * v);
    }
  };
  fill(kLearn2x5, s.corner2x5Table, 4, 31);
  fill(kLearn3x3, s.corner3x3Table, 4, 31);
  fill(kLearnEdgeX, s.edgeXTable, 4, 31);
  fill(kLearnInnerEdge, s.edgeInnerTable, 4, 31);
  fill(kLearnLine4, s.line4Table, 16, 7);
  fill(kLearnLine3, s.line3Table, 16, 7);
  fill(kLearnDiag8, s.diag8Table, 16, 7);
  fill(kLearnDiag7, s.diag7Table, 16, 7);
  fill(kLearnDiag6, s.diag6Table, 16, 7);
  fill(kLearnDiag5, s.diag5Table, 16, 7);
  t.parity.weight = s.parityWeight = 3.0f;
  t.tempo.weight = s.tempoWeight = -2.0f;
  int checked = 0;
  for (int i = 0; i < 400; ++i) {
    GameBoard b = devtest::randomBoard(rng, 64);
    DiscCount d = countDiscs(b);
    if (d.white + d.black < 52 || d.white == 0 || d.black == 0) continue;
    if (i % 2) b[64] = static_cast<uint8_t>(3 - b[64]);
    Position p = positionOf(b);
    ASSERT_EQ(learnEvaluate(t, p), static_cast<double>(patternScore(p))) << i;
    ++checked;
  }
  EXPECT_GT(checked, 200);
  clearPatternWeights();
}

// ---------------------------------------------------------------- learning

TEST_F(LearnTablesTest, ResetGivesTheStartingCountsAndKeepsParitySums) {
  LearnTables t;
  t.parity.gradientSum = 4.5;
  t.tempo.gradientSum = -1.5;
  t.table(kLearnDiag5)[7].gradientSum = 3.0;
  resetAccumulators(t);
  for (const auto& table : t.tables)
    for (const LearnEntry& e : table) {
      ASSERT_EQ(e.count, 6);
      ASSERT_EQ(e.gradientSum, 0.0);
    }
  EXPECT_EQ(t.parity.count, 8);
  EXPECT_EQ(t.tempo.count, 8);
  EXPECT_EQ(t.parity.gradientSum, 4.5);
  EXPECT_EQ(t.tempo.gradientSum, -1.5);
}

TEST_F(LearnTablesTest, EmptyLinesAndSelfImagesAreCreditedOncePerImage) {
  LearnTables t;
  resetAccumulators(t);
  // The start position: rows 3 and 6 and columns c and f are empty.
  accumulateGradient(t, 1.5, positionOf(initialBoard()));
  EXPECT_EQ(t.table(kLearnLine3)[0].count, 6 + 4 * 4);
  EXPECT_EQ(t.table(kLearnLine3)[0].gradientSum, 0.0);

  // Row 4 with white on a4 and h4 only: index 2188 is its own reversal.
  LearnTables u;
  resetAccumulators(u);
  GameBoard b = boardFrom({{"a4", kWhite}, {"h4", kWhite}, {"d5", kBlack}, {"e5", kBlack}}, kBlack);
  const double e = 0.75;
  accumulateGradient(u, e, positionOf(b));
  EXPECT_EQ(u.table(kLearnLine4)[2188].gradientSum, 2 * e);
  EXPECT_EQ(u.table(kLearnLine4)[2188].count, 8);
  EXPECT_EQ(u.table(kLearnLine4)[4376].gradientSum, -2 * e);
  EXPECT_EQ(u.table(kLearnLine4)[4376].count, 8);
  // Parity: +e then, black to move with an even count, +e again; tempo -e.
  EXPECT_EQ(u.parity.gradientSum, 2 * e);
  EXPECT_EQ(u.parity.count, 10);
  EXPECT_EQ(u.tempo.gradientSum, -e);
  EXPECT_EQ(u.tempo.count, 9);
}

TEST_F(LearnTablesTest, CreditsAddUpOverEveryFeature) {
  // Per position: 22 line features x 4 credits, 4 corners x 4, 4 edges x 4,
  // and 2 x 2 block credits per touched edge.
  std::mt19937 rng(3);
  for (int i = 0; i < 30; ++i) {
    GameBoard b = devtest::randomBoard(rng, 20 + i);
    Position p = positionOf(b);
    LearnTables t;
    resetAccumulators(t);
    accumulateGradient(t, 1.0, p);
    int64_t credits = 0;
    for (const auto& table : t.tables)
      for (const LearnEntry& e : table) credits += e.count - 6;
    const int touched = (p.edgeZoneTop != 0) + (p.edgeZoneBottom != 0) + (p.edgeZoneLeft != 0) +
                        (p.edgeZoneRight != 0);
    EXPECT_EQ(credits, 22 * 4 + 4 * 4 + 4 * 4 + touched * 4) << i;
  }
}

// After a pass over any positions the learned tables are symmetric under
// the reflections and antisymmetric under the colour swap, so the learned
// evaluation agrees on all eight orientations of a board and changes sign
// with the colours.
TEST_F(LearnTablesTest, LearningKeepsTheTablesSymmetric) {
  std::mt19937 rng(21);
  LearnTables t;
  for (int pass = 0; pass < 3; ++pass) {
    resetAccumulators(t);
    for (int i = 0; i < 300; ++i) {
      GameBoard b = devtest::randomBoard(rng, 14 + i % 50);
      Position p = positionOf(b);
      const double margin = static_cast<double>(i % 21) - 10;
      accumulateGradient(t, learnEvaluate(t, p) + 0.5 - 3.2 * margin, p);
    }
    applyGradients(t);
  }
  t.parity.weight = 0;
  t.tempo.weight = 0;
  int moved = 0;
  for (const auto& table : t.tables)
    for (const LearnEntry& e : table) moved += e.weight != 0;
  EXPECT_GT(moved, 100);
  for (int i = 0; i < 200; ++i) {
    GameBoard b = devtest::randomBoard(rng, 10 + i % 54);
    const double v = learnEvaluate(t, positionOf(b));
    if (std::abs(v) == 400.0) continue;
    for (int sym = 1; sym < 8; ++sym)
      ASSERT_NEAR(learnEvaluate(t, positionOf(devtest::transformBoard(b, sym))), v, 1e-9)
          << "symmetry " << sym;
    ASSERT_NEAR(learnEvaluate(t, positionOf(devtest::swapColours(b))), -v, 1e-9);
  }
}

TEST_F(LearnTablesTest, GradientStepsFollowCountsRatesAndTheClamp) {
  struct Case {
    LearnTableId table;
    float weight;
    double sum;
    int count;
    float expected;
  };
  const Case cases[] = {
      {kLearnLine3, 0.0f, 6.0, 12, 0.0f},  // 6 credits: no step
      {kLearnLine3, 0.0f, 7.0, 13, static_cast<float>(-kLineRateLow * 7.0 / 13)},
      {kLearnLine3, 0.0f, 16.0, 22, static_cast<float>(-kLineRateLow * 16.0 / 22)},
      {kLearnLine3, 0.0f, 17.0, 23, static_cast<float>(-kLineRateHigh * 17.0 / 23)},
      {kLearnDiag5, 1.0f, -17.0, 23, static_cast<float>(1.0 + kLineRateHigh * 17.0 / 23)},
      {kLearn2x5, 0.0f, 17.0, 23, static_cast<float>(-kEdgeRateHigh * 17.0 / 23)},
      {kLearnEdgeX, 0.0f, 10.0, 16, static_cast<float>(-kEdgeRateLow * 10.0 / 16)},
      {kLearnInnerEdge, 30.9f, -200.0, 30, 31.0f},  // raised by 0.5, clamped
      {kLearn3x3, -30.9f, 200.0, 30, -31.0f},
      {kLearn3x3, std::numeric_limits<float>::quiet_NaN(), 1.0, 30, -31.0f},
  };
  for (const Case& c : cases) {
    LearnTables t;
    LearnEntry& e = t.table(c.table)[5];
    e = LearnEntry{c.weight, c.sum, c.count};
    applyGradients(t);
    EXPECT_EQ(e.weight, c.expected) << c.table << " " << c.count;
    EXPECT_EQ(e.count, c.count);  // sums and counts stay until the next reset
    EXPECT_EQ(e.gradientSum, c.sum);
  }
  LearnTables t;
  t.parity = LearnEntry{0.0f, 8.0, 25};
  t.tempo = LearnEntry{0.0f, -4.0, 14};
  applyGradients(t);
  EXPECT_EQ(t.parity.weight, static_cast<float>(-kEdgeRateHigh * 8.0 / 25));
  EXPECT_EQ(t.tempo.weight, static_cast<float>(kEdgeRateLow * 4.0 / 14));
}

TEST_F(LearnTablesTest, SeventeenCreditsOfOneMoveALineWeightAtTheHighRate) {
  // Seventeen positions whose row 3 holds one white disc on a3 and nothing
  // else that is a third line.
  LearnTables t;
  resetAccumulators(t);
  GameBoard b = boardFrom({{"a3", kWhite}, {"b1", kBlack}, {"b2", kWhite}}, kBlack);
  Position p = positionOf(b);
  for (int i = 0; i < 17; ++i) accumulateGradient(t, 1.0, p);
  const LearnEntry& e = t.table(kLearnLine3)[1];
  ASSERT_EQ(e.count, 23);
  applyGradients(t);
  EXPECT_EQ(e.weight, static_cast<float>(-0.0375 * 17 / 23));
  // Its reversal (a3 -> h3) moved the same way, its colour images the other.
  EXPECT_EQ(t.table(kLearnLine3)[2187].weight, e.weight);
  EXPECT_EQ(t.table(kLearnLine3)[2].weight, -e.weight);
}

TEST(LearnTablesGlobal, CreatedOnceAndKept) {
  LearnTables& a = ensureLearnTables();
  a.parity.weight = 1.25f;
  LearnTables& b = ensureLearnTables();
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(b.parity.weight, 1.25f);
  a.parity.weight = 0;
}

}  // namespace
}  // namespace vantel
