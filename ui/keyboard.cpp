// Playing from the keyboard: a cursor square that the arrow keys move over
// the board as it is shown (up is up in every orientation), Return or Space
// to play there (or, while the board is set up, to place a disc; Delete
// erases), and Home, End, Page Up and Page Down for the panel's navigation
// buttons. The cursor's frame is drawn only while the main window has the
// keyboard focus, so it also shows where the keys go.
#include <algorithm>

#include "ui/app.h"
#include "ui/board_coordinates.h"
#include "ui/ids.h"

namespace vantel {

namespace {

// Amber, two pixels wide, inside the cell: apart from the last move's thin
// white frame on the cell's border.
constexpr Rgb kCursorColour = 0xFFB000;

}  // namespace

int App::cursorSquare() const {
  return squareOfDisplayCell(settings.boardOrientation, cursorColumn_, cursorRow_);
}

void App::drawKeyboardCursor(Canvas& canvas) {
  if (!boardFocused_) return;
  const BoardGeometry g = boardGeometry(scalePercent);
  const int left = g.cellX(cursorColumn_);
  const int top = g.cellY(cursorRow_);
  const int right = g.cellX(cursorColumn_ + 1);
  const int bottom = g.cellY(cursorRow_ + 1);
  const int inset = std::max(2, scaled(2, scalePercent));
  const int width = inset;
  outlineRect(canvas, {left + inset, top + inset, right - inset, bottom - inset}, width,
              kCursorColour);
}

bool App::boardKey(int key) {
  if (platform_.ctrlHeld()) return false;
  int dx = 0, dy = 0;
  switch (key) {
    case keys::kLeft:
      dx = -1;
      break;
    case keys::kRight:
      dx = 1;
      break;
    case keys::kUp:
      dy = -1;
      break;
    case keys::kDown:
      dy = 1;
      break;
    case keys::kReturn:
    case keys::kSpace: {
      const int s = cursorSquare();
      if (game.setupState == 2) {
        game.board[s] = static_cast<uint8_t>(platform_.shiftHeld() ? kBlack : kWhite);
        redrawBoard(game.board);
      } else if (game.setupState == 0 && !refuseBoardInput()) {
        playHumanMove(s % 8, s / 8);
      }
      return true;
    }
    case keys::kDelete:
      if (game.setupState != 2) return false;
      game.board[cursorSquare()] = static_cast<uint8_t>(kEmpty);
      redrawBoard(game.board);
      return true;
    case keys::kHome:
      panelCommand(ids::kToStartButton);
      return true;
    case keys::kEnd:
      panelCommand(ids::kToEndButton);
      return true;
    case keys::kPageUp:
      panelCommand(ids::kBackButton);
      return true;
    case keys::kPageDown:
      panelCommand(ids::kForwardButton);
      return true;
    default:
      return false;
  }
  cursorColumn_ = std::clamp(cursorColumn_ + dx, 0, 7);
  cursorRow_ = std::clamp(cursorRow_ + dy, 0, 7);
  // The move's flips finish first; the animation's end draws the cursor.
  if (game.animationFrame == -1) redrawBoard(game.board);
  return true;
}

void App::onFocusChange(bool focused) {
  if (boardFocused_ == focused) return;
  boardFocused_ = focused;
  if (game.animationFrame == -1) redrawBoard(game.board);
}

}  // namespace vantel
