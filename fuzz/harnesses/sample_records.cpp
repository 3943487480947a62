// Fuzzes the decoding of sample and solved-position records (19 bytes each).
#include <cstring>

#include "fuzz_common.h"
#include "tools/devtools/sample_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantel::fuzz::initOnce();
  for (size_t at = 0; at + sizeof(vantel::SampleRecord) <= size; at += sizeof(vantel::SampleRecord)) {
    vantel::SampleRecord record;
    std::memcpy(record.data(), data + at, record.size());
    (void)vantel::decodeSampleBoard(record);
  }
  return 0;
}
