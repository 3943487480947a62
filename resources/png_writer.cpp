// PNG encoding with stored deflate blocks: signature, IHDR, one IDAT holding
// a zlib stream of uncompressed blocks (at most 65535 bytes each) with its
// Adler-32, and IEND. Every chunk carries its CRC-32.
#include "resources/png_writer.h"

#include <array>
#include <cstdio>

#include "base/crc32.h"

namespace vantel {
namespace {

void putBigEndian32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  putBigEndian32(out, static_cast<uint32_t>(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The checksum covers the type and the data but not the length, so start is taken after the
  // length is written. IEND has no data and still gets a CRC over its four type letters.
  putBigEndian32(out, crc32(std::span<const uint8_t>(out).subspan(start)));
}

}  // namespace

std::vector<uint8_t> encodePng(int width, int height, std::span<const uint8_t> rgba,
                               bool withAlpha) {
  const int channels = withAlpha ? 4 : 3;
  const size_t needed = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  // Bad sizes and short buffers are turned away before any pixel is read; surplus bytes at the end
  // are ignored. writePngFile takes the empty result as failure.
  if (width <= 0 || height <= 0 || rgba.size() < needed) return {};

  // Filter byte 0 (none) before every row.
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (1 + static_cast<size_t>(width) * channels));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      raw.insert(raw.end(), p, p + channels);
    }
  }

  std::vector<uint8_t> zlib = {0x78, 0x01};
  size_t offset = 0;
  do {
    // raw holds at least one row here, so at least one block is written and just the final one is
    // marked last. A 200 x 200 RGBA picture gives 200 * 801 = 160200 bytes, split into 65535,
    // 65535 and 29130.
    size_t len = raw.size() - offset;
    if (len > 65535) len = 65535;
    bool last = offset + len == raw.size();
    zlib.push_back(last ? 1 : 0);
    // The length goes low byte first, followed by its complement: 29130 is 0x71CA, so the four
    // bytes are CA 71 35 8E.
    zlib.push_back(static_cast<uint8_t>(len));
    zlib.push_back(static_cast<uint8_t>(len >> 8));
    zlib.push_back(static_cast<uint8_t>(~len));
    zlib.push_back(static_cast<uint8_t>(~len >> 8));
    zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(offset),
                raw.begin() + static_cast<std::ptrdiff_t>(offset + len));
    offset += len;
  } while (offset < raw.size());
  // Adler-32 runs over the filtered rows, not the block headers. Reducing at every step keeps both
  // sums below 65521, so b fits the upper 16 bits.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  putBigEndian32(zlib, (b << 16) | a);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  putBigEndian32(header, static_cast<uint32_t>(width));
  putBigEndian32(header, static_cast<uint32_t>(height));
  header.push_back(8);                  // bit depth
  header.push_back(withAlpha ? 6 : 2);  // colour type: RGBA or RGB
  header.push_back(0);                  // deflate
  header.push_back(0);                  // adaptive filtering
  header.push_back(0);                  // no interlace
  putChunk(out, "IHDR", header);
  putChunk(out, "IDAT", zlib);
  putChunk(out, "IEND", {});
  return out;
}

bool writePngFile(const std::string& path, int width, int height, std::span<const uint8_t> rgba,
                  bool withAlpha) {
  std::vector<uint8_t> png = encodePng(width, height, rgba, withAlpha);
  if (png.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // fclose stands first so that the file is closed even after a short write; an error on closing
  // also counts as failure.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace vantel
