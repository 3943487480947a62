// The real program driven through its menus as a person drives them: the
// menu bar opened with Alt and a letter (or F10 for the menu without a
// mnemonic), items chosen by their letters or the arrow keys, the system's
// file dialogs answered by typing a path, the program's own dialogs, and the
// X clipboard shared with other programs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/file_io.h"
#include "engine/board/game_board.h"
#include "engine/book/book.h"
#include "records/saved_game.h"
#include "records/settings_file.h"
#include "tests/gui/gui_session.h"
#include "tests/gui/x_clipboard.h"

namespace vantel::gui {
namespace {

namespace fs = std::filesystem;

constexpr int kInfoBox = 112;
constexpr int kWhiteName = 121;
constexpr int kBlackName = 122;

Settings fastSettings() {
  Settings s;
  s.levelDepth = 1;
  s.ttSizeIndex = 0;
  s.animationSpeed = 0;
  return s;
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

// The id of a window whose whole title is `title`; empty when there is none.
std::string windowNamed(const std::string& title) {
  std::istringstream ids(
      run(std::string(VANTEL_XDOTOOL) + " search --onlyvisible --name '^" + title + "$' 2>/dev/null"));
  std::string id;
  ids >> id;
  return id;
}

std::string waitForWindow(const std::string& title, bool present = true) {
  for (int i = 0; i < 100; ++i) {
    std::string id = windowNamed(title);
    if (!id.empty() == present) return present ? id : "gone";
    pause(100);
  }
  return {};
}

void xdo(const std::string& args) {
  std::string command = std::string(VANTEL_XDOTOOL) + " " + args + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "xdotool %s failed\n", args.c_str());
}

// Raises the window and gives it the keyboard.
void focusWindow(const std::string& id) {
  xdo("windowactivate --sync " + id);
  xdo("windowfocus --sync " + id);
}

// Opens a menu with `opener` ("alt+f") and presses `keys` in it.
void chooseFromMenu(GuiSession& gui, const std::string& opener,
                    const std::vector<std::string>& keys) {
  gui.key(opener);
  pause(150);
  for (const std::string& k : keys) gui.key(k);
}

// Answers the file dialog titled `title` with `path`, as typed by a person.
bool answerFileDialog(const std::string& title, const std::string& path) {
  // A slow build (the sanitizers) may map the dialog before it takes focus,
  // so the keys can go astray: type the path again until the dialog closes.
  for (int attempt = 1; attempt <= 3; ++attempt) {
    const std::string id = waitForWindow(title);
    if (id.empty()) return false;
    focusWindow(id);
    pause(300 * attempt);
    xdo("key ctrl+a");
    xdo("type --delay 15 '" + path + "'");
    pause(200 * attempt);
    xdo("key Return");
    if (!waitForWindow(title, false).empty()) return true;
  }
  return false;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Plays the first legal black move until `rounds` moves of black have been
// answered by the computer.
void playRounds(GuiSession& gui, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    ProgramState s = gui.state();
    GameBoard board{};
    for (int i = 0; i < 64; ++i) {
      char c = s.squares()[static_cast<size_t>(i)];
      board[i] = static_cast<uint8_t>(c == 'X' ? kBlack : c == 'O' ? kWhite : kEmpty);
    }
    board[64] = kBlack;
    int move = -1;
    for (int sq = 0; sq < 64 && move < 0; ++sq)
      if (isLegalMove(sq % 8, sq / 8, board, kBlack)) move = sq;
    ASSERT_GE(move, 0);
    const int before = s.recordedMoves();
    gui.click(GuiSession::cellCentreX(move % 8), GuiSession::cellCentreY(move / 8));
    ASSERT_TRUE(gui.waitFor([before](const ProgramState& s) {
      return s.recordedMoves() >= before + 2 && s.sideToMove() == 'X' && s.get("thinking") == "0" &&
             s.get("animation") == "-1";
    })) << gui.state().get("moves");
  }
}

Settings savedSettings(const std::string& dir, std::string* name = nullptr) {
  Settings s;
  std::string defaultName;
  if (auto bytes = readWholeFile(dir + "/" + kSettingsFileName))
    decodeSettingsFile(std::string(bytes->begin(), bytes->end()), s, defaultName);
  if (name != nullptr) *name = defaultName;
  return s;
}

// A folder of the test's own that outlives the program's sessions.
struct TempDir {
  std::string path;
  TempDir() {
    char pattern[] = "/tmp/vantel-gui-dir-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

TEST(MenuTest, LevelAndEngineItemsRenameTheComputerAndHelpShowsAbout) {
  GuiSession gui(fastSettings());
  ASSERT_TRUE(gui.started());
  ASSERT_EQ(gui.state().panelText(kWhiteName), "Vantel (1 ply)");
  EXPECT_EQ(gui.state().panelText(kBlackName), "Human Player");

  chooseFromMenu(gui, "alt+l", {"4"});  // "&4 ply,  10 ply end"
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.panelText(kWhiteName) == "Vantel (4 ply)";
  })) << gui.state().panelText(kWhiteName);
  chooseFromMenu(gui, "alt+l", {"t"});  // "&Time Dependent"
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.panelText(kWhiteName) == "Vantel (Timed)";
  })) << gui.state().panelText(kWhiteName);

  // Brain: Openings, Transposition Table, Search Threads, then the engines
  // after a separator.
  chooseFromMenu(gui, "alt+b", {"Down", "Down", "Down", "Down", "Return"});
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.panelText(kWhiteName) == "Greedy (Timed)";
  })) << gui.state().panelText(kWhiteName);
  chooseFromMenu(gui, "alt+b", {"Down", "Down", "Down", "Down", "Down", "Return"});
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.panelText(kWhiteName) == "Random Max (Timed)";
  })) << gui.state().panelText(kWhiteName);
  EXPECT_EQ(gui.state().panelText(kBlackName), "Human Player");

  // Back to one ply: the weakest engine answers a move at once.
  chooseFromMenu(gui, "alt+l", {"1"});
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.panelText(kWhiteName) == "Random Max (1 ply)";
  })) << gui.state().panelText(kWhiteName);
  gui.click(GuiSession::cellCentreX(3), GuiSession::cellCentreY(2));  // d3
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.recordedMoves() == 2 && s.get("thinking") == "0";
  })) << gui.state().get("moves");

  // Help > About shows the About dialog; Return closes it.
  chooseFromMenu(gui, "alt+h", {"a"});
  const std::string about = waitForWindow("About Vantel 3");
  ASSERT_FALSE(about.empty());
  xdo("windowfocus --sync " + about + " key Return");
  EXPECT_FALSE(waitForWindow("About Vantel 3", false).empty());

  // The choices are kept when the program ends.
  chooseFromMenu(gui, "alt+f", {"x"});
  ASSERT_EQ(gui.waitForExit(), 0);
  Settings saved = savedSettings(gui.workDir());
  EXPECT_EQ(saved.levelDepth, 1);
  EXPECT_EQ(saved.EngineKind, 2);
}

