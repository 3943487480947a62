// Fuzzes the transcript readers: the file form and the clipboard form (the
// first byte chooses the transcript number and the scattered minimum).
#include "fuzz_common.h"
#include "records/transcript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantel::fuzz::initOnce();
  const std::string_view all = vantel::fuzz::text(data, size);
  (void)vantel::findTranscriptInFileText(all);
  if (size == 0) return 0;
  const int number = 1 + data[0] % 8;
  const int minimum = data[0] & 0x80 ? 10 : 6;
  vantel::GameBoard start = vantel::initialBoard();
  vantel::MoveList moves{};
  vantel::readTranscriptText(all.substr(1), number, minimum, start, moves);
  return 0;
}
