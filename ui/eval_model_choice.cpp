// The choices of the "Evaluation" submenu and their stored values.
#include "ui/eval_model_choice.h"

#include "engine/eval/phased_model.h"
#include "ui/ids.h"

namespace vantel {

namespace {

// Translates the evaluation choice between its stored word, its model number and its menu item.
// The stored choice and the model in force are kept apart: phased stays chosen while no model is
// loaded, and evalModelInForce falls back to classic. Setting a choice changes only the
// Preferences object; the caller saves it.
constexpr const char* kClassicValue = "classic";
constexpr const char* kPhasedValue = "phased";

}  // namespace

int evalModelChoice(const Preferences& preferences) {
  return preferences.get(kEvalModelKey) == kClassicValue ? kEvalModelClassic : kEvalModelPhased;
}

void setEvalModelChoice(Preferences& preferences, int model) {
  preferences.set(kEvalModelKey, model == kEvalModelClassic ? kClassicValue : kPhasedValue);
}

int evalModelInForce(int choice) {
  // Asks for the loaded model at each call, so the answer can change while the choice does not.
  return choice == kEvalModelPhased && phasedModel() != nullptr ? kEvalModelPhased
                                                                : kEvalModelClassic;
}

int evalModelItem(int model) {
  // The model number is also the item's offset in the submenu, so the two orders must agree;
  // evalModelOfItem relies on the same rule.
  return ids::kEvaluationFirst + (model == kEvalModelPhased ? kEvalModelPhased : kEvalModelClassic);
}

int evalModelOfItem(int id) {
  return id - ids::kEvaluationFirst == kEvalModelPhased ? kEvalModelPhased : kEvalModelClassic;
}

std::string phasedModelMissingText(const std::string& error) {
  return "Phased evaluation not loaded (" +
         (error.empty() ? std::string("no model file was read") : error) +
         "); using Classic Tables";
}

}  // namespace vantel