TEST(MenuTest, SavedGameWithACommentLoadsAgainAndTheTitleShowsItsPath) {
  GuiSession gui(fastSettings());
  ASSERT_TRUE(gui.started());
  gui.click(GuiSession::cellCentreX(3), GuiSession::cellCentreY(2));  // d3
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.recordedMoves() == 2 && s.get("thinking") == "0" && s.get("animation") == "-1";
  }));
  const std::string moves = gui.state().get("moves");
  gui.clickControl(kInfoBox);
  gui.key("ctrl+a");
  gui.type("a quiet reply");
  gui.click(10, 450);  // beside the board and the score graph
  ASSERT_TRUE(
      gui.waitFor([](const ProgramState& s) { return s.get("comment 2") == "a quiet reply"; }));

  const std::string path = gui.root() + "/first game.vt3";
  chooseFromMenu(gui, "alt+f", {"s"});  // "&Save as..."
  // Return on a pattern typed as the name saves nothing: the dialog comes
  // back.
  const std::string first = waitForWindow("Save Game");
  ASSERT_FALSE(first.empty());
  focusWindow(first);
  pause(300);
  xdo("key ctrl+a");
  xdo("type --delay 15 '*.vt3'");
  pause(200);
  xdo("key Return");
  std::string second;
  for (int i = 0; i < 50 && (second.empty() || second == first); ++i) {
    pause(100);
    second = windowNamed("Save Game");
  }
  ASSERT_FALSE(second.empty());
  ASSERT_NE(second, first);
  ASSERT_TRUE(answerFileDialog("Save Game", path));
  ASSERT_TRUE(gui.waitFor([&](const ProgramState& s) {
    return s.get("title") == "Vantel 3.5 Othello - " + path + " ";
  })) << gui.state().get("title");
  auto bytes = readWholeFile(path);
  ASSERT_TRUE(bytes.has_value());
  SavedGame saved;
  decodeSavedGame(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                  saved);
  EXPECT_EQ(saved.comments[2], "a quiet reply");
  EXPECT_EQ(saved.moves.current(), 2);
  EXPECT_FALSE(fs::exists(gui.workDir() + "/*.vt3"));

  chooseFromMenu(gui, "alt+g", {"n"});  // "&New Game"
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.recordedMoves() == 0 && s.get("title") == "Vantel 3.5 Othello";
  }));

  chooseFromMenu(gui, "alt+f", {"l"});  // "&Load..."
  ASSERT_TRUE(answerFileDialog("Load Game", path));
  ASSERT_TRUE(gui.waitFor([&](const ProgramState& s) {
    return s.get("title") == "Vantel 3.5 Othello - " + path + " " && s.get("moves") == moves;
  })) << gui.state().get("title");
  ProgramState s = gui.state();
  EXPECT_EQ(s.moveNumber(), 2);
  EXPECT_EQ(s.get("comment 2"), "a quiet reply");
  EXPECT_EQ(s.panelText(kInfoBox), "a quiet reply");
  EXPECT_EQ(s.square("d3"), 'X');
  // The data files are still read from the working directory: the settings
  // land there when the program ends.
  chooseFromMenu(gui, "alt+f", {"x"});
  ASSERT_EQ(gui.waitForExit(), 0);
  EXPECT_TRUE(fs::exists(gui.workDir() + "/" + kSettingsFileName));
}

