// Descriptions of the side panel's buttons, disc counts and clocks.
#include "ui/panel_descriptions.h"

#include "ui/ids.h"

namespace vantel {

// Looks up a fixed sentence by control number and stores these sentences in a dialog template. The
// template pass asks the lookup about each control it holds, so a new case in the switch is enough
// to describe another control.
std::string panelControlDescription(int controlId) {
  switch (controlId) {
    case ids::kGoButton:
      return "Go: the computer plays the side to move";
    case ids::kAnalyzeButton:
      return "Analyze: the computer analyses the position shown until pressed again";
    case ids::kToStartButton:
      return "First move: go to the start of the game (Home)";
    case ids::kBackButton:
      return "Back: one move back (Page Up)";
    case ids::kForwardButton:
      return "Forward: one move forward (Page Down)";
    case ids::kToEndButton:
      return "Last move: go to the end of the game (End)";
    case ids::kBlackDiscs:
      return "Black's discs";
    case ids::kWhiteDiscs:
      return "White's discs";
    case ids::kBlackClock:
      return "Black's clock";
    case ids::kWhiteClock:
      return "White's clock";
    default:
      // The empty string tells describePanelControls to add no entry for this control.
      return {};
  }
}

void describePanelControls(DialogTemplate& panel) {
  for (const DialogControl& c : panel.controls) {
    std::string text = panelControlDescription(c.id);
    // Stored under the control's number, so controls sharing a number share one description.
    if (!text.empty()) panel.descriptions[c.id] = std::move(text);
  }
}

}  // namespace vantel
