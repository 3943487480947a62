// The game-log command: the entry appended, then the info box says so.
#include "ui/game_log_commands.h"

namespace vantel {

bool logGame(const CurrentGame& game, PlayMode mode, const RecordUi& ui, const std::string& path) {
  if (!appendGameLogEntry(game, mode, path)) return false;
  ui.callShowInfoText("Added Game to gamelog.txt");
  return true;
}

}  // namespace vantel
