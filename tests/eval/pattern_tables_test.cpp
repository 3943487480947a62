// The start-up tables of the evaluation: pattern maps, lowestEmptyDigit,
// LineValues, the X-square tables and the stage of each disc count.
#include "engine/eval/pattern_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/board/position.h"
#include "engine/engine.h"
#include "tests/eval/eval_test_support.h"

namespace vantel {
namespace {

class PatternTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { initBoardTables(); }
};

// A line index from its digits d0..d7 written as text, d0 first: "W" white,
// "B" black, "-" empty.
int lineIndex(const char* digits) {
  int index = 0;
  int weight = 1;
  for (int k = 0; k < 8; ++k, weight *= 3) {
    index += (digits[k] == 'W' ? 1 : digits[k] == 'B' ? 2 : 0) * weight;
  }
  return index;
}

TEST_F(PatternTablesTest, LowestEmptyDigit) {
  struct Case {
    int index;
    int expected;
  };
  const Case cases[] = {
      {0, 1},
      {1, 2},
      {2, 2},
      {4, 3},     // digits 1, 1
      {26, 4},    // digits 2, 2, 2
      {6560, 0},  // all eight digits 2
      {3280, 0},  // all eight digits 1
      {lineIndex("WBWBWBW-"), 8},
      {lineIndex("WWWW-WWW"), 5},
      {6561, 1},  // digit 8 set, digits 0..7 empty
      {9841, 0},  // 3280 + 6561: digits 0..7 all 1
      {9999, 1},  // 0,0,1,1,0,2,1,1,1
      {9998, 3},  // 2,2,0,...
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lowestEmptyDigit[c.index], c.expected) << "index " << c.index;
  }
}

TEST_F(PatternTablesTest, InnerAndCornerMaps) {
  // Only a1 occupied: the inner-edge maps mark the edge as touched.
  EXPECT_EQ(edgeMiddleSix[lineIndex("W-------")], kTouchedEdgeMarker);
  EXPECT_EQ(edgeMiddleSix[lineIndex("-------B")], kTouchedEdgeMarker);
  EXPECT_EQ(innerFour[lineIndex("-B------")], kTouchedEdgeMarker);
  EXPECT_EQ(innerFour[lineIndex("------W-")], kTouchedEdgeMarker);
  // Digits 1..6 of the edge line, digit 1 lowest.
  EXPECT_EQ(edgeMiddleSix[lineIndex("-W----B-")], 1 + 2 * 243);
  EXPECT_EQ(edgeMiddleSix[lineIndex("--B-W---")], 3 * 2 + 27 * 1);
  // Digits 2..5 of the second line, scaled by 729.
  EXPECT_EQ(innerFour[lineIndex("W-B--W-B")], 729 * (2 + 27 * 1));
  EXPECT_EQ(innerFour[lineIndex("--------")], 0);
  // Five squares from each end, corner side lowest.
  EXPECT_EQ(cornerFiveLow[lineIndex("BW--W-BB")], 2 + 3 * 1 + 81 * 1);
  EXPECT_EQ(cornerFiveHigh[lineIndex("BW--W-BB")], 2 + 3 * 2 + 27 * 1);
  EXPECT_EQ(cornerFiveHigh[lineIndex("---W----")], 81);
  // The spare entry reads as an empty line.
  EXPECT_EQ(cornerFiveLow[6561], 0);
  EXPECT_EQ(edgeMiddleSix[6561], 0);
  EXPECT_EQ(innerFour[6561], 0);
}

// The maps assemble the same indices as reading the squares: checked over
// every edge of many random boards against the square-reading helpers.
TEST_F(PatternTablesTest, MapsAgreeWithSquaresOnRandomBoards) {
  using namespace evaltest;
  for (const GameBoard& board : randomBoards(77, 20)) {
    for (const EdgeSquares& e : edgesInOrder()) {
      const int edge = indexOf(board, e.edge);
      const int second = indexOf(board, e.second);
      std::vector<int> low = pick(e.edge, {0, 1, 2, 3, 4});
      for (int s : pick(e.second, {0, 1, 2, 3, 4})) low.push_back(s);
      std::vector<int> high = pick(e.edge, {7, 6, 5, 4, 3});
      for (int s : pick(e.second, {7, 6, 5, 4, 3})) high.push_back(s);
      EXPECT_EQ(243 * cornerFiveLow[second] + cornerFiveLow[edge], indexOf(board, low));
      EXPECT_EQ(243 * cornerFiveHigh[second] + cornerFiveHigh[edge], indexOf(board, high));
      const bool cornersAndXEmpty = board[e.edge[0]] == 0 && board[e.edge[7]] == 0 &&
                                    board[e.second[1]] == 0 && board[e.second[6]] == 0;
      const int inner = edgeMiddleSix[edge] + innerFour[second];
      if (cornersAndXEmpty) {
        std::vector<int> squares = pick(e.edge, {1, 2, 3, 4, 5, 6});
        for (int s : pick(e.second, {2, 3, 4, 5})) squares.push_back(s);
        EXPECT_EQ(inner, indexOf(board, squares));
      } else {
        EXPECT_LT(inner, 0);
      }
    }
  }
}

