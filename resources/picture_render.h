// The program's pictures, drawn procedurally: the board cells with white,
// black and turning discs, the legal-move mark, the board frame, the
// coordinate labels, the disc cursors and the icon. The discs are rendered
// as lit three-dimensional counters with anti-aliased edges and a soft
// shadow, so the same code gives every frame of the flip.
//
// The picture generator runs this at build time for the classic board size
// and embeds the pixels in the window program; the window program runs it
// for the other board sizes when one is chosen (platform/board_scale.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantel {

struct RenderedPicture {
  std::string name;
  int width = 0;
  int height = 0;
  // Cursor hot spot; 0 for other pictures.
  int hotX = 0;
  int hotY = 0;
  bool hasAlpha = false;      // cursors and the icon; cells and the frame are opaque
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, top row first
};

// All pictures at a board size in percent of the classic one, in a fixed
// order. Cells, frame, labels, cursors and icon all grow by the factor.
std::vector<RenderedPicture> renderAllPictures(int percent = 100);

// The program's icon drawn at size x size pixels (the desktop's icon sizes).
RenderedPicture renderIcon(int size);

}  // namespace vantel
