// Damaged input: mutated and random book files and openings lists fed to the
// readers, then used for probes and lookups. Nothing may crash or read out of
// bounds (the suite also runs under AddressSanitizer), and whatever loads
// obeys the table's limits and survives a save.
#include <gtest/gtest.h>

#include <sstream>

#include "book_test_util.h"
#include "engine/book/book.h"
#include "engine/book/book_edit.h"
#include "engine/book/openings.h"

namespace vantel {
namespace {

// A valid book built from random games, so probes find real entries.
std::string validBookBytes(Random& random, int games) {
  OpeningBook book;
  for (int g = 0; g < games; ++g) {
    MoveList moves = booktest::randomGame(random, 1 + random.nextRandom() % 20);
    for (int n = 1; n <= moves.current(); ++n) {
      MoveList prefix = moves;
      prefix.setCurrent(n);
      setBookValue(book, prefix, static_cast<char>('0' + random.nextRandom() % 5), "");
    }
  }
  return serializeBook(book);
}

std::string mutate(std::string bytes, Random& random) {
  int edits = 1 + random.nextRandom() % 8;
  for (int e = 0; e < edits; ++e) {
    size_t size = bytes.size();
    size_t at = size == 0 ? 0 : static_cast<size_t>(random.nextRandom()) % size;
    switch (random.nextRandom() % 6) {
      case 0:  // overwrite a byte
        if (size) bytes[at] = static_cast<char>(random.nextRandom() & 0xFF);
        break;
      case 1:  // insert random bytes, often length bytes
        for (int k = random.nextRandom() % 50; k > 0; --k)
          bytes.insert(
              bytes.begin() + static_cast<std::ptrdiff_t>(at),
              static_cast<char>(random.nextRandom() % 3 == 0 ? 132 + random.nextRandom() % 124
                                                             : random.nextRandom() & 0xFF));
        break;
      case 2:  // delete a range
        bytes.erase(at, static_cast<size_t>(random.nextRandom() % 40));
        break;
      case 3:  // truncate
        bytes.resize(at);
        break;
      case 4:  // duplicate a range
        bytes.insert(at, bytes.substr(at, static_cast<size_t>(random.nextRandom() % 80)));
        break;
      case 5:  // a long run without any length byte
        bytes.insert(at, std::string(40 + random.nextRandom() % 200,
                                     static_cast<char>(65 + random.nextRandom() % 64)));
        break;
    }
  }
  return bytes;
}

void checkLoaded(const OpeningBook& book, const BookReadReport& report) {
  EXPECT_EQ(report.stored, book.count());
  EXPECT_LE(book.count(), kBookCapacity);
  for (const BookEntry& e : book.entries) {
    ASSERT_GE(e.length(), 0);
    ASSERT_LE(e.length(), kBookKeyMax);
    ASSERT_TRUE(e.value >= '0' && e.value <= '9');
    for (uint8_t code : e.lineView()) ASSERT_TRUE(isMoveCode(code));
  }
  // Whatever loaded can be written and reads back whole.
  OpeningBook again;
  BookReadReport second = readBook(serializeBook(book), again);
  EXPECT_EQ(second.rejected, 0);
  EXPECT_EQ(again.count(), book.count());
}

TEST(BookFuzz, MutatedAndRandomBookFilesLoadSafely) {
  Random random;
  random.seedRandom(20240611);
  const std::string valid = validBookBytes(random, 40);
  ASSERT_GT(valid.size(), 200u);
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    if (round % 5 == 4) {
      bytes.resize(static_cast<size_t>(random.nextRandom() % 3000));
      for (char& c : bytes) c = static_cast<char>(random.nextRandom() & 0xFF);
    } else {
      bytes = mutate(valid, random);
    }
    OpeningBook book;
    BookReadReport report = readBook(bytes, book);
    checkLoaded(book, report);
    // Stream and whole-text readers agree.
    std::istringstream in(bytes);
    OpeningBook streamed;
    readBook(in, streamed);
    EXPECT_EQ(streamed.entries, book.entries);

    // Probes on the damaged book never leave the board.
    for (int g = 0; g < 5; ++g) {
      GameBoard board;
      MoveList moves = booktest::randomGame(random, random.nextRandom() % 24, &board);
      Random draw;
      BookChoice choice;
      int32_t mode = random.nextRandom() % 5;
      int value = probeBook(book, moves, board.sideToMove(), random.nextRandom() % 2, mode, draw,
                            choice, static_cast<uint32_t>(round * 31 + g));
      if (value != kNoBookMove) {
        EXPECT_GE(value, -2);
        EXPECT_LE(value, 7);
        EXPECT_TRUE(choice.column >= 0 && choice.column < 8 && choice.row >= 0 && choice.row < 8);
        EXPECT_GT(choice.candidates, 0);
      }
    }
  }
}

TEST(BookFuzz, RandomOpeningsListsReadAndMatchSafely) {
  Random random;
  random.seedRandom(777);
  const char alphabet[] = "abcdefgh12345678 \t\r\n\x01\x7f\xff#c4e3f6d3";
  for (int round = 0; round < 200; ++round) {
    std::string text;
    int lines = random.nextRandom() % 260;
    for (int l = 0; l < lines; ++l) {
      int length = random.nextRandom() % 180;
      if (random.nextRandom() % 2) {
        // Mostly well-formed heads with random moves.
        std::string head = "        ";
        for (int m = random.nextRandom() % 20; m > 0; --m) {
          head += static_cast<char>('a' + random.nextRandom() % 8);
          head += static_cast<char>('1' + random.nextRandom() % 8);
        }
        head.resize(41, ' ');
        text += head;
      }
      for (int i = 0; i < length; ++i)
        text += alphabet[static_cast<size_t>(random.nextRandom()) % (sizeof alphabet - 1)];
      if (random.nextRandom() % 10) text += '\n';
    }
    std::istringstream in(text);
    OpeningNames names;
    readOpenings(in, names);
    ASSERT_LE(names.count, kOpeningRecords);
    for (int i = 0; i < names.count; ++i)
      EXPECT_LT(names.name(i).size(), static_cast<size_t>(kOpeningNameSize));
    for (int g = 0; g < 10; ++g) {
      MoveList moves = booktest::randomGame(random, random.nextRandom() % 30);
      int a = random.nextRandom() % 40 - 5;
      int index = findOpening(names, moves, a);
      EXPECT_TRUE(index == kNoOpening || (index >= 0 && index < std::min(names.count, 105)));
      if (index != kNoOpening) {
        EXPECT_EQ(openingInfoText("", names.name(index)).find("Opening: "), 3u);
      }
    }
  }
}

}  // namespace
}  // namespace vantel
