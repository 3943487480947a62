// The Save as and Load commands over saved games (records/saved_game.h).
//
// Entry points for the user interface:
//   - File "&Save as..." (23): take the names from the panel's name fields
//     into `blackName`/`whiteName`, show the save dialog ("Vantel Othello
//     (*.vt3)" / "*.vt3"), then saveGame(game, path, ui).
//   - File "&Load..." (22): open dialog, then loadGame(game, path, false, ui).
//   - Start-up with a game file on the command line: loadGame(game, path,
//     true, ui) (no title change).
#pragma once

#include <string>

#include "engine/game/current_game.h"
#include "records/saved_game.h"
#include "ui/record_ui.h"

namespace vantel {

// "<title> - <path> ".
std::string windowTitleForGame(const std::string& path);

struct SaveGameOutcome {
  bool saved = false;
  std::string message;  // shown in the info box when the file couldn't be written
};

// Writes the game to `path` (replacing it atomically) and sets the window
// title. A file that can't be written leaves the title alone and shows
// "Could not save the game to <path>".
SaveGameOutcome saveGame(const CurrentGame& game, const std::string& path, const RecordUi& ui);

struct LoadGameOutcome {
  bool loaded = false;
  std::string message;  // what the info box shows; empty when nothing
};

// Loads the game at `path`: a file that can't be opened changes nothing and
// shows nothing; a refused file changes nothing and shows why. Otherwise ends
// any board set-up, replaces start board, moves, names and comments, shows
// the names, resets the used times and the lost-on-time flag, shows comment
// n (or "Game Loaded"), stores the game in slot 1, replays, redraws and —
// unless `atStartup` — sets the window title.
LoadGameOutcome loadGame(CurrentGame& game, const std::string& path, bool atStartup,
                         const RecordUi& ui);

}  // namespace vantel
