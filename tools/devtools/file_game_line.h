// The peer's message in the file-system game: the first line of
// "inmoves.txt", read apart from the game so that it can be tested and
// fuzzed on its own.
#pragma once

#include <cstddef>
#include <string_view>

namespace vantel {

// The longest first line of "inmoves.txt" that is read (the rest is ignored).
inline constexpr size_t kInMovesLineLimit = 79;

// What the first line of "inmoves.txt" says. `Incomplete`: the peer is still
// writing (nothing yet, or a column letter without its digit), so the file
// stays; `Pass`: a line starting with 'p'; `Move`: a square a1..h8;
// `Ignored`: anything else, deleted without a move.
struct InMovesLine {
  enum class Kind { Incomplete, Pass, Move, Ignored };
  Kind kind = Kind::Incomplete;
  int column = -1;
  int row = -1;
};
// Reads the first line of the file's bytes (up to a line end or NUL, at
// most kInMovesLineLimit bytes).
InMovesLine parseInMovesLine(std::string_view bytes);

}  // namespace vantel
