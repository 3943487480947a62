// The board's coordinates beside the cells: the letters a-h and digits 1-8
// above the top row and left of the first column, as the current orientation
// shows them (turned boards put digits on top or count backwards). Each label
// is a 16 x 16 picture ("labela" .. "labelh", "label1" .. "label8") centred on
// its column or row, in the board frame's margin; all of it grows with the
// board size (platform/board_scale.h).
#pragma once

#include <array>
#include <string>

#include "platform/board_scale.h"
#include "platform/platform.h"

namespace vantel {

struct CoordinateLabel {
  char text;  // 'a'..'h' or '1'..'8'
  int x;      // top-left corner of the picture, client pixels
  int y;
};

// The square (0..63, a1 = 0) shown in display cell (i, j) of a board turned
// by `orientation` quarter turns.
constexpr int squareOfDisplayCell(int orientation, int i, int j) {
  switch (orientation & 3) {
    case 1:
      return j + 8 * i;
    case 2:
      return (7 - i) + 8 * (7 - j);
    case 3:
      return (7 - j) + 8 * (7 - i);
    default:
      return i + 8 * j;
  }
}

// The 8 labels above display columns 0..7, then the 8 left of display rows 0..7.
std::array<CoordinateLabel, 16> coordinateLabels(int orientation, int percent = kClassicScale);

void drawCoordinates(Canvas& canvas, int orientation, int percent = kClassicScale);

}  // namespace vantel
