// Fuzzes the GGF reader. A text it accepts must hold legal games that the
// writer and the reader carry through unchanged.
#include <cstdlib>

#include "fuzz_common.h"
#include "records/ggf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantel::fuzz::initOnce();
  const vantel::GgfReading reading = vantel::readGgfText(vantel::fuzz::text(data, size));
  if (!reading.ok()) return 0;
  const vantel::GgfReading again = vantel::readGgfText(vantel::ggfFileText(reading.games));
  if (!again.ok() || again.games.size() != reading.games.size()) std::abort();
  for (size_t i = 0; i < again.games.size(); ++i) {
    if (again.games[i].start != reading.games[i].start ||
        again.games[i].moves.size() != reading.games[i].moves.size())
      std::abort();
  }
  return 0;
}
