// The commands wired around the game flow: clipboard transcripts, saved
// games through the file dialogs, the dialogs for names and the pause, the
// game log, the Develop commands and the Brain menu, each checked for what
// it changes and what it shows, also while the computer is thinking.
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/search/transposition_table.h"
#include "tests/ui/ui_harness.h"
#include "ui/layout.h"

namespace vantel::testing {
namespace {

namespace fs = std::filesystem;

// Drives the whole app through the headless platform: a test sends menu commands, keys, clicks and
// dialog input, then reads back the info box, the move record, the board and the settings. Each
// test runs inside its own scratch directory, which is also the current directory, so files
// written under relative names land there. Answers and scripts for dialogs must be queued before
// the command that opens the dialog. Tests that want no reply from the computer switch it off
// first, while others start a long solve on purpose to see how a command behaves during a search.
class Commands : public UiHarness {
 protected:
  void SetUp() override {
    // The test name keeps the tests of one run apart. A rerun with the same seed gets the same
    // path, so leftovers of an interrupted run are cleared before the directory is made.
    dir_ = fs::temp_directory_path() /
           ("vantel-ui-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    oldDir_ = fs::current_path();
    fs::current_path(dir_);
    UiHarness::SetUp();
    // The names test makes the app write its settings, and this path keeps that file inside the
    // scratch directory.
    app->settingsPath = (dir_ / "defaults.dat").string();
  }
  // The harness goes down while the scratch directory is still current. The old directory must be
  // restored before the removal, since some systems refuse to delete the directory a process is
  // in.
  void TearDown() override {
    UiHarness::TearDown();
    fs::current_path(oldDir_);
    fs::remove_all(dir_);
  }
  // Plays a line such as "f5d6" two characters at a time, as clicks. Each click must raise the
  // move number by exactly one before the game is left to settle. A failed ASSERT here only leaves
  // this helper, so the calling test goes on.
  void play(const std::string& line) {
    for (size_t i = 0; i + 1 < line.size(); i += 2) {
      int before = moveNumber();
      click(line.substr(i, 2));
      ASSERT_EQ(moveNumber(), before + 1) << line.substr(i, 2);
      ASSERT_TRUE(settle());
    }
  }
  // The computer is busy until stopped: an exact solve of a middle-game
  // position (55 empty squares), white to move.
  void startLongThinking() {
    // The moves are played on a separate board, and only the resulting position is handed to the
    // app. Four discs plus five moves make nine, which leaves 64 - 9 = 55 empty squares.
    GameBoard b = initialBoard();
    ASSERT_TRUE(playMoveString(b, *parseMoveString("f5d6c3d3c4")));
    startFrom(boardToObf(b));
    platform.command(ids::kSolvePerfect);
    ASSERT_EQ(app->game.thinking, 1);
  }

  fs::path dir_;
  fs::path oldDir_;
};

TEST_F(Commands, CopyAndPasteTranscriptThroughTheClipboard) {
  platform.command(ids::kComputerOff);
  play("d3c3b3d2e1d6d7e3f4");  // a finished game
  platform.key('C', false, true);
  ASSERT_TRUE(platform.clipboard().has_value());
  EXPECT_EQ(*platform.clipboard(), "d3c3b3d2e1d6d7e3f4");
  platform.command(ids::kNewGame);
  platform.key('V', false, true);
  EXPECT_EQ(info(), "Transcript Read Successful. #1");
  EXPECT_EQ(movesText(), "d3c3b3d2e1d6d7e3f4");
  // Pasting records all nine moves but leaves the game at its start, so the button for the end is
  // needed to reach move 9.
  EXPECT_EQ(moveNumber(), 0);
  EXPECT_EQ(app->game.board, initialBoard());
  platform.panelButton(ids::kToEndButton);
  EXPECT_EQ(moveNumber(), 9);
  // A game of six moves is not taken for a transcript.
  platform.setClipboard("f5d6c3d3c4f4");
  platform.key('V', false, true);
  EXPECT_EQ(info(), "No Transcript Found. 1");
}

TEST_F(Commands, PasteWithoutClipboardTextChangesNothing) {
  platform.command(ids::kComputerOff);
  play("f5d6");
  platform.setClipboard(std::nullopt);
  platform.command(ids::kPasteTranscript);
  EXPECT_EQ(info(), "No text data found on Clipboard");
  EXPECT_EQ(movesText(), "f5d6");
}

TEST_F(Commands, PasteWhileTheComputerThinksReplacesTheGameCleanly) {
  startLongThinking();
  platform.setClipboard("f5d6c3d3c4f4f6f3");
  platform.command(ids::kPasteTranscript);
  // There is no tick between the command and this check: the paste itself must have ended the
  // search by the time it returns.
  EXPECT_EQ(app->game.thinking, 0);
  EXPECT_EQ(movesText(), "f5d6c3d3c4f4f6f3");
  EXPECT_EQ(moveNumber(), 0);
  EXPECT_EQ(app->game.board, initialBoard());
  // Nothing of the stopped search lands on the pasted game.
  platform.command(ids::kComputerOff);
  ASSERT_TRUE(settle());
  EXPECT_EQ(movesText(), "f5d6c3d3c4f4f6f3");
  EXPECT_EQ(app->game.board, initialBoard());
}

// A command that finds nothing to read must not cost the computer a move it has already found.
// Each case catches the thinking thread in its pause after the search, sends the command and
// expects the reply on the board.
TEST_F(Commands, ClipboardCommandsThatReadNothingKeepTheComputersMove) {
  struct Case {
    int command;
    std::optional<std::string> clipboard;
  };
  const Case cases[] = {
      {ids::kPasteTranscript, std::nullopt},  {ids::kNextTranscript, std::nullopt},
      {ids::kReadOxPosition, std::nullopt},   {ids::kPasteTranscript, "no moves here"},
      {ids::kReadOxPosition, "XO too short"},
  };
  for (const Case& c : cases) {
    platform.command(ids::kNewGame);
    platform.command(51);
    app->settings.pauseTenths = 100;  // the computer waits before it moves
    // With 0 the pause applies to ordinary moves as well as passes, so the reply to f5 is held
    // back.
    app->settings.pauseOnlyOnPass = 0;
    platform.setClipboard(c.clipboard);
    click("f5");
    ASSERT_TRUE(tickUntil([&] { return app->game.thinking == 1; }));
    // Its move is found once the thread sleeps in its pause.
    auto pausing = [&] {
      // The pause is recognised by a 100 ms sleep made off the window thread; sleeps on the window
      // thread do not count.
      for (const auto& s : platform.sleeps())
        if (s.ms == 100 && !s.onWindowThread) return true;
      return false;
    };
    // This waits up to 20000 rounds of 1 ms without ticking the platform, so no tick can take the
    // move over before the command under test does.
    for (int i = 0; i < 20000 && !pausing(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(pausing());
    platform.command(c.command);
    EXPECT_EQ(app->game.thinking, 0) << c.command;
    // Move 1 is the click on f5 and move 2 the computer's reply, already played when the command
    // returns. The same count after settling shows that the reply is not played twice.
    EXPECT_EQ(moveNumber(), 2) << c.command;
    EXPECT_EQ(app->game.board.sideToMove(), kBlack) << c.command;
    ASSERT_TRUE(settle());
    EXPECT_EQ(moveNumber(), 2) << c.command;
    // Old sleeps would make pausing() true at once in the next case, before that case's move has
    // been found.
    platform.clearSleeps();
  }
}

TEST_F(Commands, SaveAndLoadThroughTheFileDialogs) {
  platform.command(ids::kComputerOff);
  play("f5d6c3d3c4");
  platform.panelButton(ids::kBackButton);
  platform.panelButton(ids::kBackButton);
  // Two steps back from move 5 give move 3. The file must therefore keep both the full record of
  // five moves and the place reached in it.
  const GameBoard atThree = app->game.board;
  const std::string path = (dir_ / "game.vt3").string();
  platform.queueSaveFileAnswer(path);
  platform.command(ids::kSaveGame);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(platform.windowTitle(), "Vantel 3.5 Othello - " + path + " ");
  EXPECT_EQ(platform.fileDialogs().back().pattern, "*.vt3");

  // A cancelled load changes nothing.
  platform.command(ids::kNewGame);
  platform.queueOpenFileAnswer(std::nullopt);
  platform.command(ids::kLoadGame);
  EXPECT_EQ(recorded(), 0);

  platform.queueOpenFileAnswer(path);
  platform.command(ids::kLoadGame);
  EXPECT_EQ(moveNumber(), 3);
  EXPECT_EQ(movesText(), "f5d6c3d3c4");
  EXPECT_EQ(app->game.board, atThree);
  EXPECT_EQ(boardShown(), boardCells(atThree));

  // Play on, then "Paste from Last Game Loaded" brings the loaded game back.
  play("f3");
  // A new move from move 3 cuts off the rest of the record: d3 and c4 are gone and f3 takes their
  // place.
  EXPECT_EQ(movesText(), "f5d6c3f3");
  platform.command(ids::kPasteLastLoaded);
  EXPECT_EQ(movesText(), "f5d6c3d3c4");
  EXPECT_EQ(moveNumber(), 3);
}

TEST_F(Commands, ExportAndImportTranscriptFiles) {
  platform.command(ids::kComputerOff);
  // Twenty random legal moves: an unfinished game.
  std::mt19937 rng(99);
  std::string line;
  for (int i = 0; i < 20; ++i) {
    std::vector<int> legal;
    // Squares are numbered row by row, so s % 8 is the column and s / 8 the row. Legality is asked
    // of the live board each time, with whichever side is to move there.
    for (int s = 0; s < 64; ++s)
      if (isLegalMove(s % 8, s / 8, app->game.board, app->game.board.sideToMove()))
        legal.push_back(s);
    ASSERT_FALSE(legal.empty());
    std::string square = squareName(legal[rng() % legal.size()]);
    line += square;
    play(square);
  }
  const std::string path = (dir_ / "game.txt").string();
  platform.queueSaveFileAnswer(path);
  platform.command(ids::kExportTranscript);
  ASSERT_TRUE(fs::exists(path));
  EXPECT_EQ(platform.fileDialogs().back().pattern, "*.txt");
  platform.command(ids::kNewGame);
  platform.queueOpenFileAnswer(path);
  platform.command(ids::kImportTranscript);
  // The message reports an unfinished game, yet the twenty moves are still loaded.
  EXPECT_EQ(info(), "Transcript Incomplete or has Errors.");
  EXPECT_EQ(movesText(), line);
  EXPECT_EQ(moveNumber(), 0);
  // A cancelled import changes nothing.
  platform.panelButton(ids::kToEndButton);
  platform.queueOpenFileAnswer(std::nullopt);
  platform.command(ids::kImportTranscript);
  // Starting from the end makes this check count: an import that went through would have put the
  // game back to move 0.
  EXPECT_EQ(moveNumber(), 20);
}

TEST_F(Commands, ReadOxPositionFromTheClipboard) {
  platform.command(ids::kComputerOff);
  // The text is 64 empty squares followed by the side to move, X for black.
  platform.setClipboard(std::string(64, '-') + " X");
  platform.command(ids::kReadOxPosition);
  EXPECT_EQ(info(), "Position Read.");
  EXPECT_EQ(countDiscs(app->game.board).white + countDiscs(app->game.board).black, 0);
  EXPECT_EQ(app->game.board.sideToMove(), kBlack);
  EXPECT_EQ(app->game.startBoard, app->game.board);
}

TEST_F(Commands, NamesDialogSetsDefaultAndNames) {
  platform.command(ids::kComputerOff);
  // Button 3 makes the white box's text the default and the person's name;
  // the dialog stays open, then Cancel.
  platform.queueDialogScript([](HeadlessDialog& d, DialogHandler& h) {
    EXPECT_EQ(d.itemText(dialog_ids::kWhiteNameEdit), "Human Player");
    d.setItemText(dialog_ids::kWhiteNameEdit, "Ada");
    h.onCommand(d, dialog_ids::kWhiteDefault);
    EXPECT_FALSE(d.ended());
    h.onCommand(d, dialog_ids::kCancel);
  });
  platform.command(ids::kSetNames);
  EXPECT_EQ(platform.dialogsRun().back(), "PLAYER");
  EXPECT_EQ(app->game.defaultName.str(), "Ada");
  EXPECT_EQ(app->game.humanName.str(), "Ada");
  // The default button writes the settings file at once; neither OK nor leaving the app is needed.
  EXPECT_TRUE(fs::exists(app->settingsPath));
  EXPECT_EQ(platform.panelText(ids::kWhiteName), "Human Player");  // Cancel
  // Every later game uses it.
  platform.command(ids::kNewGame);
  EXPECT_EQ(platform.panelText(ids::kWhiteName), "Ada");

  // OK in mode 3 changes both names shown but not the person's name; names
  // are cut to 38 characters.
  platform.queueDialogScript([](HeadlessDialog& d, DialogHandler& h) {
    d.setItemText(dialog_ids::kWhiteNameEdit, "Wendy");
    d.setItemText(dialog_ids::kBlackNameEdit, std::string(50, 'b'));
    h.onCommand(d, dialog_ids::kOk);
  });
  platform.command(ids::kSetNames);
  EXPECT_EQ(platform.panelText(ids::kWhiteName), "Wendy");
  EXPECT_EQ(platform.panelText(ids::kBlackName), std::string(38, 'b'));
  EXPECT_EQ(app->game.humanName.str(), "Ada");

  platform.command(ids::kSwapNames);
  EXPECT_EQ(platform.panelText(ids::kBlackName), "Wendy");
  EXPECT_EQ(platform.panelText(ids::kWhiteName), std::string(38, 'b'));
}

TEST_F(Commands, PauseDialogKeepsOrDropsItsWorkingCopies) {
  struct Case {
    std::string typed;
    bool toggle;
    bool ok;
    int pause;
    int passOnly;
  };
  // Each case starts from a pause of 5 with the box ticked. Accepted input is stored, as 12 is;
  // text that is no number and a number with too many digits give 0; 3000 is cut to 600. Cancel
  // keeps 5 and 1 although both controls were changed.
  const Case cases[] = {
      {"12", true, true, 12, 0},          {"7", true, false, 5, 1},      {"abc", false, true, 0, 1},
      {"99999999999", false, true, 0, 1}, {"3000", false, true, 600, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    app->settings.pauseTenths = 5;
    app->settings.pauseOnlyOnPass = 1;
    // The script holds a reference to the loop's case, which works because the dialog runs inside
    // the command below, before the loop moves on.
    platform.queueDialogScript([&c](HeadlessDialog& d, DialogHandler& h) {
      EXPECT_EQ(d.itemText(dialog_ids::kPauseEdit), "5");
      EXPECT_TRUE(d.isChecked(dialog_ids::kPassOnlyCheck));
      d.setItemText(dialog_ids::kPauseEdit, c.typed);
      // The script tells the handler itself that the edit box has changed, after setting the text.
      h.onCommand(d, dialog_ids::kPauseEdit);
      if (c.toggle) h.onCommand(d, dialog_ids::kPassOnlyCheck);
      h.onCommand(d, c.ok ? dialog_ids::kOk : dialog_ids::kCancel);
    });
    platform.command(ids::kPauseTime);
    EXPECT_EQ(app->settings.pauseTenths, c.pause);
    EXPECT_EQ(app->settings.pauseOnlyOnPass, c.passOnly);
  }
}

TEST_F(Commands, GameLogKeyAppendsAnEntry) {
  platform.command(ids::kComputerOff);
  play("d3c3b3d2e1d6d7e3f4");  // black wipes out white
  platform.key('9');
  EXPECT_EQ(info(), "Added Game to gamelog.txt");
  std::ifstream in(dir_ / "gamelog.txt", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.substr(0, 16), " (loss) 13 - 0 \n");
  // The first line takes 16 bytes including its newline, and the whole entry must be 138. The file
  // is read in binary mode so that line endings count as they were written.
  EXPECT_EQ(text.size(), 16u + 120u + 2u);
}

TEST_F(Commands, PerftAndEvaluationReports) {
  platform.command(ids::kComputerOff);
  tick();
  platform.command(ids::kPerft);
  tick();
  EXPECT_EQ(info().substr(0, 25), "(1) Num Leaf Nodes: 4\r\n(2");
  // 55092 is the known count of Othello move sequences seven plies deep from the initial position;
  // depth 1 gives the four opening moves.
  EXPECT_NE(info().find("(7) Num Leaf Nodes: 55092\r\n"), std::string::npos) << info();
  platform.key('E');
  tick();
  // rfind with position 0 can match only at the very start, so this is a test for a prefix.
  EXPECT_EQ(info().rfind("Evaluation: ", 0), 0u) << info();
}

TEST_F(Commands, EngineCommandsWaitForTheThinkingThread) {
  startLongThinking();
  // Refused while the search runs: table size, perft, plays-on.
  platform.command(1211);
  // Index 3 is the size in use before the command. The same command sent after the search has
  // stopped selects index 1, so the refusal comes from the running search.
  EXPECT_EQ(app->settings.ttSizeIndex, 3);
  EXPECT_FALSE(platform.menuChecked(1211));
  app->game.postInfoText("before");
  platform.command(ids::kPerft);
  tick();
  // Only the absence of a perft report is checked, not that "before" is still shown, so other text
  // may have replaced it.
  EXPECT_EQ(info().find("Num Leaf Nodes"), std::string::npos);
  // The evaluation works on its own copy and is always carried out.
  platform.key('E');
  tick();
  EXPECT_EQ(info().rfind("Evaluation: ", 0), 0u) << info();
  platform.key('S');
  ASSERT_TRUE(settle());
  platform.command(ids::kComputerOff);
  platform.command(1211);
  EXPECT_EQ(app->settings.ttSizeIndex, 1);
  EXPECT_TRUE(platform.menuChecked(1211));
  EXPECT_FALSE(platform.menuChecked(1213));
  EXPECT_EQ(app->engine().table.entryCount(), size_t{1} << 19);
}

TEST_F(Commands, EngineChoiceRenamesTheComputerAtOnce) {
  platform.command(ids::kComputerBlack);
  platform.command(1221);
  // Neither a new game nor a tick comes between the command and this check, so the command itself
  // must refresh the name shown.
  EXPECT_EQ(platform.panelText(ids::kBlackName), "Greedy (16 ply)");
  EXPECT_TRUE(platform.menuChecked(1221));
  EXPECT_FALSE(platform.menuChecked(1220));
  platform.command(1222);
  EXPECT_EQ(platform.panelText(ids::kBlackName), "Random Max (16 ply)");
}

TEST_F(Commands, ComputerPlaysOnAtShrinkingDepths) {
  platform.command(ids::kComputerOff);
  platform.command(53);  // 3 plies: three moves
  platform.command(ids::kComputerPlaysOn);
  EXPECT_EQ(recorded(), 3);
  // The level and the play mode must read as they did before the run, whatever depths were used
  // for the single moves.
  EXPECT_EQ(app->settings.levelDepth, 3);
  EXPECT_EQ(app->game.playMode, PlayMode::ComputerOff);
  // The recorded squares are replayed on a fresh board. This shows that the moves are legal in
  // that order and that the record agrees with the board shown.
  GameBoard b = initialBoard();
  std::vector<int> squares;
  for (int k = 1; k <= 3; ++k) squares.push_back(app->game.moves.squareAt(k));
  ASSERT_TRUE(playMoveString(b, squares));
  EXPECT_EQ(b, app->game.board);
}

TEST_F(Commands, FileSystemGameSwitch) {
  platform.command(ids::kComputerOff);
  play("f5");
  int steps = 0;
  // The hook counts the steps, and three ticks must give exactly three. It refers to a local
  // variable, so it must not run after the test body has ended.
  app->hooks.fileGameStep = [&] { ++steps; };
  platform.command(ids::kFileSystemGame);
  EXPECT_EQ(app->game.fileGameActive, 1);
  // Starting a file game drops the f5 played before it.
  EXPECT_EQ(recorded(), 0);
  EXPECT_EQ(info(), "Starting a file game.\r\nWrite to: outmoves.txt.\r\nRead from: inmoves.txt");
  tick(3);
  EXPECT_EQ(steps, 3);
  // The same command switches the file game off again when one is active.
  platform.command(ids::kFileSystemGame);
  EXPECT_EQ(app->game.fileGameActive, 0);
  EXPECT_EQ(info(), "Ended File System Game");
  // Key S also ends it.
  platform.command(ids::kFileSystemGame);
  platform.key('S');
  EXPECT_EQ(app->game.fileGameActive, 0);
}

}  // namespace
}  // namespace vantel::testing
