// File "Open Game Database...": the file dialog, the filtered list of games,
// the chosen game loaded with its names and the move counter at its end,
// cancelling at either step, damaged files (a damaged GGF game reported and
// the others offered), and the command while the computer thinks.
#include "records/game_database.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/board/board_text.h"
#include "records/wthor.h"
#include "tests/records/records_test_util.h"
#include "tests/ui/ui_harness.h"
#include "ui/layout.h"

namespace vantel::testing {
namespace {

namespace fs = std::filesystem;

// The fixture is only read here. Tests that need a damaged file write their own copy into the
// test's folder, so the sample's counts and names stay fixed for the other tests.
const std::string kSample = std::string(VANTEL_FIXTURES_DIR) + "/wthor/sample_2017.wtb";

// Gives each test a folder of its own, named from the process id and the test's name, so that test
// processes running side by side do not touch each other's files.
class GameDatabaseCommand : public UiHarness {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vantel-db-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run with the same process id is removed first; otherwise its
    // files could mix with the new ones.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    UiHarness::SetUp();
    // With the computer off, a loaded position does not set it thinking, so the moves and the
    // board stay as the command left them.
    platform.command(ids::kComputerOff);
  }
  // The reverse of SetUp: the harness is taken down while the folder still exists, and the folder
  // is removed last.
  void TearDown() override {
    UiHarness::TearDown();
    fs::remove_all(dir_);
  }

  // Both answers are queued before the command because it asks for them while it runs, and callers
  // look at the result without a tick. The list answer is a filter text and a row counted among
  // the rows that filter leaves, or nullopt to cancel the list.
  void open(const std::string& path, HeadlessPlatform::ListChoiceAnswer answer) {
    platform.queueOpenFileAnswer(path);
    platform.queueListChoice(std::move(answer));
    platform.command(ids::kOpenGameDatabase);
  }

  // The board after all moves of a game.
  static GameBoard finalBoard(const WthorGame& g) {
    GameBoard b = initialBoard();
    // A square number is row times 8 plus column, both from 0: f5 is 37, which gives column 37 % 8
    // = 5 and row 37 / 8 = 4.
    for (int sq : g.moves) applyMove(sq % 8, sq / 8, b, nullptr);
    return b;
  }

  // Builds the same form as the harness's movesText(), such as "f5d6c3", so that a game read from
  // the file can be compared with the recorded line as a string.
  static std::string movesOf(const WthorGame& g) {
    std::string s;
    for (int sq : g.moves) s += squareName(sq);
    return s;
  }

