// Brain > Selective Search: the item's check mark, the switch kept in the
// preferences ("on"/"off", on when missing or unknown) and read back when the
// window opens, and the switch reaching the host of every search the window
// starts: the computer's moves, hints, the analysis, Computer Plays On, move
// values and the game review.
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "records/preferences.h"
#include "tests/ui/ui_harness.h"
#include "ui/search_threads.h"
#include "ui/selective_search.h"

namespace vantel::testing {
namespace {

namespace fs = std::filesystem;

class SelectiveSearchMenu : public UiHarness {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() /
        ("vantel-selective-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    UiHarness::SetUp();
    app->preferencesPath = (dir_ / "preferences.txt").string();
    app->settingsPath = (dir_ / "defaults.dat").string();
    app->preferences.setInt(kSearchThreadsKey, 1);
    app->hooks.searchStarts = [this](const SearchHost& host) {
      std::lock_guard<std::mutex> lock(mutex_);
      seen_.push_back(host.selective);
    };
  }
  void TearDown() override {
    UiHarness::TearDown();
    fs::remove_all(dir_);
  }

  std::string savedChoice() {
    Preferences saved;
    if (!saved.load(app->preferencesPath)) return "(no file)";
    return saved.get(kSelectiveSearchKey);
  }
  // The switch of every search started since the last call.
  std::vector<bool> takeSeen() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<bool> out;
    out.swap(seen_);
    return out;
  }
  bool searchSeen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !seen_.empty();
  }

  fs::path dir_;
  std::mutex mutex_;
  std::vector<bool> seen_;
};

TEST_F(SelectiveSearchMenu, TheSwitchIsMarkedKeptInThePreferencesAndReadBack) {
  // On by default, with no file written.
  EXPECT_TRUE(platform.menuChecked(ids::kSelectiveSearch));
  EXPECT_TRUE(app->selectiveSearchOn());
  EXPECT_EQ(savedChoice(), "(no file)");
  for (const bool on : {false, true, false}) {
    platform.command(ids::kSelectiveSearch);
    EXPECT_EQ(platform.menuChecked(ids::kSelectiveSearch), on);
    EXPECT_EQ(app->selectiveSearchOn(), on);
    EXPECT_EQ(savedChoice(), on ? "on" : "off");
  }
  // Never in the described settings file.
  EXPECT_FALSE(fs::exists(app->settingsPath));

  // The stored switch is marked when the window opens; a missing or unknown
  // value reads as on.
  struct Stored {
    const char* text;
    bool on;
  };
  for (const Stored& stored :
       {Stored{"", true}, Stored{"selective_search=off\n", false},
        Stored{"selective_search=on\n", true}, Stored{"selective_search=sometimes\n", true},
        Stored{"selective_search=\n", true}}) {
    HeadlessPlatform other;
    App reopened(other);
    reopened.preferences.parse(stored.text);
    ASSERT_TRUE(reopened.openWindow());
    EXPECT_EQ(other.menuChecked(ids::kSelectiveSearch), stored.on) << stored.text;
    EXPECT_EQ(reopened.selectiveSearchOn(), stored.on) << stored.text;
  }

  // What is written reads back, beside the keys already there.
  for (const bool on : {false, true}) {
    Preferences written;
    written.parse("evaluation=classic\n");
    setSelectiveSearchChoice(written, on);
    Preferences read;
    read.parse(written.format());
    EXPECT_EQ(selectiveSearchChoice(read), on);
    EXPECT_EQ(read.get("evaluation"), "classic");
  }
}

TEST_F(SelectiveSearchMenu, EverySearchTheWindowStartsCarriesTheSwitch) {
  platform.command(ids::kLevelFirst);  // 1 ply
  app->preferences.setInt("review_exact_from", 0);
  app->preferences.setInt("review_depth", 2);
  const std::string opening = "f5d6c3d3c4f4f6f3e6e7";

  // The game's opening as the person plays it, the computer off.
  auto restart = [&] {
    platform.command(ids::kComputerOff);
    ASSERT_TRUE(settle());
    platform.command(ids::kNewGame);
    ASSERT_TRUE(settle());
    for (size_t i = 0; i < opening.size(); i += 2) {
      click(opening.substr(i, 2));
      ASSERT_TRUE(settle());
    }
    ASSERT_EQ(recorded(), static_cast<int>(opening.size() / 2));
    takeSeen();
  };
  struct Start {
    const char* name;
    std::function<void()> run;  // starts the searches and waits for them
  };
  const Start starts[] = {
      {"hint",
       [&] {
         platform.command(ids::kSuggestMove);
         ASSERT_TRUE(settle());
       }},
      {"computer's move",
       [&] {
         const int side = app->game.board.sideToMove();
         platform.command(side == kBlack ? ids::kComputerBlack : ids::kComputerWhite);
         ASSERT_TRUE(tickUntil([&] { return recorded() > 10 && app->game.thinking == 0; }));
       }},
      {"Computer Plays On",
       [&] {
         platform.command(ids::kComputerPlaysOn);
         ASSERT_TRUE(settle());
       }},
      {"analysis",
       [&] {
         platform.command(ids::kComputerAnalyzes);
         ASSERT_TRUE(tickUntil([&] { return searchSeen(); }));
         platform.command(ids::kComputerOff);
         ASSERT_TRUE(settle());
       }},
      {"move values",
       [&] {
         platform.command(ids::kShowMoveValues);
         ASSERT_TRUE(tickUntil([&] { return searchSeen(); }));
         platform.command(ids::kShowMoveValues);
         ASSERT_TRUE(settle());
       }},
      {"review",
       [&] {
         platform.command(ids::kReviewGame);
         ASSERT_TRUE(settle());
         EXPECT_NE(app->gameReview(), nullptr);
       }},
  };
  // Off first (the default is on), then on again.
  for (const bool on : {false, true}) {
    platform.command(ids::kSelectiveSearch);
    ASSERT_EQ(app->selectiveSearchOn(), on);
    for (const Start& start : starts) {
      SCOPED_TRACE(std::string(start.name) + (on ? ", switch on" : ", switch off"));
      restart();
      start.run();
      const std::vector<bool> seen = takeSeen();
      ASSERT_FALSE(seen.empty());
      EXPECT_EQ(seen, std::vector<bool>(seen.size(), on));
    }
  }
}

}  // namespace
}  // namespace vantel::testing
