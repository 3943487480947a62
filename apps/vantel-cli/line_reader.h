// Reading input lines of bounded length: a file or a stream without line
// ends is never read whole into memory. A line longer than the limit is
// skipped to its end and reported as too long.
#pragma once

#include <istream>
#include <string>

namespace vantel::cli {

// Commands and positions fit easily; anything longer is not valid input.
inline constexpr size_t kMaxInputLine = 4096;

enum class LineRead { Line, TooLong, End };

// Reads the next line (without its '\n') into `line`.
inline LineRead readBoundedLine(std::istream& in, std::string& line, size_t limit = kMaxInputLine) {
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  bool any = false;
  bool tooLong = false;
  for (;;) {
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      if (!any) return LineRead::End;
      break;
    }
    any = true;
    if (c == '\n') break;
    if (line.size() < limit)
      line.push_back(static_cast<char>(c));
    else
      tooLong = true;
  }
  if (tooLong) {
    line.clear();
    return LineRead::TooLong;
  }
  return LineRead::Line;
}

}  // namespace vantel::cli
