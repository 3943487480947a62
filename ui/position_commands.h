// The commands over the two position inputs (records/position_inputs.h).
//
// Entry points for the user interface:
//   - Develop "Read o-x position from clipboard" (2955):
//     readOxPosition(game, state, clipboardText, ui) with the clipboard's
//     text or std::nullopt when it holds no text.
//   - Command 30 and the self-play tournament: loadOpeningRecord(game, k, ui),
//     then replayToCurrentMove and a redraw by the caller when it returns
//     OpeningRecordStatus::Loaded.
#pragma once

#include <optional>
#include <string>

#include "engine/game/current_game.h"
#include "records/position_inputs.h"
#include "ui/record_ui.h"
#include "ui/transcript_commands.h"

namespace vantel {

struct OxReadOutcome {
  bool read = false;
  std::string message;
};

// Sets the transcript number to 1; with a text of 66 characters or more sets
// `board` and `startBoard` from it, empties the move list and shows
// "Position Read."; otherwise shows "No text data found on Clipboard" or,
// for a shorter text, "No Position Found: an o-x position needs 66
// characters." and leaves the game alone. Redraws in every case.
OxReadOutcome readOxPosition(CurrentGame& game, ClipboardTranscriptState& state,
                             const std::optional<std::string>& clipboardText, const RecordUi& ui);

// Sets the game up from record k: resetGame, then the 12 moves recorded with
// the move number at 12. The caller replays and redraws. "No opening record
// k in outBoards.txt" or "Opening record k in outBoards.txt is damaged" is
// shown when the record can't be used.
OpeningRecordStatus loadOpeningRecord(CurrentGame& game, int k, const RecordUi& ui,
                                      const std::string& path = kOpeningListFileName);

}  // namespace vantel
