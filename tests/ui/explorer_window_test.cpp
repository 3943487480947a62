// Game "Explorer": the window's move table and game list follow the position
// on the board (moves, navigation, pasted, set-up and new games, the board's
// orientation) and equal both the index's tables and a plain replay of the
// folder's games; activating a move plays it, activating a game loads it at
// the move where it reached the position; a damaged folder is reported
// without a crash; Cancel leaves no index and no thread behind.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "records/game_database.h"
#include "tests/records/explorer_test_util.h"
#include "tests/ui/ui_harness.h"
#include "ui/explorer.h"

namespace vantel::testing {
namespace {

namespace fs = std::filesystem;
using testing_explorer::plainCount;

class ExplorerWindow : public UiHarness {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vantel-explorer-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    folder_ = (dir_ / "db").string();
    cache_ = (dir_ / "cache").string();
    UiHarness::SetUp();
    app->explorerCacheFolder = cache_;
    app->preferencesPath = (dir_ / "preferences.txt").string();
    platform.command(ids::kComputerOff);
  }
  void TearDown() override {
    UiHarness::TearDown();
    fs::remove_all(dir_);
  }

  // Ticks, with short real pauses, until the build has finished; false
  // after 60 s.
  bool waitForBuild() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (app->explorerBuilding()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      tick();
    }
    tick();
    return true;
  }

  void openExplorer() {
    platform.queueFolderAnswer(folder_);
    platform.command(ids::kExplorer);
    ASSERT_TRUE(waitForBuild());
    ASSERT_NE(app->explorerIndex(), nullptr) << status();
  }

  std::string status() { return platform.explorer() ? platform.explorer()->status : "(closed)"; }
  std::vector<std::vector<std::string>> movesShown() {
    return HeadlessPlatform::tableCells(platform.explorer()->moves);
  }
  std::vector<std::vector<std::string>> gamesShown() {
    return HeadlessPlatform::tableCells(platform.explorer()->games);
  }

  // The window shows the index's tables for the board, and the moves and
  // games of a plain replay of the folder.
  void expectTablesOfBoard(const std::string& where) {
    SCOPED_TRACE(where);
    tick();
    const GameBoard& board = app->game.board;
    const OpeningIndex& index = *app->explorerIndex();
    const std::vector<ExplorerMove> expected = index.moves(board);
    const auto shown = movesShown();
    ASSERT_EQ(shown.size(), expected.size());
    ASSERT_FALSE(shown.empty());
    const testing_explorer::PlainCount plain = plainCount(folder_, board);
    ASSERT_EQ(plain.moves.size(), shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i][0], squareName(expected[i].square));
      EXPECT_EQ(shown[i][1], std::to_string(expected[i].games));
      EXPECT_EQ(shown[i][3], std::to_string(expected[i].draws));
      auto it = plain.moves.find(expected[i].square);
      ASSERT_NE(it, plain.moves.end()) << shown[i][0];
      EXPECT_EQ(it->second.games, expected[i].games);
      EXPECT_EQ(it->second.blackWins, expected[i].blackWins);
      EXPECT_EQ(it->second.blackDiscSum, expected[i].blackDiscSum);
    }
    const auto games = gamesShown();
    ASSERT_EQ(games.size(), plain.games.size());
    for (size_t i = 0; i < games.size(); ++i)
      EXPECT_EQ(games[i][0], std::to_string(plain.games[i]));
  }

  size_t rowOfMove(const std::string& move) {
    const auto shown = movesShown();
    for (size_t i = 0; i < shown.size(); ++i)
      if (shown[i][0] == move) return i;
    ADD_FAILURE() << move << " is not in the table";
    return 0;
  }

  void pasteMoves(const std::string& text) {
    platform.setClipboard(text);
    platform.command(ids::kPasteMoveList);
    tick();
  }

  fs::path dir_;
  std::string folder_;
  std::string cache_;
};

