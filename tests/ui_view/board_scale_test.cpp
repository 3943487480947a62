// The board sizes of Options > Board Size: at every size the hit test finds
// the square drawn in each cell (and nothing on the coordinates), the board,
// its labels and the side panel keep their places relative to each other,
// the window and pictures follow a change at once, and the choice is kept
// in the preferences while --scale and the display's scale only choose the
// size of one run.
#include "platform/board_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/file_io.h"
#include "engine/engine.h"
#include "platform/headless/headless_platform.h"
#include "records/preferences.h"
#include "ui/app.h"
#include "ui/board_coordinates.h"
#include "ui/ids.h"
#include "ui/layout.h"

namespace vantel {
namespace {

namespace fs = std::filesystem;

// The square shown in display cell (i, j), by the orientation table.
int squareShownIn(int orientation, int i, int j) {
  switch (orientation) {
    case 1:
      return j + 8 * i;
    case 2:
      return (7 - i) + 8 * (7 - j);
    case 3:
      return (7 - j) + 8 * (7 - i);
    default:
      return i + 8 * j;
  }
}

int menuItemFor(int percent) {
  for (size_t i = 0; i < kBoardScales.size(); ++i)
    if (kBoardScales[i] == percent) return ids::kBoardSizeFirst + static_cast<int>(i);
  return -1;
}

class BoardScale : public ::testing::Test {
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
    dir_ = fs::temp_directory_path() / ("vantel-board-scale-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    app.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A program started at `percent`, its preferences beside its settings in
  // the test's folder.
  void open(int percent) {
    app = std::make_unique<App>(platform);
    app->engine().table.allocateTable(0);
    app->settingsPath = (dir_ / "defaults.dat").string();
    app->preferencesPath = (dir_ / kPreferencesFileName).string();
    app->scalePercent = percent;
    ASSERT_TRUE(app->openWindow());
  }
  std::string preferencesFile() const {
    auto bytes = readWholeFile((dir_ / kPreferencesFileName).string());
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  }

  fs::path dir_;
  HeadlessPlatform platform;
  std::unique_ptr<App> app;
};

TEST_F(BoardScale, EveryCellCentreAndCornerHitsTheSquareDrawnThere) {
  open(100);
  for (int percent : kBoardScales) {
    app->setBoardScale(percent);
    const BoardGeometry g = boardGeometry(percent);
    for (int orientation = 0; orientation < 4; ++orientation) {
      app->settings.boardOrientation = orientation;
      for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
          const int want = squareShownIn(orientation, i, j);
          const int x = g.cellX(i), y = g.cellY(j);
          EXPECT_EQ(app->squareAt(x + g.cell / 2, y + g.cell / 2), want)
              << percent << "% orientation " << orientation << " cell " << i << "," << j;
          // The hit area of a row starts at hitTop, a little below the drawing.
          EXPECT_EQ(app->squareAt(x, g.hitTop + g.cell * j), want) << percent << "%";
          EXPECT_EQ(app->squareAt(x + g.cell - 1, g.hitTop + g.cell * (j + 1) - 1), want)
              << percent << "%";
        }
      // Right of and below the board: no square.
      EXPECT_EQ(app->squareAt(g.cellsRight(), g.cellY(3)), -1) << percent << "%";
      EXPECT_EQ(app->squareAt(g.cellX(3), g.hitTop + 8 * g.cell), -1) << percent << "%";
    }
  }
}

TEST_F(BoardScale, ClicksOnTheCoordinatesAreNoSquare) {
  open(100);
  for (int percent : kBoardScales) {
    app->setBoardScale(percent);
    const BoardGeometry g = boardGeometry(percent);
    for (int orientation = 0; orientation < 4; ++orientation) {
      app->settings.boardOrientation = orientation;
      for (const CoordinateLabel& label : coordinateLabels(orientation, percent)) {
        EXPECT_EQ(app->squareAt(label.x + g.label / 2, label.y + g.label / 2), -1)
            << percent << "% label " << label.text;
        EXPECT_EQ(app->squareAt(label.x + g.label - 1, label.y + g.label - 1), -1)
            << percent << "% label " << label.text;
      }
    }
  }
}

// What is painted at each size: the frame, every cell's picture, the labels,
// and the marked square's frame, all where the geometry puts them.
TEST_F(BoardScale, PaintingPutsEveryPictureWhereTheGeometrySays) {
  open(100);
  for (int percent : kBoardScales) {
    app->setBoardScale(percent);
    app->game.markedSquare = 19;  // d3
    platform.canvas().clear();
    platform.paint();
    const BoardGeometry g = boardGeometry(percent);
    const RecordingCanvas& canvas = platform.canvas();
    EXPECT_EQ(canvas.bitmapAt(g.pictureLeft, g.pictureTop), "boardb") << percent;
    for (int sq = 0; sq < 64; ++sq) {
      const int x = g.cellX(sq % 8), y = g.cellY(sq / 8);
      const std::string want = sq == 27 || sq == 36   ? "whiteb"
                               : sq == 28 || sq == 35 ? "blackb"
                                                      : "squareb";
      EXPECT_EQ(canvas.bitmapAt(x, y), want) << percent << "% square " << sq;
      // Click and drawing name the same square.
      EXPECT_EQ(app->squareAt(x + g.cell / 2, y + g.cell / 2), sq) << percent;
    }
    for (const CoordinateLabel& label : coordinateLabels(0, percent)) {
      EXPECT_EQ(canvas.bitmapAt(label.x, label.y), std::string("label") + label.text) << percent;
      // Inside the frame's margin, clear of the cells.
      EXPECT_GE(label.x, g.pictureLeft);
      EXPECT_GE(label.y, g.pictureTop);
      EXPECT_TRUE(label.x + g.label <= g.cellsLeft || label.y + g.label <= g.cellsTop)
          << percent << "% " << label.text;
    }
    // The marked square's frame: one pixel per grid line's width, on d3's border.
    ASSERT_EQ(canvas.frames().size(), static_cast<size_t>(g.gridLine)) << percent;
    const PixelRect outer = canvas.frames().front().rect;
    EXPECT_EQ(outer.left, g.cellX(3));
    EXPECT_EQ(outer.top, g.cellY(2));
    EXPECT_EQ(outer.width(), g.cell);
    EXPECT_EQ(outer.height(), g.cell);
    // The background covers the whole window.
    ASSERT_FALSE(canvas.fills().empty());
    EXPECT_EQ(canvas.fills().front().rect.right, mainWindowWidth(percent));
    EXPECT_EQ(canvas.fills().front().rect.bottom, mainWindowHeight(percent));
  }
}

TEST_F(BoardScale, PanelSitsRightOfTheBoardAndEverythingGrowsTogether) {
  open(100);
  for (int percent : kBoardScales) {
    app->dispatchCommand(menuItemFor(percent));
    const BoardGeometry g = boardGeometry(percent);
    const PixelRect panel = platform.panelPlace();
    EXPECT_EQ(panel.left, scaled(380, percent));
    EXPECT_EQ(panel.top, 0);
    EXPECT_EQ(panel.width(), scaled(300, percent));
    EXPECT_EQ(panel.height(), scaled(600, percent));
    // Right of the board picture, and as far right as the window reaches.
    EXPECT_GE(panel.left, g.pictureLeft + g.pictureWidth) << percent;
    EXPECT_EQ(panel.right, mainWindowWidth(percent));
    EXPECT_EQ(platform.outerWidth(), scaled(680, percent));
    EXPECT_EQ(platform.outerHeight(), scaled(580, percent));
    EXPECT_EQ(platform.pictureScale(), percent);
    ASSERT_TRUE(platform.panelTemplate().has_value());
    EXPECT_EQ(platform.panelTemplate()->scalePercent, percent);
    EXPECT_EQ(platform.panelTemplate()->name, "CLIENT");
    // One check mark in the submenu, on the size shown.
    for (int s : kBoardScales)
      EXPECT_EQ(platform.menuChecked(menuItemFor(s)), s == percent) << percent << " / " << s;
  }
}

TEST_F(BoardScale, ResizingKeepsThePanelTextsAndTheAnalysisButtonGrows) {
  open(100);
  platform.setPanelText(ids::kInfoBox, "a comment");
  platform.command(menuItemFor(200));
  EXPECT_EQ(platform.panelText(ids::kInfoBox), "a comment");
  EXPECT_EQ(platform.panelText(ids::kMoveCounter), "Move 0 of 0");
  // The button is drawn again at the new size: text and fill inset grow.
  const auto& fills = platform.ownerDrawCanvas().fills();
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(fills.back().rect.left, 4);
  const auto& texts = platform.ownerDrawCanvas().texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back().text, "An");
  EXPECT_EQ(texts.back().x, 10);
  EXPECT_EQ(texts.back().y, 10);
}

TEST_F(BoardScale, DialogsAreShownAtTheBoardSize) {
  open(250);
  int seen = 0;
  platform.queueDialogScript([&seen](HeadlessDialog& dialog, DialogHandler&) {
    seen = dialog.dialogTemplate().scalePercent;
  });
  app->dispatchCommand(ids::kSetNames);
  EXPECT_EQ(seen, 250);
  app->dispatchCommand(menuItemFor(150));
  platform.queueDialogScript([&seen](HeadlessDialog& dialog, DialogHandler&) {
    seen = dialog.dialogTemplate().scalePercent;
  });
  app->dispatchCommand(ids::kAbout);
  EXPECT_EQ(seen, 150);
}

TEST_F(BoardScale, ChosenSizeIsRememberedBesideTheOtherPreferences) {
  // A key of another version stays as it was.
  ASSERT_TRUE(writeFileAtomically((dir_ / kPreferencesFileName).string(), "future_key=7\n"));
  open(100);
  app->preferences.load(app->preferencesPath);
  app->dispatchCommand(menuItemFor(200));
  EXPECT_EQ(app->scalePercent, 200);
  // Written at once, not only at the end of the program.
  Preferences saved;
  ASSERT_TRUE(saved.load(app->preferencesPath));
  EXPECT_EQ(saved.getInt(kBoardScaleKey, 0, 0, 1000), 200);
  EXPECT_EQ(saved.get("future_key"), "7");
  EXPECT_FALSE(fs::exists(dir_ / "defaults.dat"));

  // The next start reads it, whatever the display.
  App next(platform);
  next.preferences.load(app->preferencesPath);
  platform.setDisplayScale(2.5);
  EXPECT_EQ(next.startScale(std::nullopt), 200);
  // --scale wins for one run and is not written.
  EXPECT_EQ(next.startScale(150), 150);
  EXPECT_EQ(next.preferences.getInt(kBoardScaleKey, 0, 0, 1000), 200);
}

TEST_F(BoardScale, WithoutAChoiceTheDisplayPicksTheNearestSize) {
  struct Case {
    std::string preferences;
    double display;
    std::optional<int> commandLine;
    int want;
  };
  const Case cases[] = {
      {"", 1.0, std::nullopt, 100},
      {"", 1.5, std::nullopt, 150},
      {"", 2.0, std::nullopt, 200},
      {"", 1.9, std::nullopt, 200},
      {"", 3.0, std::nullopt, 250},
      {"", 0.75, std::nullopt, 100},
      {"", 0.0, std::nullopt, 100},
      {"", std::nan(""), std::nullopt, 100},
      {"", 2.0, 100, 100},
      {"board_scale=150\n", 2.0, std::nullopt, 150},
      {"board_scale=250\n", 1.0, 100, 100},
      // A value that is not an offered size counts as no choice.
      {"board_scale=175\n", 2.0, std::nullopt, 200},
      {"board_scale=big\n", 1.5, std::nullopt, 150},
      {"board_scale=-100\n", 1.0, std::nullopt, 100},
      {"board_scale=150\n", 1.0, 120, 150},
  };
  for (const Case& c : cases) {
    App a(platform);
    a.preferences.parse(c.preferences);
    platform.setDisplayScale(c.display);
    EXPECT_EQ(a.startScale(c.commandLine), c.want) << c.preferences << " display " << c.display
                                                   << " command line " << c.commandLine.value_or(0);
  }
}

TEST_F(BoardScale, ScaledLengthsAreRoundedAndClassicAtOneHundred) {
  const BoardGeometry classic;
  const BoardGeometry at100 = boardGeometry(100);
  EXPECT_EQ(at100.cell, classic.cell);
  EXPECT_EQ(at100.cellsLeft, 64);
  EXPECT_EQ(at100.cellsTop, 54);
  EXPECT_EQ(at100.hitTop, 56);
  EXPECT_EQ(at100.pictureWidth, 340);
  EXPECT_EQ(mainWindowWidth(100), kMainWindowWidth);
  EXPECT_EQ(mainWindowHeight(100), kMainWindowHeight);
  EXPECT_EQ(scaled(335, 150), 503);  // 502.5 rounds up
  EXPECT_EQ(scaled(13, 150), 20);
  EXPECT_EQ(scaled(-3, 150), -5);
  EXPECT_EQ(scaled(1, 250), 3);
  for (int percent : kBoardScales) {
    const BoardGeometry g = boardGeometry(percent);
    // Cells stay whole pixels, so the board is exactly eight of them.
    EXPECT_EQ(g.cell * 100, 32 * percent);
    EXPECT_EQ(g.cellsRight() - g.cellsLeft, 8 * g.cell);
    // The playing area lies inside the board picture.
    EXPECT_GT(g.cellsLeft, g.pictureLeft);
    EXPECT_LT(g.cellsRight() + g.gridLine, g.pictureLeft + g.pictureWidth);
    EXPECT_LT(g.cellsBottom() + g.gridLine, g.pictureTop + g.pictureHeight);
    EXPECT_EQ(nearestBoardScale(percent / 100.0), percent);
  }
}

}  // namespace
}  // namespace vantel
