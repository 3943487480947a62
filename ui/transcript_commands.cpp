// Transcript commands over the current game; the UI supplies the path or the
// clipboard text and the display callbacks.
#include "ui/transcript_commands.h"

#include <climits>

#include "base/file_io.h"
#include "engine/game/current_game.h"
#include "records/record_common.h"

namespace vantel {

// The game is const here, so `changed` stays false whether or not the write succeeds; a caller
// tells failure from success by a non-empty message.
CommandOutcome exportTranscript(const CurrentGame& game, const std::string& path,
                                const RecordUi& ui) {
  CommandOutcome outcome;
  std::string text =
      transcriptFileText(game.moves, game.startBoard, game.blackName.str(), game.whiteName.str());
  if (!writeFileAtomically(path, text)) {
    outcome.message = "Could not write " + path + ": the transcript was not saved.";
    ui.callShowInfoText(outcome.message);
  }
  return outcome;
}

CommandOutcome importTranscript(CurrentGame& game, const std::string& path, const RecordUi& ui) {
  CommandOutcome outcome;
  // The reset comes before the file is opened, so a path that cannot be read still costs the user
  // the current game.
  ui.callResetGame();
  TranscriptResult result = readTranscriptFile(path, game.startBoard, game.moves);
  if (result.opened) {
    // `changed` follows `found`, not `correct`: a transcript with errors still counts as a change,
    // although its message reports the errors.
    outcome.changed = result.found;
    if (!result.found)
      outcome.message = "No Transcripts Found";
    else if (result.correct)
      outcome.message = "Transcript Read Successful.";
    else
      outcome.message = "Transcript Incomplete or has Errors.";
    ui.callShowInfoText(outcome.message);
  }
  // Runs on every path, even when the file did not open, because the reset above has already
  // happened.
  ui.callReplayToCurrentMove();
  ui.callRedrawBoard();
  return outcome;
}

CommandOutcome pasteTranscriptNumber(CurrentGame& game, int transcriptNumber, int scatteredMinimum,
                                     const std::optional<std::string>& clipboardText,
                                     const RecordUi& ui) {
  CommandOutcome outcome;
  // Only a missing value means no text; an empty string still goes to the reader. Unlike the
  // import, this function does not call the reset callback first.
  if (!clipboardText) {
    outcome.message = "No text data found on Clipboard";
  } else {
    TranscriptResult result = readTranscriptText(*clipboardText, transcriptNumber, scatteredMinimum,
                                                 game.startBoard, game.moves);
    std::string number = std::to_string(transcriptNumber);
    outcome.changed = result.found;
    if (!result.found)
      outcome.message = "No Transcript Found. " + number;
    else if (result.correct)
      outcome.message = "Transcript Read Successful. #" + number;
    else
      outcome.message = "Found Errors or Incomplete #" + number;
  }
  ui.callShowInfoText(outcome.message);
  ui.callReplayToCurrentMove();
  ui.callRedrawBoard();
  return outcome;
}

CommandOutcome pasteTranscript(CurrentGame& game, ClipboardTranscriptState& state,
                               const std::optional<std::string>& clipboardText,
                               const RecordUi& ui) {
  // Restarts the count, so the first Next after a paste asks for transcript 2.
  state.transcriptNumber = 1;
  return pasteTranscriptNumber(game, state.transcriptNumber, kPasteScatteredMinimum, clipboardText,
                               ui);
}

CommandOutcome nextTranscript(CurrentGame& game, ClipboardTranscriptState& state,
                              const std::optional<std::string>& clipboardText, const RecordUi& ui) {
  if (state.transcriptNumber < 1) state.transcriptNumber = 1;
  // The number advances before the read and is not put back on a miss: with two transcripts on the
  // clipboard, repeated Next asks for 2, 3, then 4, until a paste restarts it. At INT_MAX it stays
  // put, since signed overflow is undefined.
  if (state.transcriptNumber < INT_MAX) ++state.transcriptNumber;
  return pasteTranscriptNumber(game, state.transcriptNumber, kNextScatteredMinimum, clipboardText,
                               ui);
}

std::string copyTranscript(const CurrentGame& game) { return moveListText(game.moves); }

}  // namespace vantel
