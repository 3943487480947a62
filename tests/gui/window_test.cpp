// The real window under a virtual display: what the person sees and what the
// program does with the person's clicks, drags and keys. Each test starts
// the program in its own working directory with a fast level.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/file_io.h"
#include "engine/board/game_board.h"
#include "records/saved_game.h"
#include "records/settings_file.h"
#include "tests/gui/gui_session.h"

namespace vantel::gui {
namespace {

constexpr int kInfoBox = 112;
constexpr int kWhiteName = 121;
constexpr int kBlackName = 122;
constexpr int kWhiteDiscs = 106;
constexpr int kBlackDiscs = 107;
constexpr int kWhiteClock = 105;
constexpr int kBlackClock = 108;
constexpr int kMoveCounter = 120;
constexpr int kToStart = 116;
constexpr int kBack = 124;
constexpr int kForward = 125;
constexpr int kToEnd = 123;

Settings fastSettings() {
  Settings s;
  s.levelDepth = 1;  // the computer answers at once
  s.ttSizeIndex = 0;
  s.animationSpeed = 1;
  return s;
}

std::string screenshotPath(const std::string& name) {
  return std::string(VANTEL_SCREENSHOT_DIR) + "/" + name + ".png";
}

// The cell drawn for a square in orientation 0.
int cellI(const std::string& square) { return square[0] - 'a'; }
int cellJ(const std::string& square) { return square[1] - '1'; }

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The display cells of a board must show its discs.
void expectCellsShow(const GuiSession& gui, const ProgramState& s) {
  for (int sq = 0; sq < 64; ++sq) {
    const char c = s.squares()[static_cast<size_t>(sq)];
    const CellLook want = c == 'X' ? CellLook::Black : c == 'O' ? CellLook::White : CellLook::Empty;
    EXPECT_EQ(lookName(gui.cellLook(sq % 8, sq / 8)), std::string(lookName(want)))
        << "square " << squareName(sq);
  }
}

TEST(WindowTest, StartPositionIsDrawnWithPanel) {
  GuiSession gui(fastSettings());
  ASSERT_TRUE(gui.started());
  ASSERT_TRUE(gui.waitFor(
      [](const ProgramState& s) { return contains(s.panelText(kInfoBox), "The Game Begins."); }));
  ProgramState s = gui.state();
  EXPECT_EQ(s.get("title"), "Vantel 3.5 Othello");
  EXPECT_EQ(s.squares(), "---------------------------OX------XO---------------------------");
  EXPECT_EQ(s.sideToMove(), 'X');
  EXPECT_FALSE(s.panelText(kWhiteName).empty());
  EXPECT_FALSE(s.panelText(kBlackName).empty());
  EXPECT_TRUE(contains(s.panelText(kWhiteDiscs), "2"));
  EXPECT_TRUE(contains(s.panelText(kBlackDiscs), "2"));
  EXPECT_EQ(s.panelText(kMoveCounter), "Move 0 of 0");
  EXPECT_EQ(s.panelText(kWhiteClock).rfind("Time- ", 0), 0u) << s.panelText(kWhiteClock);
  EXPECT_EQ(s.panelText(kBlackClock).rfind("Time- ", 0), 0u) << s.panelText(kBlackClock);
  expectCellsShow(gui, s);
  // Black is to move: black's clock counts down from the limit, white's stands.
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.panelText(kBlackClock).rfind("Time- 14:5", 0) == 0;
  })) << gui.state().panelText(kBlackClock);
  EXPECT_EQ(gui.state().panelText(kWhiteClock), "Time- 15:00");
  EXPECT_EQ(gui.state().panelText(kWhiteDiscs), "Discs : 2");
  // The dark grey background left of the board and the board's frame.
  Pixel background = gui.pixel(5, 5);
  EXPECT_EQ(background.r, 0x44);
  EXPECT_EQ(background.g, 0x44);
  EXPECT_EQ(background.b, 0x44);
  EXPECT_TRUE(gui.screenshot(screenshotPath("start")));

  // Over the board the cursor is a disc of the side to move; beside it, the arrow.
  gui.moveTo(GuiSession::cellCentreX(2), GuiSession::cellCentreY(5));
  EXPECT_TRUE(gui.waitFor([](const ProgramState& s) { return s.get("cursor") == "black"; }))
      << gui.state().get("cursor");
  gui.moveTo(30, 450);
  EXPECT_TRUE(gui.waitFor([](const ProgramState& s) { return s.get("cursor") == "arrow"; }))
      << gui.state().get("cursor");
}

