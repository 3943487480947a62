// The Brain menu's "Evaluation" choice: the classic tables or the phased
// model ("Phased Patterns", the default), kept in the preferences file under
// "evaluation" as "classic" or "phased". The phased model serves only while
// one is loaded; otherwise the window plays with the classic tables and says
// so.
#pragma once

#include <string>

#include "records/preferences.h"

namespace vantel {

inline constexpr const char* kEvalModelKey = "evaluation";

// The stored choice: kEvalModelClassic or kEvalModelPhased (engine/eval/
// phased_model.h); a missing or unknown value reads as phased.
int evalModelChoice(const Preferences& preferences);
void setEvalModelChoice(Preferences& preferences, int model);
// The model the engine is given for a choice: the phased model only while
// one is loaded.
int evalModelInForce(int choice);
// The menu item of a model, and the model of an item of the submenu.
int evalModelItem(int model);
int evalModelOfItem(int id);
// The information box's words when the phased model is chosen but none is
// loaded; `error` is the load's reason ("<file>: <reason>"), empty when no
// file was read.
std::string phasedModelMissingText(const std::string& error);

}  // namespace vantel
