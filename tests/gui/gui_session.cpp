// Starting, driving and watching the window program under a virtual display.
#include "tests/gui/gui_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/file_io.h"
#include "platform/board_scale.h"
#include "records/settings_file.h"
#include "resources/png_writer.h"

// Runs the program under test as a child process, drives it with xdotool commands and observes it
// through its state file and through pixels copied from the X screen. A session first makes its
// own folder, then spawns the program there and polls the state file until the client area has a
// size and the message loop runs. Input positions are client pixels, turned into screen positions
// with the placement last read from the state file. Pixel reads share one cached picture, which
// input and waits discard so that later reads see the new screen. Destruction ends the child
// before its folder is deleted.
extern char** environ;

namespace vantel::gui {

namespace {

// Undoes the escaping that keeps a panel text on one line of the state file. A backslash and the
// character after it become one character, so the four characters a\nb come out as three, and a
// doubled backslash as one. A lone backslash at the end is kept.
std::string unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      char c = text[++i];
      out += c == 'r' ? '\r' : c == 'n' ? '\n' : c;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string shellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Collects standard output only and drops the exit status. A command that cannot be started gives
// the same empty string as one that prints nothing.
std::string runAndRead(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

// ---------------------------------------------------------------- state

std::string ProgramState::get(const std::string& key) const {
  auto it = items.find(key);
  // A missing item reads as empty text, which the accessors below turn into their own fallback
  // values.
  return it == items.end() ? std::string() : it->second;
}

std::string ProgramState::squares() const {
  std::string b = get("board");
  // The fallback also has 64 characters, so square() can index the result before a board has been
  // written.
  return b.size() >= 64 ? b.substr(0, 64) : std::string(64, '?');
}

char ProgramState::square(const std::string& name) const {
  // Files count up from a and ranks from 1, eight squares to a rank: d3 is 3 + 8 * 2 = 19. The
  // name must lie within a1..h8; it is not checked here.
  int s = (name[0] - 'a') + 8 * (name[1] - '1');
  return squares()[static_cast<size_t>(s)];
}

char ProgramState::sideToMove() const {
  std::string b = get("board");
  // The side to move is at index 65, one place beyond the character that follows the 64 squares,
  // so the item needs at least 66 characters.
  return b.size() >= 66 ? b[65] : '?';
}

int ProgramState::moveNumber() const {
  std::istringstream in(get("move"));
  // Reading from an empty item fails before n is touched, so -1 means that no move item was there.
  int n = -1;
  in >> n;
  return n;
}

int ProgramState::recordedMoves() const {
  std::istringstream in(get("move"));
  // The item holds the current move and then the length of the record: "12 30" gives 30 here and
  // 12 in moveNumber(). With only one number r stays -1.
  int n = -1, r = -1;
  in >> n >> r;
  return r;
}

std::string ProgramState::panelText(int id) const {
  return unescape(get("text " + std::to_string(id)));
}

std::vector<int> ProgramState::rect(const std::string& key) const {
  std::istringstream in(get(key));
  // The result has four entries even when the item is missing. It is then all zeros, which callers
  // recognise by a right edge not beyond the left one.
  std::vector<int> r(4, 0);
  in >> r[0] >> r[1] >> r[2] >> r[3];
  return r;
}

CellLook classify(Pixel p) {
  // The felt is a middle green and the mark a pale green; a white disc is
  // bright and grey, a black one dark and grey.
  const int maxc = std::max({p.r, p.g, p.b}), minc = std::min({p.r, p.g, p.b});
  // Green is tested first, by its lead over red and blue: 60,130,70 is felt and 150,220,160 is the
  // mark. Such a colour spreads over more than 40 levels, so it could not pass the grey tests
  // below, which allow less than 30. A middle grey such as 120,120,120 fits none and ends as
  // Other.
  if (p.g > p.r + 40 && p.g > p.b + 20) return p.g < 170 ? CellLook::Empty : CellLook::Mark;
  if (maxc - minc < 30 && minc > 170) return CellLook::White;
  if (maxc - minc < 30 && maxc < 80) return CellLook::Black;
  return CellLook::Other;
}

const char* lookName(CellLook look) {
  switch (look) {
    case CellLook::Empty:
      return "empty";
    case CellLook::White:
      return "white";
    case CellLook::Black:
      return "black";
    case CellLook::Mark:
      return "mark";
    case CellLook::Other:
      break;
  }
  return "other";
}

// ---------------------------------------------------------------- window manager

WindowManager::WindowManager() {
  const std::string program = VANTEL_WINDOW_MANAGER;
  // pid_ stays -1, so running() is false and the test can skip.
  if (program.empty()) return;
  char pattern[] = "/tmp/vantel-wm-XXXXXX";
  // mkdtemp writes the final name over the X's, so the pattern has to be a writable array.
  if (mkdtemp(pattern) == nullptr) return;
  const std::string folder = pattern;
  const std::string flag = folder + "/started";
  // Openbox runs its start-up command once it manages the screen.
  std::vector<std::string> args = {program, "--startup", "touch " + shellQuoted(flag)};
  // These pointers refer into the strings of args, which must stay unchanged until the spawn has
  // returned.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // posix_spawn returns its error instead of setting errno, and pid_ is not to be relied on after
  // a failure, so it is put back to -1.
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // Waits up to 200 * 50 ms = 10 s for the flag file, and not at all when the spawn failed.
  for (int i = 0; i < 200 && pid_ > 0 && !std::filesystem::exists(flag); ++i) pause(50);
  if (pid_ > 0 && !std::filesystem::exists(flag)) {
    std::fprintf(stderr, "the window manager did not start\n");
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    // The child has been reaped; with -1 the destructor will not signal a process id the system
    // may have given to another process.
    pid_ = -1;
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

WindowManager::~WindowManager() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Reaps the child, so the next test starts with the screen free of this window manager.
  waitpid(pid_, nullptr, 0);
}

// ---------------------------------------------------------------- session

bool GuiSession::makeRoot() {
  // A failure leaves root_ empty, which keeps the constructors from starting anything and the
  // destructor from deleting anything.
  char pattern[] = "/tmp/vantel-gui-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return false;
  root_ = pattern;
  stateFile_ = root_ + "/state.txt";
  return true;
}

GuiSession::GuiSession(const Settings& settings, const std::vector<std::string>& moreArgs) {
  if (!makeRoot()) return;
  workDir_ = root_;
  // Has to come before start(), so that the settings are in place when the program begins.
  writeFileAtomically(workDir_ + "/" + kSettingsFileName, encodeSettingsFile(settings, ""));
  std::vector<std::string> args = {"--workdir", workDir_};
  args.insert(args.end(), moreArgs.begin(), moreArgs.end());
  start(args);
}

GuiSession::GuiSession(const std::vector<std::string>& args, bool holdMessageBoxes)
    : holdMessageBoxes_(holdMessageBoxes) {
  if (!makeRoot()) return;
  workDir_ = root_;
  // The program's own argument decides workDir_. With several --workdir options the last one
  // counts, and one without a value after it is passed over. A folder outside root_ is left in
  // place by the destructor.
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--workdir") workDir_ = args[i + 1];
  start(args);
}

void GuiSession::start(const std::vector<std::string>& programArgs) {
  std::string program = VANTEL_PROGRAM;
  std::vector<std::string> args = {program, "--state-file", stateFile_};
  args.insert(args.end(), programArgs.begin(), programArgs.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // In a sanitizer build the window toolkit's own caches, kept until the
  // process ends, would count as leaks: the program's leak check is off.
  std::vector<std::string> env;
  bool asanSet = false;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string v = *e;
    // A match at position 0 means the variable starts with this name. Options already set are kept
    // and the new one follows after a colon. The change is made in a copy, so the test's own
    // environment stays as it was.
    if (v.rfind("ASAN_OPTIONS=", 0) == 0) {
      v += ":detect_leaks=0";
      asanSet = true;
    }
    env.push_back(v);
  }
  if (!asanSet) env.push_back("ASAN_OPTIONS=detect_leaks=0");
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The change of folder happens in the child only; the test process keeps its current directory.
  posix_spawn_file_actions_addchdir_np(&actions, root_.c_str());
  const int failed =
      posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    pid_ = -1;
    return;
  }

  if (holdMessageBoxes_) {
    // Stop at the first message box and leave it open.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline && !messageBoxShown()) pause(100);
    // started() is still false here, also when no box appeared within the 30 seconds. The caller
    // has to go on with finishStart().
    return;
  }
  finishStart();
}

bool GuiSession::messageBoxShown() const {
  // xdotool prints one window id per match, so any output means that a box is open.
  return !runAndRead(std::string(VANTEL_XDOTOOL) + " search --name '^Error$' 2>/dev/null").empty();
}

bool GuiSession::finishStart() {
  // Up when the message loop runs; message boxes of the start-up (a missing
  // book or weight archive) are answered meanwhile.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    ProgramState s = state();
    std::vector<int> client = s.rect("client");
    // Both are needed: a rectangle with a width shows that the window has been placed, and the
    // running flag that it handles events.
    if (client[2] > client[0] && s.get("running") == "1") {
      clientX_ = client[0];
      clientY_ = client[1];
      window_ = s.rect("window");
      started_ = true;
      break;
    }
    dismissMessageBoxes();
    pause(200);
  }
  // Give the window the keyboard focus, as a window manager would.
  if (started_) xdotool("search --name '^Vantel 3\\.5' windowfocus --sync");
  // Let the first paint and a few ticks happen.
  pause(400);
  return started_;
}

// Asks the program to end, allows it 50 * 20 ms = 1 s and then kills it. The folder goes last,
// when the child can no longer write into it. After waitForExit() has reaped the child, pid_ is -1
// and no signal is sent.
GuiSession::~GuiSession() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      pause(20);
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  if (!root_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
}

int GuiSession::waitForExit(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      // A normal end gives the exit status, a signal 128 plus its number, so a segmentation fault
      // (11) reads as 139.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    pause(50);
  }
  return -1;
}

void GuiSession::dismissMessageBoxes() const {
  std::istringstream ids(
      runAndRead(std::string(VANTEL_XDOTOOL) + " search --name '^Error$' 2>/dev/null"));
  std::string id;
  while (ids >> id) {
    // A box that is still closing can turn up in the next search as well; the set counts its id
    // once.
    dismissedBoxes_.insert(id);
    xdotool("windowfocus --sync " + id + " key Return");
  }
}

// Reads the file afresh on each call. A file not yet written gives a state without items, lines
// without a space are skipped, and of two lines with the same key the later one stays.
ProgramState GuiSession::state() const {
  ProgramState s;
  std::ifstream in(stateFile_);
  std::string line;
  while (std::getline(in, line)) {
    size_t sp = line.find(' ');
    if (sp == std::string::npos) continue;
    std::string key = line.substr(0, sp), rest = line.substr(sp + 1);
    // Items with a number: "text 112 ...", "control 112 ...", "comment 3 ...".
    if (key == "text" || key == "control" || key == "comment") {
      size_t sp2 = rest.find(' ');
      std::string num = sp2 == std::string::npos ? rest : rest.substr(0, sp2);
      // The number joins the key: "text 112 Discs : 2" is stored under "text 112" with the value
      // "Discs : 2".
      key += " " + num;
      rest = sp2 == std::string::npos ? std::string() : rest.substr(sp2 + 1);
    }
    s.items[key] = rest;
  }
  return s;
}

bool GuiSession::waitFor(const std::function<bool(const ProgramState&)>& ok,
                         std::chrono::milliseconds timeout) {
  // The condition waited for usually changes the screen, so a picture taken earlier must not serve
  // later pixel reads.
  capture_.reset();
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ok(state())) return true;
    pause(50);
  }
  // One last look after the deadline catches a change during the final pause, and makes sure ok is
  // tried even with a timeout of zero.
  return ok(state());
}

