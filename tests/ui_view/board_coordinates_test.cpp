// The coordinates drawn beside the board must name the squares that clicks on
// the cells below and to the right of them reach, in every orientation.
#include "ui/board_coordinates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "platform/headless/headless_platform.h"
#include "ui/app.h"
#include "ui/ids.h"

namespace vantel {
namespace {

class BoardCoordinates : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EngineInitOptions options;
    options.bookPath.clear();
    options.weightsPath.clear();
    options.phasedModelPath.clear();
    initEngine(options);
  }
  void SetUp() override {
    app = std::make_unique<App>(platform);
    app->engine().table.allocateTable(0);
    ASSERT_TRUE(app->openWindow());
  }
  void TearDown() override { app.reset(); }

  // The square a click on the centre of display cell (i, j) reaches.
  int squareOfCell(int i, int j) const { return app->squareAt(64 + 32 * i + 16, 56 + 32 * j + 14); }

  // Whether `label` names `square`: its letter is the square's column or its
  // digit the square's row.
  static bool names(char label, int square) {
    return label >= 'a' ? label - 'a' == square % 8 : label - '1' == square / 8;
  }

  HeadlessPlatform platform;
  std::unique_ptr<App> app;
};

TEST_F(BoardCoordinates, LabelsNameTheCellsBesideThemInEveryOrientation) {
  for (int orientation = 0; orientation < 4; ++orientation) {
    app->settings.boardOrientation = orientation;
    const auto labels = coordinateLabels(orientation);
    std::string top, left;
    for (int k = 0; k < 8; ++k) {
      top += labels[static_cast<size_t>(k)].text;
      left += labels[static_cast<size_t>(8 + k)].text;
      for (int other = 0; other < 8; ++other) {
        EXPECT_TRUE(names(labels[static_cast<size_t>(k)].text, squareOfCell(k, other)))
            << "orientation " << orientation << ", column " << k;
        EXPECT_TRUE(names(labels[static_cast<size_t>(8 + k)].text, squareOfCell(other, k)))
            << "orientation " << orientation << ", row " << k;
      }
    }
    // Each side shows one full set of coordinates.
    std::string sortedTop = top, sortedLeft = left;
    std::sort(sortedTop.begin(), sortedTop.end());
    std::sort(sortedLeft.begin(), sortedLeft.end());
    EXPECT_TRUE((sortedTop == "abcdefgh" && sortedLeft == "12345678") ||
                (sortedTop == "12345678" && sortedLeft == "abcdefgh"))
        << top << " / " << left;
  }
}

TEST_F(BoardCoordinates, LabelsStayOutsideTheCells) {
  for (const CoordinateLabel& label : coordinateLabels(0)) {
    const bool above = label.y + 16 <= 54 && label.x >= 64 && label.x + 16 <= 320;
    const bool leftOf = label.x + 16 <= 64 && label.y >= 54 && label.y + 16 <= 310;
    EXPECT_TRUE(above || leftOf) << label.text;
    // Inside the board picture drawn at (22, 13), 340 x 335.
    EXPECT_GE(label.x, 22);
    EXPECT_GE(label.y, 13);
  }
}

TEST_F(BoardCoordinates, TurningTheBoardRedrawsTheLabels) {
  platform.paint();
  for (int turn = 1; turn <= 4; ++turn) {
    platform.command(ids::kBoardOrientation);
    const int orientation = turn % 4;
    ASSERT_EQ(app->settings.boardOrientation, orientation);
    for (const CoordinateLabel& label : coordinateLabels(orientation))
      EXPECT_EQ(platform.canvas().bitmapAt(label.x, label.y), std::string("label") + label.text)
          << "orientation " << orientation;
  }
  // Orientation 2: h and 8 at the top left.
  platform.command(ids::kBoardOrientation);
  platform.command(ids::kBoardOrientation);
  const auto labels = coordinateLabels(2);
  EXPECT_EQ(platform.canvas().bitmapAt(labels[0].x, labels[0].y), "labelh");
  EXPECT_EQ(platform.canvas().bitmapAt(labels[8].x, labels[8].y), "label8");
}

}  // namespace
}  // namespace vantel
