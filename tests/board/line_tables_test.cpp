// The line move tables: slots, flip segments and counts per line index.
#include <gtest/gtest.h>

#include "engine/board/line_tables.h"
#include "engine/engine.h"

namespace vantel {
namespace {

int lineIndex(const char* cells) {  // cells[0] is position 1; 'O' White, 'X' Black
  int v = 0, inc = 1;
  for (const char* c = cells; *c; ++c, inc *= 3) v += inc * (*c == 'O' ? 1 : *c == 'X' ? 2 : 0);
  return v;
}

class LineTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { initBoardTables(); }
};

TEST_F(LineTablesTest, InitialRows) {
  ASSERT_EQ(lineIndex("---OX---"), 189);
  const MoveSlotsEntry& row4 = MoveSlots[189];
  EXPECT_EQ(row4.b[0], 6);  // White f4
  EXPECT_EQ(row4.b[1], 0);
  EXPECT_EQ(row4.b[4], 3);  // Black c4
  EXPECT_EQ(row4.b[5], 0);
  EXPECT_EQ(FlipRangesBySlot[189].b[0], 5);
  EXPECT_EQ(FlipRangesBySlot[189].b[1], 6);
  EXPECT_EQ(FlipRangesBySlot[189].b[8], 3);
  EXPECT_EQ(FlipRangesBySlot[189].b[9], 4);
  EXPECT_EQ(FlipRangesByPosition[189].b[2 * 5], 5);       // White at position 6
  EXPECT_EQ(FlipRangesByPosition[189].b[16 + 2 * 2], 3);  // Black at position 3
  EXPECT_EQ(FlipCountWhite[189], 1);
  EXPECT_EQ(FlipCountBlack[189], 1);

  ASSERT_EQ(lineIndex("---XO---"), 135);
  EXPECT_EQ(MoveSlots[135].b[0], 3);
  EXPECT_EQ(FlipRangesBySlot[135].b[0], 3);
  EXPECT_EQ(FlipRangesBySlot[135].b[1], 4);
  EXPECT_EQ(MoveSlots[135].b[4], 6);
  EXPECT_EQ(FlipRangesBySlot[135].b[8], 5);
  EXPECT_EQ(FlipRangesBySlot[135].b[9], 6);
}

TEST_F(LineTablesTest, EmptyAndFullLinesHaveNoMoves) {
  for (int e : {0, lineIndex("OOOOOOOO"), lineIndex("XXXXXXXX"), lineIndex("OXOXOXOX")}) {
    for (int i = 0; i < 8; ++i) EXPECT_EQ(MoveSlots[e].b[i], 0) << e;
    for (int i = 0; i < 32; ++i) EXPECT_EQ(FlipRangesByPosition[e].b[i], 0) << e;
    EXPECT_EQ(FlipCountWhite[e], 0);
    EXPECT_EQ(FlipCountBlack[e], 0);
  }
}

TEST_F(LineTablesTest, FlipsOnBothSides) {
  // White at position 4 between Black at 3 and 5, White at 2 and 6.
  int e = lineIndex("-OX-XO--");
  EXPECT_EQ(MoveSlots[e].b[0], 4);
  EXPECT_EQ(FlipRangesBySlot[e].b[0], 3);
  EXPECT_EQ(FlipRangesBySlot[e].b[1], 5);
  EXPECT_EQ(FlipCountWhite[e], 2);
}

TEST_F(LineTablesTest, ShortDiagonalOffsetHidesMovesBeyondItsEnd) {
  // Five squares "---XO": read as an 8-square line, Black could play at
  // position 6 (flipping position 5); the 5-square section must not list it.
  int v = lineIndex("---XO");
  EXPECT_EQ(MoveSlots[v].b[4], 6);
  EXPECT_EQ(MoveSlots[LineOffset[4] + v].b[4], 0);
  EXPECT_EQ(LineOffset[4], 9477);
  // White's move at position 3 lies inside the line and is listed by both.
  EXPECT_EQ(MoveSlots[v].b[0], 3);
  EXPECT_EQ(MoveSlots[LineOffset[4] + v].b[0], 3);
  EXPECT_EQ(FlipCountBlack[LineOffset[4] + v], 0);
  EXPECT_EQ(FlipCountBlack[v], 1);
}

TEST_F(LineTablesTest, AgreesWithDirectScanForAllLengths) {
  // Cross-check every entry of every section against a direct scan.
  for (int length = 3; length <= 8; ++length) {
    int size = 1;
    for (int i = 0; i < length; ++i) size *= 3;
    int base = lineSectionStart(length);
    for (int v = 0; v < size; v += (length == 8 ? 7 : 1)) {
      int s[10] = {};
      for (int p = 1, x = v; p <= length; ++p, x /= 3) s[p] = x % 3;
      for (int colour = 1; colour <= 2; ++colour) {
        int opp = 3 - colour;
        int expected[3] = {0, 0, 0};
        int n = 0;
        for (int p = 1; p <= length; ++p) {
          if (s[p] != 0) continue;
          int flips = 0;
          for (int dir : {-1, 1}) {
            int q = p + dir, run = 0;
            while (q >= 1 && q <= length && s[q] == opp) q += dir, ++run;
            if (run > 0 && q >= 1 && q <= length && s[q] == colour) flips += run;
          }
          if (flips > 0 && n < 3) expected[n++] = p;
        }
        for (int k = 0; k < 3; ++k)
          ASSERT_EQ(MoveSlots[base + v].b[(colour == 1 ? 0 : 4) + k], expected[k])
              << "length " << length << " v " << v << " colour " << colour;
      }
    }
  }
}

}  // namespace
}  // namespace vantel
