// A random-action driver over the real App on the headless platform: clicks
// anywhere, keys, menu commands with their dialogs answered at random,
// navigation, board set-up, game-state slots, clipboard text of random bytes
// and of real transcripts, saving and loading in a scratch folder, all while
// the thinking thread runs. After every action it checks that the board is
// a legal one, that the recorded moves replay to it, that the counters agree
// and that the action did not block for long.
//
// Used by the short soak of the test suite and by the `soak` program for
// long runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/board/board_text.h"
#include "engine/board/game_board.h"
#include "platform/headless/headless_platform.h"
#include "ui/app.h"
#include "ui/ids.h"

namespace vantel::soak {

struct SoakReport {
  long actions = 0;
  long thinkingStarts = 0;
  int64_t slowestActionMs = 0;
  std::string failure;  // empty when every check held
};

class SoakDriver {
 public:
  // `folder` must exist; the App saves and loads there (its working folder
  // is the caller's business).
  SoakDriver(uint32_t seed, std::string folder, int64_t blockLimitMs = 1000)
      : rng_(seed), folder_(std::move(folder)), blockLimitMs_(blockLimitMs) {
    platform_.setNowMs(100000);
    app_ = std::make_unique<App>(platform_);
    app_->settings.animationSpeed = 1;
    app_->engine().table.allocateTable(0);
    app_->engine().eval.random.seedRandom(seed);
    app_->settingsPath = folder_ + "/defaults.dat";
    app_->openWindow();
    collectCommands(platform_.menus());
  }
  ~SoakDriver() {
    app_->game.stopRequest = 1;
    app_->stopThinkingAndWait();
    app_.reset();
  }

  SoakReport run(long actions) {
    SoakReport report;
    for (long i = 0; i < actions && report.failure.empty(); ++i) {
      const auto start = std::chrono::steady_clock::now();
      const std::string what = step();
      const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
      report.slowestActionMs = std::max(report.slowestActionMs, ms);
      ++report.actions;
      if (ms > blockLimitMs_)
        report.failure =
            "action " + std::to_string(i) + " (" + what + ") blocked " + std::to_string(ms) + " ms";
      else
        report.failure = check(i, what);
    }
    report.thinkingStarts = platform_.threadsStarted();
    return report;
  }

  App& app() { return *app_; }

 private:
  int pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  bool chance(int percent) { return pick(100) < percent; }

  void collectCommands(const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& e : entries) {
      if (e.kind == MenuEntry::Kind::Submenu) collectCommands(e.children);
      if (e.kind != MenuEntry::Kind::Item || e.id == 0) continue;
      // Leaving the program, the commands that search on the window thread
      // by design (move-generation count, the computer playing on alone) and
      // tables of 32 MB and more are left out.
      if (e.id == ids::kExit || e.id == ids::kPerft || e.id == ids::kComputerPlaysOn) continue;
      if (e.id > ids::kTableSizeFirst + 1 && e.id <= ids::kTableSizeLast) continue;
      commands_.push_back(e.id);
    }
  }

  std::string randomBytes() {
    std::string s(static_cast<size_t>(pick(200)), '\0');
    for (char& c : s) c = static_cast<char>(pick(256));
    return s;
  }

  std::string realTranscript() {
    // A random legal game written as a move string, sometimes with noise.
    GameBoard b = initialBoard();
    std::string moves;
    const int length = 6 + pick(50);
    for (int n = 0; n < length; ++n) {
      std::vector<int> legal;
      for (int sq = 0; sq < 64; ++sq)
        if (isLegalMove(sq % 8, sq / 8, b, b.sideToMove())) legal.push_back(sq);
      if (legal.empty()) break;
      const int sq = legal[static_cast<size_t>(pick(static_cast<int>(legal.size())))];
      applyMove(sq % 8, sq / 8, b, nullptr);
      moves += squareName(sq);
    }
    if (chance(20))
      moves.insert(static_cast<size_t>(pick(static_cast<int>(moves.size()) + 1)), " x");
    return moves;
  }

  std::string oxText() {
    std::string s;
    for (int i = 0; i < 66; ++i) s += "OX-"[pick(3)];
    return s.substr(0, static_cast<size_t>(chance(80) ? 66 : pick(66)));
  }

  // Answers for whatever the next command may ask.
  void queueAnswers() {
    const char* names[] = {"soak.vt3", "soak.txt", "missing.vt3", "sub/none.vt3"};
    for (int i = 0; i < 2; ++i) {
      std::optional<std::string> path;
      if (!chance(20)) path = folder_ + "/" + names[pick(4)];
      platform_.queueOpenFileAnswer(path);
      platform_.queueSaveFileAnswer(path);
    }
    const MessageBoxAnswer answers[] = {MessageBoxAnswer::Ok, MessageBoxAnswer::Cancel,
                                        MessageBoxAnswer::Yes, MessageBoxAnswer::No};
    platform_.queueMessageBoxAnswer(answers[pick(4)]);
    const int button = chance(50) ? 1 : 2;
    platform_.queueDialogScript([button](HeadlessDialog& dialog, DialogHandler& handler) {
      handler.onCommand(dialog, button);
    });
  }

