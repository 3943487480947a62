// Options "Show Move Values" in the window: every legal move's square shows
// its value (exact ones against the plain solver, searched ones at the
// level's depth), scaled with the board; a move or a step through the game
// stops and clears them, and the option is kept in the preferences.
#include "ui/move_values.h"

#include <unistd.h>

#include <filesystem>
#include <map>

#include "records/preferences.h"
#include "tests/analysis/analysis_test_support.h"
#include "tests/ui/ui_harness.h"

namespace vantel {
namespace {

using testing::UiHarness;

// A tournament game (the first game of the WTHOR sample).
const char* kGame =
    "f5d6c3d3c4f4e3f3g4g5f6d2e6b5h4e7f7g6h5c5d8h3f2e2d7g3c1f1d1h6c2c8b8e8f8g7b6c6a5g2c7b7b4a7g8"
    "h8a8h7a6b3a4e1h1h2g1a3a2b1b2a1";

class MoveValuesWindow : public UiHarness {
 protected:
  void SetUp() override {
    UiHarness::SetUp();
    app->computerOff();
    app->settings.levelDepth = 4;
    app->settings.endgameDepth = 12;
    app->settings.timeDependent = 0;
  }
  // The game's first `count` moves, shown at the last of them.
  void playOpening(int count) {
    const auto squares = parseMoveString(kGame);
    ASSERT_TRUE(squares);
    std::vector<int> moves(squares->begin(), squares->begin() + count);
    GameBoard board = initialBoard();
    ASSERT_TRUE(playMoveString(board, moves, &app->game.moves));
    app->game.board = board;
    app->redrawBoard(app->game.board);
  }
  bool valuesComplete() {
    return tickUntil([&] {
      return app->game.thinking == 0 && app->moveValues().complete &&
             app->moveValues().board == app->game.board;
    });
  }
  // The labels of the board's last drawing, by square (orientation 0).
  std::map<int, RecordingCanvas::Label> labelsBySquare(int percent = 100) {
    platform.canvas().clear();
    app->redrawBoard(app->game.board);
    const BoardGeometry g = boardGeometry(percent);
    std::map<int, RecordingCanvas::Label> out;
    for (const auto& label : platform.canvas().labels()) {
      const int i = (label.rect.left - g.cellsLeft) / g.cell;
      const int j = (label.rect.top - g.cellsTop) / g.cell;
      EXPECT_EQ(label.rect.left, g.cellX(i) + g.gridLine) << label.text;
      EXPECT_EQ(label.rect.right, g.cellX(i + 1)) << label.text;
      EXPECT_EQ(label.rect.bottom, g.cellY(j + 1)) << label.text;
      EXPECT_EQ(label.style.pixelHeight, scaled(13, percent));
      EXPECT_TRUE(out.emplace(j * 8 + i, label).second) << "two labels on one square";
    }
    return out;
  }
};

TEST(MoveValuesText, SaysTheDepthItsConfidenceOrTheExactSolve) {
  MoveValuesShown shown;
  shown.board = initialBoard();
  shown.values.push_back(MoveValue{19, 0.0, false, 6, 87});
  EXPECT_EQ(moveValuesDepthText(shown), "Move values: searching...");
  shown.depth = 6;
  shown.selectivity = 87;
  EXPECT_EQ(moveValuesDepthText(shown), "Move values: depth 6@87%");
  shown.selectivity = 100;
  EXPECT_EQ(moveValuesDepthText(shown), "Move values: depth 6");
  shown.exact = true;
  EXPECT_EQ(moveValuesDepthText(shown), "Move values: exact (60 empties)");
}

TEST_F(MoveValuesWindow, ExactValuesOfEveryMoveAgreeWithThePlainSolver) {
  playOpening(50);  // ten empties, within the level's endgame reach
  const GameBoard board = app->game.board;
  platform.key('H');
  EXPECT_TRUE(platform.menuChecked(ids::kShowMoveValues));
  ASSERT_TRUE(valuesComplete());
  const std::vector<int> legal = legalMovesOf(board);
  ASSERT_GE(legal.size(), 2u);
  ASSERT_EQ(app->moveValues().values.size(), legal.size());
  EXPECT_TRUE(app->moveValues().exact);
  EXPECT_NE(info().find("Move values: exact (10 empties)"), std::string::npos) << info();

  for (int percent : {100, 200}) {
    if (percent != 100) app->setBoardScale(percent);
    const auto labels = labelsBySquare(percent);
    ASSERT_EQ(labels.size(), legal.size()) << percent;
    int best = -100;
    for (int square : legal)
      best = std::max(best, analysistest::independentMoveValue(board, square));
    for (int square : legal) {
      const auto it = labels.find(square);
      ASSERT_NE(it, labels.end()) << squareName(square);
      const int value = analysistest::independentMoveValue(board, square);
      EXPECT_EQ(it->second.text, moveValueText(value)) << squareName(square);
      EXPECT_TRUE(it->second.style.bold) << squareName(square);
      EXPECT_EQ(it->second.colour == 0xFFE040, value == best) << squareName(square);
    }
  }
}

TEST_F(MoveValuesWindow, SearchedValuesReachTheLevelsDepthAndStayPlain) {
  platform.key('H');
  ASSERT_TRUE(valuesComplete());
  EXPECT_FALSE(app->moveValues().exact);
  EXPECT_EQ(app->moveValues().depth, 4);
  EXPECT_NE(info().find("Move values: depth 4"), std::string::npos) << info();
  const auto labels = labelsBySquare();
  ASSERT_EQ(labels.size(), 4u);  // d3, c4, f5, e6
  for (const auto& [square, label] : labels) {
    EXPECT_FALSE(label.style.bold) << squareName(square);
    EXPECT_NE(isLegalMove(square % 8, square / 8, app->game.board, kBlack), 0);
    // The start position is symmetric: every move has the same value.
    EXPECT_EQ(label.text, labels.begin()->second.text);
    EXPECT_EQ(label.colour, 0xFFE040u);
  }
  // Nothing more is started for the position.
  const int threads = platform.threadsStarted();
  tick(10);
  EXPECT_EQ(platform.threadsStarted(), threads);

  // Turning the option off takes them away.
  platform.key('H');
  EXPECT_FALSE(platform.menuChecked(ids::kShowMoveValues));
  EXPECT_TRUE(labelsBySquare().empty());
}

TEST_F(MoveValuesWindow, AMoveOrAStepBackStopsAndClearsThem) {
  // Deep enough that the values are still being worked out when the person
  // moves.
  app->settings.levelDepth = 40;
  playOpening(10);
  platform.key('H');
  ASSERT_TRUE(tickUntil([&] { return !app->moveValues().empty(); }));
  ASSERT_EQ(app->game.thinking, 1);
  ASSERT_EQ(app->game.thinkKind, ThinkKind::MoveValues);
  const GameBoard before = app->game.board;
  const int move = legalMovesOf(before).front();
  click(move);
  EXPECT_EQ(moveNumber(), 11);
  EXPECT_EQ(app->game.thinking, 0);  // the values job ended before the move
  EXPECT_TRUE(app->moveValues().empty());
  EXPECT_TRUE(labelsBySquare().empty());

  // The next position's values start; a step back stops them too, and the
  // values shown are always those of the position on the board.
  ASSERT_TRUE(tickUntil([&] { return !app->moveValues().empty(); }));
  EXPECT_EQ(app->moveValues().board, app->game.board);
  app->stepBack();
  EXPECT_EQ(moveNumber(), 10);
  EXPECT_TRUE(labelsBySquare().empty());
  ASSERT_TRUE(
      tickUntil([&] { return !app->moveValues().empty() && app->moveValues().board == before; }));
  EXPECT_FALSE(labelsBySquare().empty());

  // A command that needs the engine is not refused: the values give way,
  // and the tick resumes them.
  ASSERT_EQ(app->game.thinkKind, ThinkKind::MoveValues);
  ASSERT_NE(app->settings.ttSizeIndex, 0);
  platform.command(ids::kTableSizeFirst);
  EXPECT_EQ(app->settings.ttSizeIndex, 0);
  ASSERT_TRUE(tickUntil([&] { return app->game.thinking != 0; }));
  EXPECT_EQ(app->game.thinkKind, ThinkKind::MoveValues);

  // The stop key ends them for the position: nothing restarts.
  platform.key('S');
  EXPECT_EQ(app->game.thinking, 0);
  const int threads = platform.threadsStarted();
  tick(10);
  EXPECT_EQ(platform.threadsStarted(), threads);
  EXPECT_FALSE(labelsBySquare().empty());
}

TEST_F(MoveValuesWindow, AnalysisGoesPastTheLevelsDepthAndALevelChangeResumes) {
  app->settings.levelDepth = 2;
  platform.key('H');
  ASSERT_TRUE(valuesComplete());
  EXPECT_EQ(app->moveValues().depth, 2);
  // A deeper level goes on from the values shown.
  platform.command(ids::kLevelFirst + 2);  // 3 ply
  ASSERT_TRUE(valuesComplete());
  EXPECT_EQ(app->moveValues().depth, 3);
  // The window's analysis searches on past the level until stopped.
  platform.command(ids::kComputerAnalyzes);
  ASSERT_TRUE(tickUntil([&] { return app->moveValues().depth >= 5; }));
  EXPECT_EQ(app->game.thinkKind, ThinkKind::MoveValues);
  EXPECT_EQ(app->game.markedSquare, -1);  // no analysis of its own
  platform.command(ids::kComputerOff);
  ASSERT_TRUE(settle());
  EXPECT_GE(app->moveValues().depth, 5);
  EXPECT_FALSE(labelsBySquare().empty());
}

TEST_F(MoveValuesWindow, TheComputersTurnShowsNoValues) {
  app->setPlayMode(PlayMode::ComputerWhite);
  platform.key('H');
  ASSERT_TRUE(valuesComplete());
  click("f5");
  // White, the computer, replies; the person's values come back after it.
  ASSERT_TRUE(tickUntil([&] { return moveNumber() == 2; }));
  ASSERT_TRUE(valuesComplete());
  EXPECT_EQ(app->moveValues().board.sideToMove(), kBlack);
  EXPECT_FALSE(labelsBySquare().empty());
}

TEST_F(MoveValuesWindow, TheOptionIsKeptInThePreferences) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("vantel-move-values-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / kPreferencesFileName).string();
  app->preferencesPath = path;
  platform.command(ids::kShowMoveValues);
  EXPECT_TRUE(app->moveValuesShown());

  Preferences read;
  ASSERT_TRUE(read.load(path));
  EXPECT_TRUE(read.getBool("show_move_values", false));
  app.reset();
  app = std::make_unique<App>(platform);
  app->engine().table.allocateTable(0);
  app->preferencesPath = path;
  ASSERT_TRUE(app->preferences.load(path));
  ASSERT_TRUE(app->openWindow());
  EXPECT_TRUE(platform.menuChecked(ids::kShowMoveValues));
  platform.command(ids::kShowMoveValues);
  ASSERT_TRUE(read.load(path));
  EXPECT_FALSE(read.getBool("show_move_values", true));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vantel
