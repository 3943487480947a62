// Fuzzes the GGF readers. Every game the reader keeps, also from a text with
// damaged games, must be legal by the rules and come back unchanged through
// the writer and the reader; the all-or-nothing reader must agree with the
// game-by-game one.
#include "records/ggf.h"

#include <cstdlib>

#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantel;
  fuzz::initOnce();
  const std::string_view text = fuzz::text(data, size);
  const GgfGameList list = readGgfGames(text);
  if (list.numbers.size() != list.games.size()) std::abort();
  for (size_t i = 1; i < list.numbers.size(); ++i)
    if (list.numbers[i] <= list.numbers[i - 1]) std::abort();
  const GgfReading whole = readGgfText(text);
  if (whole.ok() != list.ok() || (whole.ok() && whole.games != list.games)) std::abort();
  for (const GgfGame& g : list.games) {
    GameBoard board = g.start;
    for (const GgfMove& m : g.moves)
      if (m.side != board.sideToMove() || !playGgfMove(board, m)) std::abort();
  }
  if (list.games.empty()) return 0;
  const GgfGameList again = readGgfGames(ggfFileText(list.games));
  if (!again.ok() || again.games.size() != list.games.size()) std::abort();
  for (size_t i = 0; i < again.games.size(); ++i) {
    if (again.games[i].start != list.games[i].start || again.games[i].moves != list.games[i].moves)
      std::abort();
  }
  return 0;
}
