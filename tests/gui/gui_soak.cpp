// Real-window soak: random xdotool actions on the window program under a
// virtual display — clicks anywhere (board, panel, menu bar and the menus it
// opens), keys, typing, set-up drags, and the dialogs that appear answered
// or clicked at random. After every few actions the program must still run
// (or have ended cleanly through Exit, after which it starts again) and its
// state file must hold a sound game: the recorded moves replay from the
// start board to the board, the move counter and the disc counters agree.
// The program's error output must hold no toolkit assertion, critical
// toolkit message or sanitizer report.
//
//   gui-soak [--actions N] [--seed S] [--check-every K]
// Exit status 0 when clean, 1 with the first fault on standard output.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/board/game_board.h"
#include "engine/board/move_gen.h"
#include "gui_session.h"

namespace vantel::gui {
namespace {

constexpr int kWhiteDiscs = 106;
constexpr int kBlackDiscs = 107;
constexpr int kMoveCounter = 120;

std::string runAndRead(const std::string& command) {
  std::string out;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

GameBoard boardOf(const std::string& item) {
  GameBoard board{};
  for (int i = 0; i < 64 && i < static_cast<int>(item.size()); ++i) {
    const char c = item[static_cast<size_t>(i)];
    board[i] = static_cast<uint8_t>(c == 'X' ? kBlack : c == 'O' ? kWhite : kEmpty);
  }
  board[64] = static_cast<uint8_t>(item.size() > 65 && item[65] == 'O' ? kWhite : kBlack);
  return board;
}

int squareOf(const std::string& name) {
  if (name.size() != 2 || name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8')
    return -1;
  return (name[1] - '1') * 8 + (name[0] - 'a');
}

// What a sound state file says, or the first thing wrong with it.
std::string checkState(const ProgramState& s) {
  if (s.get("running") != "1") return "the message loop is not running";
  const std::string board = s.get("board");
  if (board.size() < 66) return "no board in the state file";
  if (s.get("setup") != "0") return {};  // a board set up by hand follows no moves
  GameBoard replay = boardOf(s.get("start"));
  const std::string moves = s.get("moves");
  const int current = s.moveNumber();
  if (current < 0 || current > s.recordedMoves() || moves.size() % 2 != 0)
    return "move " + std::to_string(current) + " of a record of " + moves;
  for (int i = 0; i < current; ++i) {
    const int sq = squareOf(moves.substr(static_cast<size_t>(2 * i), 2));
    if (sq < 0) return "an unreadable move in " + moves;
    applyMove(sq % 8, sq / 8, replay, nullptr);
  }
  const GameBoard shown = boardOf(board);
  for (int sq = 0; sq < 64; ++sq)
    if (replay[sq] != shown[sq]) return "the moves " + moves + " do not replay to " + board;
  if (s.get("thinking") == "0" && s.get("animation") == "-1") {
    const DiscCount d = countDiscs(shown);
    if (s.panelText(kWhiteDiscs) != "Discs : " + std::to_string(d.white) ||
        s.panelText(kBlackDiscs) != "Discs : " + std::to_string(d.black))
      return "the panel shows " + s.panelText(kBlackDiscs) + " / " + s.panelText(kWhiteDiscs) +
             " for " + board;
    const std::string counter = s.panelText(kMoveCounter);
    if (s.recordedMoves() > 0 &&
        counter != "Move " + std::to_string(current) + " of " + std::to_string(s.recordedMoves()))
      return "the move counter shows \"" + counter + "\" at move " + std::to_string(current) +
             " of " + std::to_string(s.recordedMoves());
  }
  return {};
}

// A line of the program's error output that reports a fault.
std::string faultInLog(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* word : {"assert", "critical", "addresssanitizer", "runtime error",
                             "leaksanitizer", "threadsanitizer", "segmentation"})
      if (lower.find(word) != std::string::npos) return line;
  }
  return {};
}

class Soak {
 public:
  Soak(uint32_t seed, std::string logPath) : rng_(seed), logPath_(std::move(logPath)) {}

