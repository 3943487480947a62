// Cutting UTF-8 text to a byte limit without splitting a character: texts
// the user types (names, comments) are kept in fixed-size buffers, and a cut
// in the middle of a character would make the whole text unreadable as
// UTF-8.
#pragma once

#include <cstddef>
#include <string_view>

namespace vantel {

// The longest prefix of `text` of at most `maxBytes` bytes that does not end
// inside a UTF-8 character.
inline std::string_view utf8Prefix(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t end = maxBytes;
  // Step back over continuation bytes (10xxxxxx) to the start of the
  // character that the limit would split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace vantel
