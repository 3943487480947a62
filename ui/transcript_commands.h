// The transcript commands: export to and import from a transcript file,
// paste a transcript from the clipboard, step to the next one, and copy the
// moves to the clipboard. Each reports its outcome as one line in the info
// box.
//
// Entry points for the user interface (the UI shows the dialog or reads the
// clipboard, then calls):
//   - File "&Export Transcript..." (25): take the names from the panel's name
//     fields into `blackName`/`whiteName`, ask for the path with the save
//     dialog ("Text Transcript" / "*.txt"), then exportTranscript(game, path,
//     ui). A file that can't be written gives a message in the info box.
//   - File "&Import Transcript..." (26): open dialog, then
//     importTranscript(game, path, ui).
//   - Paste (27, 927, Ctrl+V): pasteTranscript(game, state, clipboardText, ui)
//     with the clipboard's text, or std::nullopt when it holds no text.
//   - Next (28, 928): nextTranscript(game, state, clipboardText, ui).
//   - Copy (523, Ctrl+C): put copyTranscript(game) on the clipboard.
// `state` is one ClipboardTranscriptState kept by the UI for the program's
// life (the o-x position reader also resets it).
#pragma once

#include <optional>
#include <string>

#include "engine/game/current_game.h"
#include "records/transcript.h"
#include "ui/record_ui.h"

namespace vantel {

struct ClipboardTranscriptState {
  int transcriptNumber = 1;
};

inline constexpr int kPasteScatteredMinimum = 6;
inline constexpr int kNextScatteredMinimum = 10;

struct CommandOutcome {
  bool changed = false;  // the game's start board and moves were replaced
  std::string message;   // the text shown in the info box; empty when none
};

// Writes the transcript of the game to `path`. Shows nothing on success; a
// file that can't be written shows (and returns) "Could not write <path>: ...".
CommandOutcome exportTranscript(const CurrentGame& game, const std::string& path,
                                const RecordUi& ui);

// resetGame, then reads the file: "No Transcripts Found", "Transcript Read
// Successful." or "Transcript Incomplete or has Errors."; then the replay
// and a redraw. A file that can't be read shows nothing after the reset.
CommandOutcome importTranscript(CurrentGame& game, const std::string& path, const RecordUi& ui);

// Reads transcript `transcriptNumber` of the clipboard text (std::nullopt:
// the clipboard holds no text) with the given minimum for scattered moves;
// shows "No Transcript Found. N", "Transcript Read Successful. #N" or "Found
// Errors or Incomplete #N", or "No text data found on Clipboard"; then the
// replay and a redraw.
CommandOutcome pasteTranscriptNumber(CurrentGame& game, int transcriptNumber, int scatteredMinimum,
                                     const std::optional<std::string>& clipboardText,
                                     const RecordUi& ui);

// Paste: transcript 1, scattered moves of more than 6.
CommandOutcome pasteTranscript(CurrentGame& game, ClipboardTranscriptState& state,
                               const std::optional<std::string>& clipboardText, const RecordUi& ui);
// Next: the following transcript number (diagrams only), minimum 10.
CommandOutcome nextTranscript(CurrentGame& game, ClipboardTranscriptState& state,
                              const std::optional<std::string>& clipboardText, const RecordUi& ui);

// The text Copy puts on the clipboard: all recorded moves as one string of
// letter-digit pairs (at most 120 characters, so it fits the 128-byte block).
std::string copyTranscript(const CurrentGame& game);

}  // namespace vantel