// The arguments reach the shell as they are, so free text must go through shellQuoted() first, as
// type() does. A failure is only reported on standard error; callers notice it by the state not
// changing.
void GuiSession::xdotool(const std::string& args) const {
  capture_.reset();
  std::string command = std::string(VANTEL_XDOTOOL) + " " + args + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "xdotool %s failed\n", args.c_str());
}

void GuiSession::refreshPlacement() const {
  if (!started_) return;
  const ProgramState s = state();
  const std::vector<int> client = s.rect("client");
  const std::vector<int> window = s.rect("window");
  // An empty rectangle, as from a missing item, must not replace the last good placement.
  if (client[2] <= client[0] || window[2] <= window[0]) return;
  clientX_ = client[0];
  clientY_ = client[1];
  window_ = window;
}

void GuiSession::moveTo(int x, int y) {
  refreshPlacement();
  // A synchronous move to where the pointer already is would wait for a
  // motion that never comes.
  if (x == pointerX_ && y == pointerY_) return;
  pointerX_ = x;
  pointerY_ = y;
  // Client to screen: with the client area at 100, x = 5 goes to 105. A negative y reaches the
  // menu bar above the client area.
  xdotool("mousemove --sync " + std::to_string(clientX_ + x) + " " + std::to_string(clientY_ + y));
  // The window system delivers only the latest of several quick moves; a
  // short pause lets each one arrive, as a person's steady drag does.
  pause(30);
}

