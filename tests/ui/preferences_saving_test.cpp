// Saving the preferences from the menu: a board size, a search thread count
// and the score graph option each report a failed save in the information
// box, and a preferences file that could not be read at start-up is left as
// it is all session (the program says so once, not at every choice).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/board_scale.h"
#include "records/preferences.h"
#include "tests/ui/ui_harness.h"
#include "ui/search_threads.h"

namespace vantel::testing {
namespace {

namespace fs = std::filesystem;

class PreferencesSaving : public UiHarness {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vantel-prefs-saving-" +
            std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    UiHarness::SetUp();
  }
  void TearDown() override {
    UiHarness::TearDown();
    fs::remove_all(dir_);
  }
  // The choices that are kept in the preferences: a board size, a search
  // thread count and the score graph on or off.
  static std::vector<int> choices() {
    return {ids::kBoardSizeFirst + static_cast<int>(kBoardScales.size()) - 1,
            ids::kSearchThreadsFirst + 1, ids::kShowScoreGraph, ids::kShowMoveValues,
            ids::kBoardSizeFirst};
  }
  size_t infoTextsWith(const std::string& part) {
    const auto texts = platform.panelTextsOf(ids::kInfoBox);
    return static_cast<size_t>(std::count_if(texts.begin(), texts.end(), [&](const auto& text) {
      return text.find(part) != std::string::npos;
    }));
  }
  fs::path dir_;
};

TEST_F(PreferencesSaving, EveryChoiceReportsAFailedSave) {
  app->preferencesPath = (dir_ / "no-such-folder" / kPreferencesFileName).string();
  for (int id : choices()) {
    const size_t before = infoTextsWith("Preferences not saved: ");
    platform.command(id);
    EXPECT_EQ(infoTextsWith("Preferences not saved: "), before + 1) << id;
    EXPECT_NE(info().find(app->preferencesPath), std::string::npos) << info();
  }
}

TEST_F(PreferencesSaving, AFileThatCouldNotBeReadIsLeftAloneAndSaidSoOnce) {
  const fs::path path = dir_ / kPreferencesFileName;
  const std::string oversized = "future_key=1\n" + std::string(kMaxPreferencesBytes, '#');
  std::ofstream(path, std::ios::binary) << oversized;
  app.reset();
  app = std::make_unique<App>(platform);
  app->engine().table.allocateTable(0);
  app->preferencesPath = path.string();
  EXPECT_FALSE(app->preferences.load(app->preferencesPath));
  ASSERT_TRUE(app->openWindow());
  EXPECT_EQ(infoTextsWith("Preferences not read"), 1u);
  EXPECT_NE(info().find(path.string()), std::string::npos) << info();

  for (int id : choices()) platform.command(id);
  // The choices hold for this session.
  EXPECT_EQ(app->scalePercent, kBoardScales.front());
  EXPECT_EQ(app->preferences.getInt(kSearchThreadsKey, 0, -1, 64), 2);
  // Nothing is written, now or at the end, and nothing more is said.
  std::string error;
  EXPECT_TRUE(app->writePreferences(error)) << error;
  EXPECT_EQ(fs::file_size(path), oversized.size());
  EXPECT_EQ(infoTextsWith("Preferences not read"), 1u);
  EXPECT_EQ(infoTextsWith("Preferences not saved"), 0u);
}

}  // namespace
}  // namespace vantel::testing
