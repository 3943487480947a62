// Icon files: a directory of entries (size, colour depth, length and place
// of each image) followed by the images. A bitmap image is a
// BITMAPINFOHEADER whose height counts the colour rows and the mask rows
// together, then the BGRA rows bottom-up, then a 1-bit mask (set where the
// icon is transparent) with each row padded to 32 bits.
#include "resources/ico_writer.h"

#include <cstdio>

#include "resources/png_writer.h"

namespace vantel {
namespace {

constexpr int kPngFromSize = 256;

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

std::vector<uint8_t> bitmapImage(const RenderedPicture& image) {
  const int side = image.width;
  const size_t maskRow = static_cast<size_t>((side + 31) / 32) * 4;
  std::vector<uint8_t> out;
  put32(out, 40);  // header size
  put32(out, static_cast<uint32_t>(side));
  put32(out, static_cast<uint32_t>(2 * side));  // colour rows and mask rows
  put16(out, 1);                                // planes
  put16(out, 32);                               // bits per pixel
  put32(out, 0);                                // no compression
  put32(out, static_cast<uint32_t>(side * side * 4 + maskRow * side));
  for (int i = 0; i < 4; ++i) put32(out, 0);  // resolution, palette
  for (int y = side - 1; y >= 0; --y) {
    for (int x = 0; x < side; ++x) {
      const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * side + x) * 4];
      out.insert(out.end(), {p[2], p[1], p[0], p[3]});
    }
  }
  for (int y = side - 1; y >= 0; --y) {
    std::vector<uint8_t> row(maskRow, 0);
    for (int x = 0; x < side; ++x)
      if (image.rgba[(static_cast<size_t>(y) * side + x) * 4 + 3] == 0)
        row[static_cast<size_t>(x) / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

std::vector<uint8_t> encodeIco(std::span<const RenderedPicture> images) {
  std::vector<std::vector<uint8_t>> data;
  for (const RenderedPicture& image : images) {
    const int side = image.width;
    if (side < 1 || side > 256 || image.height != side ||
        image.rgba.size() < static_cast<size_t>(side) * side * 4)
      return {};
    data.push_back(side >= kPngFromSize ? encodePng(side, side, image.rgba, true)
                                        : bitmapImage(image));
  }
  std::vector<uint8_t> out;
  put16(out, 0);  // reserved
  put16(out, 1);  // an icon (2 would be a cursor)
  put16(out, static_cast<uint32_t>(images.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const int side = images[i].width;
    out.push_back(static_cast<uint8_t>(side == 256 ? 0 : side));  // 0 stands for 256
    out.push_back(static_cast<uint8_t>(side == 256 ? 0 : side));
    out.push_back(0);  // no palette
    out.push_back(0);
    put16(out, 1);   // planes
    put16(out, 32);  // bits per pixel
    put32(out, static_cast<uint32_t>(data[i].size()));
    put32(out, offset);
    offset += static_cast<uint32_t>(data[i].size());
  }
  for (const auto& image : data) out.insert(out.end(), image.begin(), image.end());
  return out;
}

bool writeIcoFile(const std::string& path, std::span<const RenderedPicture> images) {
  const std::vector<uint8_t> bytes = encodeIco(images);
  if (bytes.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace vantel
