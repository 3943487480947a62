// Fuzzes the phased model's file reader: header, pattern set, the weights'
// run-length stream and the checksum. A file that decodes is expanded into
// the search's tables and evaluates a position.
#include "engine/eval/phased_model.h"

#include <string>

#include "engine/board/game_board.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantel::fuzz::initOnce();
  vantel::PhasedWeights weights;
  std::string reason;
  if (!vantel::decodePhasedWeights(std::span<const uint8_t>(data, size), weights, reason)) return 0;
  const vantel::PhasedModel model(weights);
  vantel::Position position;
  vantel::buildPosition(position, vantel::initialBoard());
  volatile int value = vantel::phasedScore(model, position);
  (void)value;
  return 0;
}