void GuiSession::click(int x, int y, int button) {
  moveTo(x, y);
  xdotool("click " + std::to_string(button));
  pause(60);
}

// Acts wherever the pointer is, so moveTo() comes first, and each press needs its release() or the
// button stays down for later input.
void GuiSession::press(int button) { xdotool("mousedown " + std::to_string(button)); }
void GuiSession::release(int button) { xdotool("mouseup " + std::to_string(button)); }
void GuiSession::keyDown(const std::string& keysym) { xdotool("keydown " + keysym); }
void GuiSession::keyUp(const std::string& keysym) { xdotool("keyup " + keysym); }
void GuiSession::key(const std::string& keysym) {
  xdotool("key " + keysym);
  pause(60);
}
void GuiSession::type(const std::string& text) {
  xdotool("type --delay 20 " + shellQuoted(text));
  pause(60);
}

void GuiSession::clickControl(int id) {
  std::vector<int> r = state().rect("control " + std::to_string(id));
  // The state file gives controls in screen pixels while click() takes client pixels, so the
  // client origin is subtracted here and added back in moveTo(). The control must be listed in the
  // state file.
  click((r[0] + r[2]) / 2 - clientX_, (r[1] + r[3]) / 2 - clientY_);
}

// Takes the picture on the first read after an input or wait and then reuses it, so checks of many
// cells cost one pause and see the same moment. The reference holds only until the next input or
// wait.
const GuiSession::Capture& GuiSession::capture() const {
  if (capture_) return *capture_;
  // The program draws into its off-screen copy at once and onto the screen
  // at the next paint: give the window time to paint.
  pause(250);
  refreshPlacement();
  Capture c;
  if (window_.size() == 4 && window_[2] > window_[0]) {
    c.left = window_[0];
    c.top = window_[1];
    c.width = window_[2] - window_[0];
    c.height = window_[3] - window_[1];
  }
  if (Display* d = XOpenDisplay(nullptr)) {
    // Copies from the root window, so the picture shows what is on the screen there, including
    // anything lying over the window. The X server refuses a rectangle that reaches beyond the
    // screen.
    XImage* image = c.width > 0 ? XGetImage(d, DefaultRootWindow(d), c.left, c.top, c.width,
                                            c.height, AllPlanes, ZPixmap)
                                : nullptr;
    if (image != nullptr) {
      c.rgba.resize(static_cast<size_t>(c.width * c.height * 4));
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
          unsigned long v = XGetPixel(image, x, y);
          uint8_t* q = &c.rgba[static_cast<size_t>((y * c.width + x) * 4)];
          // The shifts take a pixel as 0xRRGGBB: 0x1E8040 becomes 30, 128, 64.
          q[0] = static_cast<uint8_t>((v >> 16) & 255);
          q[1] = static_cast<uint8_t>((v >> 8) & 255);
          q[2] = static_cast<uint8_t>(v & 255);
          q[3] = 255;
        }
      XDestroyImage(image);
    }
    XCloseDisplay(d);
  }
  // A failed copy is marked by a size of zero, which pixel() and screenshot() test before they
  // touch the data.
  if (c.rgba.empty()) c.width = c.height = 0;
  capture_ = std::move(c);
  return *capture_;
}

