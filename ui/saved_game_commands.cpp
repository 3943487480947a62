// The Save as and Load commands: a saved game written from or read into the
// current game, with the window's title and info box updated.
#include "ui/saved_game_commands.h"

#include "base/file_io.h"
#include "records/record_common.h"

namespace vantel {

std::string windowTitleForGame(const std::string& path) {
  return std::string(kProgramTitle) + " - " + path + " ";
}

SaveGameOutcome saveGame(const CurrentGame& game, const std::string& path, const RecordUi& ui) {
  SaveGameOutcome outcome;
  // The snapshot from savedGameOf is encoded in full before any writing starts. No error string is
  // requested here, so the message can name only the path.
  if (!writeFileAtomically(path, encodeSavedGame(savedGameOf(game)))) {
    outcome.message = "Could not save the game to " + path;
    ui.callShowInfoText(outcome.message);
    return outcome;
  }
  outcome.saved = true;
  ui.callSetWindowTitle(windowTitleForGame(path));
  return outcome;
}

LoadGameOutcome loadGame(CurrentGame& game, const std::string& path, bool atStartup,
                         const RecordUi& ui) {
  LoadGameOutcome outcome;
  std::string bytes;
  FileReadStatus status = readFileBounded(path, kSavedGameReadLimit, bytes);
  // Leaves both `loaded` false and the message empty, which lets a caller tell this case from a
  // refused file.
  if (status == FileReadStatus::CannotOpen) return outcome;
  // Decoding goes into a copy, so a file refused halfway cannot leave `game` partly overwritten.
  SavedGame saved = savedGameOf(game);
  SavedGameDecode decoded;
  // An oversized file skips the decoder and relies on `decoded.ok` starting out false to reach the
  // refusal below.
  if (status == FileReadStatus::TooLarge)
    decoded.error = "not a Vantel game file (too large)";
  else
    decoded = decodeSavedGame(bytes, saved);
  if (!decoded.ok) {
    outcome.message = "Could not load " + path + ": " + decoded.error;
    ui.callShowInfoText(outcome.message);
    return outcome;
  }

  game.setupState = 0;
  game.moves = saved.moves;
  game.startBoard = saved.startBoard;
  game.blackName.set(saved.blackName);
  game.whiteName.set(saved.whiteName);
  for (int i = 0; i < kCommentCount; ++i)
    game.comments[static_cast<size_t>(i)].set(saved.comments[static_cast<size_t>(i)]);

  ui.callShowPlayerNames();
  game.clock.whiteUsedSeconds = 0;
  game.clock.blackUsedSeconds = 0;
  game.clock.lostOnTime = 0;
  // Read after the moves are replaced, so it is the loaded game's move number: with 12 as the
  // current move, comments[12] is shown.
  int n = game.moves.current();
  const auto& comment = game.comments[static_cast<size_t>(n)];
  outcome.message = comment.empty() ? std::string("Game Loaded") : comment.str();
  ui.callShowInfoText(outcome.message);
  ui.callStoreGameState(1);
  // Until this call `game.board` still holds the previous position, so the redraw has to come
  // after it.
  ui.callReplayToCurrentMove();
  ui.callRedrawBoard();
  if (!atStartup) ui.callSetWindowTitle(windowTitleForGame(path));
  outcome.loaded = true;
  return outcome;
}

}  // namespace vantel
