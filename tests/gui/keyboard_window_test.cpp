// The real window driven from the keyboard: a whole game against the
// computer played with the arrow keys and Return alone, browsed with Home,
// End, Page Up and Page Down, Tab to the panel and back, a menu shortcut,
// the keys reaching the board again right after Go and An;
// and the score graph under the board, whose bars go to their move when
// clicked.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/board/game_board.h"
#include "records/settings_file.h"
#include "tests/gui/gui_session.h"
#include "ui/score_graph.h"

namespace vantel::gui {
namespace {

constexpr int kMoveCounter = 120;
constexpr int kGoButton = 114;
constexpr int kAnalyzeButton = 115;

Settings fastSettings() {
  Settings s;
  s.levelDepth = 1;
  s.endgameDepth = 1;
  s.ttSizeIndex = 0;
  s.animationSpeed = 0;
  s.pauseTenths = 0;
  return s;
}

std::vector<int> numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<int> out;
  int v = 0;
  while (in >> v) out.push_back(v);
  return out;
}

GameBoard boardOf(const ProgramState& s) {
  GameBoard board{};
  for (int i = 0; i < 64; ++i) {
    const char c = s.squares()[static_cast<size_t>(i)];
    board[i] = static_cast<uint8_t>(c == 'X' ? kBlack : c == 'O' ? kWhite : kEmpty);
  }
  board[64] = static_cast<uint8_t>(s.sideToMove() == 'X' ? kBlack : kWhite);
  return board;
}

// The keyboard cursor's cell from the state file: focus, column, row.
std::vector<int> keyboardState(const ProgramState& s) { return numbers(s.get("keyboard")); }

bool quiet(const ProgramState& s) { return s.get("thinking") == "0" && s.get("animation") == "-1"; }

// Moves the cursor to the cell with arrow keys.
void cursorTo(GuiSession& gui, int column, int row) {
  const std::vector<int> k = keyboardState(gui.state());
  ASSERT_EQ(k.size(), 3u);
  std::string keys;
  for (int c = k[1]; c < column; ++c) keys += " Right";
  for (int c = k[1]; c > column; --c) keys += " Left";
  for (int r = k[2]; r < row; ++r) keys += " Down";
  for (int r = k[2]; r > row; --r) keys += " Up";
  if (!keys.empty()) gui.key(keys.substr(1));
  ASSERT_TRUE(gui.waitFor([&](const ProgramState& s) {
    const std::vector<int> now = keyboardState(s);
    return now.size() == 3 && now[1] == column && now[2] == row;
  })) << gui.state().get("keyboard");
}

TEST(KeyboardWindowTest, AWholeGameIsPlayedWithTheKeyboardAlone) {
  GuiSession gui(fastSettings());
  ASSERT_TRUE(gui.started());
  // The board has the keyboard focus from the start.
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) { return keyboardState(s).at(0) == 1; }));

  // Black (the person) plays the first legal move in square order each
  // turn; the computer answers as White.
  for (int turn = 0; turn < 40; ++turn) {
    ASSERT_TRUE(gui.waitFor(quiet));
    ProgramState s = gui.state();
    if (s.get("gameover") == "1") break;
    ASSERT_EQ(s.sideToMove(), 'X') << s.get("moves");
    const GameBoard board = boardOf(s);
    int move = -1;
    for (int sq = 0; sq < 64 && move < 0; ++sq)
      if (isLegalMove(sq % 8, sq / 8, board, kBlack)) move = sq;
    ASSERT_GE(move, 0);
    cursorTo(gui, move % 8, move / 8);
    const int before = s.recordedMoves();
    gui.key(turn % 2 == 0 ? "Return" : "space");
    ASSERT_TRUE(gui.waitFor([&](const ProgramState& now) {
      return now.recordedMoves() > before && quiet(now) &&
             (now.sideToMove() == 'X' || now.get("gameover") == "1");
    })) << gui.state().get("moves");
    ASSERT_EQ(gui.state().get("moves").substr(2 * static_cast<size_t>(before), 2),
              squareName(move));
  }
  ProgramState s = gui.state();
  ASSERT_EQ(s.get("gameover"), "1") << s.get("moves");
  const int total = s.recordedMoves();
  ASSERT_GT(total, 20);

  // Browsing: Home, Page Down, End, Page Up.
  gui.key("Home");
  ASSERT_TRUE(gui.waitFor([](const ProgramState& now) { return now.moveNumber() == 0; }));
  gui.key("Next");
  gui.key("Next");
  ASSERT_TRUE(gui.waitFor([](const ProgramState& now) { return now.moveNumber() == 2; }));
  gui.key("End");
  ASSERT_TRUE(gui.waitFor([&](const ProgramState& now) { return now.moveNumber() == total; }));
  gui.key("Prior");
  ASSERT_TRUE(gui.waitFor([&](const ProgramState& now) {
    return now.moveNumber() == total - 1 &&
           now.panelText(kMoveCounter) ==
               "Move " + std::to_string(total - 1) + " of " + std::to_string(total);
  })) << gui.state().panelText(kMoveCounter);

  // Tab leaves the board for the panel; the arrows then no longer move the
  // cursor, and Return reaches no square. A click on the board brings the
  // focus back.
  const std::vector<int> k = keyboardState(gui.state());
  gui.key("Tab");
  ASSERT_TRUE(gui.waitFor([](const ProgramState& now) { return keyboardState(now).at(0) == 0; }));
  gui.key("Left");
  EXPECT_EQ(keyboardState(gui.state()).at(1), k[1]);
  gui.click(10, 10);
  ASSERT_TRUE(gui.waitFor([](const ProgramState& now) { return keyboardState(now).at(0) == 1; }));

  // Ctrl+N, the shortcut of File "New...", reaches the menu from the board.
  gui.key("ctrl+n");
  ASSERT_TRUE(gui.waitFor([](const ProgramState& now) {
    return now.recordedMoves() == 0 && now.moveNumber() == 0;
  })) << gui.state().get("move");
}

