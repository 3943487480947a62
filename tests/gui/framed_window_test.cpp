// The real window in a desktop's frame: with a window manager on the virtual
// display the window gets a title bar above its menu bar, as on a person's
// desktop, and still shows the whole score graph under the board at every
// board size — its frame along the bottom edge, the dark margin below it and
// the current move's mark are on the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <string>
#include <vector>

#include "platform/board_scale.h"
#include "records/settings_file.h"
#include "tests/gui/gui_session.h"
#include "ui/layout.h"
#include "ui/score_graph.h"

namespace vantel::gui {
namespace {

constexpr Rgb kGraphFrame = 0x5A5A5A;
constexpr Rgb kBackground = 0x444444;

Settings quietSettings() {
  Settings s;
  s.levelDepth = 1;
  s.ttSizeIndex = 0;
  s.animationSpeed = 0;
  return s;
}

Rgb rgb(Pixel p) { return static_cast<Rgb>((p.r << 16) | (p.g << 8) | p.b); }

int height(const std::vector<int>& r) { return r[3] - r[1]; }

TEST(FramedWindowTest, TheWholeScoreGraphShowsAtEverySize) {
  WindowManager windowManager;
  if (!windowManager.running()) GTEST_SKIP() << "no window manager installed";
  GuiSession gui(quietSettings());
  ASSERT_TRUE(gui.started());
  ASSERT_EQ(gui.state().get("scale"), "100");
  for (size_t i = 0; i < kBoardScales.size(); ++i) {
    const int percent = kBoardScales[i];
    SCOPED_TRACE(std::to_string(percent) + "%");
    // Options > Board Size, from the keyboard.
    gui.key("alt+o");
    gui.key("z");
    for (size_t down = 0; down < i; ++down) gui.key("Down");
    gui.key("Return");
    // The client area holds what the graph needs, in a window that the
    // window manager framed: a title bar above the menu bar. (The window's
    // place may lag a moment behind a move the window manager makes.)
    const int need = clientAreaNeeded(percent).height;
    ASSERT_TRUE(gui.waitFor([&](const ProgramState& s) {
      const std::vector<int> client = s.rect("client"), window = s.rect("window");
      return s.get("scale") == std::to_string(percent) && height(client) >= need &&
             client[1] - window[1] > 30 && client[3] <= window[3];
    })) << gui.state().get("scale")
        << " client " << gui.state().get("client") << " window " << gui.state().get("window");
    const ProgramState s = gui.state();

    const std::vector<int> graph = s.rect("graph");
    ASSERT_GE(graph.size(), 4u);
    const PixelRect area{graph[0], graph[1], graph[2], graph[3]};
    EXPECT_EQ(area.bottom, scoreGraphPlace(percent).bottom);
    const int x = (area.left + area.right) / 2;
    // The repaint after the resize may come a moment later on a busy machine.
    for (int tries = 0; tries < 50 && rgb(gui.pixel(x, area.bottom - 1)) != kGraphFrame; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(rgb(gui.pixel(x, area.bottom - 1)), kGraphFrame);
    EXPECT_EQ(rgb(gui.pixel(x, area.bottom + scaled(kClientMargin, percent) / 2)), kBackground);
    // At move 0 the current move is a red line at the graph's left end,
    // from its top to its bottom.
    const ScoreGraphGeometry geometry{area, 0};
    const Pixel mark = gui.pixel(geometry.inner().left, geometry.inner().bottom - 1);
    EXPECT_GT(mark.r, 0xC0);
    EXPECT_LT(mark.g, 0x40);
  }
}

}  // namespace
}  // namespace vantel::gui
