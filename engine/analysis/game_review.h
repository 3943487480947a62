// The review of a whole game: for the position before every move played,
// the best move and its value, the played move's value and the loss (best
// minus played, never negative), all in discs from the mover's view.
//
// Positions with at most `exactFrom` empty squares are solved exactly: each
// such position is solved once, and the played move's value is the next
// position's value (negated when the opponent moves next, as it is when the
// opponent had to pass; the final margin after the last move), so the exact
// rows agree with each other by construction. Earlier positions are searched:
// the search's best move and the played move are both valued by a search of
// the position after them, one ply shallower, and the better of the two is
// the best (so a played move the search had missed loses nothing).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/analyzer.h"
#include "engine/board/game_board.h"

namespace vantel {

constexpr int kDefaultReviewExactFrom = 20;
constexpr int kDefaultReviewDepth = 12;
// A move losing this many discs or more is a mistake.
constexpr double kMistakeLoss = 4;

struct ReviewOptions {
  int exactFrom = kDefaultReviewExactFrom;  // empties from which values are exact (0..60)
  int depth = kDefaultReviewDepth;          // plies of the searched rows (1..60)
};

struct ReviewRow {
  int number = 0;  // 1.. counting the moves played (passes left out)
  int colour = kBlack;
  int move = kNoMoveSquare;
  int empties = 0;  // of the position before the move
  double played = 0;
  int bestMove = kNoMoveSquare;
  double best = 0;
  double loss = 0;
  bool exact = false;
};

struct ReviewSummary {
  double totalLoss = 0;
  int mistakes = 0;   // moves losing kMistakeLoss discs or more
  int worstRow = -1;  // index of the row losing most (-1: none lost anything)
};

struct GameReview {
  std::vector<ReviewRow> rows;
  // Per side: index 0 Black, 1 White.
  ReviewSummary black;
  ReviewSummary white;
  const ReviewSummary& of(int colour) const { return colour == kBlack ? black : white; }
};

// Checks the game's moves from `start`; the error names the first illegal
// move ("move 12 (c4) is not legal"). Empty when every move is legal.
std::string checkGameMoves(const GameBoard& start, const std::vector<int>& moves);

// Called after every reviewed position with the number done and the total.
using ReviewProgress = std::function<void(int done, int total)>;

// Reviews the game (its moves must be legal: checkGameMoves). Nothing when
// the analyser was stopped.
std::optional<GameReview> reviewGame(Analyzer& analyzer, const GameBoard& start,
                                     const std::vector<int>& moves, const ReviewOptions& options,
                                     const ReviewProgress& progress = {});

// Totals, mistakes and worst move per side of the rows.
void summarizeReview(GameReview& review);

// "+4", "-2", "0" for exact values; "+1.3", "-0.6", "0.0" for searched ones.
std::string formatValue(double discs, bool exact);
// A loss as a non-negative number: "6" exact, "1.3" searched.
std::string formatLoss(double discs, bool exact);

// The move comment of a reviewed move: "Mistake −6: best d3 +2" for a loss
// of kMistakeLoss or more, "Inaccuracy −2: best d3 +2" for a smaller loss,
// "Best move +2" when nothing was lost.
std::string reviewComment(const ReviewRow& row);

}  // namespace vantel
