// Logging the current game to "gamelog.txt" (records/game_log.h): key 9 and
// the end of each game of the file-system game. A log that can't be opened
// or written gets no entry and shows no message.
#pragma once

#include <string>

#include "engine/game/current_game.h"
#include "records/game_log.h"
#include "ui/record_ui.h"

namespace vantel {

// Appends the entry for the game and shows "Added Game to gamelog.txt".
// Returns whether the entry was written.
bool logGame(const CurrentGame& game, PlayMode mode, const RecordUi& ui,
             const std::string& path = kGameLogFileName);

}  // namespace vantel
