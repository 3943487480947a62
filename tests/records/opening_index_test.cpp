// The opening explorer's index: its tables and game lists against a plain
// replay of every game (fixed move sequences, transposed and turned ones,
// symmetric positions, and random positions of the games in random
// orientations); damaged, cut, foreign and stale index files built again;
// damaged game files read up to their damage; and no crash on any bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "explorer_test_util.h"

namespace vantel {
namespace {

using testing_explorer::makeFolder;
using testing_explorer::plainCount;
using testing_records::readBytes;
using testing_records::ScratchDir;
using testing_records::writeBytes;

GameBoard after(const std::string& moves) {
  auto board = explorerPositionAfter(*parseMoveString(moves));
  EXPECT_TRUE(board.has_value()) << moves;
  return board.value_or(initialBoard());
}

void expectSameAsPlainCount(const OpeningIndex& index, const std::string& folder,
                            const GameBoard& query, const std::string& what) {
  const testing_explorer::PlainCount plain = plainCount(folder, query);
  std::vector<int> numbers;
  for (size_t g : index.games(query)) numbers.push_back(index.game(g).number);
  EXPECT_EQ(numbers, plain.games) << what;
  const std::vector<ExplorerMove> rows = index.moves(query);
  ASSERT_EQ(rows.size(), plain.moves.size()) << what;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ExplorerMove& row = rows[i];
    auto it = plain.moves.find(row.square);
    ASSERT_NE(it, plain.moves.end()) << what << ": " << squareName(row.square);
    EXPECT_EQ(row.games, it->second.games) << what << ": " << squareName(row.square);
    EXPECT_EQ(row.blackWins, it->second.blackWins) << what;
    EXPECT_EQ(row.draws, it->second.draws) << what;
    EXPECT_EQ(row.whiteWins, it->second.whiteWins) << what;
    EXPECT_EQ(row.blackDiscSum, it->second.blackDiscSum) << what;
    // Most played first, ties by square.
    if (i > 0) {
      EXPECT_TRUE(rows[i - 1].games > row.games ||
                  (rows[i - 1].games == row.games && rows[i - 1].square < row.square))
          << what;
    }
  }
}

class Explorer : public ::testing::Test {
 protected:
  void SetUp() override { makeFolder(folder_); }
  ExplorerOpening open() { return openExplorerIndex(folder_, indexPath_, {}); }

