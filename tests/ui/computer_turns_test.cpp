// The computer's turns through the real thinking thread and driver: when the
// tick starts it, passes, the pause before moving, browsing and analysis,
// suggestions interrupted by a click, stop commands, the solves, and whole
// games of the computer against itself.
#include <algorithm>
#include <numeric>
#include <random>

#include "tests/ui/ui_harness.h"

namespace vantel::testing {
namespace {

// A position after `moves` from the start, with no recorded moves.
std::string afterMoves(const std::string& moves) {
  GameBoard b = initialBoard();
  EXPECT_TRUE(playMoveString(b, *parseMoveString(moves)));
  return boardToObf(b);
}

class ComputerTurns : public UiHarness {
 protected:
  void SetUp() override {
    UiHarness::SetUp();
    platform.command(51);  // 1 ply, fast
  }

  // Milliseconds slept by the thinking threads since the last clear.
  int threadSleepMs() {
    int total = 0;
    for (const auto& s : platform.sleeps())
      if (!s.onWindowThread) total += s.ms;
    return total;
  }
  bool legalFor(const GameBoard& board, int square) {
    return square >= 0 && square < 64 &&
           isLegalMove(square % 8, square / 8, board, board.sideToMove()) != 0;
  }
  // A middle-game start that the book does not answer (the game did not
  // begin at the New Game board): white to move.
  void startMidgame() { startFrom(afterMoves("f5d6c3d3c4")); }
  void playPerson(const std::string& square) {
    int before = moveNumber();
    click(square);
    ASSERT_EQ(moveNumber(), before + 1) << square;
  }
};

// Exact value of a position for the side to move: disc margin at the end,
// empty squares to the winner.
int exactValue(const GameBoard& board) {
  int side = board.sideToMove();
  bool any = false;
  int best = -1000;
  for (int s = 0; s < 64; ++s) {
    if (!isLegalMove(s % 8, s / 8, board, side)) continue;
    any = true;
    GameBoard next = board;
    applyMove(s % 8, s / 8, next, nullptr);
    int v = next.sideToMove() == side ? exactValue(next) : -exactValue(next);
    best = std::max(best, v);
  }
  if (any) return best;
  // Neither side can move (applyMove has already handed the turn back).
  DiscCount d = countDiscs(board);
  int own = side == kWhite ? d.white : d.black;
  int opp = side == kWhite ? d.black : d.white;
  int empties = 64 - d.white - d.black;
  int diff = own - opp;
  return diff > 0 ? diff + empties : diff < 0 ? diff - empties : 0;
}

// Value for `side` after `side` plays square on board.
int valueAfter(const GameBoard& board, int square) {
  int side = board.sideToMove();
  GameBoard next = board;
  applyMove(square % 8, square / 8, next, nullptr);
  return next.sideToMove() == side ? exactValue(next) : -exactValue(next);
}

// Random games from the start until `empties` squares are left, with both
// sides able to move.
GameBoard randomEndgame(std::mt19937& rng, int empties) {
  for (;;) {
    GameBoard b = initialBoard();
    bool over = false;
    while (!over) {
      DiscCount d = countDiscs(b);
      if (64 - d.white - d.black == empties) break;
      std::vector<int> legal;
      for (int s = 0; s < 64; ++s)
        if (isLegalMove(s % 8, s / 8, b, b.sideToMove())) legal.push_back(s);
      if (legal.empty()) {
        over = true;
        break;
      }
      int s = legal[rng() % legal.size()];
      applyMove(s % 8, s / 8, b, nullptr);
    }
    if (!over && countLegalMoves(b, b.sideToMove()) > 1) return b;
  }
}

TEST_F(ComputerTurns, ComputerBlackStartsAtTheNextTick) {
  platform.command(ids::kComputerBlack);
  EXPECT_EQ(platform.threadsStarted(), 0);
  tick();
  EXPECT_EQ(platform.threadsStarted(), 1);
  EXPECT_EQ(platform.cursor(), CursorShape::Wait);
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorded(), 1);
  EXPECT_EQ(app->game.board.sideToMove(), kWhite);
  EXPECT_EQ(boardShown(), boardCells(app->game.board));
  EXPECT_EQ(app->game.searchInfoKept, 2);
  // The person's turn now: nothing more starts.
  tick(10);
  EXPECT_EQ(platform.threadsStarted(), 1);
  EXPECT_EQ(recorded(), 1);
}

TEST_F(ComputerTurns, ComputerWhiteWaitsForThePersonAndAnswersAfterTheAnimation) {
  tick(10);
  EXPECT_EQ(platform.threadsStarted(), 0);
  playPerson("f5");
  tick(3);  // the animation runs; the computer waits for it
  EXPECT_EQ(platform.threadsStarted(), 0);
  ASSERT_TRUE(settle());
  EXPECT_EQ(platform.threadsStarted(), 1);
  EXPECT_EQ(recorded(), 2);
  EXPECT_EQ(app->game.board.sideToMove(), kBlack);
  EXPECT_EQ(app->game.previousBoard[parseSquare("f5")], kBlack);
  EXPECT_TRUE(legalFor(app->game.previousBoard, app->game.moves.squareAt(2)));
}

TEST_F(ComputerTurns, ComputerMovesAgainWhenThePersonMustPassEitherColour) {
  struct Case {
    int modeItem;
    std::string position;  // the computer to move; either move makes the person pass
    const char* result;
  };
  const Case cases[] = {
      {ids::kComputerWhite, "OX" + std::string(60, '-') + "XO O", "WHITE WINS "},
      {ids::kComputerBlack, "XO" + std::string(60, '-') + "OX X", "BLACK WINS "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    platform.command(ids::kComputerOff);
    platform.command(ids::kNewGame);
    startFrom(c.position);
    platform.command(c.modeItem);
    platform.clearSleeps();
    int threadsBefore = platform.threadsStarted();
    ASSERT_TRUE(tickUntil([&] { return app->game.gameOver == 1 && app->game.thinking == 0; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(recorded(), 2);
    EXPECT_EQ(platform.threadsStarted() - threadsBefore, 2);
    EXPECT_EQ(info(), c.result);
    // Pass-only pause: half a second after each move that leaves the person
    // without a move (the last one ends the game with the board not full).
    EXPECT_EQ(threadSleepMs(), 1000);
  }
}

TEST_F(ComputerTurns, PauseBeforeMovingFollowsTheSettings) {
  struct Case {
    int pauseTenths;
    int passOnly;
    int expectedMs;
  };
  const Case cases[] = {{5, 1, 0}, {5, 0, 500}, {0, 0, 0}, {12, 0, 1200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pauseTenths * 10 + c.passOnly);
    platform.command(ids::kComputerOff);
    platform.command(ids::kNewGame);
    app->settings.pauseTenths = c.pauseTenths;
    app->settings.pauseOnlyOnPass = c.passOnly;
    platform.command(ids::kComputerBlack);
    platform.clearSleeps();
    tick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(recorded(), 1);
    EXPECT_EQ(threadSleepMs(), c.expectedMs);
  }
}

TEST_F(ComputerTurns, BrowsingBackStopsTheComputerUntilTheEnd) {
  playPerson("f5");
  // Back before the animation has let the computer start.
  platform.panelButton(ids::kBackButton);
  ASSERT_EQ(moveNumber(), 0);
  tick(30);
  EXPECT_EQ(platform.threadsStarted(), 0);
  EXPECT_EQ(recorded(), 1);
  // The clock stands still while browsing.
  int used = app->game.clock.whiteUsedSeconds + app->game.clock.blackUsedSeconds;
  platform.advanceMs(5000);
  tick();
  EXPECT_EQ(app->game.clock.whiteUsedSeconds + app->game.clock.blackUsedSeconds, used);
  platform.panelButton(ids::kToEndButton);
  tick();
  EXPECT_EQ(platform.threadsStarted(), 1);
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorded(), 2);
}

TEST_F(ComputerTurns, MoveAfterBrowsingBackCutsTheLineAndTheComputerAnswers) {
  playPerson("f5");
  ASSERT_TRUE(settle());  // the computer answers
  ASSERT_EQ(recorded(), 2);
  const MoveList before = app->game.moves;
  platform.panelButton(ids::kBackButton);
  platform.panelButton(ids::kBackButton);
  ASSERT_EQ(moveNumber(), 0);
  playPerson("d3");  // a different first move
  EXPECT_EQ(recorded(), 1);
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorded(), 2);
  EXPECT_EQ(movesText().substr(0, 2), "d3");
  // Slot 2 holds the game as it was.
  platform.key('V');
  EXPECT_EQ(app->game.moves.recordedLength(), 2);
  EXPECT_EQ(app->game.moves.squareAt(1), parseSquare("f5"));
  EXPECT_EQ(app->game.moves.squareAt(2), before.squareAt(2));
  EXPECT_EQ(moveNumber(), 0);
}

TEST_F(ComputerTurns, AnalysisFollowsNavigation) {
  platform.command(ids::kComputerOff);
  for (const char* m : {"f5", "d6", "c3"}) {
    playPerson(m);
    ASSERT_TRUE(settle());
  }
  platform.panelButton(ids::kAnalyzeButton);
  EXPECT_EQ(app->game.playMode, PlayMode::ComputerAnalyzes);
  EXPECT_TRUE(platform.menuChecked(ids::kComputerAnalyzes));
  EXPECT_FALSE(platform.menuChecked(ids::kComputerOff));
  // The button is drawn sunken in the analysis colour.
  ASSERT_FALSE(platform.ownerDrawCanvas().edges().empty());
  EXPECT_TRUE(platform.ownerDrawCanvas().edges().back().sunken);
  EXPECT_EQ(platform.ownerDrawCanvas().fills().back().colour, 0xCCCC99u);

  tick();
  ASSERT_EQ(app->game.thinking, 1);
  EXPECT_EQ(app->game.thinkKind, ThinkKind::AnalyzePosition);
  const GameBoard atThree = app->game.board;
  ASSERT_TRUE(tickUntil([&] { return legalFor(atThree, app->game.markedSquare); }));
  EXPECT_EQ(app->game.playMode, PlayMode::ComputerAnalyzes);

  // "<-": the analysis stops and a new one starts at the new position; the
  // marked square follows it (the two positions share no legal move).
  int threads = platform.threadsStarted();
  platform.panelButton(ids::kBackButton);
  EXPECT_EQ(moveNumber(), 2);
  const GameBoard atTwo = app->game.board;
  ASSERT_TRUE(tickUntil([&] {
    return platform.threadsStarted() > threads && legalFor(atTwo, app->game.markedSquare);
  }));
  EXPECT_EQ(app->game.thinkKind, ThinkKind::AnalyzePosition);
  // The framed cell on screen is the marked square.
  EXPECT_TRUE(tickUntil([&] {
    int marked = app->game.markedSquare;
    const auto& frames = platform.canvas().frames();
    return !frames.empty() && frames.back().rect.left == 64 + 32 * (marked % 8) &&
           frames.back().rect.top == 54 + 32 * (marked / 8);
  }));
  EXPECT_EQ(recorded(), 3);

  // "An" again: analysis off, computer off, the mark gone.
  platform.panelButton(ids::kAnalyzeButton);
  EXPECT_EQ(app->game.playMode, PlayMode::ComputerOff);
  EXPECT_TRUE(platform.menuChecked(ids::kComputerOff));
  ASSERT_TRUE(settle());
  EXPECT_EQ(app->game.markedSquare, -1);
  EXPECT_FALSE(platform.ownerDrawCanvas().edges().back().sunken);
  EXPECT_EQ(app->game.board, atTwo);
  EXPECT_EQ(recorded(), 3);
}

TEST_F(ComputerTurns, GoInAnalysisHandsTheSideToMoveToTheComputer) {
  platform.command(ids::kComputerAnalyzes);
  tick();
  ASSERT_EQ(app->game.thinkKind, ThinkKind::AnalyzePosition);
  platform.panelButton(ids::kGoButton);  // black to move: the computer plays black
  EXPECT_EQ(app->game.playMode, PlayMode::ComputerBlack);
  ASSERT_TRUE(tickUntil([&] { return recorded() == 1 && app->game.thinking == 0; }));
  EXPECT_EQ(app->game.board.sideToMove(), kWhite);
}

TEST_F(ComputerTurns, NewGameDuringAnalysisLeavesTheComputerOff) {
  platform.command(ids::kComputerAnalyzes);
  tick();
  ASSERT_EQ(app->game.thinking, 1);
  platform.command(ids::kNewGame);
  EXPECT_EQ(app->game.playMode, PlayMode::ComputerOff);
  EXPECT_TRUE(platform.menuChecked(ids::kComputerOff));
  EXPECT_EQ(app->game.thinking, 0);
  tick(5);
  EXPECT_EQ(app->game.thinking, 0);
  EXPECT_EQ(app->game.board, initialBoard());
}

TEST_F(ComputerTurns, SetUpIsRefusedWhileTheComputerThinksButEndsAnAnalysis) {
  startMidgame();
  platform.command(ids::kSolvePerfect);  // busy until stopped
  platform.key('B');
  EXPECT_EQ(app->game.setupState, 0);
  platform.key('S');
  ASSERT_TRUE(settle());

  platform.command(ids::kComputerAnalyzes);
  tick();
  ASSERT_EQ(app->game.thinking, 1);
  platform.key('B');
  EXPECT_EQ(app->game.thinking, 0);
  EXPECT_EQ(app->game.setupState, 1);
  int threads = platform.threadsStarted();
  tick(5);
  EXPECT_EQ(app->game.setupState, 2);
  EXPECT_EQ(platform.threadsStarted(), threads);
  // Ending the set-up lets the analysis start again.
  platform.key('B');
  tick(2);
  EXPECT_EQ(app->game.setupState, 0);
  EXPECT_EQ(app->game.thinkKind, ThinkKind::AnalyzePosition);
  EXPECT_EQ(platform.threadsStarted(), threads + 1);
}

TEST_F(ComputerTurns, SuggestionMarksALegalMoveAndPlaysNothing) {
  platform.command(ids::kComputerOff);
  tick();  // the first refresh shows "The Game Begins."
  platform.key('M');
  ASSERT_TRUE(settle());
  tick();
  ASSERT_TRUE(legalFor(app->game.board, app->game.markedSquare));
  EXPECT_EQ(info(), "I suggest " + squareName(app->game.markedSquare));
  EXPECT_EQ(recorded(), 0);
  EXPECT_EQ(app->game.board, initialBoard());
  EXPECT_EQ(app->game.playMode, PlayMode::ComputerOff);
}

TEST_F(ComputerTurns, ClickDuringASuggestionStopsItThenMoves) {
  platform.command(ids::kComputerOff);
  startMidgame();
  platform.command(59);  // 16 plies: the suggestion takes its time
  platform.key('M');
  ASSERT_EQ(app->game.thinking, 1);
  playPerson("f4");  // waits for the stopped suggestion, then moves
  EXPECT_EQ(app->game.thinking, 0);
  EXPECT_EQ(app->game.markedSquare, -1);
  EXPECT_EQ(movesText(), "f4");
  EXPECT_EQ(platform.threadsStarted(), 1);
  ASSERT_TRUE(settle());
  EXPECT_EQ(app->game.board.sideToMove(), kBlack);
  EXPECT_EQ(recorded(), 1);
  EXPECT_EQ(platform.threadsStarted(), 1);
}

TEST_F(ComputerTurns, ClicksAreIgnoredWhileTheComputerThinksItsMove) {
  startMidgame();  // white to move
  // An exact solve of 55 empty squares: the computer is busy until stopped.
  platform.command(ids::kSolvePerfect);
  ASSERT_EQ(app->game.thinking, 1);
  const GameBoard before = app->game.board;
  click("f4");
  click("b3");
  EXPECT_EQ(app->game.board, before);
  // Navigation is refused too.
  platform.panelButton(ids::kToStartButton);
  EXPECT_EQ(app->game.thinking, 1);
  // Key S stops the search; the best move found so far is played, if any.
  platform.key('S');
  ASSERT_TRUE(settle());
  EXPECT_LE(recorded(), 1);
  EXPECT_EQ(app->game.playMode, PlayMode::ComputerWhite);
}

TEST_F(ComputerTurns, NewGameWhileTheComputerThinksDiscardsItsMove) {
  startMidgame();
  platform.command(ids::kSolvePerfect);  // busy until stopped
  ASSERT_EQ(app->game.thinking, 1);
  platform.command(ids::kNewGame);
  EXPECT_EQ(app->game.thinking, 0);
  EXPECT_EQ(app->game.board, initialBoard());
  EXPECT_EQ(recorded(), 0);
  // The solver played white; black (the person) moves first in the new game.
  tick(5);
  EXPECT_EQ(recorded(), 0);
  EXPECT_EQ(app->game.board, initialBoard());
}

TEST_F(ComputerTurns, PerfectAndWinLossPlayAnOptimalMove) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    platform.command(ids::kComputerOff);
    GameBoard start = randomEndgame(rng, 9);
    startFrom(boardToObf(start));
    const bool perfect = round % 2 == 0;
    int best = exactValue(start);
    platform.command(perfect ? ids::kSolvePerfect : ids::kSolveWinLoss);
    EXPECT_EQ(static_cast<int>(app->game.playMode.load()), start.sideToMove());
    EXPECT_EQ(app->game.thinkKind, perfect ? ThinkKind::SolvePerfect : ThinkKind::SolveWinLoss);
    ASSERT_TRUE(tickUntil([&] { return recorded() >= 1 && app->game.thinking == 0; }));
    int played = app->game.moves.squareAt(1);
    ASSERT_TRUE(legalFor(start, played));
    int got = valueAfter(start, played);
    if (perfect)
      EXPECT_EQ(got, best) << boardToObf(start) << " " << squareName(played);
    else
      EXPECT_EQ((got > 0) - (got < 0), (best > 0) - (best < 0))
          << boardToObf(start) << " " << squareName(played);
    // The mode stays with the solver's side; keep the computer from going on.
    platform.command(ids::kComputerOff);
    ASSERT_TRUE(settle());
  }
}

TEST_F(ComputerTurns, SolveAfterBrowsingBackKeepsTheOldGameInSlotTwo) {
  platform.command(ids::kComputerOff);
  std::mt19937 rng(7);
  startFrom(boardToObf(randomEndgame(rng, 12)));
  std::string line;
  for (int i = 0; i < 2; ++i) {
    const GameBoard& b = app->game.board;
    int s = 0;
    while (!legalFor(b, s)) ++s;
    line += squareName(s);
    playPerson(squareName(s));
    ASSERT_TRUE(settle());
  }
  platform.panelButton(ids::kBackButton);
  ASSERT_EQ(moveNumber(), 1);
  platform.command(ids::kSolveWinLoss);
  ASSERT_TRUE(tickUntil([&] { return app->game.thinking == 0 && moveNumber() == 2; }));
  platform.command(ids::kComputerOff);
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorded(), 2);
  EXPECT_FALSE(app->slots.slots[kSlotLastChanged].isEmpty());
  platform.key('V');
  EXPECT_EQ(movesText(), line);
  EXPECT_EQ(moveNumber(), 1);
}

