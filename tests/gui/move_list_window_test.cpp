// Edit "Paste Move List" in the real window: Ctrl+Shift+V (the menu's
// shortcut, which the toolkit must tell apart from Ctrl+V) reads a short
// move list offered by another program through the X clipboard, and a
// text that is not a move list leaves the game alone with a message.
#include <gtest/gtest.h>

#include <string>

#include "records/settings_file.h"
#include "tests/gui/gui_session.h"
#include "tests/gui/x_clipboard.h"

namespace vantel::gui {
namespace {

constexpr int kInfoBox = 112;

Settings fastSettings() {
  Settings s;
  s.levelDepth = 1;
  s.ttSizeIndex = 0;
  s.animationSpeed = 0;
  return s;
}

bool startsWith(const std::string& text, const std::string& head) {
  return text.compare(0, head.size(), head) == 0;
}

TEST(MoveListWindowTest, CtrlShiftVPastesAShortMoveListAndRefusesOtherText) {
  GuiSession gui(fastSettings());
  ASSERT_TRUE(gui.started());
  {
    // Black to move after it: the computer (White) waits for the person.
    ClipboardOwner other("1. f5 d6 2. c3 d3");
    ASSERT_TRUE(other.owning());
    // Ctrl+V wants a longer transcript and finds none.
    gui.key("ctrl+v");
    ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
      return s.panelText(kInfoBox) == "No Transcript Found. 1";
    })) << gui.state().panelText(kInfoBox);
    EXPECT_EQ(gui.state().recordedMoves(), 0);
    gui.key("ctrl+shift+v");
    ASSERT_TRUE(gui.waitFor([](const ProgramState& s) { return s.get("moves") == "f5d6c3d3"; }))
        << gui.state().get("moves") << " / " << gui.state().panelText(kInfoBox);
    const ProgramState s = gui.state();
    EXPECT_EQ(s.moveNumber(), 4);
    EXPECT_TRUE(startsWith(s.panelText(kInfoBox), "Move list read: 4 moves."))
        << s.panelText(kInfoBox);
  }
  {
    ClipboardOwner other("f5 d6 and so on");
    ASSERT_TRUE(other.owning());
    gui.key("ctrl+shift+v");
    ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
      return startsWith(s.panelText(kInfoBox), "Not a move list: unexpected \"and\"");
    })) << gui.state().panelText(kInfoBox);
    EXPECT_EQ(gui.state().get("moves"), "f5d6c3d3");
    EXPECT_EQ(gui.state().moveNumber(), 4);
  }
}

}  // namespace
}  // namespace vantel::gui
