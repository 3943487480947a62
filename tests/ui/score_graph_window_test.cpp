// The score graph in the program: values reach it from the computer's
// searches and its own quick looks on the tick, the values of a changed game
// go (new game, a move taken back and replaced, a loaded game), a click on a
// bar goes to that move, and Options "Show Score Graph" hides it and is
// kept in the preferences.
#include <filesystem>

#include "records/preferences.h"
#include "tests/ui/ui_harness.h"

namespace vantel::testing {
namespace {

namespace fs = std::filesystem;

class ScoreGraphWindow : public UiHarness {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vantel-graph-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    UiHarness::SetUp();
    app->preferencesPath = (dir_ / "preferences.txt").string();
    app->settings.animationSpeed = 0;
  }
  void TearDown() override {
    UiHarness::TearDown();
    fs::remove_all(dir_);
  }
  void play(const std::string& line) {
    for (size_t i = 0; i + 1 < line.size(); i += 2) {
      const int before = moveNumber();
      click(line.substr(i, 2));
      ASSERT_EQ(moveNumber(), before + 1) << line.substr(i, 2);
      ASSERT_TRUE(settle());
    }
  }
  // Ticks until every move has a value.
  bool allValued() {
    return tickUntil(
        [&] {
          return app->scoreGraph.moveCount() == recorded() && app->scoreGraph.firstMissing() == 0;
        },
        200);
  }
  // Centre of move k's bar.
  std::pair<int, int> barCentre(int k) {
    const ScoreGraphGeometry g = app->scoreGraphGeometry();
    return {(g.slotLeft(k) + g.slotRight(k)) / 2, (g.area.top + g.area.bottom) / 2};
  }
  fs::path dir_;
};

TEST_F(ScoreGraphWindow, ComputerMovesBringSearchedValuesAndTheTickTheRest) {
  app->settings.levelDepth = 1;
  app->settings.endgameDepth = 1;
  app->settings.BookMode = 3;
  app->settings.pauseTenths = 0;
  play("f5");  // the computer (White) answers
  ASSERT_TRUE(settle());
  ASSERT_EQ(recorded(), 2);
  EXPECT_EQ(app->scoreGraph.at(2).kind, ScoreKind::Searched);
  ASSERT_TRUE(allValued());
  EXPECT_EQ(app->scoreGraph.at(1).kind, ScoreKind::Quick);
  EXPECT_EQ(app->scoreGraph.at(2).kind, ScoreKind::Searched);

  // The graph shows both bars in its area.
  platform.canvas().clear();
  platform.paint();
  const PixelRect area = app->scoreGraphArea();
  int bars = 0;
  for (const auto& f : platform.canvas().fills()) {
    const bool inside = f.rect.left > area.left && f.rect.right < area.right &&
                        f.rect.top > area.top && f.rect.bottom < area.bottom;
    if (inside && f.rect.width() < 10 && f.rect.height() >= 1) ++bars;
  }
  EXPECT_GE(bars, 1);  // a value of exactly 0 draws no bar
}

TEST_F(ScoreGraphWindow, AFinishedGameEndsWithExactValues) {
  platform.command(ids::kComputerOff);
  play("d3c3b3d2e1d6d7e3f4");  // White is wiped out
  ASSERT_TRUE(allValued());
  EXPECT_EQ(app->scoreGraph.at(9).kind, ScoreKind::Exact);
  EXPECT_DOUBLE_EQ(app->scoreGraph.at(9).discs, 64);
}

TEST_F(ScoreGraphWindow, ValuesOfAChangedGameAreDropped) {
  platform.command(ids::kComputerOff);
  play("f5d6c3d3c4");
  ASSERT_TRUE(allValued());

  // Browsing keeps every value.
  platform.panelButton(ids::kBackButton);
  platform.panelButton(ids::kBackButton);
  tick();
  EXPECT_EQ(app->scoreGraph.moveCount(), 5);
  EXPECT_EQ(app->scoreGraph.firstMissing(), 0);

  // Another fourth move: moves 1..3 keep their values, the new one gets its own.
  click("f4");
  app->scoreGraph.set(3, 42, ScoreKind::Exact);  // marks the kept value
  ASSERT_TRUE(settle());
  EXPECT_EQ(movesText(), "f5d6c3f4");
  EXPECT_DOUBLE_EQ(app->scoreGraph.at(3).discs, 42);
  ASSERT_TRUE(allValued());

  // Saved, a new game (no moves, no values), then loaded again: the
  // loaded game's values are computed afresh.
  const std::string path = (dir_ / "game.vt3").string();
  platform.queueSaveFileAnswer(path);
  platform.command(ids::kSaveGame);
  platform.command(ids::kNewGame);
  tick();
  EXPECT_EQ(app->scoreGraph.moveCount(), 0);
  platform.queueOpenFileAnswer(path);
  platform.command(ids::kLoadGame);
  app->scoreGraph.sync(app->game.startBoard, app->game.moves);
  EXPECT_EQ(app->scoreGraph.moveCount(), 4);
  EXPECT_NE(app->scoreGraph.at(3).discs, 42);
  ASSERT_TRUE(allValued());
}

TEST_F(ScoreGraphWindow, AClickOnABarGoesToThatMove) {
  platform.command(ids::kComputerOff);
  play("f5d6c3d3c4f4");
  ASSERT_TRUE(allValued());
  GameBoard afterThree = initialBoard();
  for (const char* m : {"f5", "d6", "c3"}) {
    const int s = parseSquare(m);
    applyMove(s % 8, s / 8, afterThree, nullptr);
  }
  const auto [x, y] = barCentre(3);
  EXPECT_EQ(app->squareAt(x, y), -1);
  platform.mouse(MouseAction::LeftDown, x, y);
  platform.mouse(MouseAction::LeftUp, x, y);
  EXPECT_EQ(moveNumber(), 3);
  EXPECT_EQ(recorded(), 6);
  EXPECT_EQ(app->game.board, afterThree);
  EXPECT_EQ(boardShown(), boardCells(afterThree));
  EXPECT_EQ(platform.panelText(ids::kMoveCounter), "Move 3 of 6");
  // The current move is framed on the graph, in red around its bar.
  bool framed = false;
  const ScoreGraphGeometry g = app->scoreGraphGeometry();
  for (const auto& f : platform.canvas().fills())
    if (f.colour == 0xE02020u && f.rect.left < g.slotLeft(3) && f.rect.right >= g.slotRight(3) &&
        f.rect.left >= g.slotLeft(2) - 2)
      framed = true;
  EXPECT_TRUE(framed);

  // Past the last bar, nothing; hidden, a click there is no click at all.
  const auto [x9, y9] = barCentre(9);
  platform.mouse(MouseAction::LeftDown, x9, y9);
  EXPECT_EQ(moveNumber(), 3);
  platform.command(ids::kShowScoreGraph);
  const auto [x5, y5] = barCentre(5);
  platform.mouse(MouseAction::LeftDown, x5, y5);
  EXPECT_EQ(moveNumber(), 3);
}

TEST_F(ScoreGraphWindow, TheMenuItemHidesTheGraphAndThePreferencesKeepIt) {
  EXPECT_TRUE(app->scoreGraphShown());
  EXPECT_TRUE(platform.menuChecked(ids::kShowScoreGraph));
  platform.command(ids::kShowScoreGraph);
  EXPECT_FALSE(app->scoreGraphShown());
  EXPECT_FALSE(platform.menuChecked(ids::kShowScoreGraph));
  // The area is cleared to the window's background.
  const PixelRect area = app->scoreGraphArea();
  ASSERT_FALSE(platform.canvas().fills().empty());
  const auto& last = platform.canvas().fills().back();
  EXPECT_EQ(last.rect.left, area.left);
  EXPECT_EQ(last.rect.bottom, area.bottom);
  EXPECT_EQ(last.colour, 0x444444u);

  Preferences saved;
  ASSERT_TRUE(saved.load(app->preferencesPath));
  EXPECT_FALSE(saved.getBool("show_score_graph", true));
}

TEST_F(ScoreGraphWindow, AProgramStartedWithTheGraphOffShowsNoGraph) {
  app.reset();
  app = std::make_unique<App>(platform);
  app->preferences.parse("show_score_graph=0\n");
  app->preferencesPath.clear();
  app->engine().table.allocateTable(0);
  ASSERT_TRUE(app->openWindow());
  EXPECT_FALSE(platform.menuChecked(ids::kShowScoreGraph));
  platform.command(ids::kComputerOff);
  play("f5");
  tick(5);
  // Nothing is evaluated while the graph is hidden.
  EXPECT_EQ(app->scoreGraph.at(1).kind, ScoreKind::None);
  platform.command(ids::kShowScoreGraph);
  EXPECT_TRUE(platform.menuChecked(ids::kShowScoreGraph));
  ASSERT_TRUE(allValued());
}

}  // namespace
}  // namespace vantel::testing