TEST_F(PatternTablesTest, LineValueExamples) {
  struct Case {
    const char* line;
    int mobility, disc, edge, diagonal;
  };
  const Case cases[] = {
      // Seven of the eight squares count as discs.
      {"WWWWWWWW", 0, 21, 44 + 21, 0},
      {"BBBBBBBB", 0, -21, -44 - 21, 0},
      // A white disc next to an empty corner.
      {"-W------", 0, 3, 3 - 4, -10},
      {"------B-", 0, -3, -3 + 4, 10},
      // Both ends: black X next to empty d0, white next to empty d7.
      {"-B----W-", 0, 0, 4 - 4, 0},
      // d7 is a corner but not one of the seven disc squares.
      {"-------W", 0, 0, 22, 0},
      // Row 4 of the start position: each side has one move in the line.
      {"---WB---", 0, 0, 0, 0},
      // Black moves at d0 and d3, white at d3 and d6.
      {"-WB-WB--", 0, 0, -4, -10},
      // White plays at d0 (flipping d1, d2) and black at d4: 0.
      {"-BBW----", 0, -3, -3 + 4, 10},
      {"--------", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const int i = lineIndex(c.line);
    EXPECT_EQ(LineValues.mobilityValue[i], c.mobility) << c.line;
    EXPECT_EQ(LineValues.discValue[i], c.disc) << c.line;
    EXPECT_EQ(LineValues.edgeValue[i], c.edge) << c.line;
    EXPECT_EQ(LineValues.diagonalValue[i], c.diagonal) << c.line;
  }
}

// Legal move positions (0..7) of `colour` within one line, found by walking
// the squares.
std::vector<int> legalPositions(const int* d, int colour) {
  std::vector<int> moves;
  for (int p = 0; p < 8; ++p) {
    if (d[p] != kEmpty) continue;
    bool legal = false;
    for (int dir : {-1, 1}) {
      int q = p + dir;
      int run = 0;
      while (q >= 0 && q < 8 && d[q] == 3 - colour) {
        q += dir;
        ++run;
      }
      if (run > 0 && q >= 0 && q < 8 && d[q] == colour) legal = true;
    }
    if (legal) moves.push_back(p);
  }
  return moves;
}

// Every line index: mobilityValue counts the first three moves of each side,
// and the corner code follows from the moves as well.
TEST_F(PatternTablesTest, MobilityAndCornerCodeOverEveryLine) {
  for (int i = 0; i < 6561; ++i) {
    int d[8];
    for (int k = 0, x = i; k < 8; ++k, x /= 3) d[k] = x % 3;
    const std::vector<int> white = legalPositions(d, kWhite);
    const std::vector<int> black = legalPositions(d, kBlack);
    const int expectedMobility = 5 * std::min<int>(3, static_cast<int>(white.size())) -
                                 5 * std::min<int>(3, static_cast<int>(black.size()));
    ASSERT_EQ(LineValues.mobilityValue[i], expectedMobility) << "line " << i;

    // A colour takes an end when that end is among its first two moves.
    auto takes = [](const std::vector<int>& moves, int end) {
      for (size_t k = 0; k < moves.size() && k < 2; ++k)
        if (moves[k] == end) return true;
      return false;
    };
    int code = 0;
    if (d[0] == kEmpty && d[1] != kEmpty && !takes(d[1] == kWhite ? black : white, 0)) code |= 1;
    if (d[7] == kEmpty && d[6] != kEmpty && !takes(d[6] == kWhite ? black : white, 7)) code |= 2;
    ASSERT_EQ(xSquareCornerCode[i], code) << "line " << i;
  }
}

TEST_F(PatternTablesTest, XSquareTables) {
  struct Case {
    const char* line;
    int nearLow, nearHigh, cornerCode;
  };
  const Case cases[] = {
      {"--------", 0, 0, 0},
      // Black X-square, white cannot take d0: bit 0.
      {"-B------", 2 * 6561, 0, 1},
      // Black X-square with a white disc behind it: white takes d0.
      {"-BW-----", 2 * 6561, 0, 0},
      // White X-square, black takes d0 through two white discs.
      {"-WWB----", 6561, 0, 0},
      // Corner occupied: no danger.
      {"WB------", 2 * 6561, 0, 0},
      // White X-square at d6, black cannot take d7: bit 1.
      {"------W-", 0, 6561, 2},
      // ... and can take it through d6..d5 with d4 black.
      {"----BWW-", 0, 6561, 0},
      // Black X-square at d6 with white behind: white takes d7.
      {"-----WB-", 0, 2 * 6561, 0},
      // Both ends exposed.
      {"-W----B-", 6561, 2 * 6561, 3},
  };
  for (const Case& c : cases) {
    const int i = lineIndex(c.line);
    EXPECT_EQ(XSquareInfo[i].nearLow, c.nearLow) << c.line;
    EXPECT_EQ(XSquareInfo[i].nearHigh, c.nearHigh) << c.line;
    EXPECT_EQ(xSquareCornerCode[i], c.cornerCode) << c.line;
  }
}

TEST_F(PatternTablesTest, StageOfDiscs) {
  const int expected[65] = {
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0..20
      4, 4, 4, 4, 4,                                                  // 21..25
      1, 1, 1, 1, 1, 1, 1,                                            // 26..32
      5, 5, 5, 5, 5, 5,                                               // 33..38
      2, 2, 2, 2, 2, 2, 2,                                            // 39..45
      6, 6, 6, 6, 6, 6,                                               // 46..51
      3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,                          // 52..64
  };
  for (int d = 0; d <= 64; ++d) EXPECT_EQ(stageOfDiscs[static_cast<size_t>(d)], expected[d]) << d;
}

}  // namespace
}  // namespace vantel