TEST_F(ExplorerWindow, FollowsMovesNavigationPastesSetUpAndOrientation) {
  testing_explorer::makeFolder(folder_);
  openExplorer();
  EXPECT_TRUE(platform.menuChecked(ids::kExplorer));
  EXPECT_EQ(app->preferences.get(kExplorerFolderKey), folder_);
  expectTablesOfBoard("start");
  // The start position's own symmetries make the four first moves one line.
  ASSERT_EQ(movesShown().size(), 1u);
  EXPECT_EQ(movesShown()[0][0], "d3");

  click("f5");
  settle();
  expectTablesOfBoard("after f5");
  // Activating a row plays its move as a click on the board.
  platform.explorerAction(ExplorerAction::PlayMove, rowOfMove("d6"));
  settle();
  EXPECT_EQ(movesText(), "f5d6");
  expectTablesOfBoard("after f5d6");

  platform.panelButton(ids::kBackButton);
  expectTablesOfBoard("back to f5");
  const auto afterF5 = movesShown();
  platform.panelButton(ids::kForwardButton);
  expectTablesOfBoard("forward to f5d6");
  platform.panelButton(ids::kToStartButton);
  expectTablesOfBoard("first");
  platform.panelButton(ids::kToEndButton);
  expectTablesOfBoard("last");

  // Each turn of the board: the moves are named as its coordinates name
  // them, so the table stays that of the game's position.
  platform.panelButton(ids::kBackButton);
  for (int turn = 1; turn <= 4; ++turn) {
    platform.command(ids::kBoardOrientation);
    expectTablesOfBoard("orientation " + std::to_string(app->settings.boardOrientation));
    EXPECT_EQ(movesShown(), afterF5);
  }

  // A pasted game reflected in the diagonal (f5d6 turned): the table is
  // the reflected one, in the pasted game's orientation.
  pasteMoves("e6f4");
  expectTablesOfBoard("pasted e6f4");
  pasteMoves("f5d6c3d3c4");
  expectTablesOfBoard("pasted f5d6c3d3c4");
  pasteMoves("f5d6c4d3c3");
  expectTablesOfBoard("its transposition");

  // Setting the board up shows nothing until it is done.
  platform.command(ids::kSetupBoard);
  tick();
  EXPECT_TRUE(movesShown().empty());
  EXPECT_NE(status().find("set up"), std::string::npos) << status();
  platform.explorerAction(ExplorerAction::PlayMove, 0);  // nothing to play
  platform.command(ids::kSetupBoard);
  expectTablesOfBoard("after the set-up");

  platform.command(ids::kNewGame);
  settle();
  expectTablesOfBoard("new game");

  // Closed from the menu, opened again from the kept folder without asking.
  platform.command(ids::kExplorer);
  EXPECT_FALSE(platform.explorer().has_value());
  EXPECT_FALSE(platform.menuChecked(ids::kExplorer));
  const size_t asked = platform.folderDialogs().size();
  platform.command(ids::kExplorer);
  ASSERT_TRUE(waitForBuild());
  EXPECT_EQ(platform.folderDialogs().size(), asked);
  expectTablesOfBoard("opened again");
  // Closed by its own close button: the menu's mark follows.
  platform.explorerAction(ExplorerAction::Closed);
  EXPECT_FALSE(app->explorerOpen());
  EXPECT_FALSE(platform.menuChecked(ids::kExplorer));
}

TEST_F(ExplorerWindow, TheFolderComesFromThePreferencesAndTheIndexFromTheCache) {
  testing_explorer::makeFolder(folder_);
  openExplorer();
  platform.command(ids::kExplorer);
  ASSERT_FALSE(fs::is_empty(cache_));
  // A new window with the same preferences: no question, the kept index.
  app.reset();
  app = std::make_unique<App>(platform);
  app->explorerCacheFolder = cache_;
  app->preferencesPath = (dir_ / "preferences.txt").string();
  ASSERT_TRUE(app->preferences.load(app->preferencesPath));
  ASSERT_TRUE(app->openWindow());
  const size_t asked = platform.folderDialogs().size();
  platform.command(ids::kExplorer);
  ASSERT_TRUE(waitForBuild());
  EXPECT_EQ(platform.folderDialogs().size(), asked);
  ASSERT_NE(app->explorerIndex(), nullptr) << status();
  expectTablesOfBoard("from the kept index");
}

TEST_F(ExplorerWindow, OpeningAGameLoadsItAtTheMoveTurnedAsTheBoard) {
  testing_explorer::makeFolder(folder_);
  openExplorer();
  // f5d6c3 reflected in the diagonal: most games reached it the other way.
  pasteMoves("e6f4c3");
  const GameBoard position = app->game.board;
  const auto games = gamesShown();
  ASSERT_GE(games.size(), 2u);
  const size_t row = games.size() / 2;
  const std::string number = games[row][0];
  const ExplorerGame chosen =
      app->explorerIndex()->game(app->explorerIndex()->games(position)[row]);
  ASSERT_EQ(std::to_string(chosen.number), number);

  platform.explorerAction(ExplorerAction::OpenGame, row);
  tick();
  EXPECT_EQ(moveNumber(), 3);
  EXPECT_EQ(recorded(), static_cast<int>(chosen.moves.size()));
  EXPECT_EQ(app->game.board, position);
  EXPECT_EQ(app->game.blackName.str(), nameOrUnknown(chosen.blackName));
  EXPECT_EQ(app->game.whiteName.str(), nameOrUnknown(chosen.whiteName));
  EXPECT_NE(app->windowTitle().find("db"), std::string::npos) << app->windowTitle();
  // Its end is the game's own end, turned the same way.
  GameBoard end = initialBoard();
  for (int k = 1; k <= recorded(); ++k) {
    const int sq = app->game.moves.squareAt(k);
    ASSERT_EQ(applyMove(sq % 8, sq / 8, end, nullptr), 1) << k;
  }
  EXPECT_EQ(countDiscs(end).black, chosen.blackDiscs);
  expectTablesOfBoard("the loaded game at the move");

  // A game of our own, looked at three moves in: the game opened there
  // replaces it, and Restore Replaced Game has it back when moves were lost.
  pasteMoves("f5d6c3d3c4f4f6f3e6e7");
  platform.panelButton(ids::kToStartButton);
  for (int i = 0; i < 3; ++i) platform.panelButton(ids::kForwardButton);
  tick();
  const MoveList ours = app->game.moves;
  platform.explorerAction(ExplorerAction::OpenGame, 0);
  tick();
  EXPECT_EQ(moveNumber(), 3);
  bool lost = false;
  for (int k = 1; k <= 10; ++k) lost |= app->game.moves.squareAt(k) != ours.squareAt(k);
  EXPECT_EQ(app->hasReplacedGame(), lost);
  if (lost) {
    platform.command(ids::kRestoreReplacedGame);
    EXPECT_EQ(movesText(), "f5d6c3d3c4f4f6f3e6e7");
  }
}