  ScratchDir dir_{"explorer"};
  std::string folder_ = dir_.file("games");
  std::string indexPath_ = dir_.file("cache/explorer.idx");
};

TEST_F(Explorer, TablesAndGamesEqualAPlainReplay) {
  ExplorerOpening opened = open();
  ASSERT_TRUE(opened.index) << opened.error;
  const OpeningIndex& index = *opened.index;
  EXPECT_TRUE(index.damage().empty());
  EXPECT_EQ(index.gameCount(), 49u + 300u + 200u);

  // From the start every first move is the same move under the position's
  // symmetries: one line, d3, every game.
  const std::vector<ExplorerMove> start = index.moves(initialBoard());
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(squareName(start[0].square), "d3");
  EXPECT_EQ(start[0].games, index.gameCount());

  // Openings, their transpositions (f5d6c3d3c4 = f5d6c4d3c3) and turned
  // forms (e6f4 is f5d6 reflected), a symmetric position (f5f6: its diagonal
  // is a mirror), and a position no game reached.
  for (const char* moves : {"", "f5", "d3", "c4", "f5d6", "e6f4", "c4c3", "f5f6", "f5f4",
                            "f5d6c3d3c4", "f5d6c4d3c3", "d3c5f6f5e6", "f5d6c5", "e6f6f5f4",
                            "c4e3f6e6f5", "f5d6c3d3c4f4", "f5d6c3d3c4f4f6f3e6e7", "f5f6e6f4e3"})
    expectSameAsPlainCount(index, folder_, after(moves), moves);

  // Random positions of the games, early and deep, in every orientation.
  std::mt19937 rng(7);
  for (int i = 0; i < 40; ++i) {
    const ExplorerGame game = index.game(rng() % index.gameCount());
    const size_t plies = std::min<size_t>(game.moves.size(), rng() % (kExplorerDepth + 3));
    GameBoard board = initialBoard();
    for (size_t p = 0; p < plies; ++p)
      applyMove(game.moves[p] % 8, game.moves[p] / 8, board, nullptr);
    const int k = static_cast<int>(rng() % 8);
    expectSameAsPlainCount(index, folder_, testing_explorer::symmetricBoard(board, k),
                           "game " + std::to_string(game.number) + " after " +
                               std::to_string(plies) + ", symmetry " + std::to_string(k));
  }
}

TEST_F(Explorer, KeptIndexIsUsedAndAnyDamagedOrStaleOneIsBuiltAgain) {
  ExplorerOpening first = open();
  ASSERT_TRUE(first.index) << first.error;
  EXPECT_TRUE(first.rebuilt);
  EXPECT_TRUE(first.saveError.empty()) << first.saveError;
  const std::string good = readBytes(indexPath_);
  const size_t total = first.index->moves(initialBoard())[0].games;

  ExplorerOpening again = open();
  ASSERT_TRUE(again.index);
  EXPECT_FALSE(again.rebuilt) << again.why;

  struct Damage {
    const char* what;
    std::string bytes;
  };
  std::string flipped = good;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);
  std::string version = good;
  version[8] = 9;
  std::vector<Damage> damages = {{"cut short", good.substr(0, good.size() - 5)},
                                 {"a flipped bit", flipped},
                                 {"another version", version},
                                 {"not an index", "hello"},
                                 {"empty", ""},
                                 {"a byte more", good + "x"}};
  for (const Damage& d : damages) {
    writeBytes(indexPath_, d.bytes);
    ExplorerOpening o = open();
    ASSERT_TRUE(o.index) << d.what;
    EXPECT_TRUE(o.rebuilt) << d.what;
    EXPECT_EQ(o.index->moves(initialBoard())[0].games, total) << d.what;
    EXPECT_EQ(readBytes(indexPath_), good) << d.what << ": the rebuilt index is written";
  }

  // A game file changed: one game more (size), or the same bytes written
  // again later (time): the index is made again from the files as they are.
  namespace fs = std::filesystem;
  const std::string extra = folder_ + "/random_2001.wtb";
  writeBytes(extra, testing_explorer::wthorFile(testing_explorer::randomGames(2, 201), 2001));
  ExplorerOpening grown = open();
  ASSERT_TRUE(grown.index);
  EXPECT_TRUE(grown.rebuilt);
  EXPECT_EQ(grown.index->moves(initialBoard())[0].games, total + 1);
  fs::last_write_time(extra, fs::last_write_time(extra) + std::chrono::seconds(5));
  ExplorerOpening touched = open();
  EXPECT_TRUE(touched.rebuilt);
  EXPECT_FALSE(open().rebuilt);
  // A new file in the folder, and a file removed.
  writeBytes(folder_ + "/random_2010.wtb",
             testing_explorer::wthorFile(testing_explorer::randomGames(3, 5), 2010));
  EXPECT_TRUE(open().rebuilt);
  fs::remove(folder_ + "/random_2010.wtb");
  ExplorerOpening removed = open();
  EXPECT_TRUE(removed.rebuilt);
  EXPECT_EQ(removed.index->moves(initialBoard())[0].games, total + 1);
}

