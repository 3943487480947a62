// Fuzzes the settings file decoder.
#include "fuzz_common.h"
#include "records/settings_file.h"

// Decodes each input into new settings and a new name, so neither outlives its run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantel::Settings settings;
  std::string name;
  vantel::decodeSettingsFile(vantel::fuzz::text(data, size), settings, name);
  return 0;
}
