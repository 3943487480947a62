// Files in a folder whose name has letters outside ASCII (and outside any
// Windows code page): a saved game written and read back, a WTHOR database
// with its name files found by listing the folder, the shipped data files
// (book, named openings, weights) found through VANTEL_DATA_DIR and read,
// and the file helpers' writes, appends and reads. Paths are UTF-8 in the
// program; on Windows they must reach the system as wide paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/portable_io.h"
#include "engine/book/book.h"
#include "engine/book/openings.h"
#include "engine/eval/weight_archive.h"
#include "engine/game/current_game.h"
#include "records/saved_game.h"
#include "records/wthor.h"
#include "tests/records/records_test_util.h"

namespace vantel {
namespace {

namespace fs = std::filesystem;
using portable::pathOf;
using portable::utf8Of;

void setDataDir(const std::string& utf8) {
#ifdef _WIN32
  _wputenv_s(L"VANTEL_DATA_DIR", pathOf(utf8).c_str());
#else
  if (utf8.empty())
    unsetenv("VANTEL_DATA_DIR");
  else
    setenv("VANTEL_DATA_DIR", utf8.c_str(), 1);
#endif
}

class NonAsciiPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = utf8Of(fs::temp_directory_path()) +
            "/vantel-\xC3\x9C"
            "ber-\xCE\xA9\xCE\xB8\xCE\xAD\xCE\xBB\xCE\xBB\xCE\xBF-"
            "\xE6\x97\xA5\xE6\x9C\xAC-\xF0\x9F\x98\x80-" +
            std::to_string(portable::processId());
    fs::remove_all(pathOf(root_));
    ASSERT_TRUE(fs::create_directories(pathOf(root_)));
    savedDataDir_ = portable::environmentValue("VANTEL_DATA_DIR");
  }
  void TearDown() override {
    setDataDir(savedDataDir_);
    std::error_code ec;
    fs::remove_all(pathOf(root_), ec);
  }
  // The names in the folder `dir`, as UTF-8.
  static std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(pathOf(dir)))
      names.insert(utf8Of(entry.path().filename()));
    return names;
  }
  std::string root_;
  std::string savedDataDir_;
};

TEST_F(NonAsciiPaths, GamesAndDataFilesAreWrittenAndReadThere) {
  // A saved game, written and read back under its own name.
  const std::string gameName = "Partie d\xE2\x80\x99\xC3\xA9t\xC3\xA9.vt3";
  const std::string gamePath = root_ + "/" + gameName;
  CurrentGame game;
  game.moves = testing_records::moveListOf(testing_records::randomGame(5, 30), 30);
  ASSERT_TRUE(saveGame(game, gamePath, RecordUi{}).saved);
  CurrentGame loaded;
  ASSERT_TRUE(loadGame(loaded, gamePath, false, RecordUi{}).loaded);
  EXPECT_EQ(loaded.moves, game.moves);

  // The file helpers: an atomic write, appends, and reads.
  const std::string logPath = root_ + "/journal-\xC3\xA0-\xCE\xB1.txt";
  ASSERT_TRUE(writeFileAtomically(logPath, "first\n"));
  ASSERT_TRUE(appendWhole(logPath, "second\n"));
  const auto log = readWholeFile(logPath);
  ASSERT_TRUE(log);
  EXPECT_EQ(std::string(log->begin(), log->end()), "first\nsecond\n");
  EXPECT_EQ(namesIn(root_), (std::set<std::string>{gameName, "journal-\xC3\xA0-\xCE\xB1.txt"}));

  // A WTHOR game file whose name files are found by listing the folder.
  const fs::path fixtures = fs::path(VANTEL_FIXTURES_DIR) / "wthor";
  const std::string base = root_ + "/base \xC3\xA9t\xC3\xA9";
  fs::create_directories(pathOf(base));
  for (const char* name : {"sample_2017.wtb", "wthor.jou", "Wthor.Trn"})
    fs::copy_file(fixtures / name, pathOf(base + "/" + name));
  const WthorReading reading = readWthorFile(base + "/sample_2017.wtb");
  EXPECT_EQ(reading.error, "");
  ASSERT_FALSE(reading.games.empty());
  EXPECT_EQ(reading.namesError, "");
  EXPECT_FALSE(reading.games[0].blackName.empty());
  EXPECT_EQ(pathOf(wthorFileBeside(base + "/sample_2017.wtb", "WTHOR.JOU")),
            pathOf(base + "/wthor.jou"));

  // The shipped data files, found through VANTEL_DATA_DIR in the folder.
  const std::string data = root_ +
                           "/donn\xC3\xA9"
                           "es";
  fs::create_directories(pathOf(data));
  const fs::path shipped = fs::path(VANTEL_DATA_DIR);
  for (const char* name : {"Pattern.pwa", "bookn3.vtl", "openings.txt"})
    fs::copy_file(shipped / name, pathOf(data + "/vantel-\xC3\xBC-" + name));
  setDataDir(data);
  EXPECT_EQ(shippedDataDir(), data);
  const std::string book = resolveDataFile("vantel-\xC3\xBC-bookn3.vtl");
  EXPECT_EQ(pathOf(book), pathOf(data + "/vantel-\xC3\xBC-bookn3.vtl"));
  OpeningBook openingBook;
  EXPECT_TRUE(loadBook(openingBook, book));
  EXPECT_GT(openingBook.entries.size(), 0u);
  OpeningNames names;
  EXPECT_TRUE(loadOpenings(names, resolveDataFile("vantel-\xC3\xBC-openings.txt")));
  EXPECT_GT(names.count, 0);
  std::vector<uint8_t> image(4u << 20);  // room for the coefficient image
  ArchiveDecoder decoder;
  EXPECT_EQ(decoder.readFile(resolveDataFile("vantel-\xC3\xBC-Pattern.pwa"), image), 1);
}

}  // namespace
}  // namespace vantel
