// Playing and browsing a game with the keyboard alone: the cursor square,
// Return and Space to play, Home/End/Page Up/Page Down like the panel's
// navigation buttons, the cursor's frame only while the board has the
// focus, and the menu shortcuts.
#include <string>
#include <vector>

#include "tests/ui/ui_harness.h"
#include "ui/layout.h"

namespace vantel::testing {
namespace {

constexpr Rgb kCursorColour = 0xFFB000;

class Keyboard : public UiHarness {
 protected:
  void SetUp() override {
    UiHarness::SetUp();
    app->preferencesPath.clear();  // nothing written beside the test
  }

  // Moves the cursor to the display cell (column, row) with arrow keys only.
  void moveCursorTo(int column, int row) {
    while (app->cursorColumn() < column) platform.key(keys::kRight);
    while (app->cursorColumn() > column) platform.key(keys::kLeft);
    while (app->cursorRow() < row) platform.key(keys::kDown);
    while (app->cursorRow() > row) platform.key(keys::kUp);
  }
  // Plays a move line such as "d3c3" with arrows and Return (or Space).
  void playWithKeys(const std::string& line, bool space = false) {
    for (size_t i = 0; i + 1 < line.size(); i += 2) {
      const int s = parseSquare(line.substr(i, 2));
      const int before = moveNumber();
      moveCursorTo(s % 8, s / 8);
      ASSERT_EQ(app->cursorSquare(), s);
      platform.key(space ? keys::kSpace : keys::kReturn);
      ASSERT_EQ(moveNumber(), before + 1) << line.substr(i, 2);
      ASSERT_TRUE(settle());
    }
  }
  int cursorFramesDrawn() {
    int n = 0;
    for (const auto& f : platform.canvas().fills())
      if (f.colour == kCursorColour) ++n;
    return n;
  }
  GameBoard replayed(int n) {
    GameBoard b = app->game.startBoard;
    for (int k = 1; k <= n; ++k) {
      const int s = app->game.moves.squareAt(k);
      applyMove(s % 8, s / 8, b, nullptr);
    }
    return b;
  }
};

TEST_F(Keyboard, AWholeGameIsPlayedAndBrowsedWithKeysAlone) {
  platform.command(ids::kComputerOff);
  const std::string game = "d3c3b3d2e1d6d7e3f4";  // ends with no disc of White's left
  playWithKeys(game.substr(0, 8));
  playWithKeys(game.substr(8), true);
  EXPECT_EQ(movesText(), game);
  EXPECT_EQ(app->game.gameOver, 1);
  EXPECT_EQ(boardShown(), boardCells(app->game.board));

  // Home, Page Down, End, Page Up step like "<<", "->", ">>", "<-".
  struct Step {
    int key;
    int moveAfter;
  };
  const std::vector<Step> steps = {{keys::kHome, 0},     {keys::kPageDown, 1}, {keys::kPageDown, 2},
                                   {keys::kEnd, 9},      {keys::kPageUp, 8},   {keys::kPageUp, 7},
                                   {keys::kPageDown, 8}, {keys::kHome, 0},     {keys::kPageUp, 0}};
  for (const Step& step : steps) {
    platform.key(step.key);
    ASSERT_TRUE(settle());
    EXPECT_EQ(moveNumber(), step.moveAfter) << "key " << step.key;
    EXPECT_EQ(recorded(), 9);
    EXPECT_EQ(app->game.board, replayed(step.moveAfter));
    EXPECT_EQ(boardShown(), boardCells(app->game.board));
  }
  EXPECT_EQ(platform.panelText(ids::kMoveCounter), "Move 0 of 9");
}

TEST_F(Keyboard, ReturnOnAnIllegalSquarePlaysNothingAndPressesNoButton) {
  // The cursor starts on c4, a legal move; d4 is occupied.
  moveCursorTo(3, 3);
  const int threads = platform.threadsStarted();
  platform.key(keys::kReturn);
  platform.key(keys::kSpace);
  tick(3);
  EXPECT_EQ(recorded(), 0);
  EXPECT_EQ(app->game.board, initialBoard());
  // Not Go (the computer would take Black's move) nor any other button.
  EXPECT_EQ(app->game.playMode, PlayMode::ComputerWhite);
  EXPECT_EQ(platform.threadsStarted(), threads);
}

TEST_F(Keyboard, ArrowsFollowTheBoardAsShownAndStopAtItsEdges) {
  moveCursorTo(0, 0);
  platform.key(keys::kLeft);
  platform.key(keys::kUp);
  EXPECT_EQ(app->cursorColumn(), 0);
  EXPECT_EQ(app->cursorRow(), 0);
  EXPECT_EQ(app->cursorSquare(), parseSquare("a1"));
  for (int i = 0; i < 10; ++i) platform.key(keys::kRight);
  EXPECT_EQ(app->cursorColumn(), 7);
  // In orientation 2 the top-left cell is h8, the cell right of it g8.
  platform.command(ids::kBoardOrientation);
  platform.command(ids::kBoardOrientation);
  moveCursorTo(0, 0);
  EXPECT_EQ(app->cursorSquare(), parseSquare("h8"));
  platform.key(keys::kRight);
  EXPECT_EQ(app->cursorSquare(), parseSquare("g8"));
}

TEST_F(Keyboard, TheCursorFrameShowsOnlyWhileTheBoardHasTheFocus) {
  ASSERT_TRUE(platform.mainWindowFocused());
  EXPECT_TRUE(app->boardHasFocus());
  platform.canvas().clear();
  platform.key(keys::kRight);
  EXPECT_GT(cursorFramesDrawn(), 0);
  // Its frame lies inside the cursor's cell (d4 from c4), apart from the
  // last move's frame on the cell's border; no frame of the board's own is
  // added.
  for (const auto& f : platform.canvas().fills()) {
    if (f.colour != kCursorColour) continue;
    EXPECT_GT(f.rect.left, 64 + 32 * 3);
    EXPECT_LT(f.rect.right, 64 + 32 * 4);
    EXPECT_GT(f.rect.top, 54 + 32 * 3);
    EXPECT_LT(f.rect.bottom, 54 + 32 * 4);
  }
  EXPECT_TRUE(platform.canvas().frames().empty());

  // Tab to the panel: the board is drawn again without the cursor, and
  // arrows while the panel has the focus never reach the board.
  platform.focusPanel();
  EXPECT_FALSE(app->boardHasFocus());
  platform.canvas().clear();
  platform.paint();
  EXPECT_EQ(cursorFramesDrawn(), 0);
  EXPECT_EQ(boardShown(), boardCells(app->game.board));

  // A click on the board brings the focus and the cursor back.
  platform.canvas().clear();
  platform.mouse(MouseAction::LeftDown, 10, 10);
  EXPECT_TRUE(app->boardHasFocus());
  EXPECT_GT(cursorFramesDrawn(), 0);
}

TEST_F(Keyboard, EveryPanelButtonGivesTheKeysBackToTheBoard) {
  platform.command(ids::kComputerOff);
  playWithKeys("d3c3b3");
  struct Press {
    int button;
    const char* name;
  };
  // Go has the computer take Black's move; An starts an analysis and stops
  // it again; the navigation buttons browse.
  const Press presses[] = {{ids::kGoButton, "Go"},      {ids::kAnalyzeButton, "An"},
                           {ids::kAnalyzeButton, "An"}, {ids::kToStartButton, "<<"},
                           {ids::kForwardButton, "->"}, {ids::kToEndButton, ">>"},
                           {ids::kBackButton, "<-"}};
  for (const Press& press : presses) {
    SCOPED_TRACE(press.name);
    platform.panelButton(press.button);
    EXPECT_TRUE(platform.mainWindowFocused());
    EXPECT_TRUE(app->boardHasFocus());
    // The cursor shows, and the next key reaches the board at once.
    platform.canvas().clear();
    const int column = app->cursorColumn();
    platform.key(column < 7 ? keys::kRight : keys::kLeft);
    EXPECT_NE(app->cursorColumn(), column);
    if (app->game.playMode != PlayMode::ComputerAnalyzes) {
      ASSERT_TRUE(settle());
      EXPECT_GT(cursorFramesDrawn(), 0);
    }
  }
  EXPECT_EQ(recorded(), 4);  // Go played Black's fourth move

  // The info box keeps the focus while the person types a comment into it.
  platform.focusPanel();
  platform.typeIntoPanel(ids::kInfoBox, "a comment");
  EXPECT_FALSE(platform.mainWindowFocused());
  EXPECT_FALSE(app->boardHasFocus());
}

TEST_F(Keyboard, SetUpPlacesAndErasesDiscsAtTheCursor) {
  platform.key('B');
  tick();
  ASSERT_EQ(app->game.setupState, 2);
  moveCursorTo(0, 0);
  platform.key(keys::kReturn);  // white
  platform.key(keys::kRight);
  platform.key(keys::kSpace, /*shift=*/true);  // black
  EXPECT_EQ(app->game.board[parseSquare("a1")], kWhite);
  EXPECT_EQ(app->game.board[parseSquare("b1")], kBlack);
  platform.key(keys::kDelete);
  EXPECT_EQ(app->game.board[parseSquare("b1")], kEmpty);
  EXPECT_EQ(recorded(), 0);
  // End is the panel's ">>", which reads "WH" in set-up: White to move.
  platform.key(keys::kEnd);
  tick(2);
  EXPECT_EQ(app->game.setupState, 0);
  EXPECT_EQ(app->game.board.sideToMove(), kWhite);
  EXPECT_EQ(app->game.startBoard[parseSquare("a1")], kWhite);
}

TEST_F(Keyboard, MenuShortcutsRunTheirItemsAndLeaveTheTextsAlone) {
  struct Shortcut {
    int id;
    MenuAccelerator key;
    const char* label;
  };
  const std::vector<Shortcut> expected = {{ids::kNewGame, {'N', true}, "Ctrl+N"},
                                          {ids::kLoadGame, {'O', true}, "Ctrl+O"},
                                          {ids::kSaveGame, {'S', true}, "Ctrl+S"},
                                          {ids::kExit, {'Q', true}, "Ctrl+Q"},
                                          {ids::kUndoPasteGameState, {'Z', true}, "Ctrl+Z"},
                                          {ids::kRestoreReplacedGame, {'R', true}, "Ctrl+R"},
                                          {ids::kPasteMoveList, {'V', true, true}, "Ctrl+Shift+V"},
                                          {ids::kAbout, {keys::kF1, false}, "F1"}};
  for (const Shortcut& s : expected) {
    EXPECT_EQ(platform.acceleratorCommand(s.key.key, s.key.ctrl, s.key.shift), s.id) << s.label;
    EXPECT_EQ(acceleratorLabel(s.key), s.label);
  }
  // Without Ctrl the letters keep their meaning; the texts stay as they were.
  EXPECT_EQ(platform.acceleratorCommand('N', false), std::nullopt);
  EXPECT_EQ(platform.acceleratorCommand('Z', false), std::nullopt);
  EXPECT_EQ(platform.acceleratorCommand('R', false), std::nullopt);
  const MenuEntry& file = platform.menus().at(0);
  EXPECT_EQ(file.children.at(0).text, "&New...");
  EXPECT_EQ(file.children.at(1).text, "&Load...");

  // Ctrl+N starts a new game; Ctrl+Z undoes a paste of a game state (plain
  // Z keeps its own meaning); F1 shows About.
  platform.command(ids::kComputerOff);
  click("d3");
  ASSERT_TRUE(settle());
  platform.command(ids::kCopyGameState);
  platform.key('N', false, true);
  EXPECT_EQ(recorded(), 0);
  platform.command(ids::kPasteGameState);
  EXPECT_EQ(recorded(), 1);
  platform.key('Z', false, true);
  EXPECT_EQ(recorded(), 0);
  EXPECT_EQ(app->game.playMode, PlayMode::ComputerOff);
  platform.key(keys::kF1);
  ASSERT_FALSE(platform.dialogsRun().empty());
  EXPECT_EQ(platform.dialogsRun().back(), "ABOUTBOX");
}

TEST_F(Keyboard, PanelControlsCarryDescriptions) {
  const DialogTemplate panel = panelTemplate();
  for (int id : {ids::kGoButton, ids::kAnalyzeButton, ids::kToStartButton, ids::kBackButton,
                 ids::kForwardButton, ids::kToEndButton, ids::kBlackDiscs, ids::kWhiteDiscs,
                 ids::kBlackClock, ids::kWhiteClock}) {
    ASSERT_TRUE(panel.descriptions.count(id)) << id;
    EXPECT_GT(panel.descriptions.at(id).size(), 5u) << id;
  }
  EXPECT_FALSE(panel.descriptions.count(ids::kInfoBox));
}

}  // namespace
}  // namespace vantel::testing
