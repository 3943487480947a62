// Fuzzes the reader of the named-openings list.
#include <sstream>
#include <string>

#include "engine/book/openings.h"
#include "fuzz_common.h"

// Reads each input into one static table that lives across runs, through a string stream holding a
// copy.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantel::fuzz::initOnce();
  std::istringstream in(std::string(vantel::fuzz::text(data, size)));
  static vantel::OpeningNames names;
  vantel::readOpenings(in, names);
  return 0;
}
