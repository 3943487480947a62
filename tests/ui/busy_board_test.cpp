// Clicks and move keys on the board while the computer thinks about its
// move: they are dropped, never kept and played after the computer's reply
// (a move the person never saw), and the window says that the computer is
// thinking. The thinking thread is held at its start or caught at its end,
// so the input lands at the moments that matter: during the search, after
// the search has ended but before the window has taken its move over, and
// after the move was taken over but before the board showed it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "engine/board/board_text.h"
#include "engine/engine.h"
#include "platform/headless/headless_platform.h"
#include "ui/app.h"
#include "ui/ids.h"

namespace vantel::testing {
namespace {

// A headless platform whose thinking threads wait for a gate before they
// start and count when they have ended.
class GatedPlatform : public HeadlessPlatform {
 public:
  std::thread startThread(std::function<void()> body) override {
    return HeadlessPlatform::startThread([this, body = std::move(body)] {
      while (!open_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      body();
      ended_.fetch_add(1);
    });
  }
  void hold() { open_ = false; }
  void release() { open_ = true; }
  int threadsEnded() const { return ended_.load(); }

 private:
  std::atomic<bool> open_{true};
  std::atomic<int> ended_{0};
};

class BusyBoard : public ::testing::Test {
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
    app->engine().eval.random.seedRandom(1);
    ASSERT_TRUE(app->openWindow());
    platform.command(51);  // 1 ply
    platform.command(ids::kComputerOff);
    startAtForcedReply();
  }
  void TearDown() override {
    platform.release();
    app.reset();
  }

  // A position reached by random play where the side to move has exactly
  // one legal move and the other side can answer it: the computer's reply
  // is known before it is played, and so are the person's answers to it.
  void startAtForcedReply() {
    std::mt19937 rng(7);
    for (;;) {
      GameBoard board = initialBoard();
      for (int ply = 0; ply < 60; ++ply) {
        const int side = board.sideToMove();
        std::vector<int> legal;
        for (int s = 0; s < 64; ++s)
          if (isLegalMove(s % 8, s / 8, board, side)) legal.push_back(s);
        if (legal.empty()) break;
        if (legal.size() == 1 && ply >= 6) {
          GameBoard after = board;
          applyMove(legal[0] % 8, legal[0] / 8, after, nullptr);
          const int person = after.sideToMove();
          if (person != side) {
            for (int s = 0; s < 64; ++s)
              if (isLegalMove(s % 8, s / 8, after, person)) answer = s;
            // The answer must not be a legal move before the reply either,
            // so that only the position after the reply can take it.
            if (isLegalMove(answer % 8, answer / 8, board, person) == 0) {
              reply = legal[0];
              computerSide = side;
              start = board;
              afterReply = after;
              break;
            }
          }
        }
        const int s = legal[rng() % legal.size()];
        applyMove(s % 8, s / 8, board, nullptr);
      }
      if (reply >= 0) break;
    }
    app->game.startBoard = start;
    app->game.moves = MoveList{};
    app->replayToCurrentMove();
    app->redrawBoard(app->game.board);
    settle();
  }

  static int cellX(int square) { return 64 + 32 * (square % 8) + 16; }
  static int cellY(int square) { return 56 + 32 * (square / 8) + 12; }
  void click(int square) {
    platform.mouse(MouseAction::LeftDown, cellX(square), cellY(square));
    platform.mouse(MouseAction::LeftUp, cellX(square), cellY(square));
  }
  // The keyboard cursor onto a square (orientation 0: cells are squares).
  void cursorTo(int square) {
    for (int i = 0; i < 7; ++i) {
      platform.key(keys::kLeft);
      platform.key(keys::kUp);
    }
    for (int i = 0; i < square % 8; ++i) platform.key(keys::kRight);
    for (int i = 0; i < square / 8; ++i) platform.key(keys::kDown);
    ASSERT_EQ(app->cursorSquare(), square);
  }

