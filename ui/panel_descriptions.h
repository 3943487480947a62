// What each control of the side panel is, in words: shown as its tooltip and
// read out by screen readers, for the buttons whose labels are symbols
// ("<<", "An") and the counts and clocks whose text is only a number.
#pragma once

#include <string>

#include "platform/platform.h"

namespace vantel {

// The description of a panel control; empty for controls without one.
std::string panelControlDescription(int controlId);
// Sets the description of every panel control of the template that has one.
void describePanelControls(DialogTemplate& panel);

}  // namespace vantel
