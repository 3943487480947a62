// The board size: one factor, in percent, over the classic layout drawn for
// 96-dpi screens (32-pixel squares in a 680 x 580 window). Every length of
// the window — board, frame, coordinates, hit testing, side panel, fonts,
// the window itself — is its classic length passed through `scaled`, and the
// pictures are drawn by the picture renderer at the same factor, so 100% is
// the classic layout pixel for pixel and the other sizes stay crisp.
//
// Header only and free of platform types: the picture renderer uses the
// board's geometry too.
#pragma once

#include <array>
#include <cstdint>

namespace vantel {

// The sizes offered by Options > Board Size.
inline constexpr std::array<int, 4> kBoardScales{100, 150, 200, 250};
inline constexpr int kClassicScale = 100;

// A classic length at `percent`, rounded to the nearest pixel (halves away
// from zero).
constexpr int scaled(int classicPixels, int percent) {
  const int64_t v = static_cast<int64_t>(classicPixels) * percent;
  return static_cast<int>(v >= 0 ? (v + 50) / 100 : -((-v + 50) / 100));
}

constexpr bool isBoardScale(int percent) {
  for (int s : kBoardScales)
    if (s == percent) return true;
  return false;
}

// The offered size nearest to a display's scale factor (1.0 = 96 dpi); the
// classic size for a factor that is not a positive number.
constexpr int nearestBoardScale(double factor) {
  if (!(factor > 0)) return kClassicScale;
  int best = kBoardScales[0];
  double bestDistance = 1e300;
  for (int s : kBoardScales) {
    const double d = factor * 100 - s;
    const double distance = d < 0 ? -d : d;
    if (distance < bestDistance) {
      best = s;
      bestDistance = distance;
    }
  }
  return best;
}

// Where the board is drawn, in client pixels, at one size. The classic
// values are those of the 100% column.
struct BoardGeometry {
  int percent = kClassicScale;
  int cell = 32;       // a square's picture is cell x cell
  int cellsLeft = 64;  // top-left corner of display cell (0, 0)
  int cellsTop = 54;
  int hitTop = 56;       // vertical origin of hit testing, two pixels below the drawing
  int pictureLeft = 22;  // the board picture "boardb"
  int pictureTop = 13;
  int pictureWidth = 340;
  int pictureHeight = 335;
  int gridLine = 1;      // width of the grid lines between the cells
  int label = 16;        // a coordinate label's picture is label x label
  int topLabelsY = 24;   // the labels above the columns
  int leftLabelsX = 33;  // the labels left of the rows

  // Top-left corner of display cell (i, j).
  constexpr int cellX(int i) const { return cellsLeft + cell * i; }
  constexpr int cellY(int j) const { return cellsTop + cell * j; }
  // One past the last cell.
  constexpr int cellsRight() const { return cellX(8); }
  constexpr int cellsBottom() const { return cellY(8); }
};

constexpr BoardGeometry boardGeometry(int percent) {
  const BoardGeometry c;  // classic
  BoardGeometry g;
  g.percent = percent;
  g.cell = scaled(c.cell, percent);
  g.cellsLeft = scaled(c.cellsLeft, percent);
  g.cellsTop = scaled(c.cellsTop, percent);
  g.hitTop = g.cellsTop + scaled(c.hitTop - c.cellsTop, percent);
  g.pictureLeft = scaled(c.pictureLeft, percent);
  g.pictureTop = scaled(c.pictureTop, percent);
  g.pictureWidth = scaled(c.pictureWidth, percent);
  g.pictureHeight = scaled(c.pictureHeight, percent);
  g.gridLine = scaled(c.gridLine, percent);
  g.label = scaled(c.label, percent);
  g.topLabelsY = scaled(c.topLabelsY, percent);
  g.leftLabelsX = scaled(c.leftLabelsX, percent);
  return g;
}

}  // namespace vantel
