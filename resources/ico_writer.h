// A Windows icon file (.ico) of the program's icon at several sizes, for the
// resource that gives vantel.exe its picture in Explorer, on the taskbar and
// in shortcuts. Sizes up to 128 pixels are stored as 32-bit bitmaps with
// alpha (what every Windows version reads); 256 pixels as PNG, as Windows
// expects its largest icon.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "resources/picture_render.h"

namespace vantel {

// The icon sizes of the Windows icon file.
inline constexpr int kWindowsIconSizes[] = {16, 20, 24, 32, 40, 48, 64, 128, 256};

// An icon file holding `images` (square, 1 to 256 pixels, RGBA), in order.
// Empty when an image is not square, too large or short of pixels.
std::vector<uint8_t> encodeIco(std::span<const RenderedPicture> images);

// Writes the icon file; false when it cannot be written.
bool writeIcoFile(const std::string& path, std::span<const RenderedPicture> images);

}  // namespace vantel
