// Fuzzes the WTHOR game-file and name-file readers. The first half of the
// input is read as a game file, the rest as a player file and as a
// tournament file.
//
// What the reader keeps is checked against the input rather than against its
// own limits: every game read is replayed here by the rules with its passes
// made explicit (apart from the reader's own replay), it must encode back
// into exactly the 68 bytes it was read from, and a reading without an error
// must have taken every record that the header counts and nothing else.
#include "records/wthor.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/board/game_board.h"
#include "fuzz_common.h"
#include "records/ggf.h"

namespace {

using namespace vantel;

// Whether the moves are a legal game from the start position, a side that
// has no move passing (and never both sides in a row).
bool legalByTheRules(const std::vector<int>& moves) {
  GameBoard board = initialBoard();
  for (int sq : moves) {
    if (sq < 0 || sq > 63) return false;
    if (countLegalMoves(board, board.sideToMove()) == 0) {
      GgfMove pass;
      pass.side = board.sideToMove();
      if (!playGgfMove(board, pass)) return false;  // the game was over
    }
    GgfMove move;
    move.square = sq;
    move.side = board.sideToMove();
    if (!playGgfMove(board, move)) return false;
  }
  return true;
}

// The record of a game as the file lays it out: three little-endian 16-bit
// numbers, two counts, the moves as 10 * row + column from 1, zeros after.
std::string encodeRecord(const WthorGame& g) {
  std::string r(kWthorGameBytes, '\0');
  auto put16 = [&](size_t at, int v) {
    r[at] = static_cast<char>(v & 0xFF);
    r[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  put16(0, g.tournamentId);
  put16(2, g.blackId);
  put16(4, g.whiteId);
  r[6] = static_cast<char>(g.blackDiscs);
  r[7] = static_cast<char>(g.theoreticalScore);
  for (size_t i = 0; i < g.moves.size(); ++i)
    r[8 + i] = static_cast<char>(10 * (g.moves[i] / 8 + 1) + g.moves[i] % 8 + 1);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantel::fuzz::initOnce();
  const std::string_view bytes = vantel::fuzz::text(data, size);
  const std::string_view gameFile = bytes.substr(0, bytes.size() / 2);
  WthorReading games = parseWthorGames(gameFile, "fuzz.wtb");
  const size_t records = gameFile.size() < kWthorHeaderBytes
                             ? 0
                             : (gameFile.size() - kWthorHeaderBytes) / kWthorGameBytes;
  if (games.games.size() > records || games.games.size() > games.header.gameCount) std::abort();
  if (games.error.empty() &&
      (games.games.size() != games.header.gameCount ||
       gameFile.size() != kWthorHeaderBytes + games.games.size() * kWthorGameBytes))
    std::abort();
  for (size_t i = 0; i < games.games.size(); ++i) {
    const WthorGame& g = games.games[i];
    if (g.moves.size() > static_cast<size_t>(kWthorMoveBytes) || !legalByTheRules(g.moves))
      std::abort();
    if (encodeRecord(g) !=
        gameFile.substr(kWthorHeaderBytes + i * kWthorGameBytes, kWthorGameBytes))
      std::abort();
  }
  const WthorNames players =
      parseWthorNames(bytes.substr(bytes.size() / 2), kWthorPlayerNameBytes, "fuzz.jou");
  const WthorNames tournaments =
      parseWthorNames(bytes.substr(bytes.size() / 2), kWthorTournamentNameBytes, "fuzz.trn");
  attachWthorNames(games.games, players.names, tournaments.names);
  return 0;
}
