// Fuzzes the weight archive reader: member headers and the five decoding
// stages, into a destination of the size the program provides.
#include "engine/eval/weight_archive.h"

#include <vector>

#include "engine/eval/pattern_weights.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<uint8_t> destination(vantel::kPatternWeightsBlockBytes);
  vantel::setArchiveReportStream(nullptr);
  // One decoder for every input: its work areas (6 MB) are allocated once
  // rather than for each input.
  static vantel::ArchiveDecoder decoder;
  size_t decoded = 0;
  decoder.readBytes(std::span<const uint8_t>(data, size), "fuzz.pwa", destination, &decoded);
  return 0;
}
