// The review of a whole game, exact at the end and searched before.
#include "engine/analysis/game_review.h"

#include <cmath>
#include <cstdio>

namespace vantel {

std::string checkGameMoves(const GameBoard& start, const std::vector<int>& moves) {
  GameBoard board = start;
  for (size_t i = 0; i < moves.size(); ++i) {
    const std::optional<GameBoard> next = boardAfter(board, moves[i]);
    if (!next) {
      return "move " + std::to_string(i + 1) + " (" + squareName(moves[i]) + ") is not legal";
    }
    board = *next;
  }
  return {};
}

namespace {

// The mover's value of the position after a move, from the value of that
// position for its own side to move.
double moverView(const GameBoard& before, const GameBoard& after, double afterValue) {
  if (isGameOver(after)) {
    // The final margin, seen from the mover.
    const int black = finalBlackMargin(after);
    return before.sideToMove() == kBlack ? black : -black;
  }
  return after.sideToMove() == before.sideToMove() ? afterValue : -afterValue;
}

// A searched row: the search's best move and the played move, each valued by
// a search of the position after it.
bool searchRow(Analyzer& analyzer, const GameBoard& board, int played, int depth, ReviewRow& row) {
  const std::optional<PositionValue> root = analyzer.search(board, depth);
  if (!root) return false;
  const std::optional<MoveValue> playedValue = analyzer.moveValue(board, played, depth, false);
  if (!playedValue) return false;
  MoveValue best = *playedValue;
  if (root->bestMove != played && root->bestMove != kNoMoveSquare) {
    const std::optional<MoveValue> other = analyzer.moveValue(board, root->bestMove, depth, false);
    if (!other) return false;
    if (other->value > best.value) best = *other;
  }
  row.played = playedValue->value;
  row.bestMove = best.move;
  row.best = best.value;
  row.exact = best.exact && playedValue->exact;
  return true;
}

}  // namespace

std::optional<GameReview> reviewGame(Analyzer& analyzer, const GameBoard& start,
                                     const std::vector<int>& moves, const ReviewOptions& options,
                                     const ReviewProgress& progress) {
  const int total = static_cast<int>(moves.size());
  std::vector<GameBoard> boards{start};
  for (int move : moves) {
    const std::optional<GameBoard> next = boardAfter(boards.back(), move);
    if (!next) return std::nullopt;
    boards.push_back(*next);
  }
  GameReview review;
  review.rows.resize(moves.size());
  for (int i = 0; i < total; ++i) {
    ReviewRow& row = review.rows[static_cast<size_t>(i)];
    row.number = i + 1;
    row.colour = boards[static_cast<size_t>(i)].sideToMove();
    row.move = moves[static_cast<size_t>(i)];
    row.empties = emptiesOf(boards[static_cast<size_t>(i)]);
  }

  // The exact rows first, from the end: each position is solved once, and
  // its value is the played value of the row before.
  int done = 0;
  std::optional<double> nextBest;  // the exact value of position i + 1, when solved
  for (int i = total - 1; i >= 0; --i) {
    ReviewRow& row = review.rows[static_cast<size_t>(i)];
    if (row.empties > options.exactFrom) break;
    const GameBoard& board = boards[static_cast<size_t>(i)];
    const GameBoard& after = boards[static_cast<size_t>(i) + 1];
    double afterValue;
    if (nextBest) {
      afterValue = *nextBest;
    } else if (isGameOver(after)) {
      afterValue = 0;  // moverView counts the final margin
    } else {
      // The game's record ends before the game does.
      const std::optional<PositionValue> v = analyzer.solve(after);
      if (!v) return std::nullopt;
      afterValue = v->value;
    }
    const std::optional<PositionValue> solved = analyzer.solve(board);
    if (!solved) return std::nullopt;
    row.exact = true;
    row.played = moverView(board, after, afterValue);
    row.best = solved->value;
    // A played move as good as the solver's is a best move too.
    row.bestMove = row.played >= row.best ? row.move : solved->bestMove;
    nextBest = solved->value;
    if (progress) progress(++done, total);
  }
  for (int i = 0; i < total; ++i) {
    ReviewRow& row = review.rows[static_cast<size_t>(i)];
    if (row.empties <= options.exactFrom) break;
    if (!searchRow(analyzer, boards[static_cast<size_t>(i)], row.move, options.depth, row))
      return std::nullopt;
    if (progress) progress(++done, total);
  }
  for (ReviewRow& row : review.rows) {
    row.loss = row.exact ? row.best - row.played : roundToTenth(row.best - row.played);
    if (row.loss < 0) row.loss = 0;
  }
  summarizeReview(review);
  return review;
}

void summarizeReview(GameReview& review) {
  review.black = {};
  review.white = {};
  double worstBlack = 0;
  double worstWhite = 0;
  for (size_t i = 0; i < review.rows.size(); ++i) {
    const ReviewRow& row = review.rows[i];
    ReviewSummary& side = row.colour == kBlack ? review.black : review.white;
    double& worst = row.colour == kBlack ? worstBlack : worstWhite;
    side.totalLoss = roundToTenth(side.totalLoss + row.loss);
    if (row.loss >= kMistakeLoss) ++side.mistakes;
    if (row.loss > worst) {
      worst = row.loss;
      side.worstRow = static_cast<int>(i);
    }
  }
}

namespace {

std::string numberText(double discs, bool exact) {
  char text[32];
  if (exact) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(std::lround(discs)));
  } else {
    std::snprintf(text, sizeof text, "%.1f", std::fabs(discs) < 0.05 ? 0.0 : discs);
  }
  return text;
}

}  // namespace

std::string formatValue(double discs, bool exact) {
  const std::string text = numberText(discs, exact);
  const bool positive = exact ? std::lround(discs) > 0 : discs >= 0.05;
  return positive ? "+" + text : text;
}

std::string formatLoss(double discs, bool exact) { return numberText(std::fabs(discs), exact); }

std::string reviewComment(const ReviewRow& row) {
  const std::string best = formatValue(row.best, row.exact);
  if (row.loss <= 0) return "Best move " + best;
  // U+2212 MINUS SIGN before the loss.
  const std::string lost = "\u2212" + formatLoss(row.loss, row.exact);
  const char* kind = row.loss >= kMistakeLoss ? "Mistake " : "Inaccuracy ";
  return kind + lost + ": best " + squareName(row.bestMove) + " " + best;
}

}  // namespace vantel
