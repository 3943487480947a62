// A running window program for the window tests: started in a fresh working
// directory with chosen settings, driven with xdotool (clicks, drags, keys,
// typing) and watched through its state file and the screen's pixels.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/game/current_game.h"

namespace vantel::gui {

// The program's state file, item by item ("board", "move", "text 112", ...).
struct ProgramState {
  std::map<std::string, std::string> items;

  std::string get(const std::string& key) const;
  // The 64 squares a1..h8 as '-', 'O' (white), 'X' (black).
  std::string squares() const;
  char square(const std::string& name) const;  // "d3"
  char sideToMove() const;                     // 'X' or 'O'
  int moveNumber() const;
  int recordedMoves() const;
  int setupState() const { return std::stoi(get("setup")); }
  std::string panelText(int id) const;
  // x0 y0 x1 y1 on the screen.
  std::vector<int> rect(const std::string& key) const;
};

struct Pixel {
  int r = 0, g = 0, b = 0;
};
// Empty felt, a disc, or the pale legal-move mark.
enum class CellLook { Empty, White, Black, Mark, Other };
CellLook classify(Pixel p);
const char* lookName(CellLook look);

// A window manager on the test's virtual display, for the tests that need
// what a desktop gives a window: a frame with a title bar around it and a
// work area. Started by the constructor, which waits until it manages the
// screen; ended with the object. Not running when no window manager is
// installed (the test then skips).
class WindowManager {
 public:
  WindowManager();
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

class GuiSession {
 public:
  // Writes `settings` to the working directory's settings file first; the
  // program gets `moreArgs` after its --workdir.
  explicit GuiSession(const Settings& settings, const std::vector<std::string>& moreArgs = {});
  // Starts the program from a fresh folder `root()` with these arguments
  // (after its --state-file option); no settings file is written. With
  // `holdMessageBoxes` the start stops at the first start-up message box and
  // leaves it open; finishStart() answers it and waits for the window.
  explicit GuiSession(const std::vector<std::string>& args, bool holdMessageBoxes = false);
  ~GuiSession();
  GuiSession(const GuiSession&) = delete;
  GuiSession& operator=(const GuiSession&) = delete;

  // Waits until the window is up (dismissing start-up message boxes).
  bool started() const { return started_; }
  // Answers the start-up message boxes and waits until the window is up.
  bool finishStart();
  // An "Error" message box is open.
  bool messageBoxShown() const;
  // How many different "Error" message boxes were answered so far.
  int messageBoxesDismissed() const { return static_cast<int>(dismissedBoxes_.size()); }
  const std::string& workDir() const { return workDir_; }
  // The program's process id (-1 once it has ended and been waited for).
  pid_t pid() const { return pid_; }
  // The fresh folder of the session (the working directory unless the
  // arguments chose another); the program starts in it.
  const std::string& root() const { return root_; }

  ProgramState state() const;
  // Polls the state until `ok` holds; false after the timeout.
  bool waitFor(const std::function<bool(const ProgramState&)>& ok,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

  // Mouse and keys; positions are in the main window's client pixels.
  void moveTo(int x, int y);
  void click(int x, int y, int button = 1);
  void press(int button);
  void release(int button);
  void keyDown(const std::string& keysym);
  void keyUp(const std::string& keysym);
  void key(const std::string& keysym);
  void type(const std::string& text);
  // Waits until the program has ended by itself; its exit status, or -1 when
  // it still runs after the timeout.
  int waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(20));

  // Clicks the middle of a panel control.
  void clickControl(int id);

  // Client pixel of a display cell's centre (cell 0..7, 0..7 as drawn), on
  // the classic board and at a board size in percent.
  static int cellCentreX(int i) { return 64 + 32 * i + 16; }
  static int cellCentreY(int j) { return 54 + 32 * j + 16; }
  static int cellCentreX(int i, int percent);
  static int cellCentreY(int j, int percent);

  // The screen's pixel at a client position, and what the cell there shows.
  // Read from a picture of the window taken once the window has had time to
  // paint after the latest input or state change.
  Pixel pixel(int x, int y) const;
  CellLook cellLook(int i, int j) const;
  CellLook cellLook(int i, int j, int percent) const;
  // Saves the main window (client area and panel) as a PNG.
  bool screenshot(const std::string& path) const;
  // Saves the screen's top-left `width` x `height` pixels (every window on
  // it) as a PNG.
  bool screenshotOfScreen(const std::string& path, int width, int height) const;
  // Whether a window whose title matches the regular expression is shown.
  bool windowShown(const std::string& titlePattern) const;

 private:
  void xdotool(const std::string& args) const;
  // The window's pixels (frame with menu bar), taken after a settling pause.
  struct Capture {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> rgba;
  };
  const Capture& capture() const;
  void dismissMessageBoxes() const;
  // Takes the window's place and size from the state file again (a board
  // size change resizes the window).
  void refreshPlacement() const;
  void start(const std::vector<std::string>& args);
  bool makeRoot();

  std::string root_;
  std::string workDir_;
  std::string stateFile_;
  pid_t pid_ = -1;
  bool started_ = false;
  bool holdMessageBoxes_ = false;
  mutable int clientX_ = 0;
  mutable int clientY_ = 0;
  mutable std::vector<int> window_;
  mutable std::optional<Capture> capture_;        // dropped by every input and wait
  mutable std::set<std::string> dismissedBoxes_;  // window ids of the boxes answered
  int pointerX_ = -1;  // where the pointer was last moved, in client pixels
  int pointerY_ = -1;
};

}  // namespace vantel::gui
