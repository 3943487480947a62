// The analysis in the real window: a loaded tournament game reviewed from
// the Game menu, then a position of it with Show Move Values on (kept in the
// preferences) — the values are drawn on the board and the reviewed graph
// under it, at 100% and at 200%. The pictures are saved as
// screenshot-analysis-100.png and screenshot-analysis-200.png (the README's
// pictures; scripts/take_screenshots.sh copies them to docs/).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "base/file_io.h"
#include "engine/board/board_text.h"
#include "engine/board/game_board.h"
#include "records/preferences.h"
#include "records/record_common.h"
#include "records/saved_game.h"
#include "records/settings_file.h"
#include "tests/gui/gui_session.h"

namespace vantel::gui {
namespace {

constexpr int kInfoBox = 112;
constexpr int kMoveCounter = 120;

// A tournament game (the first game of the WTHOR sample).
const char* kGame =
    "f5d6c3d3c4f4e3f3g4g5f6d2e6b5h4e7f7g6h5c5d8h3f2e2d7g3c1f1d1h6c2c8b8e8f8g7b6c6a5g2c7b7b4a7g8"
    "h8a8h7a6b3a4e1h1h2g1a3a2b1b2a1";

std::string screenshotPath(const std::string& name) {
  return std::string(VANTEL_SCREENSHOT_DIR) + "/" + name + ".png";
}

// Whether the board's cells show a pixel of the best move value's yellow.
bool bestValueDrawn(const GuiSession& gui, int percent) {
  const int cell = 32 * percent / 100;
  const int left = 64 * percent / 100, top = 54 * percent / 100;
  for (int y = top; y < top + 8 * cell; ++y)
    for (int x = left; x < left + 8 * cell; ++x) {
      const Pixel p = gui.pixel(x, y);
      if (p.r == 0xFF && p.g == 0xE0 && p.b == 0x40) return true;
    }
  return false;
}

TEST(AnalysisWindowTest, MoveValuesAndAReviewedGraphAtBothSizes) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("vantel-analysis-gui-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  Settings settings;
  settings.levelDepth = 4;  // 4 ply, 10 ply end
  settings.ttSizeIndex = 0;
  settings.animationSpeed = 0;
  ASSERT_TRUE(
      writeFileAtomically((dir / kSettingsFileName).string(), encodeSettingsFile(settings, "")));
  ASSERT_TRUE(writeFileAtomically((dir / kPreferencesFileName).string(),
                                  "show_move_values=1\nreview_exact_from=14\nreview_depth=4\n"));
  SavedGame game;
  const auto squares = parseMoveString(kGame);
  ASSERT_TRUE(squares);
  GameBoard board = initialBoard();
  ASSERT_TRUE(playMoveString(board, *squares, &game.moves));
  game.blackName = "Black";
  game.whiteName = "White";
  const std::string gamePath = (dir / "game.vt3").string();
  ASSERT_TRUE(writeFileAtomically(gamePath, encodeSavedGame(game)));

  GuiSession gui({"--workdir", dir.string(), gamePath});
  ASSERT_TRUE(gui.started());
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) { return s.recordedMoves() == 60; }));

  // Game > Review Game.
  gui.key("alt+g");
  gui.key("r");
  ASSERT_TRUE(gui.waitFor(
      [](const ProgramState& s) {
        return s.get("thinking") == "0" &&
               s.panelText(kInfoBox).find("Black: lost") != std::string::npos;
      },
      std::chrono::seconds(60)))
      << gui.state().panelText(kInfoBox);

  // Back to move 50 (ten empties: every move solved exactly).
  for (int i = 0; i < 10; ++i) gui.key("Prior");
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.panelText(kMoveCounter) == "Move 50 of 60";
  })) << gui.state().panelText(kMoveCounter);
  ASSERT_TRUE(gui.waitFor(
      [](const ProgramState& s) {
        return s.panelText(kInfoBox).find("Move values: exact (10 empties)") != std::string::npos;
      },
      std::chrono::seconds(60)))
      << gui.state().panelText(kInfoBox);
  // The pointer over a move of the graph names it in the graph's caption.
  gui.moveTo(273, 450);  // move 44
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  gui.waitFor([](const ProgramState&) { return true; });
  EXPECT_TRUE(bestValueDrawn(gui, 100));
  EXPECT_TRUE(gui.screenshot(screenshotPath("screenshot-analysis-100")));

  // Options > Board Size > 200%.
  gui.key("alt+o");
  gui.key("z");
  gui.key("Down");
  gui.key("Down");
  gui.key("Return");
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) { return s.get("scale") == "200"; }));
  gui.moveTo(546, 900);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  gui.waitFor([](const ProgramState&) { return true; });
  EXPECT_TRUE(bestValueDrawn(gui, 200));
  EXPECT_TRUE(gui.screenshot(screenshotPath("screenshot-analysis-200")));

  gui.key("alt+f");
  gui.key("x");
  EXPECT_EQ(gui.waitForExit(), 0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vantel::gui
