// The thinking thread and its hand-over to the window thread.
//
// startThinking (window thread) copies what the job needs — board, move
// list, start boards, settings — and starts the thread. The thread asks the
// computer-move driver for a move on its copy, keeps to the pause before
// moving, and hands back its move (played by the window thread at its next
// event), its redraw requests and its end. The window thread sets `thinking`
// back to 0 when it has taken all of that over, so `board` and `moves` are
// written by the window thread only.
#include <algorithm>
#include <cstdio>

#include "engine/book/book.h"
#include "engine/book/book_use.h"
#include "engine/search/driver.h"
#include "ui/app.h"
#include "ui/search_threads.h"

namespace vantel {

namespace {

int occupiedSquares(const GameBoard& board) {
  DiscCount d = countDiscs(board);
  return d.white + d.black;
}

bool isPlayKind(ThinkKind kind) {
  return kind == ThinkKind::PlayMove || kind == ThinkKind::SolvePerfect ||
         kind == ThinkKind::SolveWinLoss;
}

void onHandedMoveApplied(void* context) { static_cast<App*>(context)->moveApplied(); }

}  // namespace

bool App::computerIsMoving() const { return game.thinking != 0 && isPlayKind(game.thinkKind); }

void App::startThinking(ThinkKind kind) {
  if (game.thinking) return;
  if (worker_.joinable()) worker_.join();  // a finished thread not yet collected
  game.thinkKind = kind;
  game.thinking = 1;
  // Lowered here rather than by the thread, so that a stop raised right after
  // the start is never lost.
  game.stopRequest = 0;
  // Move values start on a position already shown: the last move's flips
  // stay there for Replay Last Move.
  if (kind != ThinkKind::MoveValues) game.previousBoard = game.board;
  ThinkJob job;
  job.kind = kind;
  job.board = game.board;
  job.moves = game.moves;
  job.startBoard = game.startBoard;
  job.newGameBoard = game.newGameBoard;
  job.settings = settings;
  job.searchThreads = searchThreadsOfChoice(searchThreadsChoice(preferences));
  job.evalModel = evalModelInForce();
  job.selective = selectiveSearchOn();
  job.review.exactFrom = reviewExactFrom();
  job.review.depth = reviewDepth();
  if (kind == ThinkKind::MoveValues) {
    const bool same = shownValues_.board == game.board;
    job.values = same ? shownValues_ : MoveValuesShown{};
    job.values.board = game.board;
    job.valuesPlan =
        moveValuesPlan(emptiesOf(game.board), settings.levelDepth, settings.endgameDepth,
                       game.playMode == PlayMode::ComputerAnalyzes, same ? shownValues_.depth : 0);
    valuesJobBoard_ = game.board;
    valuesStoppedBoard_.reset();
  }
  job.generation = generation_;
  jobGeneration_ = generation_;
  jobGame_->thinkKind = kind;
  jobGame_->startBoard = game.startBoard;
  jobGame_->newGameBoard = game.newGameBoard;
  jobGame_->moves = game.moves;
  jobGame_->board = game.board;
  workerDone_ = 0;
  handedMoveApplied_ = false;
  worker_ = platform_.startThread([this, job] { thinkingThread(job); });
}

// Sleeps up to ms milliseconds in short steps; a stop request ends it early.
static void pauseBeforeMoving(Platform& platform, const CurrentGame& game, int64_t ms) {
  while (ms > 0 && game.stopRequest == 0) {
    int step = static_cast<int>(std::min<int64_t>(ms, 100));
    platform.sleepMs(step);
    ms -= step;
  }
}

void App::thinkingThread(ThinkJob job) {
  if (job.kind == ThinkKind::MoveValues) {
    runMoveValues(job);
    workerDone_ = 1;
    return;
  }
  if (job.kind == ThinkKind::ReviewGame) {
    runReview(job);
    workerDone_ = 1;
    return;
  }
  const int side = job.board.sideToMove();
  const int64_t t0 = platform_.nowMs();
  game.clock.clockReferenceMs = static_cast<int32_t>(t0);
  const int move = runDriver(job);
  const int64_t elapsed = platform_.nowMs() - t0;
  game.clock.clockReferenceMs = static_cast<int32_t>(platform_.nowMs() - 333);

  const int64_t pauseMs = static_cast<int64_t>(job.settings.pauseTenths) * 100;
  int64_t remaining = 0;
  GameBoard after = job.board;
  const bool legal =
      move >= 0 && move < 64 && isLegalMove(move % 8, move / 8, job.board, side) != 0;
  if (isPlayKind(job.kind)) {
    remaining = pauseMs - elapsed;
    if (!job.settings.pauseOnlyOnPass && occupiedSquares(job.board) < 64 && remaining > 0)
      pauseBeforeMoving(platform_, game, remaining);
    applyMove(move % 8, move / 8, after, nullptr);
    handedGeneration_ = job.generation;
    handedMove_ = move;
  } else if (job.kind == ThinkKind::SuggestMove) {
    // Only a real move is suggested and marked (no move: nothing to say).
    if (legal) {
      char text[32];
      std::snprintf(text, sizeof text, "I suggest %c%c", 'a' + move % 8, '1' + move / 8);
      game.postInfoText(text);
      game.markedSquare = move;
      redrawRequested_ = 1;
    }
  } else if (job.kind == ThinkKind::AnalyzePosition) {
    // A stopped analysis belongs to a position that is no longer analysed
    // (navigation, analysis off): its move is not marked on the board.
    if (game.stopRequest == 0) {
      game.markedSquare = legal ? move : -1;
      redrawRequested_ = 1;
    }
    while (game.stopRequest == 0) platform_.sleepMs(1);
  }
  // When the opponent has to pass, the computer moves again at once: keep
  // to the pause so the person sees the pass.
  if (isPlayKind(job.kind) && after.sideToMove() == side && job.settings.pauseOnlyOnPass &&
      occupiedSquares(after) < 64 && remaining > 0)
    pauseBeforeMoving(platform_, game, pauseMs);
  workerDone_ = 1;
}

void App::applyHandedOverMove(int square, uint64_t generation) {
  // The game was replaced while the computer thought: its move belongs to
  // a position that is gone.
  if (generation != generation_) return;
  game.previousBoard = game.board;
  if (applyMove(square % 8, square / 8, game.board, &game.moves,
                MoveAppliedHook{&onHandedMoveApplied, this}) == 1) {
    handedMoveApplied_ = true;
    // Until the board shows the reply, a click would answer a position the
    // person has not seen.
    replyUnseen_ = true;
    scoreGraph.sync(game.startBoard, game.moves);
    scoreGraph.set(game.moves.current(), handedScoreMilli_.load() / 1000.0,
                   static_cast<ScoreKind>(handedScoreKind_.exchange(0)));
  }
  game.animationFrame = 0;
}

void App::collectThreadResults() {
  const bool done = workerDone_.load() != 0;
  const int square = handedMove_.exchange(-1);
  if (square != -1) applyHandedOverMove(square, handedGeneration_.load());
  if (redrawRequested_.exchange(0) != 0) redrawBoard(game.board);
  if (valuesHanded_.exchange(0) != 0) takeHandedMoveValues();
  if (done) {
    takeHandedReview();
    finishThread();
  }
}

void App::finishThread() {
  if (worker_.joinable()) worker_.join();
  workerDone_ = 0;
  game.searchInfoKept = 2;
  if (game.fileGameActive) {
    // Only a move of this search that was played goes to the peer: a
    // stopped search without a move, or one whose game was replaced, sends
    // nothing.
    int n = game.moves.current();
    if (handedMoveApplied_ && n >= 1 && n <= 64 && hooks.fileGameWriteMove) {
      std::string move{static_cast<char>(game.moves.letter(n)),
                       static_cast<char>(game.moves.digit(n))};
      hooks.fileGameWriteMove(move);
    }
    redrawBoard(game.board);
  }
  game.thinking = 0;
}

void App::stopThinkingAndWait() {
  if (game.thinking == 0) return;
  game.stopRequest = 1;
  waitForThinking();
}

void App::waitForThinking() {
  for (;;) {
    collectThreadResults();
    if (game.thinking == 0) return;
    platform_.sleepMs(1);
  }
}

BookStepResult App::bookStepFor(int colour, const GameBoard& root, int depthLimit,
                                const Settings& jobSettings) {
  Settings settingsCopy = jobSettings;
  return toBookStep(consultBook(openingBook(), *jobGame_, settingsCopy, colour, root, depthLimit,
                                engine_->eval.random));
}

int App::runDriver(const ThinkJob& job) {
  SearchHost host;
  host.settings = job.settings;
  host.searchThreads = job.searchThreads;
  host.evalModel = job.evalModel;
  host.selective = job.selective;
  host.game = &game;
  // Redraws go to the window thread with the next event.
  host.redrawBoard = [this] { redrawRequested_ = 1; };
  // The book reads the game's start boards and moves: it gets the job's
  // copies, which the window thread does not touch while the thread runs.
  host.bookStep = [this, &job](int colour, const GameBoard& root, int depthLimit) {
    return bookStepFor(colour, root, depthLimit, job.settings);
  };
  const int analyse = job.kind == ThinkKind::AnalyzePosition ? 1 : 0;
  if (hooks.searchStarts) hooks.searchStarts(host);
  const ComputerMoveResult result =
      computerMove(*engine_, host, job.board.sideToMove(), job.board, analyse);
  // The score graph's value of the move played: the search's result is the
  // value of the position after its best move. Book moves and win/loss
  // verdicts give none.
  ScoreKind kind = ScoreKind::None;
  double discs = 0;
  if (isPlayKind(job.kind) && result.bookCount == 0 && result.score != kNoResult &&
      result.score != kAbortScore) {
    if (engine_->search.searchMode != kModeEndgame) {
      kind = ScoreKind::Searched;
      discs = ScoreGraph::discsFromEvaluation(result.score);
    } else if (engine_->search.winLossRequested == 0 && result.aborted == 0) {
      kind = ScoreKind::Exact;
      discs = ScoreGraph::discsFromResult(result.score);
    }
  }
  handedScoreMilli_ = static_cast<int32_t>(std::clamp(discs, -64.0, 64.0) * 1000);
  handedScoreKind_ = static_cast<uint8_t>(kind);
  return result.move;
}

}  // namespace vantel