TEST_F(ComputerTurns, TakeOverSideToMoveWithKeyZ) {
  platform.command(ids::kComputerOff);
  playPerson("f5");
  ASSERT_TRUE(settle());
  platform.key('Z');  // white to move: the computer takes white
  EXPECT_EQ(app->game.playMode, PlayMode::ComputerWhite);
  EXPECT_TRUE(platform.menuChecked(ids::kComputerWhite));
  ASSERT_TRUE(tickUntil([&] { return recorded() == 2 && app->game.thinking == 0; }));
  EXPECT_EQ(app->game.board.sideToMove(), kBlack);
}

TEST_F(ComputerTurns, SelfPlayGameAtFourPlyEndsWithTheRightResult) {
  platform.command(54);  // "&4 ply,  10 ply end"
  platform.command(ids::kDisplaySearchInfo);
  platform.command(ids::kSelfPlay);
  ASSERT_TRUE(
      tickUntil([&] { return app->game.gameOver == 1 && app->game.thinking == 0; }, 200000));
  ASSERT_TRUE(settle());
  // The recorded moves replay legally to the final board.
  GameBoard b = initialBoard();
  std::vector<int> squares;
  for (int k = 1; k <= recorded(); ++k) squares.push_back(app->game.moves.squareAt(k));
  ASSERT_TRUE(playMoveString(b, squares));
  EXPECT_EQ(b, app->game.board);
  EXPECT_EQ(moveNumber(), recorded());
  EXPECT_EQ(countLegalMoves(b, kWhite), 0);
  EXPECT_EQ(countLegalMoves(b, kBlack), 0);
  DiscCount d = countDiscs(b);
  const char* expected = d.black > d.white   ? "BLACK WINS "
                         : d.white > d.black ? "WHITE WINS "
                                             : "DRAWN GAME ";
  EXPECT_EQ(info(), expected);
  EXPECT_EQ(boardShown(), boardCells(b));
  EXPECT_EQ(platform.panelText(ids::kMoveCounter),
            "Move " + std::to_string(recorded()) + " of " + std::to_string(recorded()));
  // Every computer move ended with a search report in the info box.
  auto texts = platform.panelTextsOf(ids::kInfoBox);
  EXPECT_GE(std::count_if(texts.begin(), texts.end(),
                          [](const std::string& t) { return t.find("Eval") != std::string::npos; }),
            recorded() / 2);
  // Self play stays on; no thread runs at the end.
  EXPECT_EQ(app->game.playMode, PlayMode::SelfPlay);
  tick(5);
  EXPECT_EQ(app->game.thinking, 0);
  platform.mouse(MouseAction::Move, 100, 100);
  EXPECT_EQ(platform.cursor(), CursorShape::Arrow);
}

}  // namespace
}  // namespace vantel::testing
