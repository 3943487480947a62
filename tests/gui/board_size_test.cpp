// The board sizes in the real window: the same game shown at 100% and, after
// Options > Board Size > 200%, at twice the size — the window, the panel's
// controls and the cells all grow, clicks still reach their squares, and the
// choice is remembered; `--scale` holds for one run only, and a smaller size
// shrinks the window back; on a screen too small for a size the menu greys it
// out and the start gives way to the largest size that fits. The pictures of both sizes are saved
// as screenshot-100.png and screenshot-200.png (the README's pictures; scripts/take_screenshots.sh
// copies them to docs/).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "base/file_io.h"
#include "engine/board/game_board.h"
#include "records/preferences.h"
#include "records/settings_file.h"
#include "tests/gui/gui_session.h"

namespace vantel::gui {
namespace {

constexpr int kInfoBox = 112;
constexpr int kMoveCounter = 120;

Settings fastSettings() {
  Settings s;
  s.levelDepth = 1;  // the computer answers at once
  s.ttSizeIndex = 0;
  s.animationSpeed = 1;
  return s;
}

std::string screenshotPath(const std::string& name) {
  return std::string(VANTEL_SCREENSHOT_DIR) + "/" + name + ".png";
}

// Whether the display cells at a board size show the discs of the program's
// board (orientation 0); with `report`, each cell that does not is a failure.
bool cellsShow(const GuiSession& gui, const ProgramState& s, int percent, bool report) {
  bool all = true;
  for (int sq = 0; sq < 64; ++sq) {
    const char c = s.squares()[static_cast<size_t>(sq)];
    const CellLook want = c == 'X' ? CellLook::Black : c == 'O' ? CellLook::White : CellLook::Empty;
    const CellLook seen = gui.cellLook(sq % 8, sq / 8, percent);
    all = all && seen == want;
    if (report) {
      EXPECT_EQ(lookName(seen), std::string(lookName(want)))
          << "square " << squareName(sq) << " at " << percent << "%";
    }
  }
  return all;
}

// The screen may lag behind the program's state (a menu still closing, a
// paint on a busy machine): the cells are looked at again for a few seconds
// before they are judged.
void expectCellsShow(GuiSession& gui, int percent) {
  for (int attempt = 0; attempt < 12; ++attempt) {
    if (cellsShow(gui, gui.state(), percent, false)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    gui.waitFor([](const ProgramState&) { return true; });  // a fresh picture
  }
  cellsShow(gui, gui.state(), percent, true);
}

bool settled(const ProgramState& s) {
  return s.sideToMove() == 'X' && s.get("thinking") == "0" && s.get("animation") == "-1";
}

// Black (the person) plays its first legal move by clicking its cell at the
// board size; the computer answers.
void playOneRound(GuiSession& gui, int percent) {
  const ProgramState s = gui.state();
  GameBoard board{};
  for (int i = 0; i < 64; ++i) {
    const char c = s.squares()[static_cast<size_t>(i)];
    board[i] = static_cast<uint8_t>(c == 'X' ? kBlack : c == 'O' ? kWhite : kEmpty);
  }
  board[64] = kBlack;
  int move = -1;
  for (int sq = 0; sq < 64 && move < 0; ++sq)
    if (isLegalMove(sq % 8, sq / 8, board, kBlack)) move = sq;
  ASSERT_GE(move, 0);
  const int before = s.recordedMoves();
  gui.click(GuiSession::cellCentreX(move % 8, percent), GuiSession::cellCentreY(move / 8, percent));
  ASSERT_TRUE(gui.waitFor([before](const ProgramState& s) {
    return s.recordedMoves() >= before + 2 && settled(s);
  })) << gui.state().get("moves");
  EXPECT_EQ(gui.state().get("moves").substr(static_cast<size_t>(2 * before), 2), squareName(move));
}

int width(const std::vector<int>& r) { return r[2] - r[0]; }
int height(const std::vector<int>& r) { return r[3] - r[1]; }

std::string preferencesText(const GuiSession& gui) {
  auto bytes = readWholeFile(gui.workDir() + "/" + kPreferencesFileName);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST(BoardSizeTest, GameShownAtClassicAndDoubleSizeAndTheChoiceIsRemembered) {
  GuiSession gui(fastSettings());
  ASSERT_TRUE(gui.started());
  // No size chosen yet: the virtual display's scale is 1, so the classic size.
  ASSERT_EQ(gui.state().get("scale"), "100");
  for (int round = 0; round < 3; ++round) playOneRound(gui, 100);
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.panelText(kMoveCounter) == "Move 6 of 6";
  })) << gui.state().panelText(kMoveCounter);
  ProgramState s = gui.state();
  expectCellsShow(gui, 100);
  const std::vector<int> window100 = s.rect("window");
  const std::vector<int> infoBox100 = s.rect("control " + std::to_string(kInfoBox));
  EXPECT_TRUE(gui.screenshot(screenshotPath("screenshot-100")));

