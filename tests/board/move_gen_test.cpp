// Move generation and making moves, checked against the GameBoard rules.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/board/board_text.h"
#include "engine/board/line_tables.h"
#include "engine/board/move_gen.h"
#include "engine/engine.h"

namespace vantel {
namespace {

class MoveGenTest : public ::testing::Test {
 protected:
  void SetUp() override { initBoardTables(); }
  PlyMoves list{};
  MoveIndexMap map{};
};

void expectSameBoardState(const Position& a, const Position& b) {
  for (int s = 0; s < kLineSlotCount; ++s) ASSERT_EQ(a.lines[s], b.lines[s]) << "slot " << s;
  EXPECT_EQ(a.discs, b.discs);
  EXPECT_EQ(a.blackDiscs, b.blackDiscs);
  EXPECT_EQ(a.hashA, b.hashA);
  EXPECT_EQ(a.hashB, b.hashB);
  EXPECT_EQ(a.edgeZoneTop, b.edgeZoneTop);
  EXPECT_EQ(a.edgeZoneBottom, b.edgeZoneBottom);
  EXPECT_EQ(a.edgeZoneLeft, b.edgeZoneLeft);
  EXPECT_EQ(a.edgeZoneRight, b.edgeZoneRight);
}

TEST_F(MoveGenTest, InitialPositionOrder) {
  Position p;
  buildPosition(p, initialBoard());
  int count = 0;
  EXPECT_TRUE(generateMoves(p, kBlack, list, count, 64, map));
  ASSERT_EQ(count, 4);
  const int expected[4] = {parseSquare("c4"), parseSquare("d3"), parseSquare("f5"), parseSquare("e6")};
  const int fields[4] = {1 << 0, 1 << 2, 1 << 0, 1 << 2};  // row, column, row, column
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(entrySquare(list.e[i + 1]), expected[i]);
    EXPECT_EQ(entryLineSlots(list.e[i + 1]), fields[i]);
  }
  // A hint that is not legal is reported; a legal one comes first.
  EXPECT_FALSE(generateMoves(p, kBlack, list, count, parseSquare("a1"), map));
  EXPECT_TRUE(generateMoves(p, kBlack, list, count, parseSquare("e6"), map));
  EXPECT_EQ(entrySquare(list.e[1]), parseSquare("e6"));
}

TEST_F(MoveGenTest, PerftFromInitialPosition) {
  Position p;
  buildPosition(p, initialBoard());
  PerftScratch scratch;
  const uint64_t expected[] = {4, 12, 56, 244, 1396, 8200, 55092, 390216};
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(countLeaves(p, 1, i, scratch), expected[i - 1]) << i;
  EXPECT_EQ(perftText(p, 2, "\r\n", scratch), "(1) Num Leaf Nodes: 4\r\n(2) Num Leaf Nodes: 12\r\n");
}

TEST_F(MoveGenTest, HintCornerThenOtherCorners) {
  // White can take a1, h1 and h8; hint h8 first, then a1, h1 in fixed order.
  GameBoard b;
  const char* rows =
      "-XO---X-"
      "--------"
      "------XO"
      "--------"
      "---OX---"
      "---XO---"
      "-------X"
      "-------O";
  for (int sq = 0; sq < 64; ++sq) b[sq] = rows[sq] == 'X' ? kBlack : rows[sq] == 'O' ? kWhite : kEmpty;
  b[7 * 8 + 7] = kEmpty;  // h8 empty, h7 X, h6? set below
  b[squareOf(7, 6)] = kBlack;
  b[squareOf(7, 5)] = kWhite;
  b[squareOf(6, 0)] = kBlack;
  b[squareOf(5, 0)] = kWhite;  // h1: g1 X bracketed by f1 O
  b[squareOf(2, 0)] = kWhite;  // a1: b1 X bracketed by c1 O
  b[64] = kWhite;
  Position p;
  buildPosition(p, b);
  int count = 0;
  ASSERT_TRUE(generateMoves(p, kWhite, list, count, 63, map));
  ASSERT_GE(count, 3);
  EXPECT_EQ(entrySquare(list.e[1]), 63);
  EXPECT_EQ(entrySquare(list.e[2]), 0);
  EXPECT_EQ(entrySquare(list.e[3]), 7);
  for (int i = 1; i <= count; ++i) {
    int sq = entrySquare(list.e[i]);
    if (sq == 63) EXPECT_EQ(map.m[sq], 0);  // the hint's map byte is cleared
    else EXPECT_EQ(map.m[sq], i) << squareName(sq);
  }
}

TEST_F(MoveGenTest, IllegalMakeAtSquareChangesNothing) {
  Position p;
  buildPosition(p, initialBoard());
  const Position before = p;
  for (int sq : {27, 0, 66, 127, -1}) {  // occupied, flips nothing, no square
    EXPECT_FALSE(makeMoveAtSquare(p, sq, kBlack)) << sq;
    EXPECT_EQ(p, before);
  }
}

GameBoard boardOf(const char* rows, int side) {
  GameBoard b;
  for (int sq = 0; sq < 64; ++sq) b[sq] = rows[sq] == 'X' ? kBlack : rows[sq] == 'O' ? kWhite : kEmpty;
  b[64] = static_cast<uint8_t>(side);
  return b;
}

TEST_F(MoveGenTest, CornerHints) {
  // White b1 (flipping b2 along column b) leaves row 1 as "-OXXXXX-": White
  // can now take h1 along the row, so cornerThreat names h1.
  GameBoard threat = boardOf(
      "--XXXXX-"
      "-X------"
      "-O------"
      "--------"
      "--------"
      "--------"
      "--------"
      "--------", kWhite);
  Position p;
  buildPosition(p, threat);
  ASSERT_TRUE(makeMoveAtSquare(p, squareOf(1, 0), kWhite));
  EXPECT_EQ(p.cornerThreat, 7);
  // b1 is next to a1 and there was no earlier threat: Black, now to move,
  // can take a1 (b1 White bracketed by c1), so cornerReply names a1.
  EXPECT_EQ(p.cornerReply, 0);

  // Black b1 (flipping b2) makes row 1 "-XOXO": White can take a1 (b1
  // bracketed by c1), and the earlier threat was none, so cornerReply is a1.
  GameBoard reply = boardOf(
      "--OXO---"
      "-O------"
      "-X------"
      "--------"
      "--------"
      "--------"
      "--------"
      "--------", kBlack);
  Position q;
  buildPosition(q, reply);
  ASSERT_TRUE(makeMoveAtSquare(q, squareOf(1, 0), kBlack));
  EXPECT_EQ(q.cornerReply, 0);

  // The same move from a list entry gives the same hints.
  Position r;
  buildPosition(r, reply);
  int count = 0;
  generateMoves(r, kBlack, list, count, squareOf(1, 0), map);
  ASSERT_EQ(entrySquare(list.e[1]), squareOf(1, 0));
  makeMoveFromEntry(r, list.e[1], kBlack);
  EXPECT_EQ(r.cornerReply, 0);
  EXPECT_EQ(r, q);
}

// Plays random games; at every position compares generation against the
// GameBoard rules and both make operations against a rebuilt Position.
TEST_F(MoveGenTest, RandomGamesAgreeWithBoardRules) {
  std::mt19937 rng(20261216);
  for (int game = 0; game < 300; ++game) {
    GameBoard board = initialBoard();
    Position incremental;
    buildPosition(incremental, board);
    for (int ply = 0; ply < 70; ++ply) {
      int side = board[64];
      if (countLegalMoves(board, side) == 0) break;
      Position current;
      buildPosition(current, board);
      int count = 0;
      generateMoves(current, side, list, count, 64, map);
      std::set<int> generated;
      for (int i = 1; i <= count; ++i) generated.insert(entrySquare(list.e[i]));
      std::set<int> legal;
      for (int sq = 0; sq < 64; ++sq)
        if (isLegalMove(sq % 8, sq / 8, board, side)) legal.insert(sq);
      ASSERT_EQ(generated, legal);
      ASSERT_EQ(static_cast<size_t>(count), generated.size());

      int pick = 1 + static_cast<int>(rng() % static_cast<unsigned>(count));
      MoveEntry entry = list.e[pick];
      int sq = entrySquare(entry);

      Position byEntry = incremental;
      byEntry.sideToMove = static_cast<uint8_t>(side);
      makeMoveFromEntry(byEntry, entry, side);
      Position bySquare = incremental;
      bySquare.sideToMove = static_cast<uint8_t>(side);
      ASSERT_TRUE(makeMoveAtSquare(bySquare, sq, side));

      // Light primitives: replay the flips on a copy with the light versions.
      Position light = incremental;
      GameBoard before = board;
      ASSERT_EQ(applyMove(sq % 8, sq / 8, board, nullptr), 1);
      for (int t = 0; t < 64; ++t)
        if (before[t] != board[t] && t != sq) flipDiscLight(light, t, side);
      placeDiscLight(light, sq, side);

      Position rebuilt;
      buildPosition(rebuilt, board);
      expectSameBoardState(byEntry, rebuilt);
      expectSameBoardState(bySquare, rebuilt);
      for (int s = 1; s < 48; ++s) ASSERT_EQ(light.lines[s], rebuilt.lines[s]) << s;
      ASSERT_EQ(light.blackDiscs, rebuilt.blackDiscs);
      EXPECT_EQ(byEntry.sideToMove, 3 - side);
      EXPECT_EQ(bySquare.sideToMove, 3 - side);
      EXPECT_EQ(byEntry.cornerThreat, bySquare.cornerThreat);
      EXPECT_EQ(byEntry.cornerReply, bySquare.cornerReply);
      if (HasFatalFailure() || HasFailure()) return;
      incremental = byEntry;
    }
  }
}

}  // namespace
}  // namespace vantel
