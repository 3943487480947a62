// Edit "Paste Move List" (Ctrl+Shift+V): the moves that Ctrl+C copies come
// back as the same game at every length, lists in the other common forms
// are read, and any other text leaves the game as it was with a message.
#include <random>
#include <string>
#include <vector>

#include "records/record_common.h"
#include "tests/ui/ui_harness.h"

namespace vantel::testing {
namespace {

class MoveListPaste : public UiHarness {
 protected:
  void SetUp() override {
    UiHarness::SetUp();
    platform.command(ids::kComputerOff);
  }
  void pasteMoveList() { platform.key('V', /*shift=*/true, /*ctrl=*/true); }
  // A game of `length` random legal moves, shown at move `current`.
  void loadRandomGame(std::mt19937& rng, int length, int current) {
    std::vector<int> squares;
    while (static_cast<int>(squares.size()) < length) {
      squares.clear();
      GameBoard board = initialBoard();
      for (;;) {
        std::vector<int> legal;
        for (int s = 0; s < 64; ++s)
          if (isLegalMove(s % 8, s / 8, board, board.sideToMove())) legal.push_back(s);
        if (legal.empty()) break;
        const int s = legal[rng() % legal.size()];
        applyMove(s % 8, s / 8, board, nullptr);
        squares.push_back(s);
      }
    }
    squares.resize(static_cast<size_t>(length));
    app->game.startBoard = initialBoard();
    setRecordedSquares(app->game.moves, squares);
    app->game.moves.setCurrent(current);
    app->replayToCurrentMove();
    app->redrawBoard(app->game.board);
    tick();
  }
};

TEST_F(MoveListPaste, TheEditMenuOffersItWithCtrlShiftV) {
  EXPECT_EQ(platform.acceleratorCommand('V', true, true), ids::kPasteMoveList);
  // Ctrl+V keeps pasting transcripts.
  EXPECT_EQ(platform.acceleratorCommand('V', true, false), std::nullopt);
  EXPECT_EQ(acceleratorLabel({'V', true, true}), "Ctrl+Shift+V");
  const MenuEntry& edit = platform.menus().at(2);
  bool found = false;
  for (const MenuEntry& e : edit.children)
    if (e.id == ids::kPasteMoveList) {
      found = true;
      EXPECT_EQ(e.text, "Paste &Move List");
    }
  EXPECT_TRUE(found);
}

TEST_F(MoveListPaste, CopyAndPasteGiveTheSameGameAtEveryLength) {
  std::mt19937 rng(32);
  for (int length = 0; length <= 60; ++length) {
    SCOPED_TRACE(length);
    loadRandomGame(rng, length, rng() % (length + 1));
    const MoveList copied = app->game.moves;
    platform.key('C', false, true);
    ASSERT_TRUE(platform.clipboard().has_value());
    // Another game in between, so the paste has something to replace.
    loadRandomGame(rng, 10, 10);
    pasteMoveList();
    EXPECT_EQ(moveListText(app->game.moves), moveListText(copied));
    EXPECT_EQ(recorded(), length);
    // Shown at its last move, ready to go on.
    EXPECT_EQ(moveNumber(), length);
    EXPECT_EQ(app->game.startBoard, initialBoard());
    EXPECT_EQ(app->game.board, replayRecordedMoves(initialBoard(), copied));
    EXPECT_EQ(boardShown(), boardCells(app->game.board));
    EXPECT_EQ(
        info().rfind(
            "Move list read: " + std::to_string(length) + (length == 1 ? " move." : " moves."), 0),
        0u)
        << info();
    // The panel keeps the confirmation on the next ticks.
    tick(3);
    EXPECT_EQ(info().rfind("Move list read: ", 0), 0u) << info();
    EXPECT_EQ(platform.panelText(ids::kMoveCounter),
              "Move " + std::to_string(length) + " of " + std::to_string(length));
  }
}

TEST_F(MoveListPaste, ShortListsInTheCommonFormsAreRead) {
  // Paste Transcript wants longer lines before it trusts a text.
  platform.setClipboard("f5d6c3d3c4f4");
  platform.key('V', false, true);
  EXPECT_EQ(info(), "No Transcript Found. 1");
  for (const char* text : {"f5d6c3d3c4f4", "F5 D6 C3 D3 C4 F4", "1. f5 d6 2. c3 d3 3. c4 f4",
                           "1 f5\n2 d6\n3 c3\n4 d3\n5 c4\n6 f4\n"}) {
    platform.command(ids::kNewGame);
    platform.setClipboard(text);
    pasteMoveList();
    EXPECT_EQ(movesText(), "f5d6c3d3c4f4") << text;
    EXPECT_EQ(moveNumber(), 6);
  }
  // The menu item does the same.
  platform.command(ids::kNewGame);
  platform.setClipboard("e6 f4");
  platform.command(ids::kPasteMoveList);
  EXPECT_EQ(movesText(), "e6f4");
}

TEST_F(MoveListPaste, OtherTextsLeaveTheGameAsItWasAndSayWhy) {
  std::mt19937 rng(4);
  loadRandomGame(rng, 30, 12);
  const MoveList before = app->game.moves;
  const GameBoard board = app->game.board;
  struct Case {
    std::optional<std::string> clipboard;
    std::string message;
  } cases[] = {
      {std::nullopt, "No text data found on Clipboard"},
      {"hello", "Not a move list: unexpected \"hello\" in line 1. The game is unchanged."},
      {"f5 d6 f5", "Not a move list: move 3 (f5) is not legal in line 1. The game is unchanged."},
      {"Vantel 3 Othello Transcript \n\n",
       "Not a move list: unexpected \"Vantel\" in line 1. The "
       "game is unchanged."},
  };
  for (const Case& c : cases) {
    platform.setClipboard(c.clipboard);
    pasteMoveList();
    EXPECT_EQ(info(), c.message);
    EXPECT_EQ(app->game.moves, before);
    EXPECT_EQ(app->game.board, board);
    EXPECT_EQ(boardShown(), boardCells(board));
  }
}

TEST_F(MoveListPaste, TheReplacedGameCanBeBroughtBack) {
  std::mt19937 rng(8);
  loadRandomGame(rng, 20, 20);
  const MoveList before = app->game.moves;
  platform.setClipboard("f5 d6");
  pasteMoveList();
  tick();
  EXPECT_EQ(movesText(), "f5d6");
  // The confirmation stays first, the way back below it.
  EXPECT_EQ(info().rfind("Move list read: 2 moves.", 0), 0u) << info();
  EXPECT_NE(info().find("Restore Replaced Game"), std::string::npos) << info();
  platform.command(ids::kRestoreReplacedGame);
  EXPECT_EQ(moveListText(app->game.moves), moveListText(before));
}

TEST_F(MoveListPaste, APasteDuringBoardSetUpEndsTheSetUp) {
  platform.key('B');
  tick();
  ASSERT_EQ(app->game.setupState, 2);
  platform.setClipboard("f5 d6 c3");
  pasteMoveList();
  EXPECT_EQ(app->game.setupState, 0);
  EXPECT_EQ(movesText(), "f5d6c3");
  EXPECT_EQ(platform.panelText(ids::kToStartButton), "<<");
  EXPECT_EQ(platform.panelText(ids::kToEndButton), ">>");
  // Clicks are moves again.
  click("d3");
  EXPECT_EQ(movesText(), "f5d6c3d3");
}

TEST_F(MoveListPaste, APasteWhileTheComputerThinksReplacesTheGameForGood) {
  platform.command(51);
  platform.command(ids::kComputerBlack);
  tick();
  ASSERT_EQ(app->game.thinking, 1);
  platform.setClipboard("f5 d6 c3");
  pasteMoveList();
  EXPECT_EQ(app->game.thinking, 0);
  EXPECT_EQ(movesText(), "f5d6c3");
  // White to move: the computer (Black) waits for the person.
  ASSERT_TRUE(settle());
  EXPECT_EQ(movesText(), "f5d6c3");
}

}  // namespace
}  // namespace vantel::testing
