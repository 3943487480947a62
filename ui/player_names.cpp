// The players' names follow the play mode: the person is "Human Player"
// until named, the computer is named by its engine and level.
#include <string>

#include "ui/app.h"
#include "ui/ids.h"

namespace vantel {

// Builds the computer's name from the settings and gives each side its name by play mode. The
// update stores both names in the game first and then copies them to the panel if the window is
// open.
std::string App::computerName() const {
  std::string name;
  switch (settings.EngineKind) {
    case 0:
      name = "Vantel (";
      break;
    case 1:
      name = "Greedy (";
      break;
    case 2:
      name = "Random Max (";
      break;
    default:
      name = "Load Error (";
      break;
  }
  // Closes the bracket opened in the switch: kind 0, untimed, at depth 6 gives "Vantel (6 ply)".
  if (settings.timeDependent)
    name += "Timed)";
  else
    name += std::to_string(settings.levelDepth) + " ply)";
  return name;
}

void App::updatePlayerNames() {
  if (game.humanName.empty()) game.humanName.set("Human Player");
  PlayMode mode = game.playMode;
  std::string human = game.humanName.str();
  // ComputerOff passes both tests here and SelfPlay both tests below; ComputerAnalyzes passes
  // none, so both names stay as they were.
  if (mode == PlayMode::ComputerBlack || mode == PlayMode::ComputerOff) game.whiteName.set(human);
  if (mode == PlayMode::ComputerWhite || mode == PlayMode::ComputerOff) game.blackName.set(human);
  if (mode == PlayMode::ComputerWhite || mode == PlayMode::SelfPlay)
    game.whiteName.set(computerName());
  if (mode == PlayMode::ComputerBlack || mode == PlayMode::SelfPlay)
    game.blackName.set(computerName());
  if (windowOpen_) {
    platform_.setPanelText(ids::kWhiteName, game.whiteName.str());
    platform_.setPanelText(ids::kBlackName, game.blackName.str());
  }
}

}  // namespace vantel