TEST(WindowTest, ClickOnD3PlacesBlackAndTheComputerAnswers) {
  GuiSession gui(fastSettings());
  ASSERT_TRUE(gui.started());
  gui.click(GuiSession::cellCentreX(cellI("d3")), GuiSession::cellCentreY(cellJ("d3")));
  // The computer plays white and answers.
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.recordedMoves() == 2 && s.get("thinking") == "0" && s.get("animation") == "-1";
  })) << gui.state().get("moves");
  ProgramState s = gui.state();
  EXPECT_EQ(s.get("moves").substr(0, 2), "d3");
  EXPECT_EQ(s.sideToMove(), 'X');
  const std::string reply = s.get("moves").substr(2, 2);
  EXPECT_TRUE(reply == "c3" || reply == "e3" || reply == "c5") << reply;
  EXPECT_EQ(s.square(reply), 'O');
  EXPECT_EQ(s.panelText(kMoveCounter), "Move 2 of 2");
  EXPECT_TRUE(contains(s.panelText(kWhiteDiscs), "3"));
  EXPECT_TRUE(contains(s.panelText(kBlackDiscs), "3"));
  expectCellsShow(gui, s);

  // One step back shows the board right after the click: d3 placed, d4 turned.
  gui.clickControl(kBack);
  ASSERT_TRUE(gui.waitFor(
      [](const ProgramState& s) { return s.moveNumber() == 1 && s.get("animation") == "-1"; }));
  s = gui.state();
  EXPECT_EQ(s.square("d3"), 'X');
  EXPECT_EQ(s.square("d4"), 'X');
  EXPECT_EQ(gui.cellLook(cellI("d3"), cellJ("d3")), CellLook::Black);
  EXPECT_EQ(gui.cellLook(cellI("d4"), cellJ("d4")), CellLook::Black);
  expectCellsShow(gui, s);
  gui.clickControl(kToEnd);
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) { return s.moveNumber() == 2; }));

  // A few more moves for the picture of a game in progress.
  for (int round = 0; round < 4; ++round) {
    s = gui.state();
    GameBoard board{};
    for (int i = 0; i < 64; ++i) {
      char c = s.squares()[static_cast<size_t>(i)];
      board[i] = static_cast<uint8_t>(c == 'X' ? kBlack : c == 'O' ? kWhite : kEmpty);
    }
    board[64] = kBlack;
    int move = -1;
    for (int sq = 0; sq < 64 && move < 0; ++sq)
      if (isLegalMove(sq % 8, sq / 8, board, kBlack)) move = sq;
    if (move < 0) break;
    const int before = s.recordedMoves();
    gui.click(GuiSession::cellCentreX(move % 8), GuiSession::cellCentreY(move / 8));
    ASSERT_TRUE(gui.waitFor([before](const ProgramState& s) {
      return s.recordedMoves() >= before + 2 && s.sideToMove() == 'X' && s.get("thinking") == "0" &&
             s.get("animation") == "-1";
    })) << gui.state().get("moves");
  }
  expectCellsShow(gui, gui.state());
  // The person's clock shows once a whole second has passed.
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.panelText(kBlackClock).rfind("Time- 14:", 0) == 0;
  })) << gui.state().panelText(kBlackClock);
  EXPECT_TRUE(gui.screenshot(screenshotPath("game")));
}

TEST(WindowTest, OrientationTwoTurnsTheBoard) {
  Settings settings = fastSettings();
  GuiSession gui(settings);
  ASSERT_TRUE(gui.started());
  // Options > Board Orientation, twice, from the keyboard.
  for (int k = 0; k < 2; ++k) {
    gui.key("alt+o");
    gui.key("b");
  }
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) { return s.get("orientation") == "2"; }))
      << gui.state().get("orientation");
  // Turned by half a circle, c4 is drawn in display cell (5, 4).
  gui.click(GuiSession::cellCentreX(5), GuiSession::cellCentreY(4));
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.recordedMoves() == 2 && s.get("thinking") == "0" && s.get("animation") == "-1";
  })) << gui.state().get("moves");
  ProgramState s = gui.state();
  EXPECT_EQ(s.get("moves").substr(0, 2), "c4");
  for (int sq = 0; sq < 64; ++sq) {
    const char c = s.squares()[static_cast<size_t>(sq)];
    const CellLook want = c == 'X' ? CellLook::Black : c == 'O' ? CellLook::White : CellLook::Empty;
    EXPECT_EQ(lookName(gui.cellLook(7 - sq % 8, 7 - sq / 8)), std::string(lookName(want)))
        << "square " << squareName(sq);
  }
  // In set-up, a click on the top-left cell places a white disc on h8.
  gui.key("b");
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) { return s.setupState() == 2; }));
  gui.click(GuiSession::cellCentreX(0), GuiSession::cellCentreY(0));
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) { return s.square("h8") == 'O'; }));
  EXPECT_EQ(gui.cellLook(0, 0), CellLook::White);
  EXPECT_TRUE(gui.screenshot(screenshotPath("orientation2")));
}

