// A small PNG encoder for the pictures the program makes itself and for the
// screenshots of the window tests. The image data goes into stored
// (uncompressed) deflate blocks, so the encoder needs no compression library
// and its output depends on the pixels alone.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vantel {

// Encodes 8-bit RGBA pixels, row by row, top row first. With withAlpha false
// the alpha bytes are dropped and a 24-bit image is written.
std::vector<uint8_t> encodePng(int width, int height, std::span<const uint8_t> rgba,
                               bool withAlpha);

// Writes the encoded image to a file; false when the file cannot be written.
bool writePngFile(const std::string& path, int width, int height, std::span<const uint8_t> rgba,
                  bool withAlpha);

}  // namespace vantel