TEST(KeyboardWindowTest, AfterGoAndAnTheNextKeyReachesTheBoard) {
  GuiSession gui(fastSettings());
  ASSERT_TRUE(gui.started());
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) { return s.get("focus") == "board"; }));
  const int column = keyboardState(gui.state()).at(1);
  ASSERT_LT(column, 7);
  struct Press {
    int button;
    const char* name;
    int mode;  // the play mode after the press
    const char* key;
    int columnAfter;
  };
  // Go: the computer takes Black's move. An: an analysis starts, and the
  // second press stops it.
  const Press presses[] = {{kGoButton, "Go", 2, "Right", column + 1},
                           {kAnalyzeButton, "An", 5, "Left", column},
                           {kAnalyzeButton, "An", 3, "Right", column + 1}};
  for (const Press& press : presses) {
    SCOPED_TRACE(press.name);
    gui.clickControl(press.button);
    ASSERT_TRUE(gui.waitFor([&](const ProgramState& s) {
      return s.get("mode") == std::to_string(press.mode) && (press.mode == 5 || quiet(s));
    })) << gui.state().get("mode");
    // The board has the keyboard focus again: the cursor shows, and the
    // next key moves it.
    ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
      return s.get("focus") == "board" && keyboardState(s).at(0) == 1;
    })) << gui.state().get("focus");
    gui.key(press.key);
    ASSERT_TRUE(gui.waitFor([&](const ProgramState& s) {
      return keyboardState(s).at(1) == press.columnAfter;
    })) << gui.state().get("keyboard")
        << " focus " << gui.state().get("focus");
  }
  EXPECT_EQ(gui.state().recordedMoves(), 1);  // the computer's move for Black
}

TEST(KeyboardWindowTest, AClickOnTheScoreGraphGoesToThatMove) {
  Settings settings = fastSettings();
  settings.BookMode = 3;  // the book only for the first four moves
  GuiSession gui(settings);
  ASSERT_TRUE(gui.started());
  // Four moves of Black with the computer's answers.
  for (int turn = 0; turn < 4; ++turn) {
    ASSERT_TRUE(gui.waitFor(quiet));
    const ProgramState s = gui.state();
    const GameBoard board = boardOf(s);
    int move = -1;
    for (int sq = 0; sq < 64 && move < 0; ++sq)
      if (isLegalMove(sq % 8, sq / 8, board, kBlack)) move = sq;
    ASSERT_GE(move, 0);
    const int before = s.recordedMoves();
    gui.click(GuiSession::cellCentreX(move % 8), GuiSession::cellCentreY(move / 8));
    ASSERT_TRUE(gui.waitFor(
        [&](const ProgramState& now) { return now.recordedMoves() >= before + 2 && quiet(now); }));
  }
  // Every move gets its value; the computer's moves after the book from
  // its search.
  ASSERT_TRUE(gui.waitFor([](const ProgramState& now) {
    const std::string g = now.get("graph");
    const std::string kinds = g.substr(g.find_last_of(' ') + 1);
    return kinds.size() == 8 && kinds.find('-') == std::string::npos;
  })) << gui.state().get("graph");
  const std::string graph = gui.state().get("graph");
  const std::string kinds = graph.substr(graph.find_last_of(' ') + 1);
  EXPECT_EQ(kinds[5], 's') << graph;
  EXPECT_EQ(kinds[7], 's') << graph;
  const std::vector<int> area = numbers(graph);
  ASSERT_GE(area.size(), 5u);
  EXPECT_EQ(area[4], 1);

  // The graph is drawn in its area: its grey background around the bars.
  const Pixel p = gui.pixel(area[0] + 3, area[1] + 4);
  EXPECT_EQ(p.r, 0x7A);
  EXPECT_EQ(p.g, 0x7A);
  EXPECT_EQ(p.b, 0x7A);

  // A click on the third bar goes to move 3, as "<-" would.
  const ScoreGraphGeometry geometry{{area[0], area[1], area[2], area[3]}, 8};
  const int x = (geometry.slotLeft(3) + geometry.slotRight(3)) / 2;
  const int y = (area[1] + area[3]) / 2;
  gui.click(x, y);
  ASSERT_TRUE(gui.waitFor([](const ProgramState& now) {
    return now.moveNumber() == 3 && now.recordedMoves() == 8 &&
           now.panelText(kMoveCounter) == "Move 3 of 8";
  })) << gui.state().get("move");
  const ProgramState s = gui.state();
  GameBoard replayed = initialBoard();
  const std::string moves = s.get("moves");
  for (int k = 0; k < 3; ++k) {
    const int sq = parseSquare(moves.substr(2 * static_cast<size_t>(k), 2));
    applyMove(sq % 8, sq / 8, replayed, nullptr);
  }
  EXPECT_EQ(boardOf(s), replayed);
  // The current move's frame is red on the graph.
  const Pixel frame = gui.pixel(geometry.slotLeft(3) - 1, geometry.inner().top + 20);
  EXPECT_GT(frame.r, 0xC0);
  EXPECT_LT(frame.g, 0x40);
}

}  // namespace
}  // namespace vantel::gui
