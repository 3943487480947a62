// Book editing: giving positions values, removing them, the limits and the
// messages, and the book file rewritten after every change.
#include "engine/book/book_edit.h"

#include <gtest/gtest.h>

#include "book_test_util.h"
#include "engine/book/book.h"

namespace vantel {
namespace {

using booktest::gameOf;

// Edits an OpeningBook through setBookValue and removeBookPosition, then checks the message, the
// changed and saved flags, the table and the file. The moves of a game up to its current one are
// turned to a standard orientation and looked up as a key, so one entry serves symmetric games. A
// new key is appended, a known key gets the new value, and removal closes the gap. Tests that look
// only at the table pass an empty path.
TEST(BookEdit, SameKeyTwiceAddsOnceThenReportsTheChange) {
  booktest::ScratchDir dir;
  const std::string path = dir.file(kBookFileName);
  OpeningBook book;
  MoveList game = gameOf("f5d6c3");
  // The digit stands for a value two lower, so '0' to '4' mean -2 to 2 and '2' is reported as 0.
  BookEditResult first = setBookValue(book, game, '2', path);
  EXPECT_EQ(first.message, " # 1 added at 0");
  EXPECT_TRUE(first.changed);
  EXPECT_TRUE(first.saved);
  BookEditResult second = setBookValue(book, game, '2', path);
  EXPECT_EQ(second.message, " Position 1 was 0, now 0");
  EXPECT_EQ(book.count(), 1);

  // The entry: value digit, lengthCode n + 101 and the key of moves 2..n.
  const BookEntry& e = book.entries[0];
  EXPECT_EQ(e.value, '2');
  EXPECT_EQ(e.lengthCode, 3 + 101);
  // The game is turned so that its first move becomes c4, which is then left out of the line. For
  // f5 d6 c3 this is a half turn: f5 becomes c4, d6 becomes e3 and c3 becomes f6, so three moves
  // leave two codes.
  EXPECT_EQ(e.line[0], moveCode(4, 2));  // e3
  EXPECT_EQ(e.line[1], moveCode(5, 5));  // f6

  EXPECT_EQ(setBookValue(book, game, '4', path).message, " Position 1 was 0, now 2");
  EXPECT_EQ(setBookValue(book, gameOf("f5d6"), '0', path).message, " # 2 added at -2");
  EXPECT_EQ(setBookValue(book, gameOf("f5d6"), '3', path).message, " Position 2 was -2, now 1");

  // The file holds what the table holds.
  OpeningBook loaded;
  ASSERT_TRUE(loadBook(loaded, path));
  // The file is sorted, so the shorter line f5 d6, added second, comes before its own
  // continuation.
  EXPECT_EQ(loaded.entries, (std::vector<BookEntry>{book.entries[1], book.entries[0]}));
}

TEST(BookEdit, SymmetricGamesEditTheSameEntry) {
  OpeningBook book;
  setBookValue(book, gameOf("f5d6c3"), '2', "");
  // The old value in each message is the one set through the previous spelling, which shows that
  // the lookup found the same entry.
  EXPECT_EQ(setBookValue(book, gameOf("c4e3f6"), '3', "").message, " Position 1 was 0, now 1");
  EXPECT_EQ(setBookValue(book, gameOf("d3c5f6"), '1', "").message, " Position 1 was 1, now -1");
  EXPECT_EQ(setBookValue(book, gameOf("e6f4c3"), '2', "").message, " Position 1 was -1, now 0");
  EXPECT_EQ(book.count(), 1);
}

TEST(BookEdit, NoPositionsAfterMoveThirtyNine) {
  Random random;
  random.seedRandom(12);
  // Games are drawn until one has at least 45 moves, so cutting it at move 40 and at 39 stays
  // within the record.
  MoveList game;
  while (game.recordedLength() < 45) game = booktest::randomGame(random, 60);
  OpeningBook book;
  game.setCurrent(40);
  BookEditResult r = setBookValue(book, game, '2', "");
  EXPECT_EQ(r.message, "Can't add positions in the ending stage.");
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(book.count(), 0);
  // Past the limit, removal is refused as well, but with an empty message.
  r = removeBookPosition(book, game, "");
  EXPECT_EQ(r.message, "");
  EXPECT_FALSE(r.changed);

  game.setCurrent(39);
  r = setBookValue(book, game, '2', "");
  EXPECT_EQ(r.message, " # 1 added at 0");
  // The length follows the current move, not the whole record: 39 moves less the first give 38
  // codes.
  EXPECT_EQ(book.entries[0].length(), 38);
}

TEST(BookEdit, FullBookRefusesEvenAChangeOfValue) {
  OpeningBook book;
  setBookValue(book, gameOf("f5d6"), '2', "");
  BookEntry filler = book.entries[0];
  // The fillers are three codes long. They can match neither f5 d6 (one code) nor f5 d6 c3 (two),
  // so only the count matters here.
  filler.lengthCode = kLengthCodeBase + 3;
  while (book.count() < kBookCapacity - 1) book.entries.push_back(filler);
  // At 14999 entries the book already counts as full, and this is tested before the lookup, so a
  // known position can't be changed either.
  BookEditResult r = setBookValue(book, gameOf("f5d6"), '4', "");
  EXPECT_EQ(r.message,
            "The opening book has reached the defined Max Size, position cannot be added.");
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(book.entries[0].value, '2');
  EXPECT_EQ(book.count(), kBookCapacity - 1);

  book.entries.pop_back();  // 14998 entries: one more may be added
  EXPECT_EQ(setBookValue(book, gameOf("f5d6c3"), '2', "").message, " # 14999 added at 0");
}

TEST(BookEdit, ValueAfterTheFirstMoveMakesAnEmptyLine) {
  OpeningBook book;
  EXPECT_EQ(setBookValue(book, gameOf("f5"), '3', "").message, " # 1 added at 1");
  // One move gives 1 + 101 = 102, the code for a line of length 0.
  EXPECT_EQ(book.entries[0].lengthCode, 102);
  EXPECT_EQ(book.entries[0].length(), 0);
  // It survives the file.
  OpeningBook loaded;
  readBook(serializeBook(book), loaded);
  EXPECT_EQ(loaded.entries, book.entries);
}

TEST(BookEdit, StartPositionIsRefusedAndNothingChanges) {
  booktest::ScratchDir dir;
  const std::string path = dir.file(kBookFileName);
  OpeningBook book;
  setBookValue(book, gameOf("f5d6"), '2', "");
  setBookValue(book, gameOf("f5f6"), '2', "");
  OpeningBook before = book;
  for (const BookEditResult& r :
       {setBookValue(book, MoveList{}, '2', path), removeBookPosition(book, MoveList{}, path)}) {
    EXPECT_EQ(r.message, kNoMoveYetMessage);
    EXPECT_FALSE(r.changed);
    EXPECT_FALSE(r.saved);
  }
  EXPECT_EQ(book.entries, before.entries);
  // The two setup edits had no path, so a file here could only come from a refused call.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(BookEdit, GameWithoutAStandardFirstMoveIsRefused) {
  OpeningBook book;
  // b2 can't be turned into c4 by any symmetry of the board, so no key exists for this game.
  MoveList moves = booktest::rawMoves("b2c4");
  BookEditResult r = setBookValue(book, moves, '2', "");
  EXPECT_EQ(r.message, kNotBookLineMessage);
  EXPECT_EQ(book.count(), 0);
}

TEST(BookEdit, RemovingTakesOutEveryMatchingEntryAndRewritesTheFile) {
  booktest::ScratchDir dir;
  const std::string path = dir.file(kBookFileName);
  OpeningBook book;
  setBookValue(book, gameOf("f5d6"), '2', "");
  setBookValue(book, gameOf("f5d6c3"), '2', "");
  setBookValue(book, gameOf("f5d6c5"), '2', "");
  // Two further copies of the c3 entry, as a merged file might hold.
  book.entries.push_back(book.entries[1]);
  book.entries.insert(book.entries.begin() + 2, book.entries[1]);
  // The order is now d6, c3, c3, c5, c3: two copies side by side and one at the end, so a search
  // that skips an entry after removing one would be caught.
  ASSERT_EQ(book.count(), 5);
  ASSERT_TRUE(saveBook(book, path));

  BookEditResult r = removeBookPosition(book, gameOf("f5d6c3"), path);
  // Entries 2 and 3 go (the second moved into the first's place), then the
  // last copy, now at position 3.
  EXPECT_EQ(r.message, " Position 3 removed.");
  EXPECT_TRUE(r.saved);
  ASSERT_EQ(book.count(), 2);

  // The book no longer offers c3 after f5 d6, in memory or in the file.
  OpeningBook loaded;
  ASSERT_TRUE(loadBook(loaded, path));
  EXPECT_EQ(loaded.count(), 2);
  for (const OpeningBook* b : {&book, &loaded}) {
    for (uint32_t seed = 1; seed < 30; ++seed) {
      Random random;
      BookChoice choice;
      int32_t mode = 0;
      // With c3 gone, c5 is the only continuation left, so the seed must not matter. The answer
      // also has to be turned back to the orientation of the game, as the entry itself is stored
      // as f4.
      probeBook(*b, gameOf("f5d6"), kBlack, kMediumRandomness, mode, random, choice, seed);
      EXPECT_EQ(squareName(squareOf(choice.column, choice.row)), "c5");
    }
  }

  BookEditResult again = removeBookPosition(book, gameOf("f5d6c3"), path);
  EXPECT_EQ(again.message, "Position not Found.");
  EXPECT_FALSE(again.changed);
  EXPECT_FALSE(again.saved);
}

TEST(BookEdit, FailedWriteKeepsTheChangeInMemory) {
  booktest::ScratchDir dir;
  OpeningBook book;
  // The folder doesn't exist, so the write fails; changed and saved are reported separately for
  // this case.
  BookEditResult r = setBookValue(book, gameOf("f5d6"), '2', dir.file("missing/bookn3.vtl"));
  EXPECT_EQ(r.message, " # 1 added at 0");
  EXPECT_TRUE(r.changed);
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(book.count(), 1);
}

}  // namespace
}  // namespace vantel
