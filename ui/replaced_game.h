// The ways back from a replaced game.
//
// New, Load, Import, the clipboard pastes, Open Game Database, Restore Last
// Session, a finished board set-up, and a move or mode change in the middle
// of a recorded game (which cuts the later moves) each replace the game in
// one step. The program keeps the game such a step took away whole — start
// board, moves with the current move number, names, comments, and the window
// title that went with it — in one place of its own, apart from the
// game-state slots of the Edit menu, and Edit "Restore Replaced Game" brings
// it back. The info box says once what was removed.
//
// The session file keeps the game across the end of the program: the window
// thread writes it, in the saved-game format, after every move and at Exit;
// File "Restore Last Session" brings back the game it held at start-up.
#pragma once

#include <string>

#include "engine/board/game_board.h"
#include "engine/game/current_game.h"
#include "records/saved_game.h"

namespace vantel {

// The session file, in the working directory.
inline constexpr const char* kSessionFileName = "session.vt3";

inline constexpr const char* kNoReplacedGameText = "No Replaced Game to Restore.";
inline constexpr const char* kNoLastSessionText = "No Last Session to Restore.";

struct ReplacedGame {
  SavedGame game;
  std::string title;  // the main window's title while it was the current game
};

// Whether a game holds anything to lose: recorded moves, or a start position
// other than the initial one.
bool holdsAGame(const GameBoard& startBoard, const MoveList& moves);
inline bool holdsAGame(const SavedGame& game) { return holdsAGame(game.startBoard, game.moves); }

// What replacing `before` by the game (`startBoard`, `moves`) removed, as the
// info box says it ("Moves 5–60 removed; Edit > Restore Replaced Game brings
// them back"); empty when nothing was lost: `before` held no game, or the
// game goes on from the same start through all of its recorded moves.
std::string replacementNotice(const SavedGame& before, const GameBoard& startBoard,
                              const MoveList& moves);

// Takes a kept game into the current game: start board, moves, names and
// comments. The caller replays, redraws and shows the names.
void takeSavedGame(CurrentGame& game, const SavedGame& saved);

}  // namespace vantel