  std::string step() {
    const int kind = pick(100);
    if (kind < 25) {
      // Ticks: the game flow, the thread's hand-over, the clock.
      const int n = 1 + pick(20);
      for (int i = 0; i < n; ++i) {
        platform_.tick();
        if (chance(30)) platform_.advanceMs(pick(3000));
        if (app_->game.thinking && chance(30))
          std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      return "ticks";
    }
    if (kind < 45) {
      const MouseAction actions[] = {MouseAction::LeftDown, MouseAction::RightDown,
                                     MouseAction::MiddleDown, MouseAction::Move};
      const MouseAction a = actions[pick(4)];
      const int x = pick(520), y = pick(360);
      platform_.setShift(chance(20));
      platform_.mouse(a, x, y);
      if (a == MouseAction::LeftDown) platform_.mouse(MouseAction::LeftUp, x, y);
      if (a == MouseAction::RightDown) platform_.mouse(MouseAction::RightUp, x, y);
      platform_.setShift(false);
      return "mouse";
    }
    if (kind < 60) {
      static const char kKeys[] = "MSZRBVCETN1234569AXQ";
      const int key = chance(90) ? kKeys[pick(sizeof kKeys - 1)] : pick(256);
      const bool ctrl = chance(15);
      const bool shift = chance(10);
      if (ctrl && (key == 'V' || key == 'C')) setClipboard();
      // The shortcut of Exit (Ctrl+Q) is left out like the command itself.
      if (platform_.acceleratorCommand(key, ctrl, shift) == ids::kExit) return "no key";
      queueAnswers();
      platform_.key(key, shift, ctrl);
      return "key " + std::to_string(key);
    }
    if (kind < 85) {
      const int id = commands_[static_cast<size_t>(pick(static_cast<int>(commands_.size())))];
      setClipboard();
      queueAnswers();
      platform_.command(id);
      return "command " + std::to_string(id);
    }
    const int buttons[] = {ids::kGoButton,    ids::kAnalyzeButton, ids::kToStartButton,
                           ids::kToEndButton, ids::kBackButton,    ids::kForwardButton,
                           ids::kWhiteName,   ids::kBlackName};
    platform_.panelButton(buttons[pick(8)]);
    return "panel button";
  }

  void setClipboard() {
    const int k = pick(4);
    if (k == 0) platform_.setClipboard(std::nullopt);
    if (k == 1) platform_.setClipboard(randomBytes());
    if (k == 2) platform_.setClipboard(realTranscript());
    if (k == 3) platform_.setClipboard(oxText());
  }

  std::string check(long index, const std::string& what) {
    const CurrentGame& g = app_->game;
    const std::string where = "after action " + std::to_string(index) + " (" + what + "): ";
    for (int sq = 0; sq < 64; ++sq)
      if (g.board[sq] > 2) return where + "a square holds " + std::to_string(g.board[sq]);
    if (g.board.sideToMove() != kWhite && g.board.sideToMove() != kBlack)
      return where + "no side to move";
    const int n = g.moves.current();
    if (n < 0 || n > 64 || n > std::max(g.moves.recordedLength(), 0))
      return where + "move number " + std::to_string(n) + " beyond the record";
    // The board follows from the start board and the moves, except while it
    // is being set up by hand.
    if (g.setupState == 0) {
      GameBoard replay = g.startBoard;
      for (int i = 1; i <= n; ++i) {
        const int sq = g.moves.squareAt(i);
        if (sq >= 0) applyMove(sq % 8, sq / 8, replay, nullptr);
      }
      for (int sq = 0; sq < 64; ++sq)
        if (replay[sq] != g.board[sq])
          return where + "the moves do not replay to the board: " + boardToObf(g.board) + " vs " +
                 boardToObf(replay);
    }
    // The panel's counters show the board's discs once a tick has run.
    if (what == "ticks" && g.animationFrame == -1) {
      const DiscCount d = countDiscs(g.board);
      if (platform_.panelText(ids::kWhiteDiscs) != "Discs : " + std::to_string(d.white) ||
          platform_.panelText(ids::kBlackDiscs) != "Discs : " + std::to_string(d.black))
        return where + "the panel shows " + platform_.panelText(ids::kBlackDiscs) + " / " +
               platform_.panelText(ids::kWhiteDiscs) + " for " + boardToObf(g.board);
    }
    return {};
  }

  std::mt19937 rng_;
  std::string folder_;
  int64_t blockLimitMs_;
  HeadlessPlatform platform_;
  std::unique_ptr<App> app_;
  std::vector<int> commands_;
};

}  // namespace vantel::soak