  fs::path dir_;
};

// The filter is looked for as one run of characters anywhere in a row's search text. "MARC" finds
// "Tastet Marc" and "marcus", but "brian rose" finds nothing, because the words stand in the other
// order. Row 2 has an empty text, so it passes the empty filter and no other in this table.
TEST(ListChoice, FilterMatchesSearchTextsInAnyCase) {
  ListChoiceRequest r;
  r.rows = {{"a"}, {"b"}, {"c"}, {"d"}};
  r.searchTexts = {"Tastet Marc\nAntwerpen", "Rose Brian", "", "marcus"};  // row d has one too
  struct Case {
    const char* filter;
    std::vector<size_t> shown;
  };
  for (const Case& c : {Case{"", {0, 1, 2, 3}}, Case{"MARC", {0, 3}}, Case{"antw", {0}},
                        Case{"brian rose", {}}, Case{"e", {0, 1}}}) {
    EXPECT_EQ(listChoiceMatches(r, c.filter), c.shown) << c.filter;
  }
  r.searchTexts.resize(2);  // rows without a search text are always shown
  // Row 0 still has its text and does not match, row 1 matches, and rows 2 and 3 have no entry in
  // searchTexts any more, so they stay.
  EXPECT_EQ(listChoiceMatches(r, "rose"), (std::vector<size_t>{1, 2, 3}));
}

TEST_F(GameDatabaseCommand, FileMenuOffersIt) {
  const std::vector<MenuEntry> bar = menuBar();
  ASSERT_FALSE(bar.empty());
  // The item is looked up by its position, so an entry inserted above it in the File menu fails
  // this test.
  const std::vector<MenuEntry>& file = bar[0].children;
  ASSERT_GE(file.size(), 3u);
  EXPECT_EQ(file[2].text, "Open Game &Database...");
  EXPECT_EQ(file[2].id, ids::kOpenGameDatabase);
  EXPECT_TRUE(file[2].enabled);

  platform.command(ids::kOpenGameDatabase);  // the file dialog is cancelled
  ASSERT_EQ(platform.fileDialogs().size(), 1u);
  const FileDialogRequest& r = platform.fileDialogs().back();
  EXPECT_EQ(r.title, "Open Game Database");
  EXPECT_NE(r.pattern.find("*.wtb"), std::string::npos);
  EXPECT_NE(r.pattern.find("*.ggf"), std::string::npos);
  // Cancelling the file dialog must end the command before a list is put up.
  EXPECT_TRUE(platform.listChoices().empty());
}

TEST_F(GameDatabaseCommand, FilteredChoiceLoadsTheGameAtItsEnd) {
  const WthorReading sample = readWthorFile(kSample);
  ASSERT_TRUE(sample.ok());
  const WthorGame& rose = sample.games[27];
  ASSERT_EQ(rose.blackName, "Rose Brian");

  // Upper and lower case are mixed on purpose. One game passes the filter, so row 0 of the
  // filtered list is the game at index 27 of the file.
  open(kSample, {"ROSE b", 0});
  ASSERT_EQ(platform.listChoices().size(), 1u);
  const HeadlessPlatform::ListChoiceRecord& shown = platform.listChoices()[0];
  // The request carries the whole file; the filter narrows what is shown, not what is handed over.
  EXPECT_EQ(shown.request.rows.size(), sample.games.size());
  EXPECT_EQ(shown.request.columns[0], "No.");
  EXPECT_EQ(shown.request.rows[0],
            (std::vector<std::string>{"1", "2017", "Schotte Tom", "Reunes Nick", "40",
                                      "Antwerpen Open"}));
  EXPECT_EQ(shown.shown, std::vector<size_t>{27});

  EXPECT_EQ(movesText(), movesOf(rose));
  EXPECT_EQ(moveNumber(), 43);
  EXPECT_EQ(recorded(), 43);
  EXPECT_EQ(app->game.board, finalBoard(rose));
  // The model was compared above; this compares what was drawn on the canvas, which could be stale
  // if loading did not redraw.
  EXPECT_EQ(boardShown(), boardCells(finalBoard(rose)));
  EXPECT_EQ(app->game.startBoard, initialBoard());
  EXPECT_EQ(platform.panelText(ids::kBlackName), "Rose Brian");
  EXPECT_EQ(platform.panelText(ids::kWhiteName), "Lu Hsiu Joan");
  EXPECT_EQ(info(), "Game Loaded");
  // The title is compared exactly, including the blank after the path.
  EXPECT_EQ(platform.windowTitle(), "Vantel 3.5 Othello - " + kSample + " ");
  tick();  // the panel's refresh shows the counter (and, the game being over, the winner)
  EXPECT_EQ(platform.panelText(ids::kMoveCounter), "Move 43 of 43");
  EXPECT_EQ(info().find("BLACK WINS"), 0u) << info();

  // The game can be stepped through, and it is the last game loaded.
  platform.panelButton(ids::kToStartButton);
  EXPECT_EQ(moveNumber(), 0);
  // The new game empties the recorded line, so the moves that come back below must have been kept
  // apart from the game in play.
  platform.command(ids::kNewGame);
  EXPECT_EQ(recorded(), 0);
  platform.command(ids::kPasteLastLoaded);
  EXPECT_EQ(movesText(), movesOf(rose));

  // A tournament filter; the second game shown is taken.
  open(kSample, {"zottegem", 1});
  const HeadlessPlatform::ListChoiceRecord& zottegem = platform.listChoices().back();
  ASSERT_GE(zottegem.shown.size(), 2u);
  // Row 1 of the filtered list is translated through shown[1] to an index into the file's games.
  // Taking row 1 of the unfiltered list would load a different game whenever the filter hides rows
  // before it.
  EXPECT_EQ(movesText(), movesOf(sample.games[zottegem.shown[1]]));
  for (size_t i : zottegem.shown) EXPECT_EQ(sample.games[i].tournament, "Zottegem Open");
}

TEST_F(GameDatabaseCommand, CancelledListChangesNothing) {
  // A move is played first so that there is a game, a board and a name to lose.
  click("f5");
  ASSERT_TRUE(settle());
  const GameBoard before = app->game.board;
  const std::string black = platform.panelText(ids::kBlackName);
  open(kSample, {"", std::nullopt});
  EXPECT_EQ(platform.listChoices().size(), 1u);
  open(kSample, {"nobody at all", 0});  // nothing shown, nothing to pick
  EXPECT_TRUE(platform.listChoices().back().shown.empty());
  EXPECT_EQ(movesText(), "f5");
  EXPECT_EQ(app->game.board, before);
  EXPECT_EQ(platform.panelText(ids::kBlackName), black);
}

TEST_F(GameDatabaseCommand, DamagedFilesOfferTheirGoodGames) {
  std::ifstream in(kSample, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string cut = (dir_ / "cut.wtb").string();
  // Keeps the header, ten whole records of 68 bytes and 3 bytes of the eleventh. The temporary
  // stream closes at the end of this statement, so the file is complete before it is opened below.
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, kWthorHeaderBytes + 10 * 68 + 3);

  // The games the header counts past the cut are the damaged ones.
  const uint32_t counted = readWthorFile(kSample).header.gameCount;
  // Ensures that at least one counted game lies past the cut; the unsigned subtraction below would
  // wrap round if the count were under ten.
  ASSERT_GT(counted, 10u);
  const std::string damaged =
      std::to_string(counted - 10) + " of " + std::to_string(counted) + " games damaged";
  const std::string title = platform.windowTitle();
  // Rows count from 0, so row 9 is the tenth and last whole game.
  open(cut, {"", 9});
  ASSERT_EQ(platform.listChoices().size(), 1u);
  EXPECT_EQ(platform.listChoices()[0].shown.size(), 10u);
  EXPECT_EQ(platform.listChoices()[0].request.title,
            "Open Game Database - cut.wtb (" + damaged + ")");
  EXPECT_EQ(recorded(), static_cast<int>(readWthorFile(kSample).games[9].moves.size()));
  // The loaded game's message follows the damage report; the report was shown.
  EXPECT_EQ(info(), "Game Loaded");
  // The report has already been replaced in the box, so it is looked for among the texts the box
  // has held. Record 11 is the cut one, counted from 1; what follows its number is left open.
  bool reported = false;
  for (const std::string& text : platform.panelTextsOf(ids::kInfoBox))
    reported = reported || text.find(damaged + ": " + cut + ": record 11: ") == 0;
  EXPECT_TRUE(reported);
  // The count is said again with the loaded game, after the panel's refresh.
  tick();
  EXPECT_EQ(info(), "Game Loaded\r\ncut.wtb: " + damaged + ", left out");
  // More refreshes must neither wipe the line nor append the count a second time.
  tick(3);
  EXPECT_EQ(info(), "Game Loaded\r\ncut.wtb: " + damaged + ", left out");
  EXPECT_NE(platform.windowTitle(), title);

  // Nothing readable: the message, no list.
  const std::string junk = (dir_ / "junk.wtb").string();
  // These 14 bytes are fewer than the 16 a header needs, so reading stops before any record.
  std::ofstream(junk, std::ios::binary) << "not a database";
  platform.command(ids::kNewGame);
  open(junk, {"", 0});
  // Still the one list from the cut file: the unreadable file added none.
  EXPECT_EQ(platform.listChoices().size(), 1u);
  EXPECT_EQ(info().find(junk + ": shorter than the 16-byte header"), 0u) << info();
  EXPECT_EQ(recorded(), 0);
}

TEST_F(GameDatabaseCommand, DamagedGgfGameIsReportedAndTheOthersOffered) {
  std::vector<std::vector<int>> squares;
  std::vector<std::string> names;
  const std::string path = (dir_ / "four.ggf").string();
  std::ofstream(path, std::ios::binary)
      << testing_records::ggfFileWithIllegalThirdGame(squares, names);

  open(path, {"", 2});  // the third game offered: the file's fourth
  ASSERT_EQ(platform.listChoices().size(), 1u);
  const ListChoiceRequest& shown = platform.listChoices()[0].request;
  ASSERT_EQ(shown.rows.size(), 3u);
  EXPECT_EQ(shown.rows[0][0], "1");
  EXPECT_EQ(shown.rows[1][0], "2");
  // The number column keeps the game's place in the file, so it jumps from 2 to 4 where the
  // damaged game was left out.
  EXPECT_EQ(shown.rows[2][0], "4");
  EXPECT_EQ(shown.rows[2][2], names[3]);
  // The helper fills squares and names for the games by file order, so the third row offered is
  // index 3 here, not 2.
  EXPECT_EQ(movesText(), testing_records::movesText(squares[3]));
  EXPECT_EQ(info(), "Game Loaded");
  bool reported = false;
  for (const std::string& text : platform.panelTextsOf(ids::kInfoBox))
    reported = reported || text == "1 of 4 games damaged: " + path +
                                       ": GGF game 3: move 1 (B[a1]): a1 is not a legal move "
                                       "for Black";
  EXPECT_TRUE(reported);
  EXPECT_EQ(platform.listChoices()[0].request.title,
            "Open Game Database - four.ggf (1 of 4 games damaged)");
  tick();
  EXPECT_EQ(info(), "Game Loaded\r\nfour.ggf: 1 of 4 games damaged, left out");
}

TEST(GameDatabaseDamage, OneLineNamesTheFirstFaultsAndCountsTheRest) {
  GameDatabase db;
  EXPECT_EQ(databaseDamageText(db), "");
  db.errors = {"a.ggf: GGF game 3: bad"};
  EXPECT_EQ(databaseDamageText(db), "a.ggf: GGF game 3: bad");
  db.errors.push_back("a.ggf: GGF game 7: worse");
  EXPECT_EQ(databaseDamageText(db), "a.ggf: GGF game 3: bad; a.ggf: GGF game 7: worse");
  // Adds the games 8 to 107, a hundred faults on top of the two above, which is far more than the
  // bounded line can hold.
  for (int n = 8; n < 108; ++n)
    db.errors.push_back("a.ggf: GGF game " + std::to_string(n) + ": bad");
  const std::string text = databaseDamageText(db);
  EXPECT_LT(text.size(), 300u);
  EXPECT_EQ(text.rfind("a.ggf: GGF game 3: bad; a.ggf: GGF game 7: worse; ", 0), 0u) << text;
  const size_t more = text.rfind("; and ");
  ASSERT_NE(more, std::string::npos) << text;
  // Every fault is either shown or counted.
  size_t shownFaults = 0;
  // Each fault contains "GGF game" once, so counting that text counts the faults written out. With
  // 5 of the 102 written out, the line would have to end in "; and 97 more".
  for (size_t at = text.find("GGF game"); at != std::string::npos;
       at = text.find("GGF game", at + 1))
    ++shownFaults;
  EXPECT_EQ(text.substr(more), "; and " + std::to_string(db.errors.size() - shownFaults) + " more");
}

TEST_F(GameDatabaseCommand, StopsTheComputerBeforeLoading) {
  GameBoard b = initialBoard();
  ASSERT_TRUE(playMoveString(b, *parseMoveString("f5d6c3d3c4")));
  startFrom(boardToObf(b));
  platform.command(ids::kSolvePerfect);  // an exact solve of 55 empties: busy until stopped
  // Proves that a search is really running when the file is opened; without this the test could
  // pass with nothing to stop.
  ASSERT_EQ(app->game.thinking, 1);

  open(kSample, {"", 0});
  EXPECT_EQ(app->game.thinking, 0);
  const WthorGame first = readWthorFile(kSample).games[0];
  EXPECT_EQ(movesText(), movesOf(first));
  // Nothing of the stopped search lands on the loaded game.
  platform.command(ids::kComputerOff);
  // Gives a late result of the stopped search the chance to arrive before the moves and the board
  // are compared again.
  ASSERT_TRUE(settle());
  EXPECT_EQ(movesText(), movesOf(first));
  EXPECT_EQ(app->game.board, finalBoard(first));
}

}  // namespace
}  // namespace vantel::testing