// Saves with Return on what the dialog titled `title` offers.
bool acceptFileDialog(const std::string& title) {
  const std::string id = waitForWindow(title);
  if (id.empty()) return false;
  focusWindow(id);
  pause(300);
  xdo("key Return");
  return !waitForWindow(title, false).empty();
}

bool waitForFile(const std::string& path) {
  for (int i = 0; i < 50 && !fs::exists(path); ++i) pause(100);
  return fs::exists(path);
}

TEST(MenuTest, SaveDialogsStartInTheFolderOfGamesWithANameOfTheirType) {
  // A person's home with a documents folder, as the desktop names it.
  char pattern[] = "/tmp/vantel-gui-home-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string home = pattern;
  const std::string documents = home + "/Documents", games = home + "/games";
  fs::create_directories(documents);
  fs::create_directories(games);
  fs::create_directories(home + "/.config");
  ASSERT_TRUE(writeFileAtomically(home + "/.config/user-dirs.dirs",
                                  "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"));
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome != nullptr ? oldHome : "";
  setenv("HOME", home.c_str(), 1);
  {
    GuiSession gui(fastSettings());
    ASSERT_TRUE(gui.started());
    // Nothing saved yet: Return saves "game.vt3" in the documents folder,
    // not in the program's working folder.
    chooseFromMenu(gui, "alt+f", {"s"});
    ASSERT_TRUE(acceptFileDialog("Save Game"));
    ASSERT_TRUE(waitForFile(documents + "/game.vt3"));
    ASSERT_TRUE(gui.waitFor([&](const ProgramState& s) {
      return s.get("title") == "Vantel 3.5 Othello - " + documents + "/game.vt3 ";
    })) << gui.state().get("title");
    // Export starts there too, with "game.txt".
    chooseFromMenu(gui, "alt+f", {"e"});
    ASSERT_TRUE(acceptFileDialog("Export Transcript"));
    ASSERT_TRUE(waitForFile(documents + "/game.txt"));

    // A game loaded from another folder: the next save starts there.
    chooseFromMenu(gui, "alt+f", {"l"});
    ASSERT_TRUE(answerFileDialog("Load Game", documents + "/game.vt3"));
    fs::copy_file(documents + "/game.vt3", games + "/old.vt3");
    chooseFromMenu(gui, "alt+f", {"l"});
    ASSERT_TRUE(answerFileDialog("Load Game", games + "/old.vt3"));
    ASSERT_TRUE(gui.waitFor([&](const ProgramState& s) {
      return s.get("title") == "Vantel 3.5 Othello - " + games + "/old.vt3 ";
    })) << gui.state().get("title");
    chooseFromMenu(gui, "alt+f", {"s"});
    ASSERT_TRUE(acceptFileDialog("Save Game"));
    EXPECT_TRUE(waitForFile(games + "/game.vt3"));

    // The folder is remembered in the preferences.
    chooseFromMenu(gui, "alt+f", {"x"});
    ASSERT_EQ(gui.waitForExit(), 0);
    auto bytes = readWholeFile(gui.workDir() + "/preferences.txt");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_NE(std::string(bytes->begin(), bytes->end()).find("game_folder=" + games),
              std::string::npos);
    EXPECT_FALSE(fs::exists(gui.workDir() + "/game.vt3"));
  }
  setenv("HOME", savedHome.c_str(), 1);
  std::error_code ec;
  fs::remove_all(home, ec);
}

