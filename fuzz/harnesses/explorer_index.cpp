// Fuzzes the opening explorer's index file reader. The input's checksum is
// set right before reading (the reader would refuse nearly every input at
// the checksum otherwise), so the fuzzer reaches the reader's own checks of
// the payload. An index that reads is queried: the start position and a few
// openings, its game list and games, which must stay inside the index.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/board/board_text.h"
#include "fuzz_common.h"
#include "records/opening_index.h"

namespace {

using namespace vantel;

uint32_t crc32(const std::vector<uint8_t>& bytes, size_t from) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < bytes.size(); ++i) {
    c ^= bytes[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantel::fuzz::initOnce();
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() >= 24) {
    const uint32_t crc = crc32(bytes, 24);
    for (size_t k = 0; k < 4; ++k) bytes[20 + k] = static_cast<uint8_t>(crc >> (8 * k));
  }
  auto index = OpeningIndex::fromBytes(std::move(bytes), nullptr);
  if (!index) return 0;
  for (const char* moves : {"", "f5", "f5d6", "f5d6c3d3c4", "e6f4c3c4d3"}) {
    const GameBoard board = *explorerPositionAfter(*parseMoveString(moves));
    for (const ExplorerMove& m : index->moves(board))
      if (m.square < 0 || m.square > 63 || m.games == 0 ||
          m.blackWins + m.draws + m.whiteWins != m.games)
        std::abort();
    for (size_t g : index->games(board))
      if (g >= index->gameCount()) std::abort();
  }
  for (size_t g = 0; g < index->gameCount() && g < 64; ++g) {
    const ExplorerGame game = index->game(g);
    if (game.moves.size() > 60 || game.blackDiscs > 64) std::abort();
    for (int sq : game.moves)
      if (sq < 0 || sq > 63) std::abort();
  }
  return 0;
}
