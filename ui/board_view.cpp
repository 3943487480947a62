// The board on screen: 8 x 8 cells of 32-pixel bitmaps from (64, 54), in one
// of four orientations, the white frame of the marked square, and the flip
// animation from `previousBoard` to `board` over six frames driven by the
// tick. Also the painting of the whole main window. Every position is that
// of the board geometry at the current board size (platform/board_scale.h); at 100% it
// is the classic one.
#include <string>

#include "platform/board_scale.h"
#include "ui/app.h"
#include "ui/board_coordinates.h"
#include "ui/layout.h"

namespace vantel {

namespace {

constexpr Rgb kBackground = 0x444444;
constexpr Rgb kFrameColour = 0xFFFFFF;

// The display cell (i, j) that shows square s.
void cellOfSquare(int orientation, int s, int& i, int& j) {
  int c = s % 8, r = s / 8;
  switch (orientation & 3) {
    case 1:
      i = r, j = c;
      break;
    case 2:
      i = 7 - c, j = 7 - r;
      break;
    case 3:
      i = 7 - r, j = 7 - c;
      break;
    default:
      i = c, j = r;
      break;
  }
}

}  // namespace

int App::squareAt(int x, int y) const {
  // The coordinate labels lie in the frame left of and above the cells: a
  // click there is no square (the truncating division below would otherwise
  // count those strips as the first column and row).
  const BoardGeometry g = boardGeometry(scalePercent);
  if (x < g.cellsLeft || y < g.cellsTop) return -1;
  int i = (x - g.cellsLeft) / g.cell;
  int j = (y - g.hitTop) / g.cell;
  if (i < 0 || i > 7 || j < 0 || j > 7) return -1;
  return squareOfDisplayCell(settings.boardOrientation, i, j);
}

void App::drawCells(Canvas& canvas, const GameBoard& board, bool animating) {
  const int orientation = settings.boardOrientation;
  const int frame = game.animationFrame;
  const BoardGeometry g = boardGeometry(scalePercent);
  if (&board == &game.board) replyUnseen_ = false;
  if (!animating) drawCoordinates(canvas, orientation, scalePercent);
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) {
      int s = squareOfDisplayCell(orientation, i, j);
      int x = g.cellX(i), y = g.cellY(j);
      int now = board[s];
      std::string name;
      if (animating) {
        int before = game.previousBoard[s];
        if (now == kWhite && before == kBlack)
          name = "flip" + std::to_string(6 - frame);
        else if (now == kBlack && before == kWhite)
          name = "flip" + std::to_string(frame + 1);
        else if (now == kWhite)
          name = "whiteb";
        else if (now == kBlack)
          name = "blackb";
        else
          name = "squareb";
      } else if (now == kWhite) {
        name = "whiteb";
      } else if (now == kBlack) {
        name = "blackb";
      } else if (settings.showAvailableMoves &&
                 isLegalMove(s % 8, s / 8, board, board.sideToMove()) != 0) {
        name = "msquareb";
      } else {
        name = "squareb";
      }
      canvas.drawBitmap(name, x, y);
    }
  }
  if (!animating) drawMoveValues(canvas, board);
  int marked = game.markedSquare;
  if (!animating && marked >= 0 && marked <= 63) {
    int dc = 0, dr = 0;
    cellOfSquare(orientation, marked, dc, dr);
    // One pixel wide on the classic board, as wide as the grid lines on the others.
    for (int t = 0; t < g.gridLine; ++t)
      canvas.frameRect({g.cellX(dc) + t, g.cellY(dr) + t, g.cellX(dc + 1) - t, g.cellY(dr + 1) - t},
                       kFrameColour);
  }
  if (!animating) drawKeyboardCursor(canvas);
}

void App::redrawBoard(const GameBoard& board) {
  if (!windowOpen_) return;
  drawCells(platform_.windowCanvas(), board, false);
}

void App::animationStep() {
  int frame = game.animationFrame;
  if (frame == 6 || settings.animationSpeed == 0 || frame == -1) {
    redrawBoard(game.board);
    game.animationFrame = -1;
    chooseCursor();
    return;
  }
  if (windowOpen_) drawCells(platform_.windowCanvas(), game.board, true);
  if (settings.animationSpeed == 2) {
    if (++halfSpeedCounter_ > 1) {
      halfSpeedCounter_ = 0;
      game.animationFrame = frame + 1;
    }
  } else {
    game.animationFrame = frame + 1;
  }
}

void App::onPaint(Canvas& canvas) {
  collectThreadResults();
  const BoardGeometry g = boardGeometry(scalePercent);
  canvas.fillRect({0, 0, mainWindowWidth(scalePercent), mainWindowHeight(scalePercent)},
                  kBackground);
  canvas.drawBitmap("boardb", g.pictureLeft, g.pictureTop);
  drawCells(canvas, game.board, false);
  drawScoreGraph(canvas);
}

}  // namespace vantel
