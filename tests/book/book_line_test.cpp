// Move codes, normalised lines and the maps back to the game's orientation.
#include "engine/book/book_line.h"

#include <gtest/gtest.h>

#include <set>

#include "book_test_util.h"

namespace vantel {
namespace {

using booktest::gameOf;
using booktest::rawMoves;

TEST(BookMoveCode, KnownSquares) {
  struct Case {
    const char* square;
    int code;
  } cases[] = {{"a1", 128}, {"a2", 127}, {"a8", 121}, {"b1", 120},
               {"h8", 65},  {"c4", 109}, {"e3", 94},  {"f6", 83}};
  for (const Case& c : cases) {
    int sq = parseSquare(c.square);
    EXPECT_EQ(moveCode(sq % 8, sq / 8), c.code) << c.square;
  }
}

TEST(BookMoveCode, EverySquareDecodesAndAvoidsDigitsAndLengthBytes) {
  std::set<int> seen;
  for (int column = 0; column < 8; ++column) {
    for (int row = 0; row < 8; ++row) {
      uint8_t code = moveCode(column, row);
      EXPECT_TRUE(isMoveCode(code));
      EXPECT_FALSE(code >= '0' && code <= '9');
      EXPECT_LT(code, 132);
      EXPECT_EQ(codeColumn(code), column);
      EXPECT_EQ(codeRow(code), row);
      seen.insert(code);
    }
  }
  EXPECT_EQ(seen.size(), 64u);
}

TEST(NormalizeLine, TableOfGames) {
  struct Case {
    const char* game;
    const char* line;
    bool transposed;
  } cases[] = {
      {"c4", "c4", false},
      {"d3", "c4", false},
      {"e6", "c4", false},
      {"f5", "c4", false},
      {"f5d6c3", "c4e3f6", false},          // half turn
      {"d3c3c4", "c4c3d3", false},          // transposition
      {"e6f4e3", "c4e3f4", false},          // the other diagonal
      {"c4c3d3c5", "c4c3d3e3", true},       // c5 after c4 c3 d3 is read as e3
      {"c4c3d3c5b6", "c4c3d3e3f2", true},   // and the rest follows transposed
      {"d3c3c4e3", "c4c3d3e3", true},       // transposes to c4 c3 d3 c5 first
      {"d3c3c4c5", "c4c3d3e3", false},      // already in the merged form
      {"c4e3f5e6f6", "c4e3f6e6f5", false},  // f5 ... f6 stored as f6 ... f5
      {"f5d6c4d3c3", "c4e3f6e6f5", false},  // the same after the half turn
      {"c4e3f5e6", "c4e3f5e6", false},      // no fifth move: nothing swapped
      {"c4e3f5e6f4", "c4e3f5e6f4", false},  // fifth move not f6
  };
  for (const Case& c : cases) {
    BookLine line;
    normalizeLine(rawMoves(c.game), line);
    EXPECT_TRUE(line.hasMoves) << c.game;
    EXPECT_EQ(line.text(), c.line) << c.game;
    EXPECT_EQ(line.transposed, c.transposed) << c.game;
    EXPECT_EQ(line.count, static_cast<int>(std::string(c.game).size() / 2)) << c.game;
  }
}

TEST(NormalizeLine, LinesWithoutMoves) {
  // A first move outside columns c..f (only from a set-up start) or a pair
  // that is no square leaves the count alone.
  for (const char* game : {"a1", "b1c4", "g5f5", "h8", "c4z9", "c4c"}) {
    MoveList moves = rawMoves(game);
    if (std::string(game) == "c4c") moves.setCurrent(2);  // second pair half empty
    BookLine line;
    normalizeLine(moves, line);
    EXPECT_FALSE(line.hasMoves) << game;
    EXPECT_EQ(line.text(), "") << game;
    EXPECT_EQ(line.count, moves.current()) << game;
    std::array<uint8_t, kBookKeyMax> key{};
    EXPECT_EQ(lineKey(line, line.count, key), 0) << game;
  }
  BookLine start;
  normalizeLine(MoveList{}, start);
  EXPECT_EQ(start.count, 0);
  EXPECT_TRUE(start.hasMoves);
}

TEST(NormalizeLine, UsesOnlyTheMovesUpToTheCurrentMove) {
  MoveList moves = gameOf("f5d6c3d3c4");
  moves.setCurrent(3);  // stepped back: later pairs stay recorded
  BookLine line;
  normalizeLine(moves, line);
  EXPECT_EQ(line.text(), "c4e3f6");
}

TEST(LineKey, CodesOfMovesTwoOnwardsAtMostFortyTwo) {
  BookLine line;
  normalizeLine(rawMoves("f5d6c3"), line);
  std::array<uint8_t, kBookKeyMax> key{};
  ASSERT_EQ(lineKey(line, 3, key), 2);
  EXPECT_EQ(key[0], 94);  // e3
  EXPECT_EQ(key[1], 83);  // f6
  EXPECT_EQ(lineKey(line, 2, key), 1);
  EXPECT_EQ(lineKey(line, 1, key), 0);
  EXPECT_EQ(lineKey(line, 9, key), 2);  // never beyond the line

  Random random;
  random.seedRandom(77);
  MoveList longGame;
  while (longGame.current() < 50) longGame = booktest::randomGame(random, 60);
  normalizeLine(longGame, line);
  EXPECT_EQ(lineKey(line, 60, key), kBookKeyMax);
  for (int i = 0; i < kBookKeyMax; ++i)
    EXPECT_EQ(key[static_cast<size_t>(i)], moveCode(line.column(i + 2), line.row(i + 2)));
}

TEST(LineSymmetry, EachIsItsOwnInverseAndTheyCommute) {
  const LineSymmetry all[] = {LineSymmetry::Identity, LineSymmetry::Transpose,
                              LineSymmetry::AntiDiagonal, LineSymmetry::HalfTurn};
  for (LineSymmetry a : all) {
    for (int sq = 0; sq < 64; ++sq) {
      int c = sq % 8, r = sq / 8;
      applySymmetry(a, c, r);
      applySymmetry(a, c, r);
      EXPECT_EQ(squareOf(c, r), sq);
      for (LineSymmetry b : all) {
        int c1 = sq % 8, r1 = sq / 8, c2 = c1, r2 = r1;
        applySymmetry(a, c1, r1);
        applySymmetry(b, c1, r1);
        applySymmetry(b, c2, r2);
        applySymmetry(a, c2, r2);
        EXPECT_EQ(squareOf(c1, r1), squareOf(c2, r2));
      }
    }
  }
}

// The four images of a game under the symmetries of the start position.
MoveList imageOf(const MoveList& moves, LineSymmetry symmetry) {
  MoveList image;
  for (int k = 1; k <= moves.current(); ++k) {
    int sq = moves.squareAt(k);
    int c = sq % 8, r = sq / 8;
    applySymmetry(symmetry, c, r);
    image.setMove(k, static_cast<uint8_t>('a' + c), static_cast<uint8_t>('1' + r));
  }
  image.setCurrent(moves.current());
  return image;
}

TEST(NormalizeLine, RandomGamesInAllFourOrientationsShareOneLine) {
  Random random;
  random.seedRandom(2024);
  const LineSymmetry all[] = {LineSymmetry::Identity, LineSymmetry::Transpose,
                              LineSymmetry::AntiDiagonal, LineSymmetry::HalfTurn};
  for (int game = 0; game < 300; ++game) {
    MoveList moves = booktest::randomGame(random, 1 + random.nextRandom() % 40);
    BookLine reference;
    normalizeLine(moves, reference);
    ASSERT_TRUE(reference.hasMoves);
    EXPECT_EQ(reference.letter(1), 'c');
    EXPECT_EQ(reference.digit(1), '4');
    for (LineSymmetry s : all) {
      MoveList image = imageOf(moves, s);
      // The image is a legal game from the start position too.
      GameBoard board = initialBoard();
      for (int k = 1; k <= image.current(); ++k) {
        int sq = image.squareAt(k);
        ASSERT_EQ(applyMove(sq % 8, sq / 8, board, nullptr), 1);
      }
      BookLine line;
      normalizeLine(image, line);
      EXPECT_EQ(line.text(), reference.text());
      EXPECT_EQ(line.transposed, reference.transposed);
      // Every move maps back onto the game's own move, except the two moves
      // that the f5/f6 rule exchanged and, in a transposed line, the three
      // moves before the transposition.
      bool swapped = line.count >= 5 && line.letter(3) == 'f' && line.digit(3) == '6' &&
                     line.letter(5) == 'f' && line.digit(5) == '5';
      for (int i = 1; i <= line.count; ++i) {
        if (line.transposed && i < 4) continue;
        if (swapped && (i == 3 || i == 5)) continue;
        int c = line.column(i), r = line.row(i);
        mapToGame(line, c, r);
        EXPECT_EQ(squareOf(c, r), image.squareAt(i)) << "move " << i;
      }
    }
  }
}

TEST(NormalizeLine, NormalisingTwiceChangesNothing) {
  Random random;
  random.seedRandom(99);
  for (int game = 0; game < 300; ++game) {
    MoveList moves = booktest::randomGame(random, 1 + random.nextRandom() % 60);
    BookLine once;
    normalizeLine(moves, once);
    BookLine twice;
    normalizeLine(rawMoves(once.text()), twice);
    EXPECT_EQ(twice.text(), once.text());
    EXPECT_FALSE(twice.transposed);
  }
}

}  // namespace
}  // namespace vantel
