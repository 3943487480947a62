// The o-x clipboard position and the 12-move opening records.
#include "records/position_inputs.h"

#include "base/file_io.h"
#include "records/record_common.h"

namespace vantel {

namespace {

constexpr size_t kOpeningListReadLimit = 64u << 20;

bool isBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

}  // namespace

std::optional<GameBoard> parseOxPosition(std::string_view text) {
  if (text.size() < kOxTextLength) return std::nullopt;
  GameBoard board;
  for (int sq = 0; sq < 64; ++sq) {
    char ch = text[static_cast<size_t>(sq)];
    board[sq] = ch == 'O' ? kWhite : ch == 'X' ? kBlack : kEmpty;
  }
  board[64] = text[65] == 'O' ? kWhite : kBlack;
  return board;
}

OxReadOutcome readOxPosition(CurrentGame& game, ClipboardTranscriptState& state,
                             const std::optional<std::string>& clipboardText, const RecordUi& ui) {
  OxReadOutcome outcome;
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

OpeningRecord findOpeningRecord(std::string_view contents, int k) {
  OpeningRecord record;
  if (k < 1) return record;
  std::string current;
  int index = 0;
  for (char ch : contents) {
    if (isBlank(ch)) continue;
    current.push_back(ch);
    if (current.size() < kOpeningRecordLength) continue;
    if (++index == k) break;
    current.clear();
  }
  if (index != k) return record;  // the list ends before record k is complete

  record.status = OpeningRecordStatus::BadRecord;
  GameBoard board = initialBoard();
  for (int i = 0; i < kOpeningRecordMoves; ++i) {
    int sq = parseSquare(current.substr(static_cast<size_t>(2 * i), 2));
    if (sq < 0 || current[static_cast<size_t>(2 * i)] < 'a') return record;  // lower case only
    if (applyMove(sq % 8, sq / 8, board, nullptr) != 1) return record;
    record.squares[static_cast<size_t>(i)] = sq;
  }
  record.status = OpeningRecordStatus::Loaded;
  return record;
}

OpeningRecordStatus loadOpeningRecord(CurrentGame& game, int k, const RecordUi& ui,
                                      const std::string& path) {
  std::string contents;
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
    game.moves.setMove(i + 1, static_cast<uint8_t>('a' + sq % 8),
                       static_cast<uint8_t>('1' + sq / 8));
  }
  game.moves.setMove(kOpeningRecordMoves + 1, 0, 0);
  game.moves.setCurrent(kOpeningRecordMoves);
  return OpeningRecordStatus::Loaded;
}

}  // namespace vantel