Pixel GuiSession::pixel(int x, int y) const {
  const Capture& c = capture();
  // The picture begins at the window's frame, not at its client area: with the client at 104 and
  // the frame at 100, x = 10 is column 14.
  const int cx = clientX_ + x - c.left, cy = clientY_ + y - c.top;
  // Outside the picture the answer is the default 0,0,0, which classify() reports as Black.
  if (cx < 0 || cy < 0 || cx >= c.width || cy >= c.height) return {};
  const uint8_t* q = &c.rgba[static_cast<size_t>((cy * c.width + cx) * 4)];
  return {q[0], q[1], q[2]};
}

CellLook GuiSession::cellLook(int i, int j) const {
  return classify(pixel(cellCentreX(i), cellCentreY(j)));
}

int GuiSession::cellCentreX(int i, int percent) {
  const BoardGeometry g = boardGeometry(percent);
  // The corner of the cell plus half its size, both taken from the geometry at this board size.
  return g.cellX(i) + g.cell / 2;
}

int GuiSession::cellCentreY(int j, int percent) {
  const BoardGeometry g = boardGeometry(percent);
  return g.cellY(j) + g.cell / 2;
}

CellLook GuiSession::cellLook(int i, int j, int percent) const {
  return classify(pixel(cellCentreX(i, percent), cellCentreY(j, percent)));
}

