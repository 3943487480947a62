// The opening data shipped in data/: the book loads whole, leaves room for
// the user's entries and is stored in its canonical form, games played from
// it stay legal and in the book for their first moves, and the 12-move
// opening list holds enough legal, distinct openings (no two reaching the
// same position under a symmetry).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "book_test_util.h"
#include "engine/book/book.h"
#include "records/position_inputs.h"

namespace vantel {
namespace {

std::string readData(const char* name) {
  std::ifstream in(std::string(VANTEL_DATA_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ShippedBook, LoadsWholeAndIsStoredInCanonicalForm) {
  const std::string bytes = readData("bookn3.vtl");
  OpeningBook book;
  BookReadReport report = readBook(std::string_view(bytes), book);
  EXPECT_EQ(report.rejected, 0);
  EXPECT_FALSE(report.full);
  EXPECT_EQ(report.stored, book.count());
  EXPECT_GE(book.count(), 5000);
  // The shipped book leaves room below the 15,000-entry limit for the
  // user's own entries.
  EXPECT_LE(book.count(), 13000);
  for (const BookEntry& e : book.entries) {
    ASSERT_GE(e.value, '0');
    ASSERT_LE(e.value, '9');
  }
  // Saving what was loaded gives the file back byte for byte.
  EXPECT_TRUE(serializeBook(book) == bytes);
}

TEST(ShippedBook, GamesFromTheBookStayLegalAndInTheBook) {
  OpeningBook book;
  readBook(std::string_view(readData("bookn3.vtl")), book);
  ASSERT_GT(book.count(), 0);
  int shortest = 64, total = 0;
  const int games = 200;
  for (int g = 0; g < games; ++g) {
    MoveList moves;
    GameBoard board = initialBoard();
    int inBook = 0;
    for (;;) {
      int32_t mode = 0;
      Random random;
      BookChoice choice;
      const int side = board.sideToMove();
      int value = probeBook(book, moves, side, kMediumRandomness, mode, random, choice,
                            static_cast<uint32_t>(1000 * g + inBook));
      if (value == kNoBookMove) break;
      ASSERT_EQ(applyMove(choice.column, choice.row, board, &moves), 1)
          << "illegal book move " << squareName(squareOf(choice.column, choice.row)) << " after "
          << booktest::movesText(moves);
      ++inBook;
    }
    shortest = std::min(shortest, inBook);
    total += inBook;
  }
  // Every line of the book runs several moves deep, ten on average.
  EXPECT_GE(shortest, 6);
  EXPECT_GE(total, games * 10);
}

// The eight images of a board under the symmetries of the square.
std::array<std::string, 8> symmetricImages(const GameBoard& board) {
  std::array<std::string, 8> images;
  for (int s = 0; s < 8; ++s) {
    std::string& image = images[static_cast<size_t>(s)];
    image.assign(64, '-');
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        int x = (s & 1) ? 7 - c : c, y = (s & 2) ? 7 - r : r;
        if (s & 4) std::swap(x, y);
        image[static_cast<size_t>(8 * y + x)] = static_cast<char>('0' + board[8 * r + c]);
      }
  }
  return images;
}

TEST(ShippedOpeningList, HoldsEnoughLegalOpeningsDistinctUpToSymmetry) {
  const std::string contents = readData("outBoards.txt");
  std::set<std::string> seen;
  int k = 1;
  for (;; ++k) {
    OpeningRecord record = findOpeningRecord(contents, k);
    if (record.status == OpeningRecordStatus::NoSuchRecord) break;
    ASSERT_EQ(record.status, OpeningRecordStatus::Loaded) << "record " << k;
    GameBoard board = initialBoard();
    for (int sq : record.squares) ASSERT_EQ(applyMove(sq % 8, sq / 8, board, nullptr), 1);
    auto images = symmetricImages(board);
    const std::string key = *std::min_element(images.begin(), images.end()) +
                            static_cast<char>('0' + board.sideToMove());
    EXPECT_TRUE(seen.insert(key).second) << "record " << k << " repeats an earlier position";
  }
  EXPECT_GE(k - 1, 820);
}

}  // namespace
}  // namespace vantel
