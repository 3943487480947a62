// The Brain menu's "Selective Search" switch: whether the phased model's
// search cuts moves by probability (on, the default) or searches full
// width. Kept in the preferences file under "selective_search" as "on" or
// "off"; a missing or unknown value reads as on. The classic tables always
// search full width, so the switch changes nothing while they serve.
#pragma once

#include "records/preferences.h"

namespace vantel {

inline constexpr const char* kSelectiveSearchKey = "selective_search";

// The stored choice.
bool selectiveSearchChoice(const Preferences& preferences);
void setSelectiveSearchChoice(Preferences& preferences, bool on);

}  // namespace vantel
