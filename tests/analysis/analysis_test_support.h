// Helpers of the analysis tests: the independent exact solver of the search
// tests seen from the side to move, and the checks every exact review row
// must pass against it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/game_review.h"
#include "tests/search/search_test_support.h"

namespace vantel::analysistest {

// The exact final margin for the side to move, by the plain solver.
inline int independentValue(const GameBoard& board) {
  const int white = searchtest::exactWhiteScore(board) / 3;
  return board.sideToMove() == kWhite ? white : -white;
}

// The mover's exact value of playing `square`.
inline int independentMoveValue(const GameBoard& board, int square) {
  GameBoard after = board;
  applyMove(square % 8, square / 8, after, nullptr);
  const int v = independentValue(after);
  return after.sideToMove() == board.sideToMove() ? v : -v;
}

// Checks a review of `moves` from `start`: each exact row against the plain
// solver, losses, and the agreement of consecutive exact rows; with
// `exactFrom` given, that exactly the rows from so many empties are exact.
inline void checkReview(const GameReview& review, const GameBoard& start,
                        const std::vector<int>& moves, const std::string& what,
                        int exactFrom = -1) {
  ASSERT_EQ(review.rows.size(), moves.size()) << what;
  std::vector<GameBoard> boards{start};
  for (int m : moves) {
    GameBoard next = boards.back();
    ASSERT_EQ(applyMove(m % 8, m / 8, next, nullptr), 1) << what;
    boards.push_back(next);
  }
  double totals[3] = {0, 0, 0};
  for (size_t i = 0; i < review.rows.size(); ++i) {
    const ReviewRow& row = review.rows[i];
    const GameBoard& board = boards[i];
    const std::string at = what + " move " + std::to_string(i + 1);
    EXPECT_EQ(row.number, static_cast<int>(i) + 1) << at;
    EXPECT_EQ(row.colour, board.sideToMove()) << at;
    EXPECT_EQ(row.move, moves[i]) << at;
    EXPECT_GE(row.loss, 0) << at;
    EXPECT_NEAR(row.loss, row.best - row.played, 1e-9) << at;
    totals[row.colour] += row.loss;
    if (exactFrom >= 0) {
      EXPECT_EQ(row.exact, emptiesOf(board) <= exactFrom) << at;
    }
    if (!row.exact) continue;
    EXPECT_EQ(row.best, independentValue(board)) << at;
    EXPECT_EQ(row.played, independentMoveValue(board, row.move)) << at;
    EXPECT_EQ(independentMoveValue(board, row.bestMove), row.best) << at << " best move";
    const GameBoard& after = boards[i + 1];
    if (i + 1 < review.rows.size()) {
      const ReviewRow& next = review.rows[i + 1];
      ASSERT_TRUE(next.exact) << at << ": exact rows end the review";
      const double expected = after.sideToMove() == board.sideToMove() ? next.best : -next.best;
      EXPECT_EQ(row.played, expected) << at;
    } else if (isGameOver(after)) {
      const int black = finalBlackMargin(after);
      EXPECT_EQ(row.played, board.sideToMove() == kBlack ? black : -black) << at;
    }
  }
  EXPECT_NEAR(review.black.totalLoss, totals[kBlack], 0.05 * static_cast<double>(moves.size()))
      << what;
  EXPECT_NEAR(review.white.totalLoss, totals[kWhite], 0.05 * static_cast<double>(moves.size()))
      << what;
}

}  // namespace vantel::analysistest
