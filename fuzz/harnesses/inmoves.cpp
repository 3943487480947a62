// Fuzzes the reader of the file-system game's "inmoves.txt" line: a move it
// accepts is always a square of the board.
#include <cstdlib>

#include "fuzz_common.h"
#include "tools/devtools/file_game_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vantel::InMovesLine line = vantel::parseInMovesLine(vantel::fuzz::text(data, size));
  if (line.kind == vantel::InMovesLine::Kind::Move &&
      (line.column < 0 || line.column > 7 || line.row < 0 || line.row > 7))
    std::abort();
  return 0;
}
