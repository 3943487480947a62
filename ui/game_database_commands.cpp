// A database game taken into the current game as Load takes a saved game.
#include "ui/game_database_commands.h"

#include "records/record_common.h"
#include "ui/saved_game_commands.h"

namespace vantel {

// The new start board and move list go in first, because the steps at the end that replay, redraw
// and store the game work on what was set here.
void loadDatabaseGame(CurrentGame& game, const DatabaseGame& chosen, const std::string& path,
                      const RecordUi& ui) {
  game.setupState = 0;
  game.startBoard = chosen.start;
  setRecordedSquares(game.moves, chosen.moves);
  // Read after the new list is in place, so the length is the loaded game's and not that of the
  // game it replaces.
  game.moves.setCurrent(game.moves.recordedLength());
  game.blackName.set(nameOrUnknown(chosen.blackName));
  game.whiteName.set(nameOrUnknown(chosen.whiteName));
  for (auto& comment : game.comments) comment.set("");
  ui.callShowPlayerNames();
  game.clock.whiteUsedSeconds = 0;
  game.clock.blackUsedSeconds = 0;
  game.clock.lostOnTime = 0;
  ui.callShowInfoText("Game Loaded");
  ui.callStoreGameState(1);
  ui.callReplayToCurrentMove();
  ui.callRedrawBoard();
  ui.callSetWindowTitle(windowTitleForGame(path));
}

}  // namespace vantel
