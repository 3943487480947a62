// CRC-32 with the zlib/PNG polynomial, eight bytes a step (slicing by
// eight): the checksum of the phased model's file, the explorer's index and
// PNG chunks. Header only, so that the picture tools need no library.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vantel {

namespace crc32_detail {
inline const std::array<std::array<uint32_t, 256>, 8>& tables() {
  static const std::array<std::array<uint32_t, 256>, 8> t = [] {
    std::array<std::array<uint32_t, 256>, 8> s{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      s[0][i] = c;
    }
    for (size_t j = 1; j < 8; ++j)
      for (size_t i = 0; i < 256; ++i) s[j][i] = (s[j - 1][i] >> 8) ^ s[0][s[j - 1][i] & 0xFF];
    return s;
  }();
  return t;
}
}  // namespace crc32_detail

// The CRC-32 of `bytes`; pass the CRC so far as `crc` to continue one.
inline uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc = 0) {
  const auto& t = crc32_detail::tables();
  uint32_t c = ~crc;
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    const uint32_t lo = c ^ (uint32_t{bytes[i]} | uint32_t{bytes[i + 1]} << 8 |
                             uint32_t{bytes[i + 2]} << 16 | uint32_t{bytes[i + 3]} << 24);
    c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
        t[3][bytes[i + 4]] ^ t[2][bytes[i + 5]] ^ t[1][bytes[i + 6]] ^ t[0][bytes[i + 7]];
  }
  for (; i < bytes.size(); ++i) c = t[0][(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

}  // namespace vantel
