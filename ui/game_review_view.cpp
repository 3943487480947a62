// Game "Review Game" in the window: the review runs on the thinking thread
// as a job of its own (the stop key and Stop Thinking cancel it), shows its
// progress in the info box, and hands its rows over to the window thread,
// which writes them into the move comments ("Mistake −6: best d3 +2"), the
// score graph and a summary per side. The review belongs to the game it was
// made for: a new or loaded game clears it.
#include <cstdio>

#include "records/record_common.h"
#include "ui/app.h"

namespace vantel {

namespace {

constexpr const char* kReviewExactFromKey = "review_exact_from";
constexpr const char* kReviewDepthKey = "review_depth";

std::string sideSummary(const char* name, const GameReview& review, const ReviewSummary& side) {
  char total[32];
  std::snprintf(total, sizeof total, "%g", side.totalLoss);
  std::string text = std::string(name) + ": lost " + total + " discs, " +
                     std::to_string(side.mistakes) +
                     (side.mistakes == 1 ? " mistake" : " mistakes");
  if (side.worstRow >= 0) {
    const ReviewRow& worst = review.rows[static_cast<size_t>(side.worstRow)];
    text += ", worst " + std::to_string(worst.number) + ". " + squareName(worst.move) + " \u2212" +
            formatLoss(worst.loss, worst.exact);
  }
  return text;
}

}  // namespace

int App::reviewExactFrom() const {
  return preferences.getInt(kReviewExactFromKey, kDefaultReviewExactFrom, 0, 60);
}

int App::reviewDepth() const {
  return preferences.getInt(kReviewDepthKey, kDefaultReviewDepth, 1, 60);
}

const GameReview* App::gameReview() const {
  if (!review_ || reviewStart_ != game.startBoard || reviewMoves_ != recordedSquares(game.moves)) {
    return nullptr;
  }
  return &*review_;
}

std::vector<std::optional<double>> App::reviewedValues() const {
  std::vector<std::optional<double>> values;
  if (const GameReview* review = gameReview()) {
    for (const ReviewRow& row : review->rows) values.emplace_back(row.played);
  }
  return values;
}

void App::reviewGameCommand() {
  if (game.setupState != 0) return;
  if (computerIsMoving()) {
    showInfoText("The computer is choosing its move: stop it to review the game.");
    return;
  }
  const std::vector<int> moves = recordedSquares(game.moves);
  if (moves.empty()) {
    showInfoText("The game has no move to review.");
    return;
  }
  if (const std::string illegal = checkGameMoves(game.startBoard, moves); !illegal.empty()) {
    showInfoText("The game cannot be reviewed: " + illegal + ".");
    return;
  }
  // A suggestion or an analysis gives way to the review.
  stopThinkingAndWait();
  reviewDone_ = 0;
  reviewTotal_ = static_cast<int32_t>(moves.size());
  reviewProgressShown_ = -1;
  startThinking(ThinkKind::ReviewGame);
  showReviewProgress();
}

void App::showReviewProgress() {
  const int done = reviewDone_.load();
  if (done == reviewProgressShown_) return;
  reviewProgressShown_ = done;
  const int total = reviewTotal_.load();
  // A bar of twenty steps, then the count.
  const int filled = total > 0 ? done * 20 / total : 0;
  std::string bar(static_cast<size_t>(filled), '#');
  bar.append(static_cast<size_t>(20 - filled), '.');
  showInfoText("Reviewing the game...\r\n[" + bar + "] " + std::to_string(done) + " of " +
               std::to_string(total) + "\r\nS or Stop Thinking cancels.");
}

// Thinking thread: the review of the job's game, handed over whole (or
// nothing when stopped).
void App::runReview(const ThinkJob& job) {
  const std::vector<int> moves = recordedSquares(job.moves);
  Analyzer analyzer(*engine_, job.settings, job.evalModel, job.searchThreads, &game.stopRequest,
                    job.selective);
  if (hooks.searchStarts) hooks.searchStarts(analyzer.host());
  std::optional<GameReview> review =
      reviewGame(analyzer, job.startBoard, moves, job.review, [this](int done, int total) {
        reviewTotal_ = total;
        reviewDone_ = done;
      });
  std::lock_guard<std::mutex> lock(reviewMutex_);
  handedReview_ = std::move(review);
}

// Window thread, when a job has ended.
void App::takeHandedReview() {
  std::optional<GameReview> review;
  {
    std::lock_guard<std::mutex> lock(reviewMutex_);
    review.swap(handedReview_);
  }
  if (game.thinkKind != ThinkKind::ReviewGame || jobGeneration_ != generation_) return;
  if (!review) {
    showInfoText("Review stopped.");
    return;
  }
  review_ = std::move(review);
  reviewStart_ = game.startBoard;
  reviewMoves_ = recordedSquares(game.moves);
  scoreGraph.sync(game.startBoard, game.moves);
  for (const ReviewRow& row : review_->rows) {
    if (row.number >= 1 && row.number < kCommentCount)
      game.comments[static_cast<size_t>(row.number)].set(reviewComment(row));
    const double black = row.colour == kBlack ? row.played : -row.played;
    scoreGraph.set(row.number, black, row.exact ? ScoreKind::Exact : ScoreKind::Searched);
  }
  showInfoText("Review (exact from " + std::to_string(reviewExactFrom()) + " empties)\r\n" +
               sideSummary("Black", *review_, review_->black) + "\r\n" +
               sideSummary("White", *review_, review_->white));
  redrawBoard(game.board);
}

}  // namespace vantel
