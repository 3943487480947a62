// Rules on the GameBoard: legality, flips, recording and automatic passes.
#include <gtest/gtest.h>

#include "engine/board/board_text.h"
#include "engine/board/game_board.h"

namespace vantel {
namespace {

GameBoard boardFromRows(const char* rows, int side) {
  GameBoard b;
  for (int sq = 0; sq < 64; ++sq)
    b[sq] = rows[sq] == 'X' ? kBlack : rows[sq] == 'O' ? kWhite : kEmpty;
  b[64] = static_cast<uint8_t>(side);
  return b;
}

TEST(GameBoard, InitialPositionMoves) {
  GameBoard b = initialBoard();
  EXPECT_EQ(countLegalMoves(b, kBlack), 4);
  EXPECT_EQ(countLegalMoves(b, kWhite), 4);
  EXPECT_NE(isLegalMove(3, 2, b, kBlack), 0);  // d3
  EXPECT_EQ(isLegalMove(3, 3, b, kBlack), 0);  // d4 occupied
  EXPECT_EQ(isLegalMove(-1, 0, b, kBlack), 0);
  EXPECT_EQ(isLegalMove(8, 7, b, kBlack), 0);
  EXPECT_EQ(isLegalMove(0, 0, b, kBlack), 0);  // a1 flips nothing
  DiscCount d = countDiscs(b);
  EXPECT_EQ(d.white, 2);
  EXPECT_EQ(d.black, 2);
}

TEST(GameBoard, ApplyMoveFlipsRecordsAndHandsOver) {
  GameBoard b = initialBoard();
  MoveList m{};
  ASSERT_EQ(applyMove(3, 2, b, &m), 1);  // d3
  EXPECT_EQ(b[squareOf(3, 2)], kBlack);
  EXPECT_EQ(b[squareOf(3, 3)], kBlack);  // d4 flipped
  EXPECT_EQ(b[squareOf(3, 4)], kBlack);
  EXPECT_EQ(b[squareOf(4, 3)], kBlack);
  EXPECT_EQ(b[squareOf(4, 4)], kWhite);
  EXPECT_EQ(b[64], kWhite);
  EXPECT_EQ(m.current(), 1);
  EXPECT_EQ(m.letter(1), 'd');
  EXPECT_EQ(m.digit(1), '3');
  EXPECT_EQ(m.letter(2), 0);
}

TEST(GameBoard, IllegalMoveChangesNothingAndSendsNoNotification) {
  GameBoard b = initialBoard();
  MoveList m{};
  int notified = 0;
  MoveAppliedHook hook{[](void* c) { ++*static_cast<int*>(c); }, &notified};
  const GameBoard before = b;
  const MoveList movesBefore = m;
  struct Case { int c, r; } cases[] = {{3, 3}, {0, 0}, {-1, 2}, {8, 0}, {2, 8}};
  for (const Case& k : cases) {
    EXPECT_EQ(applyMove(k.c, k.r, b, &m, hook), 0);
    EXPECT_EQ(b, before);
    EXPECT_EQ(m, movesBefore);
  }
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(applyMove(3, 2, b, &m, hook), 1);
  EXPECT_EQ(notified, 1);
}

TEST(GameBoard, FlipsInDirectionStopsAtEdgeOrEmpty) {
  // Row 1: a1 empty, b1..g1 White, h1 empty -> Black at a1 flips nothing east.
  GameBoard b = boardFromRows(
      "-OOOOOO-"
      "--------"
      "--------"
      "--------"
      "--------"
      "--------"
      "--------"
      "--------", kBlack);
  EXPECT_EQ(flipsInDirection(0, 0, 1, 0, b, kBlack, true), 0);
  // Line of White reaching the edge: a1 empty, b1..h1 White.
  b[7] = kWhite;
  EXPECT_EQ(flipsInDirection(0, 0, 1, 0, b, kBlack, false), 0);
  EXPECT_EQ(b[1], kWhite);
  // Bracketed: h1 Black -> 6 flipped + bracketing disc = 7.
  b[7] = kBlack;
  EXPECT_EQ(flipsInDirection(0, 0, 1, 0, b, kBlack, false), 7);
  for (int c = 1; c <= 7; ++c) EXPECT_EQ(b[c], kBlack);
  EXPECT_EQ(b[0], kEmpty);  // never writes the starting square
}

TEST(GameBoard, MoveBracketingInSeveralDirections) {
  GameBoard b = boardFromRows(
      "X-X-X---"
      "-OOO----"
      "XO-OX---"
      "--------"
      "--------"
      "--------"
      "--------"
      "--------", kBlack);
  // Black at c3 (2,2): west b3 -> a3; north c2 -> c1; east d3 -> e3;
  // north-west b2 -> a1; north-east d2 -> e1.
  ASSERT_EQ(applyMove(2, 2, b, nullptr), 1);
  for (int sq : {squareOf(1, 2), squareOf(2, 1), squareOf(3, 2), squareOf(1, 1), squareOf(3, 1)})
    EXPECT_EQ(b[sq], kBlack) << squareName(sq);
}

TEST(GameBoard, PassLeavesSideAndLastMoveEndsGame) {
  // White has no reply after Black's a1: board filled except a1.
  GameBoard b = boardFromRows(
      "-OXXXXXX"
      "XXXXXXXX"
      "XXXXXXXX"
      "XXXXXXXX"
      "XXXXXXXX"
      "XXXXXXXX"
      "XXXXXXXX"
      "XXXXXXXX", kBlack);
  MoveList m{};
  ASSERT_EQ(applyMove(0, 0, b, &m), 1);
  EXPECT_EQ(b[64], kBlack);  // neither side can move: stays with the mover
  EXPECT_EQ(countLegalMoves(b, kWhite), 0);
  EXPECT_EQ(countLegalMoves(b, kBlack), 0);
  EXPECT_EQ(countDiscs(b).black, 64);

  // A move after which the opponent must pass keeps the turn, records nothing
  // for the pass.
  GameBoard p = boardFromRows(
      "-OX-----"
      "--------"
      "--------"
      "--------"
      "--------"
      "--------"
      "--------"
      "XO------", kBlack);
  MoveList pm{};
  ASSERT_EQ(applyMove(0, 0, p, &pm), 1);
  EXPECT_EQ(countLegalMoves(p, kWhite), 0);
  EXPECT_GT(countLegalMoves(p, kBlack), 0);
  EXPECT_EQ(p[64], kBlack);
  EXPECT_EQ(pm.current(), 1);
  EXPECT_EQ(pm.letter(2), 0);
}

// At the game's end the empty squares go to the winner: the margin is the
// disc difference plus the empties for the side ahead, minus them for the
// side behind, and a draw stays a draw however many squares are empty.
TEST(GameBoard, FinalMarginGivesTheEmptySquaresToTheWinner) {
  struct Case {
    int own, opp, margin;
  };
  const Case cases[] = {
      {33, 31, 2}, {31, 33, -2}, {32, 32, 0}, {40, 20, 24}, {20, 40, -24}, {30, 30, 0},
      {13, 0, 64}, {0, 13, -64}, {64, 0, 64}, {1, 0, 64},   {27, 26, 12},  {26, 27, -12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(finalDiscMargin(c.own, c.opp), c.margin) << c.own << "-" << c.opp;
  }
  static_assert(finalDiscMargin(35, 28) == 8);

  // Black's margin on a board: 9 Black, 3 White and 52 empty squares.
  GameBoard b = boardFromRows(
      "XXXXXXXX"
      "XOOO----"
      "--------"
      "--------"
      "--------"
      "--------"
      "--------"
      "--------", kWhite);
  EXPECT_EQ(finalBlackMargin(b), 58);
  for (int sq = 0; sq < 64; ++sq)
    b[sq] = b[sq] == kBlack ? kWhite : b[sq] == kWhite ? kBlack : kEmpty;
  EXPECT_EQ(finalBlackMargin(b), -58);
  EXPECT_EQ(finalBlackMargin(initialBoard()), 0);
}

TEST(GameBoard, MoveAfterSteppingBackCutsTheLine) {
  GameBoard b = initialBoard();
  MoveList m{};
  auto line = parseMoveString("f5d6c3d3c4");
  ASSERT_TRUE(line);
  ASSERT_TRUE(playMoveString(b, *line, &m));
  ASSERT_EQ(m.recordedLength(), 5);
  // Step back to move 3 and play a different fourth move.
  GameBoard replay = initialBoard();
  MoveList scratch{};
  ASSERT_TRUE(playMoveString(replay, {(*line)[0], (*line)[1], (*line)[2]}, &scratch));
  m.setCurrent(3);
  ASSERT_NE(isLegalMove(5, 3, replay, replay[64]), 0);  // f4 for White
  ASSERT_EQ(applyMove(5, 3, replay, &m), 1);
  EXPECT_EQ(m.current(), 4);
  EXPECT_EQ(m.letter(4), 'f');
  EXPECT_EQ(m.digit(4), '4');
  EXPECT_EQ(m.letter(5), 0);
  EXPECT_EQ(m.recordedLength(), 4);
}

// OBF is read strictly: a damaged square or side is refused with a message
// naming it, never read as an empty square.
TEST(BoardText, ObfIsReadStrictly) {
  const std::string start = "---------------------------OX------XO---------------------------";
  struct Good {
    std::string text;
    int side;
  };
  std::string lower = start;
  lower[27] = 'o';
  lower[28] = 'x';
  for (const Good& g : {Good{start + " X", kBlack}, Good{start + " o", kWhite},
                        Good{start + "X", kBlack}, Good{"  " + start + "\tO \r\n", kWhite},
                        Good{lower + " x; D3:+2;", kBlack}, Good{start + " O;", kWhite}}) {
    std::string error;
    auto board = parseBoardText(g.text, &error);
    ASSERT_TRUE(board) << g.text << ": " << error;
    EXPECT_EQ(boardToObf(*board), start + (g.side == kWhite ? " O" : " X")) << g.text;
  }
  struct Bad {
    std::string text;
    std::string message;
  };
  std::string g = start;
  g[28] = 'G';  // e4 holds a G where an X was
  std::string dot = start;
  dot[0] = '.';
  std::string control = start;
  control[63] = '\x01';
  const Bad bad[] = {
      {g + " X", "square e4 is 'G'"},
      {dot + " X", "square a1 is '.'"},
      {control + " X", "square h8 is byte 0x01"},
      {start + " G", "the side to move is 'G'"},
      {start + " -", "the side to move is '-'"},
      {start, "the side to move (X or O) is missing"},
      {start + "  ", "the side to move (X or O) is missing"},
      {start + " XO", "'O' follows the side to move"},
      {start + " Xray", "'r' follows the side to move"},
      {start.substr(0, 40), "has only 40 of 64 squares"},
      {"", "has only 0 of 64 squares"},
      // The 66-character o-x text of the window is not OBF.
      {std::string(64, ' ') + " X", "has only 1 of 64 squares"},
      {std::string(64, '.') + " O", "square a1 is '.'"},
  };
  for (const Bad& b : bad) {
    std::string error;
    EXPECT_FALSE(parseBoardText(b.text, &error)) << b.text;
    EXPECT_NE(error.find(b.message), std::string::npos) << b.text << "\n got: " << error;
  }
}

TEST(BoardText, ParsesObfAndOxAndRejectsJunk) {
  auto obf = parseBoardText(
      "--XXXXX--OOOXX-O-OOOXXOX-OXOXOXXOXXXOXXX--XOXOXX-XXXOOO--OOOOO-- X; G8:+18;");
  ASSERT_TRUE(obf);
  EXPECT_EQ((*obf)[2], kBlack);
  EXPECT_EQ((*obf)[9], kWhite);
  EXPECT_EQ((*obf)[64], kBlack);
  std::string ox(64, '-');
  ox += " O";
  auto o = parseBoardText(ox);
  ASSERT_TRUE(o);
  EXPECT_EQ((*o)[64], kWhite);
  EXPECT_EQ(countDiscs(*o).white + countDiscs(*o).black, 0);
  EXPECT_EQ(boardToObf(initialBoard()),
            "---------------------------OX------XO--------------------------- X");
  for (const char* bad : {"", "XO", "hello world", "f5d6"}) EXPECT_FALSE(parseBoardText(bad)) << bad;
  EXPECT_FALSE(parseMoveString("f5d"));
  EXPECT_FALSE(parseMoveString("f5i9"));
  EXPECT_EQ(parseMoveString("F5d6")->size(), 2u);
}

}  // namespace
}  // namespace vantel
