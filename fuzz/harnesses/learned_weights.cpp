// Fuzzes the reader of the learned (gradient) weights "gradienE.val", which
// reads from a file.
#include "tools/devtools/learned_weights.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "fuzz_common.h"
#include "tools/devtools/learn_tables.h"

namespace {

// The reader takes a path, so each input goes through a file: in memory
// (/dev/shm) where there is one, since a disk file costs most of the time.
// The file is removed when the fuzzer exits.
struct ScratchFile {
  std::string path = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                     "/vantel-fuzz-gradient-" + std::to_string(::getpid());
  ~ScratchFile() { std::remove(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantel::fuzz::initOnce();
  static const ScratchFile scratch;
  const std::string& path = scratch.path;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  static auto tables = std::make_unique<vantel::LearnTables>();
  vantel::loadLearnedWeights(*tables, path);
  return 0;
}