TEST(WindowTest, SetupWithShiftDragFillsARow) {
  GuiSession gui(fastSettings());
  ASSERT_TRUE(gui.started());
  gui.key("b");
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.setupState() == 2 && contains(s.panelText(kInfoBox), "Board SETUP in progress");
  }));
  ProgramState s = gui.state();
  EXPECT_EQ(s.panelText(kToStart), "BL");
  EXPECT_EQ(s.panelText(kToEnd), "WH");

  // Shift + left drag along row 1.
  gui.moveTo(GuiSession::cellCentreX(0), GuiSession::cellCentreY(0));
  gui.keyDown("shift");
  gui.press(1);
  for (int x = GuiSession::cellCentreX(0); x <= GuiSession::cellCentreX(7); x += 8)
    gui.moveTo(x, GuiSession::cellCentreY(0));
  gui.release(1);
  gui.keyUp("shift");
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.squares().substr(0, 8) == "XXXXXXXX";
  })) << gui.state().squares();
  s = gui.state();
  EXPECT_EQ(s.squares().substr(8),
            std::string("-------------------OX------XO---------------------------"));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(gui.cellLook(i, 0), CellLook::Black) << i;

  // A right drag over the same row empties it again.
  gui.moveTo(GuiSession::cellCentreX(7), GuiSession::cellCentreY(0));
  gui.press(3);
  for (int x = GuiSession::cellCentreX(7); x >= GuiSession::cellCentreX(2); x -= 8)
    gui.moveTo(x, GuiSession::cellCentreY(0));
  gui.release(3);
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.squares().substr(0, 8) == "XX------";
  })) << gui.state().squares();
  EXPECT_EQ(gui.cellLook(1, 0), CellLook::Black);
  EXPECT_EQ(gui.cellLook(2, 0), CellLook::Empty);

  // "BL" ends the set-up with black to move; the buttons get their texts back.
  gui.clickControl(kToStart);
  ASSERT_TRUE(gui.waitFor(
      [](const ProgramState& s) { return s.setupState() == 0 && s.panelText(kToStart) == "<<"; }));
  s = gui.state();
  EXPECT_EQ(s.sideToMove(), 'X');
  EXPECT_EQ(s.squares().substr(0, 8), "XX------");
  EXPECT_EQ(s.panelText(kToEnd), ">>");
  EXPECT_TRUE(contains(s.panelText(kInfoBox), "Game On!")) << s.panelText(kInfoBox);
}

TEST(WindowTest, InfoBoxKeepsATypedComment) {
  GuiSession gui(fastSettings());
  ASSERT_TRUE(gui.started());
  gui.click(GuiSession::cellCentreX(cellI("d3")), GuiSession::cellCentreY(cellJ("d3")));
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.recordedMoves() == 2 && s.get("thinking") == "0" && s.get("animation") == "-1";
  }));
  // Type a comment for move 2, then click the window beside the board.
  gui.clickControl(kInfoBox);
  gui.key("ctrl+a");
  gui.type("nice move");
  gui.click(10, 450);  // beside the board and the score graph
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) { return s.get("comment 2") == "nice move"; }))
      << gui.state().get("comment 2");

  // Browse to the start and back: move 2 shows its comment again.
  gui.clickControl(kToStart);
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) { return s.moveNumber() == 0; }));
  gui.clickControl(kForward);
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) { return s.moveNumber() == 1; }));
  EXPECT_NE(gui.state().panelText(kInfoBox), "nice move");
  gui.clickControl(kForward);
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.moveNumber() == 2 && s.panelText(kInfoBox) == "nice move";
  })) << gui.state().panelText(kInfoBox);
}