TEST_F(ExplorerWindow, DamagedFilesAndFoldersAreReportedWithoutACrash) {
  testing_explorer::makeFolder(folder_);
  // One file cut in the middle of a game, one with a bad header.
  const std::string whole = testing_explorer::wthorFile(testing_explorer::randomGames(7, 40), 1995);
  testing_records::writeBytes(folder_ + "/cut_1995.wtb", whole.substr(0, whole.size() - 30));
  testing_records::writeBytes(folder_ + "/bad_1996.wtb", std::string(10, '\x7f'));
  openExplorer();
  EXPECT_FALSE(app->explorerIndex()->damage().empty());
  EXPECT_NE(info().find("cut_1995.wtb"), std::string::npos) << info();
  EXPECT_NE(info().find("bad_1996.wtb"), std::string::npos) << info();
  EXPECT_NE(status().find("damaged"), std::string::npos) << status();
  expectTablesOfBoard("the good games");

  // A folder without game files: said, no index, nothing shown.
  const std::string empty = (dir_ / "empty").string();
  fs::create_directories(empty);
  platform.queueFolderAnswer(empty);
  platform.explorerAction(ExplorerAction::ChooseFolder);
  ASSERT_TRUE(waitForBuild());
  EXPECT_EQ(app->explorerIndex(), nullptr);
  EXPECT_TRUE(movesShown().empty());
  EXPECT_NE(status().find("No index"), std::string::npos) << status();
  // A damaged kept index is built again, never trusted.
  platform.queueFolderAnswer(folder_);
  platform.explorerAction(ExplorerAction::ChooseFolder);
  ASSERT_TRUE(waitForBuild());
  for (const auto& entry : fs::directory_iterator(cache_)) {
    std::string bytes = testing_records::readBytes(entry.path().string());
    bytes[bytes.size() / 2] ^= 0x55;
    testing_records::writeBytes(entry.path().string(), bytes);
  }
  platform.queueFolderAnswer(folder_);
  platform.explorerAction(ExplorerAction::ChooseFolder);
  ASSERT_TRUE(waitForBuild());
  ASSERT_NE(app->explorerIndex(), nullptr) << status();
  expectTablesOfBoard("built again");
}

TEST_F(ExplorerWindow, CancelLeavesNoIndexAndNoThread) {
  // Enough games that the build is still running when Cancel comes.
  fs::create_directories(folder_);
  const std::string file =
      testing_explorer::wthorFile(testing_explorer::randomGames(3, 1000), 2000);
  for (int i = 0; i < 30; ++i)
    testing_records::writeBytes(folder_ + "/part_" + std::to_string(10 + i) + ".wtb", file);
  platform.queueFolderAnswer(folder_);
  platform.command(ids::kExplorer);
  ASSERT_TRUE(app->explorerBuilding());
  ASSERT_TRUE(platform.explorer().has_value());
  EXPECT_GE(platform.explorer()->progressPercent, 0);
  platform.explorerAction(ExplorerAction::CancelBuild);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(waitForBuild());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(app->explorerIndex(), nullptr);
  EXPECT_TRUE(!fs::exists(cache_) || fs::is_empty(cache_));
  EXPECT_NE(status().find("cancelled"), std::string::npos) << status();
  EXPECT_EQ(platform.explorer()->progressPercent, -1);
  // Closing the window during a build cancels it too, and so does the end
  // of the program: neither leaves an index.
  platform.queueFolderAnswer(folder_);
  platform.explorerAction(ExplorerAction::ChooseFolder);
  ASSERT_TRUE(app->explorerBuilding());
  platform.explorerAction(ExplorerAction::Closed);
  ASSERT_TRUE(waitForBuild());
  EXPECT_TRUE(!fs::exists(cache_) || fs::is_empty(cache_));
  platform.command(ids::kExplorer);
  ASSERT_TRUE(app->explorerBuilding());
  app.reset();
  EXPECT_TRUE(!fs::exists(cache_) || fs::is_empty(cache_));
}

}  // namespace
}  // namespace vantel::testing
