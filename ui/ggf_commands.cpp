// GGF export, import and paste over the current game, and the commands that
// choose between GGF and transcripts.
#include "ui/ggf_commands.h"

#include <climits>
#include <ctime>

#include "base/file_io.h"
#include "base/portable_io.h"
#include "records/ggf.h"
#include "records/record_common.h"

namespace vantel {

namespace {

// "2026-12-16 22:52:27 GMT", the date form of NBoard's games.
std::string currentDateText() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  // An empty date stands for a failed conversion; the caller writes it as it is.
  if (!portable::utcTime(now, utc)) return {};
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S GMT", &utc);
  return text;
}

// Takes a read game's start board and moves into the current game.
void takeGame(CurrentGame& game, const GgfGame& read) {
  GgfRecordGame record = ggfToRecord(read);
  game.startBoard = record.start;
  game.moves = record.moves;
  // Must follow the assignment, which brings the record's own move number. At 0 the replay shows
  // the start board, with the moves still recorded ahead.
  game.moves.setCurrent(0);
}

}  // namespace

bool isGgfPath(const std::string& path) {
  // Without this test, size() - 4 would wrap round for a short path and substr would throw.
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  // Folds ASCII letters only, so the result doesn't depend on the locale: "Game.GGF" gives ".ggf".
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext == ".ggf";
}

CommandOutcome exportGgf(const CurrentGame& game, const std::string& path, const RecordUi& ui) {
  CommandOutcome outcome;
  int legal = 0;
  // legal receives the number of recorded moves that could be written; the check after writing
  // compares it with the recorded total.
  GgfGame out = ggfFromRecord(game.startBoard, game.moves, &legal);
  // A reviewed game carries each move's value (passes have none).
  if (ui.reviewedValues) {
    const std::vector<std::optional<double>> values = ui.reviewedValues();
    // k counts played moves, not entries of out.moves, because the values have no place for a
    // pass. For move, pass, move the two moves take values[0] and values[1].
    size_t k = 0;
    for (GgfMove& move : out.moves) {
      if (move.isPass()) continue;
      if (k < values.size() && values[k]) {
        move.hasEval = true;
        move.eval = *values[k];
      }
      // Also steps past a move without a value, so later values stay with their own moves.
      ++k;
    }
  }
  out.blackName = game.blackName.str();
  out.whiteName = game.whiteName.str();
  out.place = "Vantel";
  out.date = currentDateText();
  std::string error;
  // A failed write is reported ahead of an illegal move, since no file then holds the shortened
  // game.
  if (!writeFileAtomically(path, ggfFileText({out}), &error)) {
    outcome.message = "Could not write " + path + ": the game was not saved.";
  } else if (legal < static_cast<int>(recordedSquares(game.moves).size())) {
    // legal counts from the start, so 12 legal moves out of 20 name move 13 as the bad one.
    outcome.message = "Move " + std::to_string(legal + 1) +
                      " is not legal: the GGF file holds the moves before it.";
  }
  if (!outcome.message.empty()) ui.callShowInfoText(outcome.message);
  return outcome;
}

CommandOutcome importGgf(CurrentGame& game, const std::string& path, const RecordUi& ui) {
  CommandOutcome outcome;
  GgfReading reading = readGgfFile(path);
  // Returning here, before resetGame, is what keeps the current game intact when the file can't be
  // read.
  if (!reading.ok()) {
    outcome.message = "GGF file not read: " + reading.error;
    ui.callShowInfoText(outcome.message);
    return outcome;
  }
  const GgfGame& first = reading.games.front();
  // The reset has to come before takeGame, or it would act on the game just read.
  ui.callResetGame();
  takeGame(game, first);
  // A name missing from the file leaves the one in place after the reset.
  if (!first.blackName.empty()) game.blackName.set(first.blackName);
  if (!first.whiteName.empty()) game.whiteName.set(first.whiteName);
  ui.callShowPlayerNames();
  outcome.changed = true;
  outcome.message = "GGF Game Read Successful.";
  if (reading.games.size() > 1)
    outcome.message += " (game 1 of " + std::to_string(reading.games.size()) + ")";
  ui.callShowInfoText(outcome.message);
  // The replay rebuilds the board from the new start board and moves, so it goes before the
  // redraw.
  ui.callReplayToCurrentMove();
  ui.callRedrawBoard();
  return outcome;
}

CommandOutcome pasteGgfText(CurrentGame& game, const std::string& text, int number,
                            const RecordUi& ui) {
  CommandOutcome outcome;
  std::string_view used = text;
  // Shortens the view only; the caller's text is neither copied nor changed.
  if (used.size() > kGgfFileLimit) used = used.substr(0, kGgfFileLimit);
  GgfReading reading = readGgfText(used);
  if (!reading.ok()) {
    // A reading error is reported before the number is looked at, so "No GGF Game Found." implies
    // a readable text.
    outcome.message = "GGF text not read: " + reading.error;
  } else if (number < 1 || static_cast<size_t>(number) > reading.games.size()) {
    outcome.message = "No GGF Game Found. " + std::to_string(number);
  } else {
    // number is now within 1..size, so game 3 is games[2].
    takeGame(game, reading.games[static_cast<size_t>(number - 1)]);
    outcome.changed = true;
    outcome.message = "GGF Game Read Successful. #" + std::to_string(number);
  }
  ui.callShowInfoText(outcome.message);
  // After a failure the game is untouched and needs no replay.
  if (outcome.changed) {
    ui.callReplayToCurrentMove();
    ui.callRedrawBoard();
  }
  return outcome;
}

CommandOutcome exportGameFile(const CurrentGame& game, const std::string& path,
                              const RecordUi& ui) {
  return isGgfPath(path) ? exportGgf(game, path, ui) : exportTranscript(game, path, ui);
}

CommandOutcome importGameFile(CurrentGame& game, const std::string& path, const RecordUi& ui) {
  return isGgfPath(path) ? importGgf(game, path, ui) : importTranscript(game, path, ui);
}

CommandOutcome pasteGameText(CurrentGame& game, ClipboardTranscriptState& state,
                             const std::optional<std::string>& clipboardText, const RecordUi& ui) {
  if (clipboardText && looksLikeGgf(*clipboardText)) {
    // Starts the count again at game 1, so the next call of nextGameText takes game 2.
    state.transcriptNumber = 1;
    return pasteGgfText(game, *clipboardText, 1, ui);
  }
  return pasteTranscript(game, state, clipboardText, ui);
}

CommandOutcome nextGameText(CurrentGame& game, ClipboardTranscriptState& state,
                            const std::optional<std::string>& clipboardText, const RecordUi& ui) {
  if (clipboardText && looksLikeGgf(*clipboardText)) {
    if (state.transcriptNumber < 1) state.transcriptNumber = 1;
    // Advances before the game is looked up and stays advanced if there is none: with 3 games,
    // Next asks for 4, then 5. The limit prevents signed overflow.
    if (state.transcriptNumber < INT_MAX) ++state.transcriptNumber;
    return pasteGgfText(game, *clipboardText, state.transcriptNumber, ui);
  }
  return nextTranscript(game, state, clipboardText, ui);
}

}  // namespace vantel
