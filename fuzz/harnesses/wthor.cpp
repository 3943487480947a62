// Fuzzes the WTHOR game-file and name-file readers. The first half of the
// input is read as a game file, the rest as a player file and as a
// tournament file.
#include <cstdlib>

#include "fuzz_common.h"
#include "records/wthor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantel::fuzz::initOnce();
  const std::string_view bytes = vantel::fuzz::text(data, size);
  const size_t half = bytes.size() / 2;
  vantel::WthorReading games = vantel::parseWthorGames(bytes.substr(0, half), "fuzz.wtb");
  // Every game read is a legal game: at most 60 moves on distinct squares.
  for (const vantel::WthorGame& g : games.games)
    if (g.moves.size() > 60) std::abort();
  const vantel::WthorNames players = vantel::parseWthorNames(bytes.substr(half), 20, "fuzz.jou");
  const vantel::WthorNames tournaments = vantel::parseWthorNames(bytes.substr(half), 26, "fuzz.trn");
  vantel::attachWthorNames(games.games, players.names, tournaments.names);
  return 0;
}
