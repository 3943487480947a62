// The window and the screen: at every board size the client area holds the
// whole score graph, however much of the outer size the desktop's frame and
// menu bar take (also when the title bar comes only once the window shows);
// Options > Board Size offers only the sizes whose window fits the screen's
// work area, the start gives way to the largest that fits, and a move to
// another screen offers its sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "platform/board_scale.h"
#include "platform/headless/headless_platform.h"
#include "ui/app.h"
#include "ui/ids.h"
#include "ui/layout.h"

namespace vantel {
namespace {

namespace fs = std::filesystem;

// A desktop's frame: borders, a tall title bar and the menu bar.
constexpr PixelSize kDesktopFrame{8, 75};
constexpr Rgb kBackground = 0x444444;
constexpr Rgb kCurrentMove = 0xE02020;
constexpr Rgb kExactBar = 0xE8A317;

int menuItemFor(int percent) {
  for (size_t i = 0; i < kBoardScales.size(); ++i)
    if (kBoardScales[i] == percent) return ids::kBoardSizeFirst + static_cast<int>(i);
  return -1;
}

class WindowFit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EngineInitOptions options;
    options.bookPath.clear();
    options.weightsPath.clear();
    options.phasedModelPath.clear();
    initEngine(options);
  }
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = fs::temp_directory_path() / ("vantel-window-fit-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    app.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A program started as the program's main starts it: the size from the
  // preferences, then the window.
  void open(const std::string& preferences) {
    app = std::make_unique<App>(platform);
    app->engine().table.allocateTable(0);
    app->settingsPath = (dir_ / "defaults.dat").string();
    app->preferencesPath = (dir_ / "preferences.txt").string();
    app->preferences.parse(preferences);
    app->scalePercent = app->startScale(std::nullopt);
    ASSERT_TRUE(app->openWindow());
  }
  // A game whose every move has White far ahead, shown at its last move:
  // the bars reach as deep as the graph lets them, and the move is framed.
  void showDeepGraph() {
    app->dispatchCommand(ids::kComputerOff);
    const std::string line = "d3c3b3d2e1d6d7e3f4";
    for (size_t i = 0; i < line.size(); i += 2) {
      const int s = parseSquare(line.substr(i, 2));
      app->playHumanMove(s % 8, s / 8);
    }
    ASSERT_EQ(app->game.moves.recordedLength(), 9);
    app->scoreGraph.sync(app->game.startBoard, app->game.moves);
    for (int k = 1; k <= 9; ++k) app->scoreGraph.set(k, -64, ScoreKind::Exact);
  }
  // Paints the window and checks that everything drawn on the background
  // lies in the client area, that the graph's deepest bar reaches the
  // bottom of the graph and that the current move's frame is drawn.
  void expectGraphInsideTheClientArea(int percent) {
    SCOPED_TRACE(std::to_string(percent) + "%");
    ASSERT_EQ(app->scalePercent, percent);
    platform.canvas().clear();
    platform.paint();
    const int width = platform.clientWidth(), height = platform.clientHeight();
    const PixelRect area = app->scoreGraphArea();
    EXPECT_LE(area.right, width);
    EXPECT_LE(area.bottom, height);
    const PixelSize need = clientAreaNeeded(percent);
    EXPECT_GE(width, need.width);
    EXPECT_GE(height, need.height);
    int deepest = 0;
    bool frameDrawn = false;
    for (const auto& fill : platform.canvas().fills()) {
      if (fill.colour == kBackground) continue;
      EXPECT_GE(fill.rect.left, 0);
      EXPECT_GE(fill.rect.top, 0);
      EXPECT_LE(fill.rect.right, width);
      EXPECT_LE(fill.rect.bottom, height);
      if (fill.colour == kExactBar) deepest = std::max(deepest, fill.rect.bottom);
      frameDrawn = frameDrawn || fill.colour == kCurrentMove;
    }
    EXPECT_GE(deepest, app->scoreGraphGeometry().inner().bottom - 1);
    EXPECT_TRUE(frameDrawn);
  }

  fs::path dir_;
  HeadlessPlatform platform;
  std::unique_ptr<App> app;
};

TEST_F(WindowFit, TheWholeScoreGraphIsInTheClientAreaAtEverySize) {
  platform.setWindowFrame(kDesktopFrame);
  open("");
  showDeepGraph();
  for (int percent : kBoardScales) {
    platform.command(menuItemFor(percent));
    expectGraphInsideTheClientArea(percent);
    // The window grew by what the frame takes beyond the classic size.
    EXPECT_EQ(platform.outerHeight(), clientAreaNeeded(percent).height + kDesktopFrame.height);
    EXPECT_EQ(platform.outerWidth(), mainWindowWidth(percent));
  }
  // Back at the classic size the window shrinks again.
  platform.command(menuItemFor(100));
  expectGraphInsideTheClientArea(100);
  EXPECT_EQ(platform.outerHeight(), clientAreaNeeded(100).height + kDesktopFrame.height);
}

TEST_F(WindowFit, ATitleBarAddedOnceTheWindowShowsStillLeavesRoomForTheGraph) {
  // Before showing, the window system knows only the menu bar.
  platform.setWindowFrame({0, 25});
  open("board_scale=150\n");
  EXPECT_EQ(platform.outerHeight(), mainWindowHeight(150));
  showDeepGraph();
  platform.setWindowFrame(kDesktopFrame);
  expectGraphInsideTheClientArea(150);
}

TEST_F(WindowFit, SizesThatDoNotFitTheWorkAreaAreGreyedOut) {
  struct Case {
    const char* screen;
    PixelRect workArea;
    PixelSize frame;
    std::array<bool, 4> offered;  // 100, 150, 200, 250
  };
  const Case cases[] = {
      // 250% is 1700 pixels wide.
      {"1600x1200", {0, 0, 1600, 1200}, {2, 46}, {true, true, true, false}},
      // 200% is 1160 pixels tall: too tall for a 1080-line screen with a panel.
      {"1920x1080 with a panel", {0, 27, 1920, 1080}, {2, 46}, {true, true, false, false}},
      {"2560x1440 with a panel", {0, 0, 2560, 1410}, {2, 46}, {true, true, true, false}},
      {"3840x2160", {0, 0, 3840, 2160}, {2, 46}, {true, true, true, true}},
      {"1366x768", {0, 0, 1366, 740}, {2, 46}, {true, false, false, false}},
      // Where even the classic size does not fit, it is still offered.
      {"800x600", {0, 0, 800, 600}, {2, 46}, {true, false, false, false}},
      // The frame counts: 200% needs 1108 + 60 lines here.
      {"1920x1165", {0, 0, 1920, 1165}, {4, 60}, {true, true, false, false}},
      {"1920x1165, thin frame", {0, 0, 1920, 1165}, {0, 25}, {true, true, true, false}},
      // A screen that says nothing of its work area offers every size.
      {"unknown", {}, {2, 46}, {true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    HeadlessPlatform screen;
    screen.setScreenWorkArea(c.workArea);
    screen.setWindowFrame(c.frame);
    App a(screen);
    a.engine().table.allocateTable(0);
    a.settingsPath = (dir_ / "defaults.dat").string();
    a.preferencesPath = (dir_ / "preferences.txt").string();
    // Chosen on a larger screen.
    a.preferences.parse("board_scale=250\n");
    a.scalePercent = a.startScale(std::nullopt);
    ASSERT_TRUE(a.openWindow());
    int largest = 0;
    for (size_t i = 0; i < kBoardScales.size(); ++i) {
      EXPECT_EQ(screen.menuEnabled(menuItemFor(kBoardScales[i])), c.offered[i]) << kBoardScales[i];
      EXPECT_EQ(a.boardScaleOffered(kBoardScales[i]), c.offered[i]) << kBoardScales[i];
      if (c.offered[i]) largest = kBoardScales[i];
    }
    // The start gives way to the largest size offered, whose window fits.
    EXPECT_EQ(a.scalePercent, largest);
    EXPECT_TRUE(screen.menuChecked(menuItemFor(largest)));
    EXPECT_EQ(screen.pictureScale(), largest);
    if (c.workArea.width() > 0 && largest > 100) {
      EXPECT_LE(screen.outerWidth(), c.workArea.width());
      EXPECT_LE(screen.outerHeight(), c.workArea.height());
    }
    // A size greyed out is refused however it is asked for, and the size
    // remembered is left as it was.
    for (size_t i = 0; i < kBoardScales.size(); ++i) {
      if (c.offered[i]) continue;
      screen.command(menuItemFor(kBoardScales[i]));
      EXPECT_EQ(a.scalePercent, largest) << kBoardScales[i];
      EXPECT_EQ(a.preferences.getInt(kBoardScaleKey, 0, 0, 1000), 250);
    }
    EXPECT_FALSE(fs::exists(dir_ / "preferences.txt"));
  }
}

TEST_F(WindowFit, AMoveToAnotherScreenOffersItsSizes) {
  platform.setScreenWorkArea({0, 0, 3840, 2160});
  platform.setWindowFrame({2, 46});
  open("board_scale=250\n");
  ASSERT_EQ(app->scalePercent, 250);
  EXPECT_TRUE(platform.menuEnabled(menuItemFor(250)));
  // On a smaller screen the sizes it cannot hold are greyed out; the window
  // keeps its size until the person chooses one.
  platform.setScreenWorkArea({3840, 0, 5760, 1050});
  EXPECT_TRUE(platform.menuEnabled(menuItemFor(100)));
  EXPECT_TRUE(platform.menuEnabled(menuItemFor(150)));
  EXPECT_FALSE(platform.menuEnabled(menuItemFor(200)));
  EXPECT_FALSE(platform.menuEnabled(menuItemFor(250)));
  EXPECT_EQ(app->scalePercent, 250);
  platform.command(menuItemFor(150));
  EXPECT_EQ(app->scalePercent, 150);
  platform.command(menuItemFor(250));
  EXPECT_EQ(app->scalePercent, 150);
  // Back on the large screen every size is offered again.
  platform.setScreenWorkArea({0, 0, 3840, 2160});
  EXPECT_TRUE(platform.menuEnabled(menuItemFor(250)));
  platform.command(menuItemFor(250));
  EXPECT_EQ(app->scalePercent, 250);
}

TEST(WindowLayout, TheClientAreaNeededHoldsTheGraphAtEverySize) {
  for (int percent : kBoardScales) {
    const PixelSize need = clientAreaNeeded(percent);
    const PixelRect graph = scoreGraphPlace(percent);
    EXPECT_LT(graph.right, need.width) << percent;
    EXPECT_LT(graph.bottom, need.height) << percent;
    // Below the board picture, left of the side panel.
    const BoardGeometry g = boardGeometry(percent);
    EXPECT_GT(graph.top, g.pictureTop + g.pictureHeight) << percent;
    EXPECT_LT(graph.right, panelPlace(percent).left) << percent;
    // The window is never smaller than the classic outer size, and grows
    // by the frame beyond what it needs.
    const PixelSize thin = mainWindowSize(percent, {});
    EXPECT_EQ(thin.width, mainWindowWidth(percent));
    EXPECT_EQ(thin.height, mainWindowHeight(percent));
    const PixelSize framed = mainWindowSize(percent, {10, 200});
    EXPECT_EQ(framed.height, need.height + 200);
  }
}

}  // namespace
}  // namespace vantel