  bool start() {
    Settings settings;
    settings.levelDepth = 1;  // the computer answers at once
    settings.ttSizeIndex = 0;
    settings.animationSpeed = 1;
    gui_ = std::make_unique<GuiSession>(settings);
    if (!gui_->started()) return false;
    ++starts_;
    return true;
  }

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // Windows of the program other than the main window: dialogs, menus,
  // message boxes.
  std::vector<std::string> otherWindows() {
    const std::string main = runAndRead(std::string(VANTEL_XDOTOOL) +
                                        " search --onlyvisible --name '^Vantel 3\\.5' 2>/dev/null");
    std::istringstream all(runAndRead(std::string(VANTEL_XDOTOOL) + " search --onlyvisible --pid " +
                                      std::to_string(gui_->pid()) + " 2>/dev/null"));
    std::vector<std::string> others;
    std::string id;
    while (all >> id)
      if (main.find(id) == std::string::npos) others.push_back(id);
    return others;
  }

  void xdotool(const std::string& args) {
    const std::string command = std::string(VANTEL_XDOTOOL) + " " + args + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
      // A window that closed meanwhile; nothing to do.
    }
  }

  // Closes what is open over the main window: Escape first, then Return
  // (the default button of a message box).
  void closeDialogs() {
    for (int round = 0; round < 6; ++round) {
      const std::vector<std::string> others = otherWindows();
      if (others.empty()) break;
      xdotool("windowfocus " + others.back() + " key " + (round % 2 == 0 ? "Escape" : "Return"));
      pause(150);
    }
    xdotool("search --name '^Vantel 3\\.5' windowfocus");
  }

  // One random action; returns its description.
  std::string act() {
    const int kind = pick(100);
    if (kind < 25) {
      const int x = pick(680), y = pick(580);
      gui_->click(x, y, pick(10) == 0 ? 3 : 1);
      return "click " + std::to_string(x) + "," + std::to_string(y);
    }
    if (kind < 45) {
      const int i = pick(8), j = pick(8);
      gui_->click(GuiSession::cellCentreX(i), GuiSession::cellCentreY(j));
      return "click cell " + std::to_string(i) + "," + std::to_string(j);
    }
    if (kind < 55) {
      // The menu bar lies above the client area; the menu it opens below.
      const int x = 5 + pick(330);
      gui_->click(x, -10);
      pause(200);
      const int ix = x + pick(200), iy = pick(420);
      gui_->click(ix, iy);
      return "menu at " + std::to_string(x) + ", item at " + std::to_string(ix) + "," +
             std::to_string(iy);
    }
    if (kind < 78) {
      static const char* const keys[] = {
          "a",         "b",      "c",      "d",       "e",       "f",       "g",      "h",
          "i",         "j",      "k",      "l",       "m",       "n",       "o",      "p",
          "q",         "r",      "s",      "t",       "u",       "v",       "w",      "x",
          "y",         "z",      "1",      "2",       "3",       "4",       "5",      "6",
          "7",         "8",      "9",      "0",       "space",   "Return",  "Escape", "Tab",
          "BackSpace", "Delete", "Left",   "Right",   "Up",      "Down",    "Home",   "End",
          "Prior",     "Next",   "F1",     "F2",      "F5",      "plus",    "minus",  "ctrl+c",
          "ctrl+v",    "ctrl+z", "ctrl+n", "shift+r", "shift+s", "question"};
      const std::string k = keys[pick(static_cast<int>(std::size(keys)))];
      gui_->key(k);
      return "key " + k;
    }
    if (kind < 83) {
      std::string text;
      const int n = 1 + pick(12);
      for (int i = 0; i < n; ++i) text += static_cast<char>('a' + pick(26));
      gui_->type(text);
      return "type " + text;
    }
    if (kind < 88) {
      // A set-up drag with Shift over a few cells.
      const int j = pick(8), i0 = pick(8), i1 = pick(8);
      gui_->moveTo(GuiSession::cellCentreX(i0), GuiSession::cellCentreY(j));
      gui_->keyDown("shift");
      gui_->press(pick(2) == 0 ? 1 : 3);
      gui_->moveTo(GuiSession::cellCentreX(i1), GuiSession::cellCentreY(j));
      gui_->release(1);
      gui_->release(3);
      gui_->keyUp("shift");
      return "shift drag row " + std::to_string(j);
    }
    // Whatever dialog is open: a click somewhere in it, or a key.
    const std::vector<std::string> others = otherWindows();
    if (others.empty()) return "no dialog";
    ++dialogActions_;
    const std::string& id = others[static_cast<size_t>(pick(static_cast<int>(others.size())))];
    if (pick(2) == 0) {
      xdotool("mousemove --window " + id + " " + std::to_string(pick(400)) + " " +
              std::to_string(pick(300)) + " click 1");
      return "click in dialog " + id;
    }
    static const char* const dialogKeys[] = {"Escape", "Return", "Tab", "space", "a", "Down"};
    const std::string k = dialogKeys[pick(6)];
    xdotool("windowfocus " + id + " key " + k);
    return "key " + k + " in dialog " + id;
  }