TEST(MenuTest, ExportedTranscriptImportsAgain) {
  GuiSession gui(fastSettings());
  ASSERT_TRUE(gui.started());
  // A transcript file is recognised by its diagram or by a move line of at
  // least 17 moves: eighteen moves are played.
  playRounds(gui, 9);
  const std::string moves = gui.state().get("moves");
  ASSERT_EQ(moves.size(), 36u);

  const std::string path = gui.root() + "/game.txt";
  chooseFromMenu(gui, "alt+f", {"e"});  // "&Export Transcript..."
  ASSERT_TRUE(answerFileDialog("Export Transcript", path));
  for (int i = 0; i < 50 && !fs::exists(path); ++i) pause(100);
  ASSERT_TRUE(fs::exists(path));

  chooseFromMenu(gui, "alt+g", {"n"});
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) { return s.recordedMoves() == 0; }));
  chooseFromMenu(gui, "alt+f", {"i"});  // "&Import Transcript..."
  ASSERT_TRUE(answerFileDialog("Import Transcript", path));
  ASSERT_TRUE(gui.waitFor([&](const ProgramState& s) { return s.get("moves") == moves; }))
      << gui.state().get("moves");
  ProgramState s = gui.state();
  EXPECT_EQ(s.panelText(kInfoBox), "Transcript Incomplete or has Errors.");
  EXPECT_EQ(s.moveNumber(), 0);
}

