// The stored value of the "Selective Search" switch.
#include "ui/selective_search.h"

namespace vantel {

bool selectiveSearchChoice(const Preferences& preferences) {
  return preferences.getBool(kSelectiveSearchKey, true);
}

void setSelectiveSearchChoice(Preferences& preferences, bool on) {
  preferences.set(kSelectiveSearchKey, on ? "on" : "off");
}

}  // namespace vantel
