// Loading a game chosen from a game database (records/game_database.h) into
// the current game: File "Open Game Database...".
#pragma once

#include <string>

#include "engine/game/current_game.h"
#include "records/game_database.h"
#include "ui/record_ui.h"

namespace vantel {

// Takes the game into the current game as Load does: start board, moves with
// the move number at the last move, the players' names, empty comments, the
// clock reset, "Game Loaded", the last-loaded slot, replay, redraw and the
// window title with the database's path.
void loadDatabaseGame(CurrentGame& game, const DatabaseGame& chosen, const std::string& path,
                      const RecordUi& ui);

}  // namespace vantel
