// The Position record: start values, primitives, hash keys, start-up tables.
#include <gtest/gtest.h>

#include "engine/board/position.h"
#include "engine/board/random.h"
#include "engine/engine.h"

namespace vantel {
namespace {

// Compares Position records built from a GameBoard with known numbers, and with records reached by
// flipping or placing single discs. SetUp fills the shared lookup tables before a test body runs,
// so tests can read SquareTable directly and build positions. A GameBoard holds squares 0 to 63,
// row by row from a1, and the side to move at index 64. Several tests compare whole records, so a
// field changed by mistake needs no check of its own.
class PositionTest : public ::testing::Test {
 protected:
  void SetUp() override { initBoardTables(); }
};

TEST_F(PositionTest, InitialPositionRecord) {
  Position p;
  buildPosition(p, initialBoard());
  // A line index is a base-3 number with White as 1 and Black as 2, position 1 counting least. Row
  // 4 has White on d4 and Black on e4: 1*27 + 2*81 = 189. Row 5 is the reverse: 2*27 + 1*81 = 135.
  EXPECT_EQ(p.lines[4], 189);
  EXPECT_EQ(p.lines[5], 135);
  EXPECT_EQ(p.discs, 4);
  EXPECT_EQ(p.blackDiscs, 2);
  EXPECT_EQ(p.sideToMove, kBlack);
  EXPECT_EQ(p.edgeZoneTop + p.edgeZoneBottom + p.edgeZoneLeft + p.edgeZoneRight, 0);
  EXPECT_EQ(p.cornerThreat, kNoSquare);
  EXPECT_EQ(p.cornerReply, kNoSquare);
  EXPECT_EQ(p.lines[0], 0);
  EXPECT_EQ(p.lines[9], 0);
  for (int s = 48; s <= 51; ++s) EXPECT_EQ(p.lines[s], 0);
  EXPECT_EQ(p.staticEval, 0);
}

TEST_F(PositionTest, GeneratorAndHashParts) {
  Random r;
  r.seedRandom(1001);
  EXPECT_EQ(r.nextRandom(), 3307);
  EXPECT_EQ(r.nextRandom(), 18970);
  EXPECT_EQ(r.nextRandom(), 11945);
  EXPECT_EQ(r.nextRandom(), 5334);
  EXPECT_EQ(static_cast<uint32_t>(SquareTable[0].w[kWordHashWhiteA]), 893959638u);
}

TEST_F(PositionTest, SquareTableFormulas) {
  // Columns, rows and positions count from 1; squares, diagonals and regions count from 0. In
  // these cases diag is 7 + column - row and anti is column + row - 2. A line increment is 3 to
  // the power position - 1, so position 4 gives 27. Outside the regions the region is also 0, and
  // only the increment of 0 tells such a square from the a1 region.
  struct Case {
    int square, column, row, diag, diagInc, anti, antiInc, region, regionInc;
    int posRow, posCol, posDiag, posAnti;
  };
  const Case cases[] = {
      // a1: diagonal 7 position 1, anti-diagonal 0 position 1, region a1 digit 0
      {0, 1, 1, 7, 1, 0, 1, 0, 1, 1, 1, 1, 1},
      // h1: column 8, anti-diagonal 7 (a8-h1) position 8, region h1 digit 0
      {7, 8, 1, 14, 1, 7, 2187, 3, 1, 8, 1, 1, 8},
      // c3 (18): region a1 digit 8
      {18, 3, 3, 7, 9, 4, 9, 0, 6561, 3, 3, 3, 3},
      // f6 (45): region h8 digit 8 (h8 g8 f8 h7 g7 f7 h6 g6 f6)
      {45, 6, 6, 7, 243, 10, 9, 1, 6561, 6, 6, 6, 3},
      // a8 (56): anti-diagonal 7 position 1, region a8 digit 0
      {56, 1, 8, 0, 1, 7, 1, 2, 1, 1, 8, 1, 1},
      // d5 (35): outside the regions
      {35, 4, 5, 6, 27, 7, 27, 0, 0, 4, 5, 4, 4},
  };
  for (const Case& k : cases) {
    const int32_t* w = SquareTable[k.square].w;
    SCOPED_TRACE(k.square);
    EXPECT_EQ(w[kWordColumn], k.column);
    EXPECT_EQ(w[kWordRow], k.row);
    EXPECT_EQ(w[kWordDiag], k.diag);
    EXPECT_EQ(w[kWordDiagInc], k.diagInc);
    EXPECT_EQ(w[kWordAntiDiag], k.anti);
    EXPECT_EQ(w[kWordAntiDiagInc], k.antiInc);
    EXPECT_EQ(w[kWordRegion], k.region);
    EXPECT_EQ(w[kWordRegionInc], k.regionInc);
    EXPECT_EQ(SquareLinePos[k.square].row, k.posRow);
    EXPECT_EQ(SquareLinePos[k.square].column, k.posCol);
    EXPECT_EQ(SquareLinePos[k.square].diag, k.posDiag);
    EXPECT_EQ(SquareLinePos[k.square].antiDiag, k.posAnti);
    // The reverse lookup: for d5, 8 * 6 + 4 = 52 must lead back to square 35.
    EXPECT_EQ(DiagSquare[8 * k.diag + k.posDiag], k.square);
    EXPECT_EQ(AntiDiagSquare[8 * k.anti + k.posAnti], k.square);
  }
}

TEST_F(PositionTest, EdgeZoneFlags) {
  GameBoard b = initialBoard();
  b[9] = kWhite;  // b2
  Position p;
  buildPosition(p, b);
  EXPECT_EQ(p.edgeZoneTop, 1);
  EXPECT_EQ(p.edgeZoneLeft, 1);
  EXPECT_EQ(p.edgeZoneBottom, 0);
  EXPECT_EQ(p.edgeZoneRight, 0);
  // b2 must be emptied first, or its flags would hide what c3 does.
  b[9] = kEmpty;
  b[18] = kWhite;  // c3 sets none
  buildPosition(p, b);
  EXPECT_EQ(p.edgeZoneTop + p.edgeZoneBottom + p.edgeZoneLeft + p.edgeZoneRight, 0);
}

TEST_F(PositionTest, FlipThereAndBackRestoresEverything) {
  Position p;
  buildPosition(p, initialBoard());
  for (int sq : {27, 36}) {  // the two White discs
    Position q = p;
    // Turning d4 from White to Black raises row 4 by 27, from 189 to 216; the flip back must take
    // that off again.
    flipDisc(q, sq, kBlack);
    EXPECT_NE(q, p);
    EXPECT_EQ(q.blackDiscs, p.blackDiscs + 1);
    flipDisc(q, sq, kWhite);
    EXPECT_EQ(q, p);
  }
}

TEST_F(PositionTest, SideToMoveChangesKeyNotHash) {
  GameBoard b = initialBoard();
  Position black, white;
  buildPosition(black, b);
  b[64] = kWhite;
  buildPosition(white, b);
  EXPECT_EQ(black.hashA, white.hashA);
  EXPECT_EQ(black.hashB, white.hashB);
  // The hashes cover only the discs. The mover enters in the key, where White to move adds a fixed
  // amount to both halves.
  PositionKey kb = positionKey(black), kw = positionKey(white);
  EXPECT_EQ(kw.keyA, kb.keyA + 314721u);
  EXPECT_EQ(kw.keyB, kb.keyB + 3214521u);
}

TEST_F(PositionTest, PlaceMatchesBuildAndLightTouchesOnlyLines) {
  GameBoard b = initialBoard();
  Position p;
  buildPosition(p, b);
  placeDisc(p, 0, kWhite);  // a1
  b[0] = kWhite;
  Position rebuilt;
  buildPosition(rebuilt, b);
  // buildPosition also sets the edge flags and disc count; placeDisc does not.
  rebuilt.discs = p.discs;
  rebuilt.edgeZoneTop = p.edgeZoneTop;
  rebuilt.edgeZoneLeft = p.edgeZoneLeft;
  EXPECT_EQ(p, rebuilt);

  Position light;
  buildPosition(light, initialBoard());
  placeDiscLight(light, 0, kWhite);
  for (int s = 0; s < 48; ++s) EXPECT_EQ(light.lines[s], p.lines[s]) << s;
  EXPECT_EQ(light.lines[48], 0);  // no region update
  Position original;
  buildPosition(original, initialBoard());
  EXPECT_EQ(light.hashA, original.hashA);
  EXPECT_EQ(light.blackDiscs, p.blackDiscs);
}

TEST_F(PositionTest, BoardOfPositionRoundTrip) {
  GameBoard b = initialBoard();
  b[0] = kWhite;
  b[63] = kBlack;
  b[64] = kWhite;
  Position p;
  buildPosition(p, b);
  // Equality includes index 64, so the side to move must survive too.
  EXPECT_EQ(boardOfPosition(p), b);
}

}  // namespace
}  // namespace vantel
