// Fuzzes the reader of the learned (gradient) weights "gradienE.val", which
// reads from a file.
#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

#include "fuzz_common.h"
#include "tools/devtools/learn_tables.h"
#include "tools/devtools/learned_weights.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantel::fuzz::initOnce();
  static const std::string path = "/tmp/vantel-fuzz-gradient-" + std::to_string(::getpid());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  static auto tables = std::make_unique<vantel::LearnTables>();
  vantel::loadLearnedWeights(*tables, path);
  return 0;
}
