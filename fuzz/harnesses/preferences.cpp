// Fuzzes the preferences file parser: whatever it keeps must format and
// parse back to the same values.
#include <cstdlib>

#include "fuzz_common.h"
#include "records/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantel::Preferences prefs;
  prefs.parse(vantel::fuzz::text(data, size));
  const std::string once = prefs.format();
  vantel::Preferences again;
  again.parse(once);
  if (again.format() != once) std::abort();
  (void)prefs.getInt("board_scale", 100, 100, 250);
  (void)prefs.getBool("show_score_graph", true);
  return 0;
}
