// Small helpers for the ASCII text of file formats, protocols and command
// lines: letter case without the locale (a reader must not change with the
// user's language settings) and safe excerpts of outside text for messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantel {

// 'A'..'Z' as 'a'..'z'; every other byte as it is.
constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text with 'A'..'Z' lowered.
inline std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiLower(c);
  return out;
}

// Whether the two texts are equal apart from the case of ASCII letters.
inline bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

// At most `limit` bytes of outside text for a message, control characters
// shown as '?', and "..." when the text was longer: a message never carries
// a line break or a terminal's control sequence from a damaged input.
inline std::string printableExcerpt(std::string_view text, size_t limit) {
  std::string out;
  for (char c : text.substr(0, limit))
    out += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
  if (text.size() > limit) out += "...";
  return out;
}

}  // namespace vantel