TEST(MenuTest, ClipboardCarriesGamesAndPositionsBetweenPrograms) {
  GuiSession gui(fastSettings());
  ASSERT_TRUE(gui.started());
  playRounds(gui, 4);
  const std::string moves = gui.state().get("moves");
  ASSERT_EQ(moves.size(), 16u);

  // Ctrl+C puts the moves where any other program can read them.
  gui.key("ctrl+c");
  // On a busy machine the program may take the clipboard a little after the
  // key: ask again until it answers.
  std::optional<std::string> copied = readClipboardText();
  for (int attempt = 0; attempt < 50 && !copied; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    copied = readClipboardText();
  }
  ASSERT_TRUE(copied.has_value());
  EXPECT_EQ(*copied, moves);

  // Ctrl+V in a new game reads them back, at the start position.
  chooseFromMenu(gui, "alt+g", {"n"});
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) { return s.recordedMoves() == 0; }));
  gui.key("ctrl+v");
  ASSERT_TRUE(gui.waitFor([&](const ProgramState& s) { return s.get("moves") == moves; }))
      << gui.state().get("moves");
  EXPECT_EQ(gui.state().moveNumber(), 0);
  EXPECT_TRUE(contains(gui.state().panelText(kInfoBox), "#1")) << gui.state().panelText(kInfoBox);

  // A transcript offered by another program, pasted from the File menu.
  {
    ClipboardOwner other("1. f5 d6 2. c3 d3 3. c4 f4 4. f6 f3 5. e6 e7");
    ASSERT_TRUE(other.owning());
    chooseFromMenu(gui, "alt+f", {"c"});  // "&Clipboard Paste Transcript..."
    ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
      return s.get("moves") == "f5d6c3d3c4f4f6f3e6e7";
    })) << gui.state().get("moves")
        << " / " << gui.state().panelText(kInfoBox);
    EXPECT_GE(other.served(), 1);
  }

  // An o-x position, read from the Develop menu (its first item), with the
  // computer off so that nobody moves on it. Two items of the Game menu
  // share the letter C: the first press selects "&Computer Off".
  chooseFromMenu(gui, "alt+g", {"c", "Return"});
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) { return s.get("mode") == "3"; }))
      << gui.state().get("mode");
  {
    std::string ox(64, '-');
    ox[0] = 'X';
    ox[9] = 'O';
    ox[18] = 'X';
    ClipboardOwner other(ox + " O");
    ASSERT_TRUE(other.owning());
    gui.key("F10");
    pause(150);
    // From File, left past Help to Develop; Down selects its first item.
    for (const char* k : {"Left", "Left", "Down", "Return"}) gui.key(k);
    // The described message comes first; the note that the game before it
    // can be restored follows on a line of its own.
    ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
      return s.panelText(kInfoBox).rfind("Position Read.", 0) == 0;
    })) << gui.state().panelText(kInfoBox);
    ProgramState s = gui.state();
    EXPECT_EQ(s.squares(), ox);
    EXPECT_EQ(s.sideToMove(), 'O');
    EXPECT_EQ(s.recordedMoves(), 0);
  }
}

TEST(MenuTest, PauseChosenInItsDialogIsThereAfterARestart) {
  TempDir work;
  ASSERT_FALSE(work.path.empty());
  writeFileAtomically(work.path + "/" + kSettingsFileName, encodeSettingsFile(fastSettings(), ""));
  {
    GuiSession gui(std::vector<std::string>{"--workdir", work.path});
    ASSERT_TRUE(gui.started());
    chooseFromMenu(gui, "alt+t", {"Up", "Return"});  // "Pause Time", the last item
    const std::string dialog = waitForWindow("Pause before moving");
    ASSERT_FALSE(dialog.empty());
    xdo("windowfocus --sync " + dialog);
    pause(200);
    // The number, then the check box, then Return for Ok.
    xdo("key ctrl+a");
    xdo("type 12");
    xdo("key Tab");
    xdo("key space");
    xdo("key Return");
    ASSERT_FALSE(waitForWindow("Pause before moving", false).empty());
    // Ok writes the settings at once.
    Settings saved = savedSettings(work.path);
    EXPECT_EQ(saved.pauseTenths, 12);
    EXPECT_EQ(saved.pauseOnlyOnPass, 0);
    chooseFromMenu(gui, "alt+f", {"x"});
    ASSERT_EQ(gui.waitForExit(), 0);
  }
  GuiSession again(std::vector<std::string>{"--workdir", work.path});
  ASSERT_TRUE(again.started());
  chooseFromMenu(again, "alt+t", {"Up", "Return"});
  const std::string dialog = waitForWindow("Pause before moving");
  ASSERT_FALSE(dialog.empty());
  xdo("windowfocus --sync " + dialog);
  pause(200);
  // The dialog's number, copied out of its edit box.
  xdo("key ctrl+a");
  xdo("key ctrl+c");
  std::optional<std::string> shown = readClipboardText();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(*shown, "12");
  // Escape cancels and leaves everything as it was.
  xdo("key Escape");
  ASSERT_FALSE(waitForWindow("Pause before moving", false).empty());
  chooseFromMenu(again, "alt+f", {"x"});
  ASSERT_EQ(again.waitForExit(), 0);
  EXPECT_EQ(savedSettings(work.path).pauseTenths, 12);
  EXPECT_EQ(savedSettings(work.path).pauseOnlyOnPass, 0);
}

