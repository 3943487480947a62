// A test harness that plays the window system around the one App: a
// headless platform with a manual clock, clicks on squares, ticks, and
// readers of what the board and the panel show.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/board/board_text.h"
#include "engine/engine.h"
#include "platform/headless/headless_platform.h"
#include "ui/app.h"
#include "ui/ids.h"

namespace vantel::testing {

class UiHarness : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EngineInitOptions options;
    options.bookPath.clear();
    options.weightsPath.clear();
    options.phasedModelPath.clear();
    initEngine(options);
  }

  void SetUp() override {
    platform.setNowMs(100000);
    app = std::make_unique<App>(platform);
    app->settings.animationSpeed = 1;
    app->engine().table.allocateTable(0);
    app->engine().eval.random.seedRandom(1);  // the same sequence in every run
    ASSERT_TRUE(app->openWindow());
  }

  void TearDown() override { app.reset(); }

  // Centre of the cell of `square` in orientation 0.
  static int cellX(int square) { return 64 + 32 * (square % 8) + 16; }
  static int cellY(int square) { return 56 + 32 * (square / 8) + 12; }

  void click(const std::string& square) { click(parseSquare(square)); }
  void click(int square) {
    platform.mouse(MouseAction::LeftDown, cellX(square), cellY(square));
    platform.mouse(MouseAction::LeftUp, cellX(square), cellY(square));
  }
  void tick(int count = 1) {
    for (int i = 0; i < count; ++i) platform.tick();
  }

  // Ticks (with a short real pause while a thread runs) until pred holds;
  // false after maxTicks.
  bool tickUntil(const std::function<bool()>& pred, int maxTicks = 20000) {
    for (int i = 0; i < maxTicks; ++i) {
      if (pred()) return true;
      platform.tick();
      if (app->game.thinking) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
  }
  // Until no thread runs, no animation is pending, and a further tick starts
  // nothing.
  bool settle(int maxTicks = 20000) {
    auto quiet = [&] { return app->game.thinking == 0 && app->game.animationFrame == -1; };
    for (int round = 0; round < maxTicks; ++round) {
      if (!tickUntil(quiet, maxTicks)) return false;
      int threads = platform.threadsStarted();
      platform.tick();
      if (quiet() && platform.threadsStarted() == threads) return true;
    }
    return false;
  }

  // A position from OBF text as the start of a game with no moves.
  void startFrom(const std::string& obf) {
    auto board = parseBoardText(obf);
    ASSERT_TRUE(board.has_value()) << obf;
    app->game.startBoard = *board;
    app->game.moves = MoveList{};
    app->replayToCurrentMove();
    app->redrawBoard(app->game.board);
  }

  // The board as drawn: OBF letters per cell (orientation 0), from the
  // bitmaps last drawn at the cells.
  std::string boardShown() {
    std::string out;
    for (int s = 0; s < 64; ++s) {
      std::string name = platform.canvas().bitmapAt(64 + 32 * (s % 8), 54 + 32 * (s / 8));
      if (name == "whiteb")
        out += 'O';
      else if (name == "blackb")
        out += 'X';
      else if (name == "squareb" || name == "msquareb")
        out += '-';
      else
        out += '?';
    }
    return out;
  }
  // The squares of the game's board in the same form.
  std::string boardCells(const GameBoard& b) {
    std::string out;
    for (int s = 0; s < 64; ++s) out += b[s] == kWhite ? 'O' : b[s] == kBlack ? 'X' : '-';
    return out;
  }

  std::string info() { return platform.panelText(ids::kInfoBox); }
  int moveNumber() { return app->game.moves.current(); }
  int recorded() { return app->game.moves.recordedLength(); }
  std::string movesText() {
    std::string out;
    for (int k = 1; k <= recorded(); ++k) out += squareName(app->game.moves.squareAt(k));
    return out;
  }

  HeadlessPlatform platform;
  std::unique_ptr<App> app;
};

}  // namespace vantel::testing
