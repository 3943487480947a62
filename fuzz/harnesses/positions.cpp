// Fuzzes the position inputs: o-x text, OBF text and the 12-move openings
// list ("outBoards.txt", the first byte choosing the record).
#include <string>

#include "engine/board/board_text.h"
#include "fuzz_common.h"
#include "records/position_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantel::fuzz::initOnce();
  const std::string_view all = vantel::fuzz::text(data, size);
  (void)vantel::parseOxPosition(all);
  std::string error;
  (void)vantel::parseBoardText(std::string(all), &error);
  if (size > 0) (void)vantel::findOpeningRecord(all.substr(1), data[0] % 40 - 2);
  return 0;
}