// Takes a new picture each time and leaves the cached one alone, since it covers other windows
// too.
bool GuiSession::screenshotOfScreen(const std::string& path, int width, int height) const {
  pause(250);
  std::vector<uint8_t> rgba;
  if (Display* d = XOpenDisplay(nullptr)) {
    if (XImage* image = XGetImage(d, DefaultRootWindow(d), 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap)) {
      rgba.resize(static_cast<size_t>(width * height * 4));
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const unsigned long v = XGetPixel(image, x, y);
          uint8_t* q = &rgba[static_cast<size_t>((y * width + x) * 4)];
          q[0] = static_cast<uint8_t>((v >> 16) & 255);
          q[1] = static_cast<uint8_t>((v >> 8) & 255);
          q[2] = static_cast<uint8_t>(v & 255);
          q[3] = 255;
        }
      XDestroyImage(image);
    }
    XCloseDisplay(d);
  }
  if (rgba.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return writePngFile(path, width, height, rgba, false);
}

// Hidden windows do not count, so this turns false once a dialog has closed. The quoting brings
// the pattern through the shell unchanged.
bool GuiSession::windowShown(const std::string& titlePattern) const {
  const std::string out = runAndRead(std::string(VANTEL_XDOTOOL) + " search --onlyvisible --name " +
                                     shellQuoted(titlePattern) + " 2>/dev/null");
  return !out.empty();
}

// Saves the same cached picture that pixel() reads, so the file shows what the checks saw.
bool GuiSession::screenshot(const std::string& path) const {
  const Capture& c = capture();
  if (c.width == 0) return false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return writePngFile(path, c.width, c.height, c.rgba, false);
}

}  // namespace vantel::gui
