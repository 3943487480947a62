// GGF games in the window: Export and Import by the chosen file's extension
// (the dialogs offer both file types), Paste of GGF text with a set-up start
// board, and bad GGF input that leaves the current game alone.
#include <filesystem>
#include <fstream>
#include <string>

#include "records/ggf.h"
#include "tests/ui/ui_harness.h"

namespace vantel::testing {
namespace {

namespace fs = std::filesystem;

class GgfWindow : public UiHarness {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vantel-ggf-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    oldDir_ = fs::current_path();
    fs::current_path(dir_);
    UiHarness::SetUp();
    app->settingsPath = (dir_ / "defaults.dat").string();
    platform.command(ids::kComputerOff);
  }
  void TearDown() override {
    UiHarness::TearDown();
    fs::current_path(oldDir_);
    fs::remove_all(dir_);
  }
  void play(const std::string& line) {
    for (size_t i = 0; i + 1 < line.size(); i += 2) click(line.substr(i, 2));
    ASSERT_EQ(movesText(), line);
  }
  fs::path dir_, oldDir_;
};

// White must pass at once on this set-up board; Black's a3 ends the game.
//   a1 black, b1 white, c1 white, a2 white; Black to move.
std::string setUpGameText() {
  std::string squares(64, '-');
  squares[0] = '*';
  squares[1] = 'O';
  squares[2] = 'O';
  squares[8] = 'O';
  return "(;GM[Othello]PB[Setter]PW[Solver]BO[8 " + squares + " *]B[d1]W[PA]B[a3];)";
}

TEST_F(GgfWindow, ExportAndImportChooseTheFormatByExtension) {
  play("f5d6c3d3c4f4");
  const std::string path = (dir_ / "game.GGF").string();
  platform.queueSaveFileAnswer(path);
  platform.command(ids::kExportTranscript);
  const FileDialogRequest& save = platform.fileDialogs().back();
  EXPECT_EQ(save.pattern, "*.txt");
  ASSERT_EQ(save.moreFilters.size(), 1u);
  EXPECT_EQ(save.moreFilters[0].second, "*.ggf");
  GgfReading written = readGgfFile(path);
  ASSERT_TRUE(written.ok()) << written.error;
  EXPECT_EQ(written.games[0].moves.size(), 6u);

  platform.command(ids::kNewGame);
  platform.queueOpenFileAnswer(path);
  platform.command(ids::kImportTranscript);
  EXPECT_EQ(platform.fileDialogs().back().moreFilters.size(), 1u);
  EXPECT_EQ(info(), "GGF Game Read Successful.");
  EXPECT_EQ(movesText(), "f5d6c3d3c4f4");
  EXPECT_EQ(moveNumber(), 0);
  EXPECT_EQ(app->game.board, initialBoard());
}

TEST_F(GgfWindow, PastedSetUpGameStartsFromItsBoardAndExportsBack) {
  platform.setClipboard(setUpGameText());
  platform.command(ids::kPasteTranscript);
  EXPECT_EQ(info(), "GGF Game Read Successful. #1");
  EXPECT_EQ(movesText(), "d1a3");
  EXPECT_EQ(moveNumber(), 0);
  GgfGame game = readGgfText(setUpGameText()).games[0];
  EXPECT_EQ(app->game.board, game.start);
  EXPECT_EQ(boardShown(), boardCells(game.start));
  // Stepping to the end shows the game's final board (the pass is implied).
  platform.panelButton(ids::kToEndButton);
  EXPECT_EQ(moveNumber(), 2);
  EXPECT_EQ(boardCells(app->game.board), boardCells(ggfFinalBoard(game)));

  // Exported again, the file holds the same start and moves with the pass.
  const std::string path = (dir_ / "setup.ggf").string();
  platform.queueSaveFileAnswer(path);
  platform.command(ids::kExportTranscript);
  GgfReading back = readGgfFile(path);
  ASSERT_TRUE(back.ok()) << back.error;
  EXPECT_EQ(back.games[0].start, game.start);
  EXPECT_EQ(back.games[0].moves.size(), 3u);
  EXPECT_TRUE(back.games[0].moves[1].isPass());
  EXPECT_EQ(back.games[0].result, ggfResultText(ggfFinalBoard(game)));
}

TEST_F(GgfWindow, BadGgfInputLeavesTheGameAlone) {
  play("f5d6c3");
  platform.panelButton(ids::kBackButton);
  const GameBoard shown = app->game.board;
  platform.setPanelText(ids::kBlackName, "Keeper");
  for (const char* text : {"(;GM[Othello]B[f5]W[a1];)", "(;GM[Othello]B[f5]", "(;BO[9 x];)"}) {
    SCOPED_TRACE(text);
    platform.setClipboard(std::string(text));
    platform.command(ids::kPasteTranscript);
    EXPECT_EQ(info().rfind("GGF text not read: GGF game 1: ", 0), 0u) << info();
    EXPECT_EQ(movesText(), "f5d6c3");
    EXPECT_EQ(moveNumber(), 2);
    EXPECT_EQ(app->game.board, shown);
  }
  const std::string path = (dir_ / "bad.ggf").string();
  std::ofstream(path) << "(;GM[Othello]B[f5]W[d6]B[h8];)";
  platform.queueOpenFileAnswer(path);
  platform.command(ids::kImportTranscript);
  EXPECT_EQ(info(),
            "GGF file not read: GGF game 1: move 3 (B[h8]): h8 is not a legal move for Black");
  EXPECT_EQ(movesText(), "f5d6c3");
  EXPECT_EQ(moveNumber(), 2);
  EXPECT_EQ(app->game.board, shown);
  EXPECT_EQ(platform.panelText(ids::kBlackName), "Keeper");
}

}  // namespace
}  // namespace vantel::testing
