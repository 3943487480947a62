// Fuzzes the plain move-list reader of Edit "Paste Move List": a text it
// accepts is a legal game from the initial position, and the game's move
// list, written as the clipboard copy writes it, reads back to the same
// moves.
#include <cstdlib>

#include "fuzz_common.h"
#include "records/move_list_text.h"
#include "records/record_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantel::fuzz::initOnce();
  const vantel::MoveListReading reading = vantel::readMoveListText(vantel::fuzz::text(data, size));
  // A refusal always says why.
  if (!reading.ok) {
    if (reading.error.empty()) std::abort();
    return 0;
  }
  if (reading.squares.size() > 60) std::abort();
  vantel::GameBoard board = vantel::initialBoard();
  for (int s : reading.squares)
    if (vantel::applyMove(s % 8, s / 8, board, nullptr) != 1) std::abort();
  const vantel::MoveList moves = vantel::moveListOfReading(reading);
  const vantel::MoveListReading again = vantel::readMoveListText(vantel::moveListText(moves));
  if (!again.ok || again.squares != reading.squares) std::abort();
  return 0;
}