TEST_F(Explorer, DamagedGameFilesGiveTheirGoodGamesAndAreReported) {
  namespace fs = std::filesystem;
  const std::string good = readBytes(folder_ + "/random_1990.wtb");
  // Cut inside game 11; a bad header; game 6's first move illegal.
  writeBytes(folder_ + "/random_1990.wtb", good.substr(0, 16 + 68 * 10 + 30));
  std::string header = good;
  header[12] = 10;  // board size
  writeBytes(folder_ + "/random_1991.wtb", header);
  std::string illegal = readBytes(folder_ + "/random_2001.wtb");
  illegal[16 + 68 * 5 + 8] = 11;  // a1
  writeBytes(folder_ + "/random_2001.wtb", illegal);

  ExplorerOpening opened = open();
  ASSERT_TRUE(opened.index) << opened.error;
  const OpeningIndex& index = *opened.index;
  EXPECT_EQ(index.gameCount(), 49u + 10u + 5u);
  ASSERT_EQ(index.damage().size(), 3u);
  EXPECT_NE(index.damage()[0].find("random_1990.wtb"), std::string::npos);
  EXPECT_NE(index.damage()[1].find("random_1991.wtb"), std::string::npos);
  EXPECT_NE(index.damage()[2].find("random_2001.wtb"), std::string::npos);
  EXPECT_NE(index.damage()[2].find("record 6"), std::string::npos) << index.damage()[2];
  expectSameAsPlainCount(index, folder_, after("f5d6"), "f5d6");
  // The damage is kept with the index and reported again from it.
  ExplorerOpening kept = open();
  EXPECT_FALSE(kept.rebuilt);
  EXPECT_EQ(kept.index->damage(), index.damage());
}

TEST_F(Explorer, FolderWithoutGamesOrUnreadableGivesAnError) {
  const std::string empty = dir_.file("empty");
  std::filesystem::create_directories(empty);
  ExplorerOpening none = openExplorerIndex(empty, indexPath_, {});
  EXPECT_FALSE(none.index);
  EXPECT_NE(none.error.find("no .wtb"), std::string::npos) << none.error;
  ExplorerOpening missing = openExplorerIndex(dir_.file("nowhere"), indexPath_, {});
  EXPECT_FALSE(missing.index);
  EXPECT_FALSE(missing.error.empty());
}

TEST_F(Explorer, BuildingCanBeCancelledAndReportsProgress) {
  size_t calls = 0;
  size_t last = 0;
  auto bytes = buildExplorerIndex(
      folder_,
      [&](size_t done, size_t total) {
        EXPECT_LE(done, total);
        EXPECT_GE(done, last);
        last = done;
        ++calls;
        return true;
      },
      nullptr);
  ASSERT_TRUE(bytes);
  EXPECT_GT(calls, 2u);
  std::string error;
  auto cancelled = buildExplorerIndex(
      folder_, [](size_t, size_t) { return false; }, &error);
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(error, "cancelled");
}

// CRC-32 as the index file's header holds it, to make damaged payloads that
// pass the checksum and reach the reader's own checks.
uint32_t crc32Of(const std::string& bytes, size_t from) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < bytes.size(); ++i) {
    c ^= static_cast<uint8_t>(bytes[i]);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

TEST_F(Explorer, DamagedPayloadsWithAGoodChecksumNeverCrash) {
  // A small index: the sample alone.
  const std::string small = dir_.file("small");
  std::filesystem::create_directories(small);
  for (const char* name : {"sample_2017.wtb", "wthor.jou", "Wthor.Trn"})
    std::filesystem::copy_file(std::string(VANTEL_FIXTURES_DIR) + "/wthor/" + name,
                               small + "/" + name);
  auto built = buildExplorerIndex(small, {}, nullptr);
  ASSERT_TRUE(built);
  const std::string good(built->begin(), built->end());
  std::mt19937 rng(11);
  int read = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string bytes = good;
    for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n)
      bytes[24 + rng() % (bytes.size() - 24)] = static_cast<char>(rng());
    const uint32_t crc = crc32Of(bytes, 24);
    for (int k = 0; k < 4; ++k)
      bytes[static_cast<size_t>(20 + k)] = static_cast<char>(crc >> (8 * k));
    auto index = OpeningIndex::fromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), nullptr);
    if (!index) continue;
    ++read;
    for (const char* moves : {"", "f5d6", "f5d6c3d3c4"}) {
      for (const ExplorerMove& m : index->moves(after(moves))) EXPECT_LT(m.square, 64);
      for (size_t g : index->games(after(moves))) EXPECT_LT(g, index->gameCount());
    }
    for (size_t g = 0; g < index->gameCount(); ++g) EXPECT_LE(index->game(g).moves.size(), 60u);
  }
  EXPECT_GT(read, 0);  // some damage lands where only the tables notice
}

}  // namespace
}  // namespace vantel
