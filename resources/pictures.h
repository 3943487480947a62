// The pictures embedded in the window program: board cells, animation
// frames, the board frame, coordinate labels, cursors and the icon, as raw
// RGBA pixels. The table is generated at build time by the picture generator
// (make_pictures), so the program needs no image files.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vantel {

struct EmbeddedPicture {
  const char* name;  // "whiteb", "flip3", "boardb", "wcursor", "VantelIcon", ...
  int width;
  int height;
  int hotX;  // cursor hot spot
  int hotY;
  bool hasAlpha;
  const uint8_t* rgba;  // width * height * 4 bytes, top row first
};

std::span<const EmbeddedPicture> embeddedPictures();

// The picture of that name, or nullptr.
const EmbeddedPicture* findEmbeddedPicture(std::string_view name);

}  // namespace vantel
