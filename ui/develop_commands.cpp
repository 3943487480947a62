// The Develop menu and the engine keys: evaluation and table reports, perft,
// the computer playing on alone at shrinking depths, the file-system game
// switch, editing the opening book and logging the game. Commands that use
// the engine's shared tables are refused while the computer thinks (the
// dispatcher checks); the evaluation report works on a context of its own
// and is always carried out.
#include "engine/board/move_gen.h"
#include "engine/board/position.h"
#include "engine/book/book.h"
#include "engine/book/book_edit.h"
#include "engine/search/driver.h"
#include "engine/search/search_report.h"
#include "ui/app.h"
#include "ui/ids.h"

namespace vantel {

namespace {

void onPlayedOnMove(void* context) { static_cast<App*>(context)->moveApplied(); }

}  // namespace

void App::evaluateBoardReport() {
  if (!windowEngine_) windowEngine_ = std::make_unique<EngineContext>();
  windowEngine_->eval.engineKind = settings.EngineKind;
  windowEngine_->eval.evalModel = evalModelInForce();
  evaluationReport(*windowEngine_, game, game.board);
}

void App::computerPlaysOn() {
  const uint8_t keep = settings.levelDepth;
  game.playMode = PlayMode::ComputerOff;
  while (settings.levelDepth >= 1) {
    SearchHost host;
    host.settings = settings;
    host.game = &game;
    host.evalModel = evalModelInForce();
    host.selective = selectiveSearchOn();
    // Each move is shown as it is played: the window thread runs the whole
    // game without returning to the message loop.
    host.redrawBoard = [this] {
      redrawBoard(game.board);
      platform_.showDrawingNow();
    };
    jobGame_->thinkKind = game.thinkKind.load();
    jobGame_->startBoard = game.startBoard;
    jobGame_->newGameBoard = game.newGameBoard;
    jobGame_->moves = game.moves;
    host.bookStep = [this](int colour, const GameBoard& root, int depthLimit) {
      return bookStepFor(colour, root, depthLimit, settings);
    };
    if (hooks.searchStarts) hooks.searchStarts(host);
    int move = computerMove(*engine_, host, game.board.sideToMove(), game.board, 0).move;
    game.clock.clockReferenceMs = now32() - 333;
    game.previousBoard = game.board;
    applyMove(move % 8, move / 8, game.board, &game.moves, MoveAppliedHook{&onPlayedOnMove, this});
    game.animationFrame = 0;
    redrawBoard(game.board);
    platform_.showDrawingNow();
    settings.levelDepth = static_cast<uint8_t>(settings.levelDepth - 1);
  }
  settings.levelDepth = keep;
}

bool App::developCommand(int id) {
  switch (id) {
    case ids::kEvaluateBoard:
      evaluateBoardReport();
      return true;
    case ids::kTableInfo:
      // The table belongs to the search while it runs: say so rather than
      // leaving the key without an answer.
      if (game.thinking == 0) {
        tableReport(*engine_, game, game.board);
      } else {
        game.postInfoText(kTableBusyText);
      }
      return true;
    case ids::kPerft: {
      Position position;
      buildPosition(position, game.board);
      static PerftScratch scratch;
      game.postInfoText(perftText(position, 7, "\r\n", scratch));
      return true;
    }
    case ids::kComputerPlaysOn:
      computerPlaysOn();
      return true;
    case ids::kFileSystemGame:
      if (game.fileGameActive) {
        showInfoText("Ended File System Game");
        game.fileGameActive = 0;
      } else {
        game.fileGameActive = 1;
        resetGame();
        redrawBoard(game.board);
        showInfoText("Starting a file game.\r\nWrite to: outmoves.txt.\r\nRead from: inmoves.txt");
      }
      return true;
    default:
      return false;
  }
}

bool App::engineKey(int key) {
  if (key >= '1' && key <= '6') {
    // The search reads the book while it runs.
    if (game.thinking) return true;
    BookEditResult result =
        key == '6' ? removeBookPosition(openingBook(), game.moves)
                   : setBookValue(openingBook(), game.moves, static_cast<char>('0' + (key - '1')));
    if (!result.message.empty()) showInfoText(result.message);
    return true;
  }
  switch (key) {
    case '9':
      logGameKey();
      return true;
    case 'E':
      evaluateBoardReport();
      return true;
    case 'T':
      return dispatchCommand(ids::kTableInfo);
    default:
      return false;
  }
}

}  // namespace vantel
