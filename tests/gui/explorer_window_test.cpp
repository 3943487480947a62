// The explorer's window on the real window system: Ctrl+E opens it beside
// the board with the folder kept in the preferences, it builds its index
// off the window thread (the board still takes moves), follows a move and
// closes again with Ctrl+E. The picture taken is the README's screenshot
// (scripts/take_screenshots.sh); VANTEL_EXPLORER_FOLDER names a larger
// folder of WTHOR files for it than the test's own sample.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "base/file_io.h"
#include "records/settings_file.h"
#include "tests/gui/gui_session.h"

namespace vantel::gui {
namespace {

namespace fs = std::filesystem;

TEST(ExplorerWindowTest, OpensBesideTheBoardFollowsAMoveAndCloses) {
  const fs::path dir =
      fs::temp_directory_path() / ("vantel-gui-explorer-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "work");
  const char* chosen = std::getenv("VANTEL_EXPLORER_FOLDER");
  const std::string folder =
      chosen != nullptr && *chosen != 0 ? chosen : std::string(VANTEL_FIXTURES_DIR) + "/wthor";
  std::ofstream(dir / "work" / "preferences.txt") << "explorer_folder=" << folder << "\n";
  Settings settings;
  settings.levelDepth = 1;  // the computer answers at once
  settings.ttSizeIndex = 0;
  settings.animationSpeed = 1;
  ASSERT_TRUE(writeFileAtomically((dir / "work" / kSettingsFileName).string(),
                                  encodeSettingsFile(settings, "")));
  ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  {
    GuiSession gui({"--workdir", (dir / "work").string()});
    ASSERT_TRUE(gui.started());
    gui.key("ctrl+e");
    ASSERT_TRUE(gui.waitFor([&](const ProgramState&) { return gui.windowShown("^Explorer - "); }));
    // The index is kept in the cache folder once built.
    ASSERT_TRUE(gui.waitFor(
        [&](const ProgramState&) {
          return fs::exists(dir / "cache") && !fs::is_empty(dir / "cache" / "vantel");
        },
        std::chrono::seconds(120)));
    gui.click(GuiSession::cellCentreX(5), GuiSession::cellCentreY(4));  // f5
    // The computer's answer, and time for its flips to end.
    ASSERT_TRUE(gui.waitFor([](const ProgramState& s) { return s.recordedMoves() == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_TRUE(gui.windowShown("^Explorer - "));
    EXPECT_TRUE(
        gui.screenshotOfScreen(std::string(VANTEL_SCREENSHOT_DIR) + "/explorer.png", 1360, 620));
    gui.key("ctrl+e");
    EXPECT_TRUE(gui.waitFor([&](const ProgramState&) { return !gui.windowShown("^Explorer - "); }));
  }
  ::unsetenv("XDG_CACHE_HOME");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vantel::gui
