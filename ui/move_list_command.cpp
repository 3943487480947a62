// Edit "Paste Move List": a game passed around as its moves alone
// ("f5d6c3d3c4f4", "1. f5 d6 2. c3 d3", one move a line) becomes the current
// game. The clipboard copy writes exactly such a list, so the two round-trip
// at every length; the transcript paste wants a long line before it trusts
// arbitrary text, this one takes only a text that is a move list as a whole.
#include "records/move_list_text.h"
#include "ui/app.h"
#include "ui/ids.h"

namespace vantel {

void App::pasteMoveList() {
  // The messages go through the record commands' channel, so that the note
  // on the game it replaced comes below them rather than over them.
  const RecordUi ui = recordUi();
  const std::optional<std::string> text = platform_.clipboardText();
  if (!text) {
    ui.callShowInfoText("No text data found on Clipboard");
    return;
  }
  const MoveListReading reading = readMoveListText(*text);
  if (!reading.ok) {
    ui.callShowInfoText("Not a move list: " + reading.error + ". The game is unchanged.");
    return;
  }
  // As every replacement of the game: the thread must not see it change.
  stopThinkingAndWait();
  // A board being set up by hand is given up for the pasted game.
  game.setupState = 0;
  game.startBoard = initialBoard();
  game.moves = moveListOfReading(reading);
  gameReplaced();
  replayToCurrentMove();
  redrawBoard(game.board);
  // The panel first shows what it shows after any move (counter, result,
  // opening, pass); the confirmation goes above that.
  refreshPanel();
  const size_t count = reading.squares.size();
  std::string shown =
      "Move list read: " + std::to_string(count) + (count == 1 ? " move." : " moves.");
  if (windowOpen_) {
    const std::string below = platform_.panelText(ids::kInfoBox);
    if (!below.empty()) shown += " \r\n" + below;
  }
  ui.callShowInfoText(shown);
}

}  // namespace vantel
