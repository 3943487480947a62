// One "key value" line per item; texts are written with carriage returns,
// line feeds and backslashes escaped, so that every item stays on its line.
#include "apps/vantel/state_file.h"

#include <string>

#include "base/file_io.h"
#include "platform/board_scale.h"
#include "platform/wx/wx_platform.h"
#include "ui/app.h"
#include "ui/ids.h"

namespace vantel {

namespace {

// Escaping the backslash itself keeps the result reversible: a line feed becomes \n, while a
// backslash followed by the letter n in the text becomes \\n, so a reader can tell the two apart.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::string rectText(const PixelRect& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
         " " + std::to_string(r.bottom);
}

// Without a default case a compiler can warn when a new shape has no name here. Arrow shares the
// final return with a value outside the enumeration.
const char* cursorName(CursorShape shape) {
  switch (shape) {
    case CursorShape::Wait:
      return "wait";
    case CursorShape::WhiteDisc:
      return "white";
    case CursorShape::BlackDisc:
      return "black";
    case CursorShape::Arrow:
      break;
  }
  return "arrow";
}

}  // namespace

// Builds the whole text anew in a fixed order. update() compares it with the last one written, so
// a line that differed on every call, such as a time, would force a write each time. Values read
// with load() are taken one by one, not as a single snapshot.
std::string StateFile::describe() const {
  const CurrentGame& g = app_.game;
  std::string s;
  std::string board;
  // Cell values index the literal: 0 gives -, 1 gives O, 2 gives X. Anything above 2 is written as
  // -, since 3 would pick the terminating zero.
  for (int i = 0; i < 64; ++i) board += "-OX"[g.board[i] <= 2 ? g.board[i] : 0];
  s += "board " + board + " " + (g.board.sideToMove() == kWhite ? "O" : "X") + "\n";
  std::string start;
  for (int i = 0; i < 64; ++i) start += "-OX"[g.startBoard[i] <= 2 ? g.startBoard[i] : 0];
  s += "start " + start + " " + (g.startBoard.sideToMove() == kWhite ? "O" : "X") + "\n";
  s += "move " + std::to_string(g.moves.current()) + " " +
       std::to_string(g.moves.recordedLength()) + "\n";
  std::string moves;
  // Moves count from 1 and run to recordedLength(), not current(): at move 3 of 5, all five
  // squares are listed, with no separator.
  for (int k = 1; k <= g.moves.recordedLength(); ++k) moves += squareName(g.moves.squareAt(k));
  s += "moves " + moves + "\n";
  s += "setup " + std::to_string(g.setupState.load()) + "\n";
  // The enumerator's number is written, so reordering the modes changes what readers of the file
  // see.
  s += "mode " + std::to_string(static_cast<int>(g.playMode.load())) + "\n";
  s += "thinking " + std::to_string(g.thinking.load()) + "\n";
  s += "animation " + std::to_string(g.animationFrame.load()) + "\n";
  s += "marked " + std::to_string(g.markedSquare.load()) + "\n";
  s += "gameover " + std::to_string(g.gameOver.load()) + "\n";
  s += "orientation " + std::to_string(app_.settings.boardOrientation) + "\n";
  s += "scale " + std::to_string(app_.scalePercent) + "\n";
  s += "title " + escaped(platform_.windowTitle()) + "\n";
  s += "cursor " + std::string(cursorName(platform_.currentCursor())) + "\n";
  s += "running " + std::to_string(platform_.messageLoopRunning() ? 1 : 0) + "\n";
  s += "window " + rectText(platform_.windowOnScreen()) + "\n";
  s += "client " + rectText(platform_.clientAreaOnScreen()) + "\n";
  // The board sizes as Options > Board Size offers them (1) or greys them
  // out (0), and the screen's work area.
  s += "sizes";
  for (size_t i = 0; i < kBoardScales.size(); ++i) {
    s += ' ';
    s += std::to_string(kBoardScales[i]);
    // Menu ids must be consecutive and in the order of kBoardScales, as the index serves both. A
    // greyed 150 would give " 150:0".
    s += platform_.menuItemEnabled(ids::kBoardSizeFirst + static_cast<int>(i)) ? ":1" : ":0";
  }
  s += '\n';
  s += "workarea " + rectText(platform_.screenWorkArea()) + "\n";
  s += "focus " + platform_.focusedWindow() + "\n";
  for (int id :
       {ids::kWhiteClock, ids::kWhiteDiscs, ids::kBlackDiscs, ids::kBlackClock, ids::kInfoBox,
        ids::kMoveCounter, ids::kWhiteName, ids::kBlackName, ids::kGoButton, ids::kAnalyzeButton,
        ids::kToStartButton, ids::kBackButton, ids::kForwardButton, ids::kToEndButton}) {
    s +=
        "control " + std::to_string(id) + " " + rectText(platform_.panelControlOnScreen(id)) + "\n";
    s += "text " + std::to_string(id) + " " + escaped(platform_.panelText(id)) + "\n";
  }
  // The keyboard's cursor cell and whether the board has the focus; the
  // score graph's area, shown or not, and its values' kinds per move
  // (- none, q quick, s searched, e exact).
  s += "keyboard " + std::to_string(app_.boardHasFocus() ? 1 : 0) + " " +
       std::to_string(app_.cursorColumn()) + " " + std::to_string(app_.cursorRow()) + "\n";
  std::string kinds;
  // The kind's numeric value picks the letter, so the enumerators must stay 0 to 3 in this order.
  for (int k = 1; k <= app_.scoreGraph.moveCount(); ++k)
    kinds += "-qse"[static_cast<int>(app_.scoreGraph.at(k).kind)];
  s += "graph " + rectText(app_.scoreGraphArea()) + " " +
       std::to_string(app_.scoreGraphShown() ? 1 : 0) + " " + kinds + "\n";
  // Empty comments get no line; the number is the index from 0.
  for (int n = 0; n < kCommentCount; ++n)
    if (!g.comments[static_cast<size_t>(n)].empty())
      s += "comment " + std::to_string(n) + " " +
           escaped(g.comments[static_cast<size_t>(n)].str()) + "\n";
  return s;
}

void StateFile::update() {
  std::string now = describe();
  if (now == last_) return;
  // last_ changes only after a successful write, so a failed one is tried again at the next call
  // even if the state stays the same. It starts empty and describe() never returns empty text, so
  // the first call always writes.
  if (writeFileAtomically(path_, now)) last_ = std::move(now);
}

}  // namespace vantel
