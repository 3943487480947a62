// Two small position inputs: a board given as o-x text on the clipboard and
// the list of 12-move openings "outBoards.txt" from which a game is set up
// by number.
//
// O-x text: characters 0..63 are the squares a1, b1, ..., h8 ('O' white,
// 'X' black, anything else empty), character 64 is ignored and character 65
// is 'O' when White is to move (anything else: Black). A shorter text is not
// a position.
//
// "outBoards.txt": records of 24 characters, 12 moves as letter-digit pairs
// from the initial position, one after another. Whitespace between records
// is skipped, so a list with one record per line reads the same.
//
// Entry points for the user interface:
//   - Develop "Read o-x position from clipboard" (2955):
//     readOxPosition(game, state, clipboardText, ui) with the clipboard's
//     text or std::nullopt when it holds no text.
//   - Command 30 and the self-play tournament: loadOpeningRecord(game, k, ui),
//     then replayToCurrentMove and a redraw by the caller when it returns
//     OpeningRecordStatus::Loaded.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/game/current_game.h"
#include "ui/record_ui.h"
#include "ui/transcript_commands.h"

namespace vantel {

inline constexpr size_t kOxTextLength = 66;
inline constexpr const char* kOpeningListFileName = "outBoards.txt";
inline constexpr int kOpeningRecordMoves = 12;
inline constexpr size_t kOpeningRecordLength = 24;

// The board of an o-x text; nothing when the text is shorter than 66.
std::optional<GameBoard> parseOxPosition(std::string_view text);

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

enum class OpeningRecordStatus {
  Loaded,        // the game is set up at move 12 of the opening
  FileMissing,   // the list can't be opened; nothing changed
  NoSuchRecord,  // k is below 1 or beyond the last complete record; nothing changed
  BadRecord,     // the record is not 12 legal moves from the initial position; nothing changed
};

struct OpeningRecord {
  OpeningRecordStatus status = OpeningRecordStatus::NoSuchRecord;
  std::array<int, kOpeningRecordMoves> squares{};
};

// Record k (1 = the first) of the list's contents.
OpeningRecord findOpeningRecord(std::string_view contents, int k);

// Sets the game up from record k: resetGame, then the 12 moves recorded with
// the move number at 12. The caller replays and redraws. "No opening record
// k in outBoards.txt" or "Opening record k in outBoards.txt is damaged" is
// shown when the record can't be used.
OpeningRecordStatus loadOpeningRecord(CurrentGame& game, int k, const RecordUi& ui,
                                      const std::string& path = kOpeningListFileName);

}  // namespace vantel
