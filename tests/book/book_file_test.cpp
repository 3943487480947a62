// The book file: the prefix-compressed format, the sorted order, round trips
// of random books, the 15000-entry limit, damaged files and start-up loading.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/file_io.h"
#include "book_test_util.h"
#include "engine/book/book.h"

namespace vantel {
namespace {

// Takes books through the file format and back: serializeBook and readBook work on bytes in
// memory, saveBook and loadBook on a real file. Writing sorts the entries and leaves out what an
// entry shares with the one before; reading rebuilds them one after another, so the outcome for an
// entry depends on its predecessor. entryOf and bytesOf spell out the expected entries and file
// images by hand. Because the file is sorted, a loaded table is compared with the original through
// sortedBookOrder, not index by index.
BookEntry entryOf(char value, std::initializer_list<int> codes) {
  BookEntry e;
  e.value = static_cast<uint8_t>(value);
  e.lengthCode = static_cast<uint8_t>(kLengthCodeBase + codes.size());
  size_t i = 0;
  for (int c : codes) e.line[i++] = static_cast<uint8_t>(c);
  return e;
}

std::string bytesOf(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

std::string fileBytes(const std::string& path) {
  // Binary mode keeps line-end translation from altering the bytes on some platforms.
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Five entries whose file image shows every rule of the format: the first
// value always written, equal values shared, an entry equal to the one
// before written as its length byte alone, and shared prefixes left out.
OpeningBook fiveEntries() {
  OpeningBook book;
  book.entries = {entryOf('3', {94, 83}), entryOf('3', {94, 83, 82}), entryOf('1', {94}),
                  entryOf('1', {94}), entryOf('2', {})};
  return book;
}
// A length byte is 132 plus the line length, and a value digit appears only when the value
// changes. So 132 '2' is the empty line, 133 '1' 94 a line of one code, and the lone 133 its
// duplicate. 134 '3' 83 has length 2 but one code, so 94 is taken from the entry before. 135 82
// likewise reuses 94 83 and the value '3'.
const std::string kFiveEntriesFile = bytesOf({132, '2', 133, '1', 94, 133, 134, '3', 83, 135, 82});

TEST(BookFile, WritesSortedPrefixCompressedEntries) {
  OpeningBook book = fiveEntries();
  // The empty line sorts first and a line comes before its continuations. Entries 2 and 3 are
  // equal and keep their table order.
  EXPECT_EQ(sortedBookOrder(book), (std::vector<int>{4, 2, 3, 0, 1}));
  EXPECT_EQ(serializeBook(book), kFiveEntriesFile);
}

TEST(BookFile, ReadsEntriesInFileOrder) {
  OpeningBook book;
  BookReadReport report = readBook(kFiveEntriesFile, book);
  EXPECT_EQ(report.stored, 5);
  EXPECT_EQ(report.rejected, 0);
  OpeningBook expected = fiveEntries();
  ASSERT_EQ(book.count(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(book.entries[static_cast<size_t>(i)],
              expected.entries[static_cast<size_t>(sortedBookOrder(expected)[i])])
        << i;
}

TEST(BookFile, FixtureFileLoadsLikeTheBytes) {
  OpeningBook fromFile;
  ASSERT_TRUE(loadBook(fromFile, VANTEL_FIXTURES_DIR "/book/five_entries.vtl"));
  OpeningBook fromBytes;
  readBook(kFiveEntriesFile, fromBytes);
  EXPECT_EQ(fromFile.entries, fromBytes.entries);
}

// Random books with many shared prefixes, equal lines and equal values.
OpeningBook randomBook(Random& random, int size) {
  OpeningBook book;
  BookEntry previous;
  for (int i = 0; i < size; ++i) {
    BookEntry e;
    // Kind 0 repeats the previous entry's line, 1 shares a prefix with it, and 2 and 3 draw a
    // fresh line. Kind 2 also draws from ten value digits instead of three, so the other kinds
    // often repeat a value.
    int kind = random.nextRandom() % 4;
    if (kind == 0 && i > 0) {
      e = previous;  // an equal line
    } else {
      int length = random.nextRandom() % (kBookKeyMax + 1);
      // The shared part can't exceed either line. If the new line is the shorter one, it is wholly
      // a prefix of the previous line.
      int shared = i > 0 && kind == 1 ? std::min(length, previous.length()) : 0;
      for (int k = 0; k < length; ++k)
        e.line[static_cast<size_t>(k)] =
            k < shared ? previous.line[static_cast<size_t>(k)]
                       : static_cast<uint8_t>(kLowestMoveCode + random.nextRandom() % 64);
      e.lengthCode = static_cast<uint8_t>(kLengthCodeBase + length);
    }
    // This also replaces the value copied for kind 0, so equal lines may carry different values.
    e.value = static_cast<uint8_t>('0' + random.nextRandom() % (kind == 2 ? 10 : 3));
    book.entries.push_back(e);
    previous = e;
  }
  return book;
}

TEST(BookFile, RandomBooksSurviveSaveAndLoad) {
  Random random;
  random.seedRandom(4242);
  for (int round = 0; round < 150; ++round) {
    OpeningBook book = randomBook(random, random.nextRandom() % 200);
    std::string first = serializeBook(book);
    OpeningBook loaded;
    BookReadReport report = readBook(first, loaded);
    EXPECT_EQ(report.rejected, 0);
    ASSERT_EQ(loaded.count(), book.count());
    std::vector<int> order = sortedBookOrder(book);
    for (int i = 0; i < book.count(); ++i)
      ASSERT_EQ(loaded.entries[static_cast<size_t>(i)],
                book.entries[static_cast<size_t>(order[static_cast<size_t>(i)])]);
    // The loaded table is already in file order, so sorting it again must change nothing, ties
    // included.
    EXPECT_EQ(serializeBook(loaded), first) << "second save differs in round " << round;
  }
}

TEST(BookFile, SaveAndLoadThroughTheFile) {
  booktest::ScratchDir dir;
  Random random;
  random.seedRandom(7);
  OpeningBook book = randomBook(random, 500);
  const std::string path = dir.file(kBookFileName);
  ASSERT_TRUE(saveBook(book, path));
  std::string first = fileBytes(path);
  EXPECT_EQ(first, serializeBook(book));
  OpeningBook loaded;
  ASSERT_TRUE(loadBook(loaded, path));
  EXPECT_EQ(loaded.count(), book.count());
  // The second save goes over the existing file, so replacing a book is covered as well as
  // creating one.
  ASSERT_TRUE(saveBook(loaded, path));
  EXPECT_EQ(fileBytes(path), first);
  // Only the book itself is left in the folder: no temporary files.
  int files = 0;
  for (const auto& item : std::filesystem::directory_iterator(dir.path())) {
    (void)item;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST(BookFile, FailedSaveReportsFailureAndKeepsTheTable) {
  booktest::ScratchDir dir;
  OpeningBook book = fiveEntries();
  EXPECT_FALSE(saveBook(book, dir.file("no-such-folder/bookn3.vtl")));
  EXPECT_EQ(book.count(), 5);
  EXPECT_FALSE(std::filesystem::exists(dir.file("no-such-folder")));
}

TEST(BookFile, LoadsOnlyTheFirst15000Entries) {
  OpeningBook big;
  // The limit applies when reading: serializeBook writes all 15020 entries. The largest i, 15019,
  // gives the codes 68, 107 and 108, so the three codes stay in range and the file order equals i.
  for (int i = 0; i < kBookCapacity + 20; ++i) {
    // Distinct lines in sorted order: three codes counting upwards.
    big.entries.push_back(entryOf('2', {65 + i / (64 * 64), 65 + (i / 64) % 64, 65 + i % 64}));
  }
  std::string bytes = serializeBook(big);
  OpeningBook loaded;
  BookReadReport report = readBook(bytes, loaded);
  EXPECT_EQ(loaded.count(), kBookCapacity);
  EXPECT_TRUE(report.full);
  EXPECT_EQ(loaded.entries.back(), big.entries[kBookCapacity - 1]);

  // Exactly 15000 entries is not "more".
  big.entries.resize(kBookCapacity);
  // The table still holds 15000 entries from the first read, so the count also shows that reading
  // starts afresh.
  report = readBook(serializeBook(big), loaded);
  EXPECT_EQ(loaded.count(), kBookCapacity);
  EXPECT_FALSE(report.full);
}

TEST(BookFile, DamagedEntriesAreLeftOutAndTheRestLoads) {
  // 175 is 132 + 43, one code more than a line may have, and 43 codes follow so that only the
  // length is at fault.
  std::string tooLong = bytesOf({175, '2'}) + std::string(43, static_cast<char>(100));
  // A bad entry is counted once and reading goes on at the next length byte. What was read of it
  // still serves the next entry: after the line that is too long, 133 94 takes over its value '2',
  // and after 133 '2' 94 95 the entry 134 96 becomes 94 96. The first entry has nothing to
  // inherit, so it must bring its own value.
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<BookEntry> expected;
    int rejected;
  } cases[] = {
      {"empty file", "", {}, 0},
      {"first byte is no length byte", bytesOf({'3', 133, '2', 94}), {entryOf('2', {94})}, 1},
      {"first entry without a value", bytesOf({133, 94, 133, '1', 94}), {entryOf('1', {94})}, 1},
      {"a lone length byte", bytesOf({132}), {}, 1},
      {"an empty line with a value", bytesOf({132, '5'}), {entryOf('5', {})}, 0},
      {"line longer than 42",
       tooLong + bytesOf({133, 94, 134, '4', 83}),
       {entryOf('2', {94}), entryOf('4', {94, 83})},
       1},
      {"suffix longer than the line",
       bytesOf({133, '2', 94, 95, 134, 96}),
       {entryOf('2', {94, 96})},
       1},
      {"prefix longer than the entry before",
       bytesOf({133, '2', 94, 136, 95, 133, 97}),
       {entryOf('2', {94}), entryOf('2', {97})},
       1},
      {"byte below the move codes", bytesOf({133, '2', 20, 133, 70}), {entryOf('2', {70})}, 1},
      {"byte above the move codes", bytesOf({133, '2', 130, 133, 70}), {entryOf('2', {70})}, 1},
      {"later value digit wins", bytesOf({134, '1', 90, '3', 91}), {entryOf('3', {90, 91})}, 0},
  };
  for (const Case& c : cases) {
    OpeningBook book;
    book.entries.push_back(entryOf('2', {70}));  // loading replaces what was there
    BookReadReport report = readBook(c.bytes, book);
    EXPECT_EQ(book.entries, c.expected) << c.what;
    EXPECT_EQ(report.rejected, c.rejected) << c.what;
    EXPECT_EQ(report.stored, static_cast<int>(c.expected.size())) << c.what;
  }
}

TEST(BookFile, DamagedFixtureLoadsWhatItCan) {
  OpeningBook book;
  BookReadReport report;
  // Loading succeeds although an entry was rejected: the result tells whether the file could be
  // read, and the report tells about its contents.
  ASSERT_TRUE(loadBook(book, VANTEL_FIXTURES_DIR "/book/damaged.vtl", &report));
  EXPECT_EQ(report.rejected, 1);
  EXPECT_EQ(book.entries, (std::vector<BookEntry>{entryOf('2', {94}), entryOf('4', {94, 83})}));
}

TEST(BookFile, MissingFileGivesAnEmptyBookAndTheStartUpMessage) {
  booktest::ScratchDir dir;
  OpeningBook book = fiveEntries();
  EXPECT_FALSE(loadBook(book, dir.file(kBookFileName)));
  // A failed load empties the table; the five earlier entries must not stay in use.
  EXPECT_EQ(book.count(), 0);
  EXPECT_EQ(missingBookMessage(), "Can't find file 'bookn3.vtl', Vantel may not play properly");
}

TEST(BookFile, EngineStartUpLoadsTheBookOrReportsItMissing) {
  booktest::ScratchDir dir;
  ASSERT_TRUE(saveBook(fiveEntries(), dir.file(kBookFileName)));
  EngineInitOptions options;
  // With no weights or model to load, the book is the only possible source of a start-up error in
  // this test.
  options.weightsPath = "";
  options.phasedModelPath.clear();
  options.bookPath = dir.file(kBookFileName);
  EngineInitResult result = initEngine(options);
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(openingBook().count(), 5);

  options.bookPath = dir.file("missing.vtl");
  // Both starts share the one book behind openingBook(), so the second must also clear the five
  // entries of the first.
  result = initEngine(options);
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0], missingBookMessage(dir.file("missing.vtl")));
  EXPECT_EQ(openingBook().count(), 0);
}

}  // namespace
}  // namespace vantel
