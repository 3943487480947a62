// Which coordinate each display column and row shows, by orientation:
//   0: column i is letter i, row j is digit j
//   1: column i is digit i, row j is letter j
//   2: column i is letter 7 - i, row j is digit 7 - j
//   3: column i is digit 7 - i, row j is letter 7 - j
#include "ui/board_coordinates.h"

namespace vantel {

std::array<CoordinateLabel, 16> coordinateLabels(int orientation, int percent) {
  // The labels sit in the frame's margin, clear of the playing area's lip.
  const BoardGeometry g = boardGeometry(percent);
  const bool digitsOnTop = (orientation & 1) != 0;
  const bool reversed = (orientation & 2) != 0;
  std::array<CoordinateLabel, 16> labels{};
  for (int k = 0; k < 8; ++k) {
    const int index = reversed ? 7 - k : k;
    const char letter = static_cast<char>('a' + index);
    const char digit = static_cast<char>('1' + index);
    labels[static_cast<size_t>(k)] = {digitsOnTop ? digit : letter,
                                      g.cellX(k) + (g.cell - g.label) / 2, g.topLabelsY};
    labels[static_cast<size_t>(8 + k)] = {digitsOnTop ? letter : digit, g.leftLabelsX,
                                          g.cellY(k) + (g.cell - g.label) / 2};
  }
  return labels;
}

void drawCoordinates(Canvas& canvas, int orientation, int percent) {
  for (const CoordinateLabel& label : coordinateLabels(orientation, percent))
    canvas.drawBitmap(std::string("label") + label.text, label.x, label.y);
}

}  // namespace vantel
