// Choosing a book move: small and medium randomness, the redraw limit, the
// first move of a game, book modes, and games in every orientation finding
// the same entries with the answer carried back to the game's own squares.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "book_test_util.h"
#include "engine/book/book.h"
#include "engine/book/book_edit.h"

namespace vantel {
namespace {

using booktest::boardOf;
using booktest::gameOf;

// Gives the position after `game` the value digit, as the book keys do.
void addLine(OpeningBook& book, const std::string& game, char digit) {
  BookEditResult r = setBookValue(book, gameOf(game), digit, "");
  ASSERT_TRUE(r.changed) << game << ": " << r.message;
}

struct Probe {
  int value;
  std::string move;
  int candidates;
};

Probe probe(const OpeningBook& book, const std::string& game, int randomness, uint32_t seed,
            int32_t mode = 0) {
  Random random;
  BookChoice choice;
  MoveList moves = gameOf(game);
  int side = boardOf(game).sideToMove();
  int value = probeBook(book, moves, side, randomness, mode, random, choice, seed);
  Probe p{value, value == kNoBookMove ? "" : squareName(squareOf(choice.column, choice.row)),
          choice.candidates};
  if (value != kNoBookMove) {
    EXPECT_EQ(p.value, choice.value);
    GameBoard board = boardOf(game);
    EXPECT_NE(isLegalMove(choice.column, choice.row, board, side), 0)
        << "book move " << p.move << " after " << game;
  }
  return p;
}

// How often each move comes out over `draws` seeds.
std::map<std::string, int> tally(const OpeningBook& book, const std::string& game, int randomness,
                                 int draws, int32_t mode = 0) {
  std::map<std::string, int> counts;
  for (int seed = 1; seed <= draws; ++seed)
    ++counts[probe(book, game, randomness, static_cast<uint32_t>(seed * 7919), mode).move];
  return counts;
}

TEST(ProbeBook, EmptyBookGivesTheFourFirstMovesEvenlyAndNothingLater) {
  OpeningBook empty;
  auto counts = tally(empty, "", kSmallRandomness, 4000);
  ASSERT_EQ(counts.size(), 4u);
  for (const char* move : {"d3", "c4", "e6", "f5"}) {
    EXPECT_GT(counts[move], 850) << move;
    EXPECT_LT(counts[move], 1150) << move;
  }
  Probe first = probe(empty, "", kMediumRandomness, 5);
  EXPECT_EQ(first.value, 0);
  EXPECT_EQ(first.candidates, 4);
  for (const char* game : {"f5", "d3", "f5d6", "c4c3d3c5"}) {
    Probe p = probe(empty, game, kMediumRandomness, 5);
    EXPECT_EQ(p.value, kNoBookMove) << game;
    EXPECT_EQ(p.candidates, 0) << game;
  }
}

TEST(ProbeBook, FirstMoveIgnoresEntriesOfTheOpeningMoveAlone) {
  OpeningBook book;
  addLine(book, "f5", '4');  // an entry with an empty line
  EXPECT_EQ(book.entries[0].lengthCode, 102);
  auto counts = tally(book, "", kSmallRandomness, 400);
  EXPECT_EQ(counts.size(), 4u);
}

OpeningBook whiteReplies() {
  // White to move after f5: d6 and f6 worth +1, f4 worth 0.
  OpeningBook book;
  addLine(book, "f5d6", '3');
  addLine(book, "f5f6", '3');
  addLine(book, "f5f4", '2');
  return book;
}

OpeningBook blackReplies() {
  // Black to move after f5 d6: c3 and c5 worth -1, c6 0, c7 +2.
  OpeningBook book;
  addLine(book, "f5d6c3", '1');
  addLine(book, "f5d6c5", '1');
  addLine(book, "f5d6c6", '2');
  addLine(book, "f5d6c7", '4');
  return book;
}

TEST(ProbeBook, SmallRandomnessTakesOnlyTheBestValue) {
  auto white = tally(whiteReplies(), "f5", kSmallRandomness, 600);
  EXPECT_EQ(white.size(), 2u);
  EXPECT_GT(white["d6"], 200);
  EXPECT_GT(white["f6"], 200);
  EXPECT_EQ(probe(whiteReplies(), "f5", kSmallRandomness, 3).candidates, 2);
  EXPECT_EQ(probe(whiteReplies(), "f5", kSmallRandomness, 3).value, 1);

  auto black = tally(blackReplies(), "f5d6", kSmallRandomness, 600);
  EXPECT_EQ(black.size(), 2u);
  EXPECT_GT(black["c3"], 200);
  EXPECT_GT(black["c5"], 200);
  EXPECT_EQ(probe(blackReplies(), "f5d6", kSmallRandomness, 3).value, -1);
}

TEST(ProbeBook, MediumRandomnessTakesEveryAcceptableMove) {
  auto white = tally(whiteReplies(), "f5", kMediumRandomness, 900);
  EXPECT_EQ(white.size(), 3u);
  for (const char* move : {"d6", "f6", "f4"}) EXPECT_GT(white[move], 200) << move;

  // Side 2 never takes +2; every other move is within one point of the best.
  auto black = tally(blackReplies(), "f5d6", kMediumRandomness, 900);
  EXPECT_EQ(black.count("c7"), 0u);
  EXPECT_EQ(black.size(), 3u);
  EXPECT_EQ(probe(blackReplies(), "f5d6", kMediumRandomness, 3).candidates, 3);
}

TEST(ProbeBook, MediumRandomnessRedrawsTowardsTheBest) {
  // -1, 0 and +1 are acceptable to side 1; -1 lies two points below the best
  // and is redrawn, so it practically never comes out.
  OpeningBook book;
  addLine(book, "f5d6", '1');
  addLine(book, "f5f6", '2');
  addLine(book, "f5f4", '3');
  auto counts = tally(book, "f5", kMediumRandomness, 600);
  EXPECT_EQ(probe(book, "f5", kMediumRandomness, 1).candidates, 3);
  EXPECT_EQ(counts.count("d6"), 0u);
  EXPECT_GT(counts["f6"], 150);
  EXPECT_GT(counts["f4"], 150);
}

TEST(ProbeBook, GivesUpRedrawingAfterFortyMoreDraws) {
  // One entry worth +7 among 3000 worth -1, all proposing e3 after c4. Side 1
  // with medium randomness redraws at most 40 times and then keeps what it
  // drew, so most probes end at -1 having used exactly 41 draws.
  OpeningBook book;
  BookEntry entry;
  entry.lengthCode = kLengthCodeBase + 1;
  entry.line[0] = moveCode(4, 2);
  entry.value = '9';
  book.entries.push_back(entry);
  entry.value = '1';
  for (int i = 0; i < 3000; ++i) book.entries.push_back(entry);

  MoveList moves = gameOf("c4");
  int kept = 0, found = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    Random random;
    BookChoice choice;
    int32_t mode = 0;
    int value = probeBook(book, moves, kWhite, kMediumRandomness, mode, random, choice, seed);
    EXPECT_EQ(choice.candidates, 3001);
    EXPECT_EQ(squareOf(choice.column, choice.row), parseSquare("e3"));
    Random replay;
    replay.seedRandom(seed);
    int draws = 0;
    while (replay.state != random.state && draws < 100) {
      replay.nextRandom();
      ++draws;
    }
    if (value == -1) {
      EXPECT_EQ(draws, 41);
      ++kept;
    } else {
      EXPECT_EQ(value, 7);
      EXPECT_LE(draws, 41);
      ++found;
    }
  }
  EXPECT_GT(kept, 250);
}

TEST(ProbeBook, NeverPlaysAMoveTwoPointsInTheOpponentsFavour) {
  Random make;
  make.seedRandom(31337);
  const char* replies[] = {"f5d6", "f5f6", "f5f4"};
  for (int round = 0; round < 60; ++round) {
    OpeningBook book;
    for (const char* reply : replies)
      for (int copies = make.nextRandom() % 3; copies >= 0; --copies)
        addLine(book, reply, static_cast<char>('0' + make.nextRandom() % 7));
    int best = -100;
    bool anyAcceptable = false;
    for (const BookEntry& e : book.entries) {
      best = std::max(best, e.bookValue());
      anyAcceptable |= e.bookValue() >= -1;
    }
    for (int randomness : {kSmallRandomness, kMediumRandomness}) {
      for (uint32_t seed = 1; seed <= 20; ++seed) {
        Probe p = probe(book, "f5", randomness, seed + 1000u * static_cast<uint32_t>(round));
        if (!anyAcceptable) {
          EXPECT_EQ(p.value, kNoBookMove);
          continue;
        }
        EXPECT_GE(p.value, -1);
        if (randomness == kSmallRandomness) {
          EXPECT_EQ(p.value, best);
        }
      }
    }
  }
  // Side 2 after f5 d6: +2 and more are never played.
  OpeningBook book;
  addLine(book, "f5d6c3", '4');
  addLine(book, "f5d6c5", '9');
  for (int randomness : {kSmallRandomness, kMediumRandomness})
    EXPECT_EQ(probe(book, "f5d6", randomness, 9).value, kNoBookMove);
}

TEST(ProbeBook, AllFourOrientationsFindTheSameEntries) {
  // Entries made in the c4 orientation answer games opened with d3, e6 and
  // f5 with the matching image of the move.
  OpeningBook book;
  addLine(book, "c4e3f6", '2');
  addLine(book, "c4e3f4", '2');
  addLine(book, "c4e3f3", '2');
  struct Case {
    const char* game;
    std::set<std::string> moves;
  } cases[] = {
      {"c4e3", {"f6", "f4", "f3"}},
      {"f5d6", {"c3", "c5", "c6"}},  // half turn
      {"d3c5", {"f6", "d6", "c6"}},  // transposition
      {"e6f4", {"c3", "e3", "f3"}},  // the other diagonal
  };
  for (const Case& c : cases) {
    std::set<std::string> seen;
    for (const auto& [move, count] : tally(book, c.game, kMediumRandomness, 300)) seen.insert(move);
    EXPECT_EQ(seen, c.moves) << c.game;
  }
}

TEST(ProbeBook, RandomGamesFindTheirNextMoveInEveryOrientation) {
  Random random;
  random.seedRandom(555);
  const LineSymmetry all[] = {LineSymmetry::Identity, LineSymmetry::Transpose,
                              LineSymmetry::AntiDiagonal, LineSymmetry::HalfTurn};
  int checked = 0;
  for (int game = 0; game < 400; ++game) {
    MoveList full = booktest::randomGame(random, 2 + random.nextRandom() % 38);
    int n = full.current() - 1;  // the book answers move n + 1
    if (n < 1) continue;
    for (LineSymmetry entrySide : all) {
      for (LineSymmetry probeSide : all) {
        auto image = [&](LineSymmetry s, int upTo) {
          MoveList m;
          for (int k = 1; k <= upTo; ++k) {
            int sq = full.squareAt(k), c = sq % 8, r = sq / 8;
            applySymmetry(s, c, r);
            m.setMove(k, static_cast<uint8_t>('a' + c), static_cast<uint8_t>('1' + r));
          }
          m.setCurrent(upTo);
          return m;
        };
        OpeningBook book;
        ASSERT_TRUE(setBookValue(book, image(entrySide, n + 1), '2', "").changed);
        Random draw;
        BookChoice choice;
        int32_t mode = 0;
        MoveList asked = image(probeSide, n);
        int value = probeBook(book, asked, n % 2 == 0 ? kBlack : kWhite, kSmallRandomness, mode,
                              draw, choice, 1);
        BookLine line;
        normalizeLine(image(probeSide, n + 1), line);
        bool swapOnlyInEntry = n + 1 == 5 && line.letter(3) == 'f' && line.digit(3) == '6' &&
                               line.letter(5) == 'f' && line.digit(5) == '5';
        if (swapOnlyInEntry) continue;  // f5 ... f6 is looked up as f6 ... f5 only from move 6 on
        ASSERT_EQ(value, 0) << booktest::movesText(asked);
        int expected = image(probeSide, n + 1).squareAt(n + 1);
        // c5 after c4 c3 d3 is stored as e3: the answer is the equivalent move.
        if (n == 3 && line.transposed) {
          int c = expected % 8, r = expected / 8;
          applySymmetry(line.symmetry, c, r);
          std::swap(c, r);
          applySymmetry(line.symmetry, c, r);
          expected = squareOf(c, r);
        }
        EXPECT_EQ(squareOf(choice.column, choice.row), expected) << booktest::movesText(asked);
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 3000);
}

TEST(ProbeBook, TransposedGameIsAnsweredInItsOwnOrientation) {
  // c4 c3 d3 c5 is looked up as c4 c3 d3 e3; the stored reply comes back
  // transposed.
  OpeningBook book;
  addLine(book, "c4c3d3c5b6", '2');
  EXPECT_EQ(probe(book, "c4c3d3c5", kSmallRandomness, 1).move, "b6");
  EXPECT_EQ(probe(book, "c4c3d3e3", kSmallRandomness, 1).move, "f2");
  EXPECT_EQ(probe(book, "d3c3c4e3", kSmallRandomness, 1).move, "f2");  // transposed game
  EXPECT_EQ(probe(book, "d3c3c4c5", kSmallRandomness, 1).move, "b6");
}

TEST(ProbeBook, FiveMoveTranspositionSharesEntries) {
  // Moves 3 and 5 played as f5 ... f6 find the entries stored for f6 ... f5.
  OpeningBook book;
  addLine(book, "c4e3f6e6f5c5", '2');
  EXPECT_EQ(probe(book, "c4e3f5e6f6", kSmallRandomness, 1).move, "c5");
  EXPECT_EQ(probe(book, "c4e3f6e6f5", kSmallRandomness, 1).move, "c5");
  EXPECT_EQ(probe(book, "f5d6c4d3c3", kSmallRandomness, 1).move, "f4");  // half turn
}

TEST(ProbeBook, BookModeChoosesTheRandomness) {
  // After f5: small randomness offers two moves, medium three.
  OpeningBook book = whiteReplies();
  struct Case {
    int32_t mode;
    int callerRandomness;
    int candidates;
    int32_t modeAfter;
  } cases[] = {
      {0, kSmallRandomness, 2, 0},  {0, kMediumRandomness, 3, 0}, {1, kMediumRandomness, 2, 1},
      {2, kSmallRandomness, 3, 2},  {3, kSmallRandomness, 3, 3},  {7, kMediumRandomness, 3, 0},
      {-1, kSmallRandomness, 2, 0},
  };
  for (const Case& c : cases) {
    Random random;
    BookChoice choice;
    int32_t mode = c.mode;
    probeBook(book, gameOf("f5"), kWhite, c.callerRandomness, mode, random, choice, 11);
    EXPECT_EQ(choice.candidates, c.candidates) << "mode " << c.mode;
    EXPECT_EQ(mode, c.modeAfter) << "mode " << c.mode;
  }
}

TEST(ProbeBook, SameSeedSameChoice) {
  OpeningBook book = whiteReplies();
  for (uint32_t seed = 1; seed < 50; ++seed) {
    Probe a = probe(book, "f5", kMediumRandomness, seed);
    Probe b = probe(book, "f5", kMediumRandomness, seed);
    EXPECT_EQ(a.move, b.move);
  }
}

TEST(ProbeBook, GameFromAnUnknownFirstMoveHasNoBookMove) {
  OpeningBook book = whiteReplies();
  Random random;
  BookChoice choice;
  int32_t mode = 0;
  MoveList moves = booktest::rawMoves("a1b1");
  EXPECT_EQ(probeBook(book, moves, kWhite, kMediumRandomness, mode, random, choice, 1),
            kNoBookMove);
}

}  // namespace
}  // namespace vantel