TEST(WindowTest, AvailableMovesAreMarkedAndTheSettingOutlivesTheProgram) {
  GuiSession gui(fastSettings());
  ASSERT_TRUE(gui.started());
  // Options > Show Available Moves: the four legal moves get their mark.
  gui.key("alt+o");
  gui.key("s");
  for (const char* square : {"d3", "c4", "f5", "e6"})
    EXPECT_EQ(gui.cellLook(cellI(square), cellJ(square)), CellLook::Mark) << square;
  for (const char* square : {"a1", "c3", "f6", "h8"})
    EXPECT_EQ(gui.cellLook(cellI(square), cellJ(square)), CellLook::Empty) << square;

  // File > Exit ends the program and saves the settings.
  gui.key("alt+f");
  gui.key("x");
  ASSERT_EQ(gui.waitForExit(), 0);
  auto bytes = readWholeFile(gui.workDir() + "/" + kSettingsFileName);
  ASSERT_TRUE(bytes.has_value());
  Settings saved;
  saved.showAvailableMoves = 0;
  std::string name;
  decodeSettingsFile(std::string(bytes->begin(), bytes->end()), saved, name);
  EXPECT_EQ(saved.showAvailableMoves, 1);
  EXPECT_EQ(saved.levelDepth, 1);
}

TEST(WindowTest, OpensTheSavedGameNamedOnTheCommandLine) {
  // A game of three moves saved at move 2, named by a relative path in quotes;
  // the working directory does not exist yet.
  SavedGame saved;
  saved.moves.setCurrent(2);
  saved.moves.setMove(1, 'f', '5');
  saved.moves.setMove(2, 'd', '6');
  saved.moves.setMove(3, 'c', '3');
  saved.blackName = "Ann";
  saved.whiteName = "Bob";
  char pattern[] = "/tmp/vantel-game-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  ASSERT_TRUE(writeFileAtomically(folder + "/my game.vt3", encodeSavedGame(saved)));

  // The program starts in a sibling folder, so the game is "../<folder>/my game.vt3".
  const std::string relative =
      "../" + std::filesystem::path(folder).filename().string() + "/my game.vt3";
  GuiSession gui(
      std::vector<std::string>{"--workdir", folder + "/new/work", "\"" + relative + "\""});
  ASSERT_TRUE(gui.started());
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.panelText(kMoveCounter) == "Move 2 of 3";
  })) << gui.state().panelText(kMoveCounter);
  ProgramState s = gui.state();
  EXPECT_EQ(s.get("moves"), "f5d6c3");
  EXPECT_EQ(s.moveNumber(), 2);
  EXPECT_EQ(s.square("f5"), 'X');
  EXPECT_EQ(s.square("d6"), 'O');
  EXPECT_EQ(s.square("c3"), '-');
  EXPECT_EQ(s.get("title"), "Vantel 3.5 Othello");
  EXPECT_EQ(s.panelText(kBlackName), "Ann");
  EXPECT_EQ(s.panelText(kWhiteName), "Bob");
  expectCellsShow(gui, s);
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/new/work"));
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// Replay Last Move: during its pause the screen shows the position before the
// last move (here the computer's reply), then the flips are animated again.
TEST(WindowTest, ReplayShowsThePreviousBoardDuringThePause) {
  GuiSession gui(fastSettings());
  ASSERT_TRUE(gui.started());
  gui.click(GuiSession::cellCentreX(cellI("d3")), GuiSession::cellCentreY(cellJ("d3")));
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.recordedMoves() == 2 && s.get("thinking") == "0" && s.get("animation") == "-1";
  }));
  const std::string reply = gui.state().get("moves").substr(2, 2);
  ASSERT_EQ(gui.cellLook(cellI(reply), cellJ(reply)), CellLook::White);
  // The picture is taken a fixed moment after the key; on a busy machine that
  // moment may fall after the pause, so the replay is tried a few times.
  bool oldPositionSeen = false;
  for (int attempt = 0; attempt < 4 && !oldPositionSeen; ++attempt) {
    gui.key("r");
    oldPositionSeen = gui.cellLook(cellI(reply), cellJ(reply)) == CellLook::Empty;
    if (oldPositionSeen) gui.screenshot(screenshotPath("replay-pause"));
    // The state file is not written during the pause: let it pass first.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_TRUE(gui.waitFor([](const ProgramState& s) { return s.get("animation") == "-1"; }));
  }
  EXPECT_TRUE(oldPositionSeen);
  // Afterwards the board shows the game as it is.
  expectCellsShow(gui, gui.state());
}

}  // namespace
}  // namespace vantel::gui
