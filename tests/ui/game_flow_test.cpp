// The game flow driven by the person alone: new game, moves and passes,
// animation, navigation and its effect on the recorded line, game-state
// slots, mode items and their marks, set-up, the panel's texts and clock.
#include <algorithm>

#include "tests/ui/ui_harness.h"

namespace vantel::testing {
namespace {

// The 64 cells row by row from a1 to h8, X for black and O for white. Index 27 is d4 (white), 28
// is e4 (black), 35 is d5 (black) and 36 is e5 (white).
constexpr const char* kInitialCells =
    "---------------------------OX------XO---------------------------";

class GameFlow : public UiHarness {
 protected:
  // Person moves, each followed by ticks until its animation has ended.
  void play(const std::vector<std::string>& squares) {
    // The counter is read before each click because an illegal click is silently ignored; the
    // difference of one shows that the move was taken. A fatal failure here leaves this helper but
    // not the test that called it, so the later checks of that test still run.
    for (const std::string& s : squares) {
      int before = moveNumber();
      click(s);
      ASSERT_EQ(moveNumber(), before + 1) << "move " << s << " was not played";
      ASSERT_TRUE(settle());
    }
  }
  void computerOff() { platform.command(ids::kComputerOff); }
};

TEST_F(GameFlow, NewGameShowsTheInitialPositionNamesMarksAndTitle) {
  // The panel's texts are written by the refresh on a tick, so one tick has to pass before they
  // are read.
  tick();
  EXPECT_EQ(boardShown(), kInitialCells);
  EXPECT_EQ(platform.windowTitle(), "Vantel 3.5 Othello");
  EXPECT_EQ(info(), "The Game Begins.");
  EXPECT_EQ(platform.panelText(ids::kMoveCounter), "Move 0 of 0");
  EXPECT_EQ(platform.panelText(ids::kWhiteName), "Vantel (16 ply)");
  EXPECT_EQ(platform.panelText(ids::kBlackName), "Human Player");
  // The mode items have consecutive ids and act as a group with one mark. Checking the whole range
  // also catches an old mark that was left standing.
  for (int id = ids::kComputerWhite; id <= ids::kComputerAnalyzes; ++id)
    EXPECT_EQ(platform.menuChecked(id), id == ids::kComputerWhite) << id;
  // Defaults: level 16, 15 minutes, fast flipping, book mode 0, 32 MB,
  // engine 0, table on; available moves and search info off.
  for (int id : {59, 64, 676, 1200, 1213, 1220, 111}) EXPECT_TRUE(platform.menuChecked(id)) << id;
  EXPECT_FALSE(platform.menuChecked(71));
  EXPECT_FALSE(platform.menuChecked(73));
  // Mode 1 at a new game: black (the person) moves first, no thread starts.
  tick(5);
  EXPECT_EQ(platform.threadsStarted(), 0);
}

TEST_F(GameFlow, PersonMovesForBothSidesWithComputerOff) {
  computerOff();
  play({"f5", "d6", "c3"});
  EXPECT_EQ(movesText(), "f5d6c3");
  EXPECT_EQ(moveNumber(), 3);
  EXPECT_EQ(boardShown(), boardCells(app->game.board));
  EXPECT_EQ(platform.panelText(ids::kMoveCounter), "Move 3 of 3");
  EXPECT_EQ(app->game.board.sideToMove(), kWhite);
  // Black has 4 discs after f5 and white 1; d6 turns d5, giving 3 each; c3 turns d4, which leaves
  // black with 5 and white with 2.
  EXPECT_EQ(platform.panelText(ids::kBlackDiscs), "Discs : 5");
  EXPECT_EQ(platform.panelText(ids::kWhiteDiscs), "Discs : 2");
}

TEST_F(GameFlow, IllegalAndOffBoardClicksChangeNothing) {
  computerOff();
  GameBoard before = app->game.board;
  click("a1");                                    // empty but flips nothing
  click("d4");                                    // occupied
  platform.mouse(MouseAction::LeftDown, 10, 10);  // left of and above the board
  // Right of the board: the cells span x from 64 to 319.
  platform.mouse(MouseAction::LeftDown, 500, 200);
  EXPECT_EQ(app->game.board, before);
  EXPECT_EQ(moveNumber(), 0);
  // -1 means that no animation is running, so the ignored clicks did not start one either.
  EXPECT_EQ(app->game.animationFrame, -1);
}

TEST_F(GameFlow, ClicksOutsideTheCellsAreNoSquare) {
  computerOff();
  // The frame left of and above the cells holds the coordinate labels: no
  // square, however close to the cells.
  EXPECT_EQ(app->squareAt(54, 56 + 32 * 3 + 5), -1);
  EXPECT_EQ(app->squareAt(63, 56 + 32 * 3 + 5), -1);
  EXPECT_EQ(app->squareAt(64 + 5, 30), -1);
  EXPECT_EQ(app->squareAt(64 + 5, 53), -1);
  EXPECT_EQ(app->squareAt(64 + 5, 20), -1);
  // The cells' own edges still count (the hit test's rows start two pixels
  // below the drawn board, so its top two pixels belong to row 1).
  EXPECT_EQ(app->squareAt(64, 54), parseSquare("a1"));
  // Five pixels into the fourth column and row: x 165 gives (165 - 64) / 32 = 3 and y 157 gives
  // (157 - 56) / 32 = 3, which is d4.
  EXPECT_EQ(app->squareAt(64 + 32 * 3 + 5, 56 + 32 * 3 + 5), parseSquare("d4"));
  // The last pixel that still counts: 64 + 256 - 1 across and 56 + 256 - 1 down. One cell further
  // right there is no square.
  EXPECT_EQ(app->squareAt(319, 311), parseSquare("h8"));
  EXPECT_EQ(app->squareAt(320 + 32, 100), -1);
}

TEST_F(GameFlow, FlipAnimationFramesAtEachSpeed) {
  computerOff();
  const int e5 = parseSquare("e5");  // turns from white to black after f5
  // Reads what was drawn at a square in the unturned board. The drawn cells start at y 54, not at
  // the 56 of the hit test; e5 is square 36, so its bitmap is looked up at x 192, y 182.
  auto cell = [&](int s) {
    return platform.canvas().bitmapAt(64 + 32 * (s % 8), 54 + 32 * (s / 8));
  };
  struct Case {
    int speed;
    std::vector<std::string> frames;  // e5 after each tick
  };
  // Speed 1 shows each of the six turning pictures for one tick, speed 2 for two ticks, and speed
  // 0 goes straight to the finished disc on the first tick.
  std::vector<Case> cases = {
      {1, {"flip1", "flip2", "flip3", "flip4", "flip5", "flip6", "blackb"}},
      {2,
       {"flip1", "flip1", "flip2", "flip2", "flip3", "flip3", "flip4", "flip4", "flip5", "flip5",
        "flip6", "flip6", "blackb"}},
      {0, {"blackb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    platform.command(ids::kNewGame);
    platform.command(ids::kAnimationNone + c.speed);
    tick();
    click("f5");
    // The click itself sets the frame to 0 at every speed, also at 0; drawing the turn is left to
    // the ticks.
    ASSERT_EQ(app->game.animationFrame, 0);
    // The placed disc is shown at once during the animation.
    for (size_t i = 0; i < c.frames.size(); ++i) {
      tick();
      EXPECT_EQ(cell(e5), c.frames[i]) << "tick " << i;
      if (c.frames[i] != "blackb") {
        EXPECT_EQ(cell(parseSquare("f5")), "blackb");
      }
    }
    EXPECT_EQ(app->game.animationFrame, -1);
    EXPECT_TRUE(platform.menuChecked(ids::kAnimationNone + c.speed));
  }
}

TEST_F(GameFlow, PersonMoveThatLeavesTheComputerWithoutAMoveKeepsTheTurn) {
  // Computer plays white (mode 1). After c1 white has no move; black goes on
  // and wins by f8. No computer thread ever starts.
  startFrom("XO------" + std::string(48, '-') + "------OX X");
  tick();
  click("c1");
  ASSERT_TRUE(settle());
  EXPECT_EQ(app->game.board.sideToMove(), kBlack);
  // The extra ticks give the computer its chance to start. It must not, since the turn has already
  // come back to black.
  tick(5);
  EXPECT_EQ(platform.threadsStarted(), 0);
  click("f8");
  ASSERT_TRUE(settle());
  EXPECT_EQ(app->game.gameOver, 1);
  EXPECT_EQ(info(), "BLACK WINS ");
  EXPECT_EQ(platform.threadsStarted(), 0);
}

TEST_F(GameFlow, WhitePersonPassesTheComputerToo) {
  platform.command(ids::kComputerBlack);
  // The same position with the colours exchanged and white to move, so the pass falls to a
  // computer that plays black.
  startFrom("OX------" + std::string(48, '-') + "------XO O");
  tick();
  click("c1");
  ASSERT_TRUE(settle());
  EXPECT_EQ(app->game.board.sideToMove(), kWhite);
  tick(3);
  EXPECT_EQ(platform.threadsStarted(), 0);
  click("f8");
  ASSERT_TRUE(settle());
  EXPECT_EQ(info(), "WHITE WINS ");
}

TEST_F(GameFlow, ResultTextsOfFullBoards) {
  computerOff();
  struct Case {
    int black;
    const char* text;
  };
  for (Case c : {Case{33, "BLACK WINS "}, Case{31, "WHITE WINS "}, Case{32, "DRAWN GAME "}}) {
    std::string cells(64, 'O');
    // The first cells become black and the rest stay white, so 33 black discs face 31 white ones.
    // The board is full and nobody can move, whichever side is named in the text.
    std::fill(cells.begin(), cells.begin() + c.black, 'X');
    startFrom(cells + " X");
    tick();
    EXPECT_EQ(info(), c.text);
    EXPECT_EQ(app->game.gameOver, 1);
    // Ends the finished game, so that the next case cannot pass on a gameOver flag or a text left
    // from this one.
    platform.command(ids::kNewGame);
    tick();
  }
}

TEST_F(GameFlow, KeptCommentIsShownInsteadOfTheResult) {
  computerOff();
  std::string cells(64, 'X');
  // Comments are kept by move number. The position set up below is at move 0, so this is the text
  // that belongs to it.
  app->game.comments[0].set("well played");
  startFrom(cells + " X");
  tick();
  EXPECT_EQ(info(), "well played");
}

TEST_F(GameFlow, NavigationReplaysTheRecordedMoves) {
  computerOff();
  app->game.comments[0].set("start comment");
  play({"f5", "d6", "c3", "d3"});
  // Kept to prove that going to the end rebuilds the same position after the board has been taken
  // back to the start.
  const GameBoard after4 = app->game.board;
  platform.panelButton(ids::kBackButton);
  platform.panelButton(ids::kBackButton);
  EXPECT_EQ(moveNumber(), 2);
  EXPECT_EQ(recorded(), 4);
  EXPECT_EQ(platform.panelText(ids::kMoveCounter), "Move 2 of 4");
  // The expected board is played out separately from the start, so the check does not rest on the
  // navigation code it is testing.
  GameBoard after2 = initialBoard();
  ASSERT_TRUE(playMoveString(after2, *parseMoveString("f5d6")));
  EXPECT_EQ(app->game.board, after2);
  EXPECT_EQ(boardShown(), boardCells(after2));

  platform.panelButton(ids::kToStartButton);
  EXPECT_EQ(moveNumber(), 0);
  EXPECT_EQ(app->game.board, initialBoard());
  EXPECT_EQ(info(), "start comment");

  platform.panelButton(ids::kForwardButton);  // animated step
  EXPECT_EQ(moveNumber(), 1);
  EXPECT_EQ(app->game.animationFrame, 0);
  // The counter and the board step on at once; the position before the step is kept in
  // previousBoard for the animation to turn from.
  EXPECT_EQ(app->game.previousBoard, initialBoard());
  ASSERT_TRUE(settle());

  platform.panelButton(ids::kToEndButton);
  EXPECT_EQ(moveNumber(), 4);
  EXPECT_EQ(app->game.board, after4);
  EXPECT_EQ(movesText(), "f5d6c3d3");
  // Five buttons have been pressed by now. This is a lower bound, not an exact count of the focus
  // requests.
  EXPECT_GE(platform.focusRequests(), 4);

  // "<-" at move 0 does nothing; "->" at the end does nothing.
  platform.panelButton(ids::kToStartButton);
  platform.panelButton(ids::kBackButton);
  EXPECT_EQ(moveNumber(), 0);
  platform.panelButton(ids::kToEndButton);
  platform.panelButton(ids::kForwardButton);
  EXPECT_EQ(moveNumber(), 4);
}

TEST_F(GameFlow, MoveAfterBrowsingBackFillsSlotTwoAndCutsTheLine) {
  computerOff();
  play({"f5", "d6", "c3", "d3", "c4", "f4"});
  platform.panelButton(ids::kBackButton);
  platform.panelButton(ids::kBackButton);
  platform.panelButton(ids::kBackButton);
  ASSERT_EQ(moveNumber(), 3);
  play({"f3"});  // differs from the recorded d3
  // The line is cut at the move where the new one was played: d3, c4 and f4 are dropped and f3
  // becomes move 4.
  EXPECT_EQ(movesText(), "f5d6c3f3");
  EXPECT_EQ(recorded(), 4);
  // Key V brings back the six-move game at move 3.
  platform.key('V');
  // The slot holds the whole game from before the cut together with its place in it, so the
  // counter comes back to 3 and not to the end.
  EXPECT_EQ(movesText(), "f5d6c3d3c4f4");
  EXPECT_EQ(moveNumber(), 3);
  GameBoard after3 = initialBoard();
  ASSERT_TRUE(playMoveString(after3, *parseMoveString("f5d6c3")));
  EXPECT_EQ(app->game.board, after3);
  // Ctrl+V is not the slot paste.
  app->game.moves.setCurrent(3);
  platform.key('V', false, true);
  EXPECT_EQ(movesText(), "f5d6c3d3c4f4");
}

TEST_F(GameFlow, MoveAtTheLastRecordedMoveDoesNotTouchSlotTwo) {
  computerOff();
  play({"f5", "d6"});
  // Both moves extended the line at its end and nothing was lost, so there was no game to keep in
  // the slot.
  EXPECT_TRUE(app->slots.slots[kSlotLastChanged].isEmpty());
  platform.key('V');
  EXPECT_EQ(info(), "No Game State to Paste.");
  EXPECT_EQ(movesText(), "f5d6");
}

TEST_F(GameFlow, CopyPasteAndUndoOfGameStates) {
  computerOff();
  platform.command(ids::kPasteGameState);
  EXPECT_EQ(info(), "No Game State to Paste.");
  platform.command(ids::kUndoPasteGameState);
  EXPECT_EQ(info(), "No Paste to Undo.");

  play({"f5", "d6", "c3", "d3", "c4", "f4"});
  // Goes back to move 4 of 6, so that the copy has recorded moves after its current one.
  for (int i = 0; i < 2; ++i) platform.panelButton(ids::kBackButton);
  platform.command(ids::kCopyGameState);  // move 4 of 6
  const GameBoard atCopy = app->game.board;
  platform.panelButton(ids::kToEndButton);
  play({"f6", "f3"});
  // The game is now eight moves long and stands at its end. It is what the paste replaces and what
  // the undo has to bring back.
  const MoveList longer = app->game.moves;
  const GameBoard atEnd = app->game.board;

  platform.command(ids::kPasteGameState);
  EXPECT_EQ(moveNumber(), 4);
  // The pasted state carries the full line of six moves although its board is the one after move
  // 4.
  EXPECT_EQ(movesText(), "f5d6c3d3c4f4");
  EXPECT_EQ(app->game.board, atCopy);
  EXPECT_EQ(boardShown(), boardCells(atCopy));

  // A second undo does not redo the paste: it restores the same kept game again.
  for (int i = 0; i < 2; ++i) {  // undo twice gives the same game
    platform.command(ids::kUndoPasteGameState);
    EXPECT_EQ(app->game.moves, longer);
    EXPECT_EQ(app->game.board, atEnd);
  }
  // Names and mode are not part of a game state.
  EXPECT_EQ(app->game.playMode, PlayMode::ComputerOff);
}

TEST_F(GameFlow, PasteKeepsAStartBoardFromASetUp) {
  computerOff();
  // Neither of the board's corners is in the usual start position, so a paste that replayed c1
  // from the initial board would fail below.
  startFrom("XO------" + std::string(48, '-') + "------OX X");
  play({"c1"});
  platform.command(ids::kCopyGameState);
  platform.command(ids::kNewGame);
  EXPECT_EQ(app->game.board, initialBoard());
  platform.command(ids::kPasteGameState);
  EXPECT_EQ(movesText(), "c1");
  // b1 is black because c1 turned it, which shows that the move was replayed; h8 is black from the
  // set-up, which shows that the start board came along.
  EXPECT_EQ(app->game.board[parseSquare("b1")], kBlack);
  EXPECT_EQ(app->game.board[parseSquare("h8")], kBlack);
}

TEST_F(GameFlow, ModeItemsSetMarksNamesAndCutTheRecordedLine) {
  computerOff();
  play({"f5", "d6", "c3", "d3"});
  struct Case {
    int item;
    PlayMode mode;
    // Whether choosing the item drops the recorded moves after the current one. The modes in which
    // the computer plays a side do; switching off and analysing keep them.
    bool cuts;
    const char* white;
    const char* black;
  };
  const Case cases[] = {
      {ids::kComputerOff, PlayMode::ComputerOff, false, "Human Player", "Human Player"},
      {ids::kComputerAnalyzes, PlayMode::ComputerAnalyzes, false, "Human Player", "Human Player"},
      {ids::kComputerBlack, PlayMode::ComputerBlack, true, "Human Player", "Vantel (16 ply)"},
      {ids::kComputerWhite, PlayMode::ComputerWhite, true, "Vantel (16 ply)", "Human Player"},
      {ids::kSelfPlay, PlayMode::SelfPlay, true, "Vantel (16 ply)", "Vantel (16 ply)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // The previous case's mode is switched off before the game is rebuilt, so that the computer
    // does not act on a half-built game.
    computerOff();
    app->game.moves = MoveList{};
    app->game.startBoard = initialBoard();
    GameBoard b = initialBoard();
    ASSERT_TRUE(playMoveString(b, *parseMoveString("f5d6c3d3"), &app->game.moves));
    // Moving the counter does not change the board, so the replay below is needed to make the
    // position match move 2 of 4.
    app->game.moves.setCurrent(2);
    app->replayToCurrentMove();
    platform.command(c.item);
    EXPECT_EQ(app->game.playMode, c.mode);
    EXPECT_EQ(recorded(), c.cuts ? 2 : 4);
    for (int id = ids::kComputerWhite; id <= ids::kComputerAnalyzes; ++id)
      EXPECT_EQ(platform.menuChecked(id), id == c.item) << id;
    // For analysis the names are not checked here, so the entries in its row of the table go
    // unused.
    if (c.mode != PlayMode::ComputerAnalyzes) {
      EXPECT_EQ(platform.panelText(ids::kWhiteName), c.white);
      EXPECT_EQ(platform.panelText(ids::kBlackName), c.black);
    }
  }
}

TEST_F(GameFlow, KeySInSelfPlaySwitchesOffWithoutTouchingMarksOrNames) {
  // Self play at a finished game so that no thread starts.
  std::string cells(64, 'X');
  // A full board ends the game at once, so neither self play nor the new mode finds a move to
  // think about.
  startFrom(cells + " X");
  platform.command(ids::kSelfPlay);
  platform.key('S');
  EXPECT_EQ(app->game.playMode, PlayMode::ComputerOff);
  // Key S changes the mode alone: the menu and the names go on showing self play. A caller who
  // needs the mode must read playMode, not the marks.
  EXPECT_TRUE(platform.menuChecked(ids::kSelfPlay));
  EXPECT_FALSE(platform.menuChecked(ids::kComputerOff));
  EXPECT_EQ(platform.panelText(ids::kWhiteName), "Vantel (16 ply)");
  // A new game turns self play into mode 1.
  platform.command(ids::kSelfPlay);
  platform.command(ids::kNewGame);
  EXPECT_EQ(app->game.playMode, PlayMode::ComputerWhite);
  for (int id = ids::kComputerWhite; id <= ids::kComputerAnalyzes; ++id)
    EXPECT_EQ(platform.menuChecked(id), id == ids::kComputerWhite) << id;
}

TEST_F(GameFlow, LevelItemsRenameTheComputerOnlyWhereTheyShouldAndTimedAlways) {
  platform.command(54);  // mode 1: renamed at once
  // The level is part of the computer's name, so a change of level must also reach the panel while
  // the computer plays a side.
  EXPECT_EQ(platform.panelText(ids::kWhiteName), "Vantel (4 ply)");
  EXPECT_EQ(app->settings.levelDepth, 4);
  EXPECT_EQ(app->settings.endgameDepth, 10);
  computerOff();
  platform.command(ids::kSelfPlay);
  EXPECT_EQ(platform.panelText(ids::kBlackName), "Vantel (4 ply)");
  platform.key('S');  // mode 3, names kept
  platform.command(52);
  // With the computer off, an ordinary level leaves the names alone, so the text still tells of
  // the earlier 4 ply.
  EXPECT_EQ(platform.panelText(ids::kBlackName), "Vantel (4 ply)");
  platform.command(ids::kTimeDependent);
  EXPECT_EQ(app->settings.levelDepth, 18);
  EXPECT_EQ(app->settings.endgameDepth, 22);
  EXPECT_EQ(app->settings.timeDependent, 1);
  // The timed item rewrites the names even with the computer off, and here that turns the name
  // left over from self play into the person's.
  EXPECT_EQ(platform.panelText(ids::kWhiteName), "Human Player");
  for (int id = 51; id <= 60; ++id) EXPECT_EQ(platform.menuChecked(id), id == 60) << id;
}

TEST_F(GameFlow, ReplayLastMoveShowsThePreviousBoardThenAnimates) {
  computerOff();
  play({"f5", "d6"});
  // Forgets any pauses from playing the moves, so that the one counted below comes from the
  // replay.
  platform.clearSleeps();
  platform.key('R');
  EXPECT_EQ(app->game.animationFrame, 0);
  GameBoard afterF5 = initialBoard();
  ASSERT_TRUE(playMoveString(afterF5, *parseMoveString("f5")));
  // Checked before any tick: the board without the last move is already on the canvas, and the 500
  // ms pause on the window's thread keeps it there before the disc is turned.
  EXPECT_EQ(boardShown(), boardCells(afterF5));
  auto sleeps = platform.sleeps();
  ASSERT_EQ(sleeps.size(), 1u);
  EXPECT_EQ(sleeps[0].ms, 500);
  EXPECT_TRUE(sleeps[0].onWindowThread);
  ASSERT_TRUE(settle());
  EXPECT_EQ(boardShown(), boardCells(app->game.board));
  // At move 0 there is nothing to replay.
  platform.command(ids::kNewGame);
  platform.key('R');
  EXPECT_EQ(app->game.animationFrame, -1);
}

TEST_F(GameFlow, MarkedSquareFrameAndOrientation) {
  computerOff();
  app->game.markedSquare = parseSquare("c4");
  app->redrawBoard(app->game.board);
  ASSERT_FALSE(platform.canvas().frames().empty());
  auto frame = platform.canvas().frames().back();
  // c4 is column 2, row 3, so the frame starts at x 64 + 2 * 32 = 128 and y 54 + 3 * 32 = 150 and
  // is 32 pixels wide and high.
  EXPECT_EQ(frame.rect.left, 64 + 64);
  EXPECT_EQ(frame.rect.top, 54 + 96);
  EXPECT_EQ(frame.rect.right, 96 + 64);
  EXPECT_EQ(frame.rect.bottom, 86 + 96);
  EXPECT_EQ(frame.colour, 0xFFFFFFu);
  // A move clears the mark.
  play({"f5"});
  EXPECT_EQ(app->game.markedSquare, -1);

  // Orientation: four steps come back; in orientation 2 the top-left cell is h8.
  platform.command(ids::kBoardOrientation);
  EXPECT_EQ(app->squareAt(64 + 5, 56 + 5), parseSquare("a1"));
  // The first step reflects the board in the diagonal through a1: going right along the top now
  // goes down the a-file. The second step turns the board by half a circle, which puts h8 in this
  // corner.
  EXPECT_EQ(app->squareAt(64 + 32 + 5, 56 + 5), parseSquare("a2"));
  platform.command(ids::kBoardOrientation);
  EXPECT_EQ(app->squareAt(64 + 5, 56 + 5), parseSquare("h8"));
  // The cell drawn there shows h8's content, the click names h8.
  platform.command(ids::kBoardOrientation);
  platform.command(ids::kBoardOrientation);
  EXPECT_EQ(app->settings.boardOrientation, 0);
}

TEST_F(GameFlow, SetUpPaintsDiscsAndEndsWithTheChosenSide) {
  computerOff();
  platform.key('B');
  // During the set-up the two outer navigation buttons take on another job, choosing the side to
  // move, and their labels say so.
  EXPECT_EQ(platform.panelText(ids::kToStartButton), "BL");
  EXPECT_EQ(platform.panelText(ids::kToEndButton), "WH");
  tick();
  EXPECT_EQ(app->game.setupState, 2);
  EXPECT_NE(info().find("Board SETUP in progress"), std::string::npos);
  // Shift + left drag across row 8 fills it with black discs.
  platform.setShift(true);
  platform.mouse(MouseAction::LeftDown, cellX(56), cellY(56));
  for (int s = 56; s < 64; ++s) platform.mouse(MouseAction::Move, cellX(s), cellY(s));
  platform.mouse(MouseAction::LeftUp, cellX(63), cellY(63));
  platform.setShift(false);
  for (int s = 56; s < 64; ++s) EXPECT_EQ(app->game.board[s], kBlack) << s;
  // A right drag empties part of it again.
  platform.mouse(MouseAction::RightDown, cellX(60), cellY(60));
  for (int s = 60; s < 64; ++s) platform.mouse(MouseAction::Move, cellX(s), cellY(s));
  platform.mouse(MouseAction::RightUp, cellX(63), cellY(63));
  for (int s = 60; s < 64; ++s) EXPECT_EQ(app->game.board[s], kEmpty) << s;
  EXPECT_EQ(boardShown(), boardCells(app->game.board));
  // Black was to move; "WH" gives white the move.
  platform.advanceMs(5000);
  platform.panelButton(ids::kToEndButton);
  EXPECT_EQ(app->game.board.sideToMove(), kWhite);
  // The painted position becomes the start of the new line, so that going back to the start
  // returns here and not to the usual opening position.
  EXPECT_EQ(app->game.startBoard, app->game.board);
  EXPECT_EQ(info(), "Game On! \r\n");
  EXPECT_EQ(app->game.setupState, 0);
  EXPECT_EQ(app->game.clock.whiteUsedSeconds, 0);
  tick();
  EXPECT_EQ(platform.panelText(ids::kToStartButton), "<<");
  EXPECT_EQ(platform.panelText(ids::kToEndButton), ">>");
}

TEST_F(GameFlow, ClockCountsDownLosesOnTimeOnceThenCountsUp) {
  computerOff();
  platform.command(61);  // 1 minute
  play({"f5"});          // white to move
  int64_t t = platform.nowMs();
  std::vector<std::string> shown;
  // 64 steps of one second use up the minute and leave a few more to see the clock count upwards.
  for (int i = 0; i < 64; ++i) {
    t += 1000;
    platform.setNowMs(t);
    tick();
    shown.push_back(platform.panelText(ids::kWhiteClock));
  }
  // The move set the reference 333 ms back, so one second shows after 667 ms.
  EXPECT_EQ(shown[0], "Time- 0:59");
  EXPECT_EQ(shown[9], "Time- 0:50");
  auto texts = platform.panelTextsOf(ids::kInfoBox);
  auto lost = std::count(texts.begin(), texts.end(), std::string(" BLACK WINS on time "));
  // The clock goes on running after the loss, so the message and the beep must depend on more than
  // the time being used up, or they would come again on each tick.
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(platform.beeps(), 1);
  EXPECT_EQ(app->game.clock.lostOnTime, 1);
  // After the loss both clocks count up: 60 used seconds show as 1:00.
  auto it = std::find(shown.begin(), shown.end(), "Time+ 1:00");
  ASSERT_NE(it, shown.end());
  // The next entry is read below, so the match must not be the last text collected.
  ASSERT_NE(it + 1, shown.end());
  EXPECT_EQ(*(it + 1), "Time+ 1:01");
  EXPECT_EQ(platform.panelText(ids::kBlackClock), "Time+ 0:00");
}

TEST_F(GameFlow, BrowsingBackStopsTheClockAndTheEndResumesIt) {
  computerOff();
  platform.command(66);  // unlimited: clocks count up
  play({"f5", "d6"});    // black to move
  platform.setNowMs(platform.nowMs() + 3000);
  tick();
  int used = app->game.clock.blackUsedSeconds;
  EXPECT_GE(used, 2);
  platform.panelButton(ids::kBackButton);
  platform.setNowMs(platform.nowMs() + 10000);
  tick();
  // The sum is compared because the side to move changes on going back; neither clock may take the
  // ten seconds.
  EXPECT_EQ(app->game.clock.blackUsedSeconds + app->game.clock.whiteUsedSeconds, used);
  platform.panelButton(ids::kToEndButton);
  platform.setNowMs(platform.nowMs() + 2000);
  tick();
  // The time spent browsing is not made up for on return: just the two seconds after it are added
  // to black's clock.
  EXPECT_EQ(app->game.clock.blackUsedSeconds, used + 2);
  // The text is put together for a single digit of seconds: 3 used before gives "Time+ 0:05".
  EXPECT_EQ(platform.panelText(ids::kBlackClock), "Time+ 0:0" + std::to_string(used + 2));
}

TEST_F(GameFlow, InfoBoxEmptiesAfterAPersonMoveAndKeepsTypedComments) {
  computerOff();
  play({"f5"});
  // Typed text belongs to the move on the board. Playing d6 has to store it under move 1 before
  // the box is emptied, or going back would find nothing.
  platform.typeIntoPanel(ids::kInfoBox, "a comment at move 1");
  play({"d6"});
  EXPECT_EQ(info(), "");
  platform.panelButton(ids::kBackButton);
  tick();
  EXPECT_EQ(info(), "a comment at move 1");
}

TEST_F(GameFlow, TwoTextsPostedWithinOneTickShowTheSecond) {
  tick();  // the first refresh shows "The Game Begins."
  app->game.postInfoText("first");
  app->game.postInfoText("second");
  tick();
  EXPECT_EQ(info(), "second");
  auto texts = platform.panelTextsOf(ids::kInfoBox);
  // The final text alone would not show this: the history proves that the first text was replaced
  // while waiting and did not flash up in the box.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("first")), 0);
}

}  // namespace
}  // namespace vantel::testing

namespace vantel::testing {
namespace {

TEST(StartUpMarks, LevelFromTheSettingsSetsEndgameDepthAndItsMark) {
  struct Case {
    uint8_t levelDepth;
    int item;  // 0: no level item marked
    uint8_t endgameDepth;
    uint8_t timed;
  };
  // Depths 5 and 200 have no level item: nothing is marked and the endgame depth becomes 1. Depth
  // 18 is the timed level, so it also switches timeDependent on.
  const Case cases[] = {{16, 59, 22, 0}, {4, 54, 10, 0}, {1, 51, 4, 0},
                        {18, 60, 22, 1}, {5, 0, 1, 0},   {200, 0, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.levelDepth));
    HeadlessPlatform platform;
    // Each case builds its own program instead of using the harness, because the settings have to
    // be in place before openWindow() derives the marks and depths from them.
    App app(platform);
    app.settings.levelDepth = c.levelDepth;
    app.settings.timeLimitMinutes = 3;
    app.settings.animationSpeed = 2;
    app.settings.showSearchInfo = 1;
    ASSERT_TRUE(app.openWindow());
    for (int id = 51; id <= 60; ++id) EXPECT_EQ(platform.menuChecked(id), id == c.item) << id;
    EXPECT_EQ(app.settings.endgameDepth, c.endgameDepth);
    EXPECT_EQ(app.settings.timeDependent, c.timed);
    EXPECT_TRUE(platform.menuChecked(67));  // 3 minutes
    // Speed 2 from the settings must show in the menu as well, although no animation item was
    // chosen.
    EXPECT_TRUE(platform.menuChecked(677));
    EXPECT_TRUE(platform.menuChecked(73));
    EXPECT_FALSE(platform.menuChecked(71));
    // Opening the window starts exactly one timer.
    EXPECT_EQ(platform.timers(), std::vector<int>{ids::kMainTimer});
  }
}

}  // namespace
}  // namespace vantel::testing
