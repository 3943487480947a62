// Reading the first line of "inmoves.txt".
#include "tools/devtools/file_game_line.h"

namespace vantel {

InMovesLine parseInMovesLine(std::string_view bytes) {
  bytes = bytes.substr(0, kInMovesLineLimit);
  const size_t end = bytes.find_first_of(std::string_view("\n\0", 2));
  // The line keeps its line end, as a line read with fgets does.
  const std::string_view line = end == std::string_view::npos ? bytes : bytes.substr(0, end + 1);
  InMovesLine result;
  if (line.empty() || line[0] == '\0') return result;
  if (line[0] >= 'a' && line[0] <= 'h' && (line.size() == 1 || line[1] == '\0')) return result;
  if (line[0] == 'p') {
    result.kind = InMovesLine::Kind::Pass;
    return result;
  }
  result.kind = InMovesLine::Kind::Ignored;
  if (line.size() < 2) return result;
  const int column = line[0] - 'a';
  const int row = line[1] - '1';
  if (column >= 0 && column < 8 && row >= 0 && row < 8) {
    result.kind = InMovesLine::Kind::Move;
    result.column = column;
    result.row = row;
  }
  return result;
}

}  // namespace vantel