  // Checks the program after action `index`; empty when sound.
  std::string check(long index, const std::string& what) {
    const std::string where = "after action " + std::to_string(index) + " (" + what + "): ";
    const int exited = gui_->waitForExit(std::chrono::milliseconds(1));
    if (exited >= 0) {
      if (exited != 0) return where + "the program ended with status " + std::to_string(exited);
      // Exit from the menu or its key: a clean end; start again.
      ++cleanExits_;
      if (!start()) return where + "the program did not start again";
      return {};
    }
    closeDialogs();
    // The state file is written after every event; a busy window thread
    // (a long search on it) is waited for.
    std::string fault;
    const bool settled = gui_->waitFor(
        [&fault](const ProgramState& s) {
          fault = checkState(s);
          return fault.empty();
        },
        std::chrono::seconds(120));
    if (!settled) return where + fault;
    const std::string logFault = faultInLog(logPath_);
    if (!logFault.empty()) return where + "the program reported: " + logFault;
    return {};
  }

  int starts() const { return starts_; }
  int cleanExits() const { return cleanExits_; }
  int dialogActions() const { return dialogActions_; }

 private:
  std::mt19937 rng_;
  std::string logPath_;
  std::unique_ptr<GuiSession> gui_;
  int starts_ = 0;
  int cleanExits_ = 0;
  int dialogActions_ = 0;
};

}  // namespace
}  // namespace vantel::gui

int main(int argc, char** argv) {
  long actions = 2000;
  uint32_t seed = 1;
  long checkEvery = 20;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const long value = std::strtol(argv[i + 1], nullptr, 10);
    if (option == "--actions" && value > 0)
      actions = value;
    else if (option == "--seed" && value >= 0)
      seed = static_cast<uint32_t>(value);
    else if (option == "--check-every" && value > 0)
      checkEvery = value;
    else {
      std::fprintf(stderr, "usage: gui-soak [--actions N] [--seed S] [--check-every K]\n");
      return 2;
    }
  }
  if (argc % 2 == 0) {
    std::fprintf(stderr, "usage: gui-soak [--actions N] [--seed S] [--check-every K]\n");
    return 2;
  }
  // The program inherits this process's error output: it goes to a log that
  // the checks read.
  const std::string logPath = (std::filesystem::temp_directory_path() /
                               ("vantel-gui-soak-" + std::to_string(::getpid()) + ".log"))
                                  .string();
  const int logFd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (logFd < 0 || ::dup2(logFd, 2) < 0) {
    std::printf("cannot open the log %s\n", logPath.c_str());
    return 1;
  }
  ::close(logFd);

  vantel::gui::Soak soak(seed, logPath);
  if (!soak.start()) {
    std::printf("the program did not start\n");
    return 1;
  }
  const auto began = std::chrono::steady_clock::now();
  std::string last;
  for (long index = 1; index <= actions; ++index) {
    last = soak.act();
    if (index % checkEvery == 0 || index == actions) {
      const std::string fault = soak.check(index, last);
      if (!fault.empty()) {
        std::printf("FAULT %s\nlog: %s\n", fault.c_str(), logPath.c_str());
        return 1;
      }
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf(
      "%ld actions, seed %u: clean; %d starts, %d clean exits, %d actions in dialogs, %.0f s\n",
      actions, seed, soak.starts(), soak.cleanExits(), soak.dialogActions(), seconds);
  std::filesystem::remove(logPath);
  return 0;
}
