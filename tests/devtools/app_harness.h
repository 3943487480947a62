// The program without a window system for the development-tool tests: the
// App on the headless platform with the tools installed, working in a
// scratch directory, and the clock moved by hand.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "devtools_test_util.h"
#include "platform/headless/headless_platform.h"
#include "tools/devtools/app_tools.h"
#include "ui/app.h"
#include "ui/ids.h"

namespace vantel::devtest {

class AppHarness : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { initTablesOnly(); }

  void SetUp() override {
    platform.setNowMs(100000);
    app = std::make_unique<App>(platform);
    app->engine().table.allocateTable(0);
    app->engine().eval.random.seedRandom(1);  // the same sequence in every run
    ASSERT_TRUE(app->openWindow());
    DevTools::Options options;
    options.directory = dir.str();
    options.tournamentPairs = tournamentPairs;
    tools = std::make_unique<DevTools>(*app, options);
  }

  void TearDown() override {
    tools.reset();
    app.reset();
  }

  // Ticks (with a short real pause while a thread runs) until pred holds.
  bool tickUntil(const std::function<bool()>& pred, int maxTicks = 20000) {
    for (int i = 0; i < maxTicks; ++i) {
      if (pred()) return true;
      platform.tick();
      if (app->game.thinking) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
  }

  std::string info() { return platform.panelText(ids::kInfoBox); }

  // The game's board, start board and no moves.
  void setBoard(const GameBoard& board) {
    app->game.board = board;
    app->game.startBoard = board;
    app->game.moves = MoveList{};
    app->gameReplaced();
  }

  ScratchDir dir;
  int tournamentPairs = 820;
  HeadlessPlatform platform;
  std::unique_ptr<App> app;
  std::unique_ptr<DevTools> tools;
};

}  // namespace vantel::devtest