  // Options > Board Size > 200%, from the keyboard.
  gui.key("alt+o");
  gui.key("z");
  gui.key("Down");
  gui.key("Down");
  gui.key("Return");
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) { return s.get("scale") == "200"; }))
      << gui.state().get("scale");
  // The window and the panel's controls are twice their classic size.
  ASSERT_TRUE(gui.waitFor(
      [&](const ProgramState& s) { return width(s.rect("window")) > width(window100) * 19 / 10; }));
  s = gui.state();
  const std::vector<int> window200 = s.rect("window");
  const std::vector<int> infoBox200 = s.rect("control " + std::to_string(kInfoBox));
  EXPECT_NEAR(width(window200), 2 * width(window100), width(window100) / 20);
  EXPECT_NEAR(height(window200), 2 * height(window100), height(window100) / 20);
  EXPECT_NEAR(width(infoBox200), 2 * width(infoBox100), 4);
  EXPECT_NEAR(height(infoBox200), 2 * height(infoBox100), 4);
  // The same game, drawn at the new size.
  EXPECT_EQ(s.get("moves").size(), 12u);
  expectCellsShow(gui, 200);
  EXPECT_TRUE(gui.screenshot(screenshotPath("screenshot-200")));

  // Clicks at the new size reach their squares.
  playOneRound(gui, 200);
  expectCellsShow(gui, 200);

  // The choice is in the preferences at once, and outlives the program.
  EXPECT_NE(preferencesText(gui).find("board_scale=200"), std::string::npos)
      << preferencesText(gui);
  gui.key("alt+f");
  gui.key("x");
  ASSERT_EQ(gui.waitForExit(), 0);
  EXPECT_NE(preferencesText(gui).find("board_scale=200"), std::string::npos)
      << preferencesText(gui);
}

TEST(BoardSizeTest, ScaleOptionIsNotRememberedAndTheMenuShrinksTheWindowBack) {
  GuiSession gui(fastSettings(), {"--scale", "200"});
  ASSERT_TRUE(gui.started());
  ASSERT_EQ(gui.state().get("scale"), "200");
  const std::vector<int> window200 = gui.state().rect("window");
  playOneRound(gui, 200);
  expectCellsShow(gui, 200);
  EXPECT_EQ(preferencesText(gui).find("board_scale"), std::string::npos) << preferencesText(gui);

  // Options > Board Size > 100%: the classic window again, clicks at its cells.
  gui.key("alt+o");
  gui.key("z");
  gui.key("Return");
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) { return s.get("scale") == "100"; }))
      << gui.state().get("scale");
  ASSERT_TRUE(gui.waitFor(
      [&](const ProgramState& s) { return width(s.rect("window")) < width(window200) * 6 / 10; }));
  const std::vector<int> window100 = gui.state().rect("window");
  EXPECT_NEAR(2 * width(window100), width(window200), width(window100) / 20);
  EXPECT_NEAR(2 * height(window100), height(window200), height(window100) / 20);
  expectCellsShow(gui, 100);
  playOneRound(gui, 100);
  expectCellsShow(gui, 100);

  // Only the menu's choice is remembered.
  gui.key("alt+f");
  gui.key("x");
  ASSERT_EQ(gui.waitForExit(), 0);
  EXPECT_NE(preferencesText(gui).find("board_scale=100"), std::string::npos)
      << preferencesText(gui);
}

TEST(BoardSizeTest, SizesThatDoNotFitTheScreenAreGreyedOut) {
  // 250% was chosen on a larger screen; this one is 1600 pixels wide, and
  // the window at 250% is 1700. A desktop's frame where a window manager is
  // installed.
  WindowManager windowManager;
  char pattern[] = "/tmp/vantel-gui-sizes-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  ASSERT_TRUE(
      writeFileAtomically(dir + "/" + kSettingsFileName, encodeSettingsFile(fastSettings(), "")));
  ASSERT_TRUE(writeFileAtomically(dir + "/" + kPreferencesFileName, "board_scale=250\n"));
  {
    GuiSession gui({"--workdir", dir});
    ASSERT_TRUE(gui.started());
    // The start gives way to the largest size that fits, and the menu greys
    // out the one that does not.
    ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
      return s.get("sizes") == "100:1 150:1 200:1 250:0";
    })) << gui.state().get("sizes")
        << " work area " << gui.state().get("workarea");
    EXPECT_EQ(gui.state().get("scale"), "200");
    // The whole window lies in the work area (its place may lag a moment
    // behind a move the window manager makes).
    EXPECT_TRUE(gui.waitFor([](const ProgramState& s) {
      const std::vector<int> window = s.rect("window"), work = s.rect("workarea");
      return window[0] >= work[0] && window[1] >= work[1] && window[2] <= work[2] &&
             window[3] <= work[3];
    })) << gui.state().get("window")
        << " in " << gui.state().get("workarea");
    expectCellsShow(gui, 200);
    playOneRound(gui, 200);
    gui.key("alt+f");
    gui.key("x");
    ASSERT_EQ(gui.waitForExit(), 0);
    // The choice made on the larger screen is kept for it.
    auto bytes = readWholeFile(dir + "/" + kPreferencesFileName);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_NE(std::string(bytes->begin(), bytes->end()).find("board_scale=250"), std::string::npos);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace vantel::gui