TEST(MenuTest, MissingWeightArchiveIsReportedOnceAndTheProgramPlaysOn) {
  // The shipped data folder is replaced by one without the weight archive;
  // the working directory holds an (empty) opening book.
  TempDir data;
  TempDir work;
  ASSERT_FALSE(data.path.empty());
  ASSERT_FALSE(work.path.empty());
  writeFileAtomically(work.path + "/" + kBookFileName, "");
  writeFileAtomically(work.path + "/" + kSettingsFileName, encodeSettingsFile(fastSettings(), ""));
  setenv("VANTEL_DATA_DIR", data.path.c_str(), 1);
  {
    GuiSession gui(std::vector<std::string>{"--workdir", work.path});
    ASSERT_TRUE(gui.started());
    EXPECT_EQ(gui.messageBoxesDismissed(), 1);
    gui.click(GuiSession::cellCentreX(3), GuiSession::cellCentreY(2));  // d3
    ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
      return s.recordedMoves() == 2 && s.get("thinking") == "0";
    })) << gui.state().get("moves");
  }
  // With the archive in place, the same start shows no message at all.
  fs::copy_file(std::string(VANTEL_DATA_DIR) + "/Pattern.pwa", data.path + "/Pattern.pwa");
  {
    GuiSession gui(std::vector<std::string>{"--workdir", work.path});
    ASSERT_TRUE(gui.started());
    EXPECT_EQ(gui.messageBoxesDismissed(), 0);
  }
  unsetenv("VANTEL_DATA_DIR");
}

TEST(MenuTest, NoComputerMoveWhileTheStartUpMessageIsOpen) {
  // A saved game where the computer (white) is to move, and no weight
  // archive, so that the start-up stops at its message box.
  TempDir data;
  TempDir work;
  ASSERT_FALSE(data.path.empty());
  ASSERT_FALSE(work.path.empty());
  writeFileAtomically(work.path + "/" + kBookFileName, "");
  writeFileAtomically(work.path + "/" + kSettingsFileName, encodeSettingsFile(fastSettings(), ""));
  SavedGame game;
  game.moves.setCurrent(1);
  game.moves.setMove(1, 'f', '5');
  const std::string path = work.path + "/turn.vt3";
  ASSERT_TRUE(writeFileAtomically(path, encodeSavedGame(game)));
  setenv("VANTEL_DATA_DIR", data.path.c_str(), 1);
  GuiSession gui(std::vector<std::string>{"--workdir", work.path, path}, true);
  ASSERT_TRUE(gui.messageBoxShown());
  // The window shows the loaded game; many ticks' time passes.
  pause(1500);
  ProgramState s = gui.state();
  EXPECT_EQ(s.get("moves"), "f5");
  EXPECT_EQ(s.get("thinking"), "0");
  EXPECT_EQ(s.get("running"), "0");
  // Once the message is answered the start-up ends and the computer moves.
  ASSERT_TRUE(gui.finishStart());
  EXPECT_EQ(gui.messageBoxesDismissed(), 1);
  EXPECT_TRUE(gui.waitFor([](const ProgramState& s) { return s.recordedMoves() == 2; }))
      << gui.state().get("moves");
  unsetenv("VANTEL_DATA_DIR");
}

