// Mouse, keyboard and cursor: clicks become squares and moves (or discs
// while the board is being set up), the cursor shows whose turn it is, and
// the shortcut keys. The position-solving key N and any key without a
// meaning here go to hooks.key.
#include "platform/board_scale.h"
#include "ui/app.h"
#include "ui/ids.h"

namespace vantel {

void App::setWaitCursor() {
  if (windowOpen_) platform_.setCursor(CursorShape::Wait);
}

void App::chooseCursor() {
  if (!windowOpen_) return;
  if (game.animationFrame != -1) return;
  PlayMode mode = game.playMode;
  int side = game.board.sideToMove();
  if (mode != PlayMode::ComputerAnalyzes && game.thinking &&
      game.thinkKind != ThinkKind::MoveValues) {
    platform_.setCursor(CursorShape::Wait);
    return;
  }
  if ((side == static_cast<int>(mode) || mode == PlayMode::SelfPlay) && game.setupState == 0 &&
      game.moves.current() == game.moves.recordedLength()) {
    platform_.setCursor(game.gameOver ? CursorShape::Arrow : CursorShape::Wait);
    return;
  }
  // Over the board: from (64, 56) to (320, 312) on the classic board, the
  // area that hit testing maps to squares.
  const BoardGeometry g = boardGeometry(scalePercent);
  if (game.gameOver == 0 && game.setupState == 0 && mouseY_ >= g.hitTop &&
      mouseY_ <= g.hitTop + 8 * g.cell && mouseX_ >= g.cellsLeft && mouseX_ <= g.cellsRight()) {
    platform_.setCursor(side == kWhite ? CursorShape::WhiteDisc : CursorShape::BlackDisc);
    return;
  }
  platform_.setCursor(CursorShape::Arrow);
}

void App::onSetCursor() {
  collectThreadResults();
  chooseCursor();
}

bool App::refuseBoardInput() {
  if (!eventFoundComputerMoving_ && !computerIsMoving() && !(replyUnseen_ && windowOpen_))
    return false;
  if (windowOpen_ && !thinkingNoticeShown_) {
    thinkingNoticeBase_ = platform_.panelText(ids::kInfoBox);
    thinkingNoticeShown_ = true;
    showInfoText(kComputerThinkingText);
  }
  chooseCursor();
  return true;
}

void App::clearThinkingNotice() {
  if (!thinkingNoticeShown_) return;
  thinkingNoticeShown_ = false;
  if (windowOpen_ && platform_.panelText(ids::kInfoBox) == kComputerThinkingText)
    showInfoText(thinkingNoticeBase_);
}

void App::onMouse(MouseAction action, int x, int y) {
  // Whether the computer was thinking about its move is taken before its
  // results are: a click made then is dropped even when the move has just
  // been handed over, and is never played on the position after the reply.
  eventFoundComputerMoving_ = computerIsMoving();
  collectThreadResults();
  switch (action) {
    case MouseAction::LeftDown: {
      ReplacementWatch watch(*this);
      leftHeld_ = true;
      platform_.focusMainWindow();
      if (scoreGraphClick(x, y)) break;
      if (game.setupState == 2) {
        paintSetupSquare(x, y, false);
      } else if (game.setupState == 0) {
        int s = squareAt(x, y);
        if (s >= 0 && !refuseBoardInput()) playHumanMove(s % 8, s / 8);
      }
      break;
    }
    case MouseAction::LeftUp:
      leftHeld_ = false;
      break;
    case MouseAction::RightDown:
      rightHeld_ = true;
      platform_.focusMainWindow();
      if (game.setupState == 2) paintSetupSquare(x, y, true);
      break;
    case MouseAction::RightUp:
      rightHeld_ = false;
      break;
    case MouseAction::MiddleDown:
      if (game.setupState == 0) dispatchCommand(ids::kShowAvailableMoves);
      break;
    case MouseAction::Move:
      mouseX_ = x;
      mouseY_ = y;
      chooseCursor();
      scoreGraphHover(x, y);
      if (game.setupState == 2 && (leftHeld_ || rightHeld_)) paintSetupSquare(x, y, rightHeld_);
      break;
  }
  eventFoundComputerMoving_ = false;
}

void App::paintSetupSquare(int x, int y, bool erase) {
  int s = squareAt(x, y);
  if (s < 0) return;
  game.board[s] = static_cast<uint8_t>(erase ? kEmpty : platform_.shiftHeld() ? kBlack : kWhite);
  redrawBoard(game.board);
}

void App::toggleSetup() {
  // A computer move would land on the board being set up: refused while the
  // computer thinks its move. An analysis is only stopped (the tick starts
  // none while the board is set up).
  if (game.thinking && game.playMode == PlayMode::ComputerAnalyzes) stopThinkingAndWait();
  if (game.thinking) return;
  if (game.setupState == 0) {
    game.setupState = 1;
    if (windowOpen_) {
      platform_.setPanelText(ids::kToStartButton, "BL");
      platform_.setPanelText(ids::kToEndButton, "WH");
    }
    return;
  }
  game.startBoard = game.board;
  game.setupState = -1;
  game.moves.setCurrent(0);
  game.moves.setMove(1, 0, 0);
  ++generation_;
}

void App::endSetupFromPanel(int side) {
  game.board[64] = static_cast<uint8_t>(side);
  game.startBoard = game.board;
  game.moves.setCurrent(0);
  game.moves.setMove(1, 0, 0);
  game.setupState = -1;
  ++generation_;
}

void App::onKeyDown(int key) {
  eventFoundComputerMoving_ = computerIsMoving();
  collectThreadResults();
  ReplacementWatch watch(*this);
  const bool board = boardKey(key);
  eventFoundComputerMoving_ = false;
  if (board) return;
  if (key == 'S') stopMoveValuesByUser();
  yieldMoveValues();
  if ((key >= '1' && key <= '6') || key == '9') {
    engineKey(key);
    return;
  }
  if (key == 'Z') {
    takeOverSideToMove();
    return;
  }
  if (platform_.ctrlHeld()) {
    if (key == 'C') dispatchCommand(ids::kCopyTranscript);
    if (key == 'V')
      dispatchCommand(platform_.shiftHeld() ? ids::kPasteMoveList : ids::kPasteTranscript);
    return;
  }
  switch (key) {
    case 'B':
      toggleSetup();
      break;
    case 'S':
      stopKey();
      break;
    case 'M':
      suggestMove();
      break;
    case 'H':
      dispatchCommand(ids::kShowMoveValues);
      break;
    case 'R':
      replayLastMove();
      break;
    case 'V':
      pasteGameState(kSlotLastChanged);
      break;
    case 'E':
    case 'T':
      engineKey(key);
      break;
    case 'N':
      // Solving uses the engine's shared tables.
      if (game.thinking == 0 && hooks.key) hooks.key(key);
      break;
    default:
      if (hooks.key) hooks.key(key);
      break;
  }
}

}  // namespace vantel
