// Game "Review Game" in the window: the review runs on the thinking thread,
// its rows become the move comments and the score graph's values (the exact
// ones checked against the plain solver), the GGF export carries them, they
// survive navigation and a new game clears them; the stop key cancels.
#include <unistd.h>

#include <filesystem>

#include "records/ggf.h"
#include "records/record_common.h"
#include "tests/analysis/analysis_test_support.h"
#include "tests/ui/ui_harness.h"
#include "ui/ggf_commands.h"

namespace vantel {
namespace {

using testing::UiHarness;

// A tournament game (the first game of the WTHOR sample).
const char* kGame =
    "f5d6c3d3c4f4e3f3g4g5f6d2e6b5h4e7f7g6h5c5d8h3f2e2d7g3c1f1d1h6c2c8b8e8f8g7b6c6a5g2c7b7b4a7g8"
    "h8a8h7a6b3a4e1h1h2g1a3a2b1b2a1";

class ReviewGame : public UiHarness {
 protected:
  void SetUp() override {
    UiHarness::SetUp();
    app->computerOff();
    const auto squares = parseMoveString(kGame);
    ASSERT_TRUE(squares);
    moves = *squares;
    GameBoard board = initialBoard();
    ASSERT_TRUE(playMoveString(board, moves, &app->game.moves));
    app->game.board = board;
    app->preferences.setInt("review_exact_from", 12);
    app->preferences.setInt("review_depth", 3);
  }
  bool reviewEnds() {
    return tickUntil([&] { return app->game.thinking == 0; });
  }
  std::vector<int> moves;
};

TEST_F(ReviewGame, RowsBecomeCommentsGraphValuesAndGgfEvaluations) {
  app->onCommand(ids::kReviewGame);
  EXPECT_NE(info().find("Reviewing the game"), std::string::npos) << info();
  ASSERT_TRUE(reviewEnds());
  const GameReview* review = app->gameReview();
  ASSERT_NE(review, nullptr);
  analysistest::checkReview(*review, initialBoard(), moves, "window review", 12);
  EXPECT_NE(info().find("Black: lost"), std::string::npos) << info();
  EXPECT_NE(info().find("White: lost"), std::string::npos) << info();
  for (const ReviewRow& row : review->rows) {
    EXPECT_EQ(app->game.comments[static_cast<size_t>(row.number)].str(), reviewComment(row));
    const ScorePoint point = app->scoreGraph.at(row.number);
    if (row.exact) {
      EXPECT_EQ(point.kind, ScoreKind::Exact) << row.number;
      EXPECT_EQ(point.discs, row.colour == kBlack ? row.played : -row.played) << row.number;
    }
  }

  const std::string path = (std::filesystem::temp_directory_path() /
                            ("vantel_review_game-" + std::to_string(::getpid()) + ".ggf"))
                               .string();
  exportGameFile(app->game, path, app->recordUi());
  const GgfReading read = readGgfFile(path);
  std::filesystem::remove(path);
  ASSERT_TRUE(read.ok()) << read.error;
  size_t k = 0;
  for (const GgfMove& move : read.games.front().moves) {
    if (move.isPass()) continue;
    ASSERT_LT(k, review->rows.size());
    EXPECT_TRUE(move.hasEval);
    EXPECT_NEAR(move.eval, review->rows[k].played, 0.01) << k;
    ++k;
  }
  EXPECT_EQ(k, review->rows.size());

  // Navigation keeps the review; a new game clears it.
  app->goToStart();
  app->goToMove(30);
  EXPECT_NE(app->gameReview(), nullptr);
  EXPECT_EQ(app->game.comments[30].str(), reviewComment(review->rows[29]));
  app->onCommand(21);
  settle();
  EXPECT_EQ(app->gameReview(), nullptr);
  EXPECT_TRUE(app->game.comments[30].empty());
  EXPECT_TRUE(app->reviewedValues().empty());
}

TEST_F(ReviewGame, TheStopKeyCancelsTheReview) {
  // Exact from 30 empties takes long enough to be stopped on the way.
  app->preferences.setInt("review_exact_from", 30);
  app->onCommand(ids::kReviewGame);
  ASSERT_EQ(app->game.thinking, 1);
  app->stopKey();
  ASSERT_TRUE(reviewEnds());
  EXPECT_EQ(app->gameReview(), nullptr);
  EXPECT_EQ(info(), "Review stopped.");
  EXPECT_TRUE(app->game.comments[50].empty());
}

TEST_F(ReviewGame, AGameWithoutMovesIsNotReviewed) {
  app->onCommand(21);
  settle();
  app->onCommand(ids::kReviewGame);
  EXPECT_EQ(app->game.thinking, 0);
  EXPECT_EQ(info(), "The game has no move to review.");
}

}  // namespace
}  // namespace vantel
