// The o-x position read from the clipboard and the game set up from a
// record of the 12-move openings.
#include "ui/position_commands.h"

#include "base/file_io.h"
#include "records/record_common.h"

namespace vantel {

// Sets the current game up from a position text or from a numbered opening record, reporting
// through the RecordUi callbacks. The position is written straight to the boards, while an opening
// is only recorded as moves, which the caller must replay. Both parse their input before changing
// the game, so a failed read leaves it alone.
OxReadOutcome readOxPosition(CurrentGame& game, ClipboardTranscriptState& state,
                             const std::optional<std::string>& clipboardText, const RecordUi& ui) {
  OxReadOutcome outcome;
  // Set before the text is looked at, so it is 1 after a failed read too.
  state.transcriptNumber = 1;
  if (!clipboardText) {
    outcome.message = "No text data found on Clipboard";
  } else if (std::optional<GameBoard> board = parseOxPosition(*clipboardText)) {
    game.board = *board;
    game.startBoard = *board;
    game.moves.setCurrent(0);
    game.moves.setMove(1, 0, 0);
    outcome.read = true;
    outcome.message = "Position Read.";
  } else {
    outcome.message = "No Position Found: an o-x position needs 66 characters.";
  }
  ui.callShowInfoText(outcome.message);
  ui.callRedrawBoard();
  return outcome;
}

OpeningRecordStatus loadOpeningRecord(CurrentGame& game, int k, const RecordUi& ui,
                                      const std::string& path) {
  std::string contents;
  // Every read failure ends here as FileMissing, with no message shown.
  if (readFileBounded(resolveDataFile(path), kOpeningListReadLimit, contents) != FileReadStatus::Ok)
    return OpeningRecordStatus::FileMissing;
  OpeningRecord record = findOpeningRecord(contents, k);
  if (record.status == OpeningRecordStatus::NoSuchRecord) {
    ui.callShowInfoText("No opening record " + std::to_string(k) + " in " + path);
    return record.status;
  }
  if (record.status == OpeningRecordStatus::BadRecord) {
    ui.callShowInfoText("Opening record " + std::to_string(k) + " in " + path + " is damaged");
    return record.status;
  }
  for (size_t i = 0; i < 120; ++i) game.moves.bytes[i] = 0;
  ui.callResetGame();
  game.moves.setCurrent(0);
  for (int i = 0; i < kOpeningRecordMoves; ++i) {
    int sq = record.squares[static_cast<size_t>(i)];
    // Squares count from 0 along the rows: 19 gives column 19 % 8 = 3, 'd', and row 19 / 8 = 2,
    // '3', so d3.
    game.moves.setMove(i + 1, static_cast<uint8_t>('a' + sq % 8),
                       static_cast<uint8_t>('1' + sq / 8));
  }
  game.moves.setMove(kOpeningRecordMoves + 1, 0, 0);
  // Leaves the game at the last recorded move, so the caller's replay covers the whole opening.
  game.moves.setCurrent(kOpeningRecordMoves);
  return OpeningRecordStatus::Loaded;
}

}  // namespace vantel
