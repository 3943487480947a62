// Fuzzes the opening-book file reader, and writes back what it read.
#include "engine/book/book.h"

#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantel::fuzz::initOnce();
  // One book for every input: readBook clears it, and its reserved table is
  // then allocated once rather than for each input.
  static vantel::OpeningBook book;
  vantel::readBook(vantel::fuzz::text(data, size), book);
  (void)vantel::serializeBook(book);
  return 0;
}
