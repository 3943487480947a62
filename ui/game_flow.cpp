// The game in progress: New Game, replaying the recorded moves, the person's
// moves, the 40 ms tick that decides when the computer thinks, mode changes,
// the starters and stop commands, navigation through the recorded moves and
// Replay Last Move. Everything here runs on the window thread.
#include <algorithm>

#include "base/portable_io.h"
#include "ui/app.h"
#include "ui/explorer.h"
#include "ui/ids.h"

namespace vantel {

namespace {

// The context is the App that replayToCurrentMove and playHumanMove put into their hook, so the
// cast back to App is valid only for hooks built that way.
void onMoveApplied(void* context) { static_cast<App*>(context)->moveApplied(); }

int sideToMove(const GameBoard& board) { return board.sideToMove(); }

}  // namespace

App::App(Platform& platform)
    : platform_(platform),
      engine_(std::make_unique<EngineContext>()),
      jobGame_(std::make_unique<CurrentGame>()),
      explorer_(std::make_unique<ExplorerState>()) {
  explorerCacheFolder = portable::cacheFolder();
}

App::~App() {
  // A running search, analysis or pause ends at the stop request.
  game.stopRequest = 1;
  waitForThinking();
  if (worker_.joinable()) worker_.join();
}

// Runs through the hook for moves applied in replay as well as for the person's own, so a mark on
// the board does not outlive the position it was made for.
void App::moveApplied() {
  game.searchInfoKept = 0;
  game.markedSquare = -1;
}

void App::resetGame() {
  // A search still running belongs to the game being replaced: it is
  // stopped and its move is not applied to the new game.
  stopThinkingAndWait();
  // A job remembers the generation it was started in. takeHandedReview drops a result whose number
  // no longer matches, so work begun on the old game cannot land in the new one.
  ++generation_;
  for (auto& c : game.comments) c.set("");
  review_.reset();
  game.board = initialBoard();
  game.startBoard = game.board;
  game.newGameBoard = game.board;
  game.clock.whiteUsedSeconds = 0;
  game.clock.blackUsedSeconds = 0;
  game.clock.lostOnTime = 0;
  game.clock.clockReferenceMs = now32();
  game.moves.setCurrent(0);
  // A zero letter ends the move list: stepForward goes no further when it meets one.
  game.moves.setMove(1, 0, 0);
  // Left in self-play, the next tick would start the computer on the new game at once. The mode
  // becomes ComputerWhite, and the menu marks are moved by hand to match.
  if (game.playMode == PlayMode::SelfPlay) {
    game.playMode = PlayMode::ComputerWhite;
    for (int id = ids::kComputerWhite; id <= ids::kSelfPlay; ++id) checkMenuItem(id, false);
    checkMenuItem(ids::kComputerWhite, true);
  }
  updatePlayerNames();
  game.gameOver = 0;
  game.setupState = 0;
  game.markedSquare = -1;
  setWindowTitle(kMainTitle);
}

// Rebuilds the board from the start board by playing moves 1 to the current one. It does not draw:
// callers either redraw or start the animation.
void App::replayToCurrentMove() {
  game.stopRequest = 1;
  ++generation_;
  game.board = game.startBoard;
  int n = std::clamp(game.moves.current(), 0, 64);
  MoveAppliedHook hook{&onMoveApplied, this};
  for (int i = 1; i <= n; ++i) {
    // Squares count along the rows of eight: 19 gives column 3 (19 % 8) and row 2 (19 / 8). A
    // negative entry holds no square and has to be skipped, as its remainder would be a negative
    // column.
    int square = game.moves.squareAt(i);
    if (square < 0) continue;
    // applyMove skips an occupied square or one that flips nothing.
    applyMove(square % 8, square / 8, game.board, nullptr, hook);
  }
}

// Plays the person's move if the rules allow it. A search that only advises gives way to a legal
// move, while an illegal one leaves it running; any other thinking refuses the move.
void App::playHumanMove(int column, int row) {
  bool legal = isLegalMove(column, row, game.board, sideToMove(game.board)) != 0;
  ThinkKind kind = game.thinkKind;
  if (legal && (kind == ThinkKind::SuggestMove || kind == ThinkKind::AnalyzePosition ||
                kind == ThinkKind::MoveValues)) {
    game.stopRequest = 1;
    waitForThinking();
  }
  if (game.thinking) return;
  if (legal) {
    // A move made from the middle of the game departs from the recorded one, so the game is stored
    // with its later moves before the list is changed.
    if (game.moves.current() != game.moves.recordedLength()) storeGameState(kSlotLastChanged);
    // Kept for replayLastMove, which shows this board again; it must be taken before applyMove
    // changes the board.
    game.previousBoard = game.board;
  }
  if (applyMove(column, row, game.board, &game.moves, MoveAppliedHook{&onMoveApplied, this}) == 1) {
    shownValues_ = {};
    // Frame 0 starts the animation and -1 means none is running. The tick lets the computer think
    // only once it is back at -1.
    game.animationFrame = 0;
    game.clock.clockReferenceMs = now32() - 333;
  }
}

// One step of the window's work, in order of precedence: a tool step that reports true ends the
// tick, then come the file game, the animation, the move values, and last the start of a search.
void App::onTimerTick() {
  std::string text;
  if (game.takeInfoText(text)) showInfoText(text);
  // Move values of a position no longer shown, or no longer wanted, stop.
  if (game.thinking && game.thinkKind == ThinkKind::MoveValues) moveValuesStep();
  if (game.thinking != 0 && game.thinkKind == ThinkKind::ReviewGame) showReviewProgress();
  if (hooks.toolStep && hooks.toolStep()) return;
  if (game.fileGameActive) {
    if (hooks.fileGameStep) hooks.fileGameStep();
  } else if (game.animationFrame != -1) {
    animationStep();
  } else if (game.setupState == 0 && !moveValuesStep()) {
    PlayMode mode = game.playMode;
    int side = sideToMove(game.board);
    bool atLastMove = game.moves.current() == game.moves.recordedLength();
    // Side and mode share their numbers, so the computer is to move when the two are equal;
    // self-play and analysis hold for both sides.
    bool computersTurn = side == static_cast<int>(mode) || mode == PlayMode::SelfPlay ||
                         mode == PlayMode::ComputerAnalyzes;
    // Away from the last move the computer does not reply, so the person can look through a game
    // undisturbed. Analysis runs at any move.
    if ((atLastMove || mode == PlayMode::ComputerAnalyzes) && game.gameOver == 0 && computersTurn &&
        game.thinking == 0) {
      if (mode == PlayMode::ComputerAnalyzes) {
        startThinking(ThinkKind::AnalyzePosition);
      } else {
        setWaitCursor();
        startThinking(ThinkKind::PlayMove);
      }
    }
  }
  sessionStep();
  // The thinking notice lasts while board input is refused.
  if (!computerIsMoving() && !replyUnseen_) clearThinkingNotice();
  refreshPanel();
  scoreGraphStep();
  explorerStep();
}

// ---------------------------------------------------------------- modes

void App::setModeMarks(PlayMode mode) {
  for (int id = ids::kComputerWhite; id <= ids::kComputerAnalyzes; ++id) checkMenuItem(id, false);
  // The menu ids follow the numbers of the modes: mode 1 gives kComputerWhite and mode 2 the id
  // after it. Reordering either one breaks the marks.
  checkMenuItem(ids::kComputerWhite - 1 + static_cast<int>(mode), true);
}

// Ends the list after the current move: at move 10, entry 11 is emptied. At move 64 there is no
// entry left to empty.
void App::cutAfterCurrentMove() {
  int n = game.moves.current();
  if (n >= 0 && n < 64) game.moves.setMove(n + 1, 0, 0);
}

void App::setPlayMode(PlayMode mode) {
  PlayMode old = game.playMode;
  if (old == PlayMode::ComputerAnalyzes) {
    game.stopRequest = 1;
    game.markedSquare = -1;
    redrawBoard(game.board);
  }
  if (old == PlayMode::ComputerAnalyzes || mode == PlayMode::ComputerAnalyzes)
    redrawAnalyzeButton();
  game.playMode = mode;
  updatePlayerNames();
  setModeMarks(mode);
  // A mode in which the computer plays goes on from the shown position, so the later moves are
  // dropped. Switching off or analysing keeps them.
  if (mode != PlayMode::ComputerOff && mode != PlayMode::ComputerAnalyzes) cutAfterCurrentMove();
}

void App::computerOff() {
  if (game.playMode == PlayMode::ComputerAnalyzes) {
    game.stopRequest = 1;
    game.markedSquare = -1;
    redrawBoard(game.board);
    redrawAnalyzeButton();
  }
  game.playMode = PlayMode::ComputerOff;
  updatePlayerNames();
  setModeMarks(PlayMode::ComputerOff);
}

void App::selfPlay() {
  if (game.playMode == PlayMode::ComputerAnalyzes) {
    game.stopRequest = 1;
    game.markedSquare = -1;
    redrawBoard(game.board);
    redrawAnalyzeButton();
  }
  game.playMode = PlayMode::SelfPlay;
  updatePlayerNames();
  setModeMarks(PlayMode::SelfPlay);
  cutAfterCurrentMove();
}

// Chosen again while already analysing, it stops the running search, and the tick starts a new one
// once that has ended.
void App::computerAnalyzes() {
  if (game.playMode == PlayMode::ComputerAnalyzes) {
    game.stopRequest = 1;
    game.markedSquare = -1;
    redrawBoard(game.board);
  }
  redrawAnalyzeButton();
  // Move values finished at the level go on deeper while the window analyses.
  shownValues_.complete = false;
  valuesStoppedBoard_.reset();
  game.playMode = PlayMode::ComputerAnalyzes;
  updatePlayerNames();
  setModeMarks(PlayMode::ComputerAnalyzes);
}

// ---------------------------------------------------------------- starters

void App::takeOverSideToMove() {
  // Must come before setPlayMode, which cuts the moves after the current one.
  if (game.moves.current() != game.moves.recordedLength()) storeGameState(kSlotLastChanged);
  setPlayMode(static_cast<PlayMode>(sideToMove(game.board)));
}

void App::suggestMove() {
  yieldMoveValues();
  if (game.thinking == 0 && game.setupState == 0) startThinking(ThinkKind::SuggestMove);
}

// Move values give way first, so that they do not count as thinking in the test below. The search
// is started here with its own kind, before the tick can start an ordinary one.
void App::solveAndPlay(ThinkKind kind) {
  yieldMoveValues();
  if (game.thinking != 0 || game.setupState != 0) return;
  if (game.moves.current() != game.moves.recordedLength()) storeGameState(kSlotLastChanged);
  setPlayMode(static_cast<PlayMode>(sideToMove(game.board)));
  startThinking(kind);
}

// ---------------------------------------------------------------- stopping

void App::stopKey() {
  game.stopRequest = 1;
  game.fileGameActive = 0;
  if (game.playMode == PlayMode::SelfPlay) game.playMode = PlayMode::ComputerOff;
}

// While analysing or idle, the computer takes the side to move and the tick starts its search.
// While it is thinking, the button acts as the stop key.
void App::goButton() {
  yieldMoveValues();
  if (game.playMode == PlayMode::ComputerAnalyzes) {
    game.stopRequest = 1;
    setPlayMode(static_cast<PlayMode>(sideToMove(game.board)));
  } else if (game.thinking) {
    stopKey();
  } else {
    setPlayMode(static_cast<PlayMode>(sideToMove(game.board)));
  }
}

void App::analyzeButton() {
  if (game.playMode == PlayMode::ComputerAnalyzes)
    computerOff();
  else
    computerAnalyzes();
}

void App::newGameCommand() {
  // resetGame replaces only self-play, so analysis has to be left here or it would carry on with
  // the new game.
  if (game.playMode == PlayMode::ComputerAnalyzes) computerOff();
  resetGame();
  game.moves.setMove(1, 0, 0);
  redrawBoard(game.board);
}

void App::stopThinkingCommand() {
  game.stopRequest = 1;
  game.fileGameActive = 0;
  PlayMode mode = game.playMode;
  // In these two modes the tick would start another search as soon as this one ended, so the mode
  // is switched off too.
  if (mode == PlayMode::SelfPlay || mode == PlayMode::ComputerAnalyzes) computerOff();
}

void App::stopPlayingCommand() {
  game.stopRequest = 1;
  computerOff();
}

// ---------------------------------------------------------------- navigation

namespace {

// In analysis mode navigation goes on and the analysis follows it; otherwise
// it is refused while the computer thinks.
bool navigationAllowed(CurrentGame& game) {
  // Move values give way like analysis. The search is only asked to stop, not waited for; the
  // replay that follows raises the generation.
  if (game.playMode == PlayMode::ComputerAnalyzes ||
      (game.thinking && game.thinkKind == ThinkKind::MoveValues)) {
    game.stopRequest = 1;
    return true;
  }
  return game.thinking == 0;
}

}  // namespace

void App::goToStart() {
  if (navigationAllowed(game)) {
    game.moves.setCurrent(0);
    replayToCurrentMove();
    redrawBoard(game.board);
    if (!game.comments[0].empty()) showInfoText(game.comments[0].str());
  }
  platform_.focusMainWindow();
}

void App::stepBack() {
  // The move number is tested first, so at the start of the game no search is stopped for a step
  // that cannot be made.
  if (game.moves.current() >= 1 && navigationAllowed(game)) {
    game.moves.setCurrent(game.moves.current() - 1);
    replayToCurrentMove();
    game.animationFrame = -1;
    redrawBoard(game.board);
    if (game.moves.current() == 0 && !game.comments[0].empty())
      showInfoText(game.comments[0].str());
  }
  platform_.focusMainWindow();
}

void App::stepForward() {
  if (navigationAllowed(game)) {
    game.previousBoard = game.board;
    int n = game.moves.current();
    // Entry 64 is the last, so n has to be below 64 before n + 1 is looked up.
    if (n >= 0 && n < 64 && game.moves.letter(n + 1) != 0) {
      game.moves.setCurrent(n + 1);
      replayToCurrentMove();
      // No redraw here: the animation shows the change from previousBoard, which was saved above
      // before the replay.
      game.animationFrame = 0;
    }
  }
  platform_.focusMainWindow();
}

void App::goToEnd() {
  if (navigationAllowed(game)) {
    game.moves.setCurrent(std::min(game.moves.recordedLength(), 64));
    replayToCurrentMove();
    redrawBoard(game.board);
  }
  platform_.focusMainWindow();
}

void App::replayLastMove() {
  if (game.moves.current() == 0) return;
  redrawBoard(game.previousBoard);
  // The old position must reach the screen before the pause.
  platform_.showDrawingNow();
  // This holds up the window thread for half a second, so no tick runs until the animation is set
  // to start.
  platform_.sleepMs(500);
  game.animationFrame = 0;
}

}  // namespace vantel