TEST(MenuTest, DigitKeysEditTheBookAndNineLogsTheGame) {
  TempDir work;
  ASSERT_FALSE(work.path.empty());
  writeFileAtomically(work.path + "/" + kBookFileName, "");
  writeFileAtomically(work.path + "/" + kSettingsFileName, encodeSettingsFile(fastSettings(), ""));
  GuiSession gui(std::vector<std::string>{"--workdir", work.path});
  ASSERT_TRUE(gui.started());
  EXPECT_EQ(gui.messageBoxesDismissed(), 0);
  gui.click(GuiSession::cellCentreX(3), GuiSession::cellCentreY(2));  // d3
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.recordedMoves() == 2 && s.get("thinking") == "0" && s.get("animation") == "-1";
  }));
  const std::string book = work.path + "/" + kBookFileName;
  struct Step {
    const char* key;
    const char* shown;
  };
  for (Step step : {Step{"3", " # 1 added at 0"}, Step{"5", " Position 1 was 0, now 2"},
                    Step{"6", " Position 1 removed."}, Step{"6", "Position not Found."}}) {
    gui.key(step.key);
    EXPECT_TRUE(gui.waitFor([&](const ProgramState& s) {
      return s.panelText(kInfoBox) == step.shown;
    })) << step.key
        << ": " << gui.state().panelText(kInfoBox);
    if (std::string(step.key) == "3") {
      auto bytes = readWholeFile(book);
      ASSERT_TRUE(bytes.has_value());
      EXPECT_FALSE(bytes->empty());  // written at once
    }
  }
  // Key 9 appends the game to the log: the computer plays white.
  gui.key("9");
  ASSERT_TRUE(gui.waitFor(
      [](const ProgramState& s) { return s.panelText(kInfoBox) == "Added Game to gamelog.txt"; }));
  auto log = readWholeFile(work.path + "/gamelog.txt");
  ASSERT_TRUE(log.has_value());
  const std::string text(log->begin(), log->end());
  EXPECT_EQ(text.substr(0, 17), "W  (draw) 3 - 3 \n") << text;
  EXPECT_EQ(text.size(), 17u + 120u + 2u);
}

TEST(MenuTest, GameDatabaseDialogFiltersAsYouTypeAndLoadsTheChosenGame) {
  GuiSession gui(fastSettings());
  ASSERT_TRUE(gui.started());
  // The WTHOR sample with its name files, in a folder whose path holds a blank.
  const fs::path from = fs::path(VANTEL_DATA_DIR) / ".." / "tests" / "fixtures" / "wthor";
  const fs::path folder = fs::path(gui.root()) / "game base";
  fs::create_directories(folder);
  for (const char* name : {"sample_2017.wtb", "wthor.jou", "Wthor.Trn"})
    fs::copy_file(from / name, folder / name);
  const std::string path = (folder / "sample_2017.wtb").string();

  chooseFromMenu(gui, "alt+f", {"d"});  // "Open Game &Database..."
  ASSERT_TRUE(answerFileDialog("Open Game Database", path));
  const std::string list = waitForWindow("Open Game Database - sample_2017.wtb");
  ASSERT_FALSE(list.empty());
  xdo("windowfocus --sync " + list);
  pause(300);
  // The filter box has the focus: typing narrows the list to one game, and
  // Return takes the game selected, the first shown.
  xdo("type --delay 30 'rose'");
  pause(300);
  xdo("key Return");
  ASSERT_TRUE(gui.waitFor([](const ProgramState& s) {
    return s.recordedMoves() == 43 && s.panelText(kBlackName) == "Rose Brian";
  })) << gui.state().get("moves");
  ProgramState s = gui.state();
  EXPECT_EQ(s.moveNumber(), 43);
  EXPECT_EQ(s.panelText(kWhiteName), "Lu Hsiu Joan");
  EXPECT_EQ(
      s.get("moves"),
      "f5f4e3f2e2d6f3g3g4d3d2e1f1g5d1c1b1g2e6f7g1f6h1h2h3h4c2c3b3b2b4b5a1h5h6g6c4g7h7h8g8d7b6");
  EXPECT_EQ(s.get("title"), "Vantel 3.5 Othello - " + path + " ");
  EXPECT_EQ(s.square("a1"), 'X');
  EXPECT_FALSE(waitForWindow("Open Game Database - sample_2017.wtb", false).empty());
}

}  // namespace
}  // namespace vantel::gui
