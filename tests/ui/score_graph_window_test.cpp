// The score graph in the program: values reach it from the computer's
// searches and its own quick looks on the tick, the values of a changed game
// go (new game, a move taken back and replaced, a loaded game), a click on a
// bar goes to that move, and Options "Show Score Graph" hides it and is
// kept in the preferences. A reviewed game shows its values as a line with
// its mistakes ringed over a labelled value axis, the pointer's move is
// named in the caption, and every part follows the board size.
#include <filesystem>
#include <set>

#include "records/preferences.h"
#include "records/record_common.h"
#include "tests/ui/ui_harness.h"
#include "ui/move_values.h"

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

// A tournament game (the first game of the WTHOR sample).
const char* kReviewedGame =
    "f5d6c3d3c4f4e3f3g4g5f6d2e6b5h4e7f7g6h5c5d8h3f2e2d7g3c1f1d1h6c2c8b8e8f8g7b6c6a5g2c7b7b4a7g8"
    "h8a8h7a6b3a4e1h1h2g1a3a2b1b2a1";

TEST_F(ScoreGraphWindow, AReviewedGameShowsItsLineMistakesAndALabelledAxisAtEverySize) {
  platform.command(ids::kComputerOff);
  const auto squares = parseMoveString(kReviewedGame);
  ASSERT_TRUE(squares);
  GameBoard board = initialBoard();
  ASSERT_TRUE(playMoveString(board, *squares, &app->game.moves));
  app->game.board = board;
  app->preferences.setInt("review_exact_from", 12);
  app->preferences.setInt("review_depth", 2);
  platform.command(ids::kReviewGame);
  ASSERT_TRUE(tickUntil([&] { return app->game.thinking == 0; }));
  const GameReview* review = app->gameReview();
  ASSERT_NE(review, nullptr);
  ASSERT_EQ(review->rows.size(), 60u);
  int mistakes = 0, exact = 0, mistakeRow = 0;
  double largest = 0;
  for (const ReviewRow& row : review->rows) {
    if (row.loss >= 4) {
      ++mistakes;
      mistakeRow = row.number;
    }
    if (row.exact) ++exact;
  }
  for (int k = 1; k <= 60; ++k) largest = std::max(largest, std::abs(app->scoreGraph.at(k).discs));
  ASSERT_GT(mistakes, 0);
  ASSERT_GT(exact, 0);
  const ScoreAxis axis = scoreAxisFor(largest);

  for (int percent : {100, 200}) {
    SCOPED_TRACE(percent);
    app->setBoardScale(percent);
    platform.canvas().clear();
    platform.paint();
    const ScoreGraphGeometry g = app->scoreGraphGeometry();
    // The axis: a label per line, right-aligned left of the bars, at the
    // line's row; the sides named inside the plot.
    std::set<std::string> texts;
    for (const auto& label : platform.canvas().labels()) {
      if (label.rect.bottom <= g.area.top) continue;  // on the board
      // Inside the frame.
      EXPECT_GT(label.rect.top, g.area.top) << label.text;
      EXPECT_LT(label.rect.bottom, g.area.bottom) << label.text;
      texts.insert(label.text);
      if (label.style.align == TextAlign::Right) {
        EXPECT_LE(label.rect.right, g.inner().left) << label.text;
        EXPECT_EQ(label.style.pixelHeight, g.captionHeight() - 2 * scaled(1, percent));
      }
    }
    for (int v : axis.lines()) {
      const std::string text = moveValueText(v);
      EXPECT_EQ(texts.count(text), 1u) << text;
    }
    EXPECT_EQ(texts.count("Black"), 1u);
    EXPECT_EQ(texts.count("White"), 1u);
    EXPECT_EQ(texts.count(kScoreSidesCaption), 1u);
    // The review's line joins every move's point; a red ring per mistake,
    // a gold point per exact move.
    int reviewLines = 0;
    for (const auto& line : platform.canvas().lines()) {
      if (line.colour != 0x2050D0u) continue;
      ++reviewLines;
      EXPECT_EQ(line.width, scaled(2, percent));
    }
    EXPECT_EQ(reviewLines, 59);
    int ringSides = 0, goldPoints = 0;
    const int dot = scaled(2, percent);
    for (const auto& fill : platform.canvas().fills()) {
      if (fill.colour == 0xFF3030u) ++ringSides;
      if (fill.colour == 0xE8A317u && fill.rect.width() == 2 * dot + 1 &&
          fill.rect.height() == 2 * dot + 1)
        ++goldPoints;
    }
    EXPECT_EQ(ringSides, 4 * mistakes);
    EXPECT_EQ(goldPoints, exact);

    // The pointer over a mistake names it in the caption.
    const int x = g.slotCentre(mistakeRow), y = (g.inner().top + g.inner().bottom) / 2;
    platform.canvas().clear();
    platform.mouse(MouseAction::Move, x, y);
    EXPECT_EQ(app->scoreGraphHoverMove(), mistakeRow);
    bool named = false;
    for (const auto& label : platform.canvas().labels())
      named = named || (label.text.rfind(std::to_string(mistakeRow) + ". ", 0) == 0 &&
                        label.text.find("mistake: lost") != std::string::npos);
    EXPECT_TRUE(named);
    platform.mouse(MouseAction::Move, 1, 1);
    EXPECT_EQ(app->scoreGraphHoverMove(), -1);
  }
}

TEST_F(ScoreGraphWindow, TheCurrentMovesFrameIsAsWideAsTheSizeRoundsTo) {
  platform.command(ids::kComputerOff);
  play("f5d6c3");
  for (int percent : {100, 150, 200, 250}) {
    app->setBoardScale(percent);
    platform.canvas().clear();
    platform.paint();
    const ScoreGraphGeometry g = app->scoreGraphGeometry();
    int top = 0;
    for (const auto& f : platform.canvas().fills()) {
      // The frame's top side: above the plot, across move 3's slot.
      if (f.colour == 0xE02020u && f.rect.bottom == g.inner().top && f.rect.left < g.slotLeft(3) &&
          f.rect.right > g.slotRight(3)) {
        EXPECT_EQ(f.rect.height(), scaled(1, percent)) << percent;
        ++top;
      }
    }
    EXPECT_EQ(top, 1) << percent;
  }
}

}  // namespace
}  // namespace vantel::testing