  // The computer takes the side to move; its thread starts at the next tick.
  void computerToMove() {
    platform.command(computerSide == kBlack ? ids::kComputerBlack : ids::kComputerWhite);
    platform.tick();
    ASSERT_EQ(app->game.thinking, 1);
  }
  // Waits, without a window event, until the thinking thread has ended.
  void waitForThreadEnd(int ended) {
    for (int i = 0; i < 20000 && platform.threadsEnded() < ended; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(platform.threadsEnded(), ended);
  }
  void settle() {
    for (int i = 0; i < 20000; ++i) {
      if (app->game.thinking == 0 && app->game.animationFrame == -1) {
        const int threads = platform.threadsStarted();
        platform.tick();
        if (app->game.thinking == 0 && app->game.animationFrame == -1 &&
            platform.threadsStarted() == threads)
          return;
      }
      platform.tick();
      if (app->game.thinking) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "the game did not settle";
  }
  // Only the computer's reply was played.
  void expectOnlyTheReply() {
    EXPECT_EQ(app->game.moves.recordedLength(), 1);
    EXPECT_EQ(app->game.moves.squareAt(1), reply);
    EXPECT_EQ(app->game.board, afterReply);
  }
  std::string info() { return platform.panelText(ids::kInfoBox); }

  GatedPlatform platform;
  std::unique_ptr<App> app;
  GameBoard start{};
  GameBoard afterReply{};
  int reply = -1;
  int answer = -1;
  int computerSide = 0;
};

TEST_F(BusyBoard, AClickDuringTheSearchIsDroppedAndTheWindowSaysWhy) {
  platform.hold();
  computerToMove();
  EXPECT_EQ(platform.cursor(), CursorShape::Wait);
  click(answer);
  EXPECT_EQ(info(), kComputerThinkingText);
  // Moving over the board keeps the wait cursor while the computer thinks.
  platform.mouse(MouseAction::Move, cellX(answer), cellY(answer));
  EXPECT_EQ(platform.cursor(), CursorShape::Wait);
  EXPECT_EQ(app->game.moves.recordedLength(), 0);
  platform.release();
  settle();
  expectOnlyTheReply();
  // The notice goes with the computer's move.
  EXPECT_NE(info(), kComputerThinkingText);
  // Now the same click is the person's move.
  click(answer);
  EXPECT_EQ(app->game.moves.recordedLength(), 2);
  EXPECT_EQ(app->game.moves.squareAt(2), answer);
}

TEST_F(BusyBoard, AClickArrivingAfterTheSearchEndedIsNotPlayedOnTheReply) {
  // The search has ended and handed its move over, but no window event has
  // taken it yet: the click was made while the board showed the old
  // position.
  computerToMove();
  waitForThreadEnd(1);
  ASSERT_EQ(app->game.moves.recordedLength(), 0);
  click(answer);
  expectOnlyTheReply();
  EXPECT_EQ(info(), kComputerThinkingText);
  settle();
  expectOnlyTheReply();
}

TEST_F(BusyBoard, AClickBeforeTheReplyIsDrawnIsNotPlayed) {
  computerToMove();
  waitForThreadEnd(1);
  // The pointer moves before the click: that event takes the move over, but
  // only the next tick starts drawing it.
  platform.mouse(MouseAction::Move, cellX(answer), cellY(answer));
  ASSERT_EQ(app->game.thinking, 0);
  ASSERT_EQ(app->game.moves.recordedLength(), 1);
  ASSERT_EQ(app->game.animationFrame, 0);
  click(answer);
  expectOnlyTheReply();
  EXPECT_EQ(info(), kComputerThinkingText);
  // One tick draws the reply's first frame: from then on the click counts.
  platform.tick();
  EXPECT_NE(info(), kComputerThinkingText);
  click(answer);
  EXPECT_EQ(app->game.moves.recordedLength(), 2);
}

TEST_F(BusyBoard, MoveKeysAreDroppedTheSameWay) {
  cursorTo(answer);
  for (int key : {keys::kReturn, keys::kSpace}) {
    SCOPED_TRACE(key);
    // During the search.
    platform.hold();
    computerToMove();
    platform.key(key);
    EXPECT_EQ(info(), kComputerThinkingText);
    platform.release();
    // After the search, before the window took its move.
    waitForThreadEnd(platform.threadsStarted());
    platform.key(key);
    expectOnlyTheReply();
    // After the move, before the board showed it.
    settle();
    expectOnlyTheReply();
    // Arrows still move the cursor; the key plays once the reply is shown.
    cursorTo(answer);
    platform.key(key);
    EXPECT_EQ(app->game.moves.recordedLength(), 2);
    // Back to the start for the next key.
    platform.command(ids::kComputerOff);
    app->game.moves = MoveList{};
    app->replayToCurrentMove();
    app->redrawBoard(app->game.board);
    settle();
  }
}

TEST_F(BusyBoard, ASuggestionOrAnAnalysisIsStillStoppedByAClick) {
  // Only the computer's own move holds the board: a click during an
  // analysis ends it and is played at once.
  platform.command(ids::kComputerAnalyzes);
  platform.tick();
  ASSERT_EQ(app->game.thinking, 1);
  click(reply);
  EXPECT_EQ(app->game.moves.recordedLength(), 1);
  EXPECT_EQ(app->game.moves.squareAt(1), reply);
  EXPECT_NE(info(), kComputerThinkingText);
}

}  // namespace
}  // namespace vantel::testing
