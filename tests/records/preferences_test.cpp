// Preferences file: parsing with damaged lines and values, unknown keys kept
// through a round trip, keys that would break the format refused, a file
// that could not be read left alone, and the path beside the settings file.
#include "records/preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vantel {
namespace {

TEST(PreferencesTest, ParsesValuesAndFallsBackOnDamage) {
  Preferences prefs;
  prefs.parse(
      "# comment\r\n"
      "board_scale = 200\r\n"
      "search_threads=abc\n"
      "no equals sign\n"
      "=orphan value\n"
      "show_score_graph=0\n"
      "too_big=999999999999\n"
      "range=7\n" +
      std::string(kMaxPreferenceLine + 1, 'x') + "=1\n" + "last=5");
  EXPECT_EQ(prefs.getInt("board_scale", 100, 100, 250), 200);
  EXPECT_EQ(prefs.getInt("search_threads", 3, 1, 64), 3);  // not a number
  EXPECT_EQ(prefs.getInt("too_big", 4, 0, 1000), 4);       // overflows int
  EXPECT_EQ(prefs.getInt("range", 2, 0, 6), 2);            // out of range
  EXPECT_EQ(prefs.getInt("missing", 9, 0, 10), 9);
  EXPECT_EQ(prefs.getInt("last", 0, 0, 10), 5);  // no final line end
  EXPECT_FALSE(prefs.getBool("show_score_graph", true));
  EXPECT_TRUE(prefs.getBool("missing", true));
  EXPECT_EQ(prefs.get(""), "");
  EXPECT_EQ(prefs.get(std::string(kMaxPreferenceLine + 1, 'x')), "");
}

TEST(PreferencesTest, RoundTripKeepsUnknownKeysAndRefusesBadKeys) {
  Preferences prefs;
  prefs.parse("future_key=some value\n");
  prefs.setInt("board_scale", 150);
  prefs.setBool("show_score_graph", true);
  prefs.set("bad=key", "1");
  prefs.set("#hidden", "1");
  prefs.set("newline", "a\nb=c");
  Preferences again;
  again.parse(prefs.format());
  EXPECT_EQ(again.get("future_key"), "some value");
  EXPECT_EQ(again.getInt("board_scale", 0, 0, 1000), 150);
  EXPECT_TRUE(again.getBool("show_score_graph", false));
  EXPECT_EQ(again.format(), prefs.format());
  EXPECT_EQ(again.get("bad"), "");
  EXPECT_EQ(again.get("b"), "");
  EXPECT_EQ(again.get("newline"), "");
}

TEST(PreferencesTest, FileSaveLoadAndMissingOrOversizedFiles) {
  const auto dir =
      std::filesystem::temp_directory_path() /
      ("vantel-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / kPreferencesFileName).string();

  Preferences prefs;
  EXPECT_FALSE(prefs.load(path));
  prefs.setInt("search_threads", 4);
  std::string error;
  ASSERT_TRUE(prefs.save(path, &error)) << error;
  Preferences loaded;
  ASSERT_TRUE(loaded.load(path));
  EXPECT_EQ(loaded.getInt("search_threads", 1, 1, 64), 4);

  std::ofstream(path, std::ios::binary) << std::string(kMaxPreferencesBytes + 1, '\n');
  EXPECT_FALSE(loaded.load(path));
  EXPECT_EQ(loaded.getInt("search_threads", 1, 1, 64), 1);

  EXPECT_FALSE(prefs.save((dir / "no-such-folder" / "p.txt").string(), &error));
  EXPECT_FALSE(error.empty());
  std::filesystem::remove_all(dir);
}

// A file that is there but cannot be read may hold keys this version
// promised to keep: it is never written over, while a missing file is
// simply created.
TEST(PreferencesTest, AFileThatCouldNotBeReadIsNeverWrittenOver) {
  const auto dir =
      std::filesystem::temp_directory_path() /
      ("vantel-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string tooLong = (dir / "long.txt").string();
  const std::string oversized = "future_key=1\n" + std::string(kMaxPreferencesBytes, '#');
  std::ofstream(tooLong, std::ios::binary) << oversized;
  const std::string folder = (dir / "folder.txt").string();
  std::filesystem::create_directories(folder);

  for (const std::string& path : {tooLong, folder}) {
    Preferences prefs;
    EXPECT_FALSE(prefs.load(path));
    EXPECT_NE(prefs.loadError().find(path), std::string::npos) << prefs.loadError();
    prefs.setInt("board_scale", 150);
    std::string error;
    EXPECT_FALSE(prefs.save(path, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    // Another file is still written.
    EXPECT_TRUE(prefs.save((dir / "other.txt").string(), &error)) << error;
  }
  EXPECT_EQ(std::filesystem::file_size(tooLong), oversized.size());
  EXPECT_TRUE(std::filesystem::is_directory(folder));

  // A missing file is no failure: it is created by the first save.
  const std::string fresh = (dir / "fresh.txt").string();
  Preferences prefs;
  EXPECT_FALSE(prefs.load(fresh));
  EXPECT_EQ(prefs.loadError(), "");
  EXPECT_TRUE(prefs.save(fresh));
  EXPECT_TRUE(prefs.load(fresh));
  std::filesystem::remove_all(dir);
}

TEST(PreferencesTest, PathBesideSettingsFile) {
  EXPECT_EQ(preferencesPathBeside("defaults.dat"), "preferences.txt");
  EXPECT_EQ(preferencesPathBeside("/a/b/defaults.dat"), "/a/b/preferences.txt");
  EXPECT_EQ(preferencesPathBeside("dir/x.dat"), "dir/preferences.txt");
}

}  // namespace
}  // namespace vantel
