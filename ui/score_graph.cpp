// The score graph's values per move and their invalidation when the line of
// play changes; the quick evaluation of a position; the geometry (caption,
// axis labels, bars, the row of a value), the value axis, a review's marks,
// the caption of a move and the move under a click.
#include "ui/score_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/board/position.h"
#include "engine/eval/evaluate.h"

namespace vantel {

bool ScoreGraph::sync(const GameBoard& startBoard, const MoveList& moves) {
  const int count = std::min(moves.recordedLength(), kMaxMoves);
  int common = 0;
  if (synced_ && startBoard == start_) {
    while (common < count && common < count_ &&
           moves.squareAt(common + 1) == static_cast<int>(squares_[common + 1]))
      ++common;
  }
  const bool changed = !synced_ || common < count_ || count != count_;
  for (int k = common + 1; k <= kMaxMoves; ++k) points_[k] = {};
  for (int k = 1; k <= count; ++k) {
    const int s = moves.squareAt(k);
    squares_[k] = static_cast<uint8_t>(s < 0 ? 0xFF : s);
  }
  start_ = startBoard;
  count_ = count;
  synced_ = true;
  if (changed) ++revision_;
  return changed;
}

void ScoreGraph::forgetQuickLooks() {
  bool forgot = false;
  for (ScorePoint& p : points_) {
    if (p.kind != ScoreKind::Quick) continue;
    p = {};
    forgot = true;
  }
  if (forgot) ++revision_;
}

void ScoreGraph::clear() {
  points_.fill({});
  ++revision_;
}

ScorePoint ScoreGraph::at(int k) const {
  if (k < 1 || k > count_) return {};
  return points_[k];
}

bool ScoreGraph::set(int k, double discs, ScoreKind kind) {
  if (k < 1 || k > count_ || kind == ScoreKind::None) return false;
  ScorePoint& p = points_[k];
  if (static_cast<int>(kind) < static_cast<int>(p.kind)) return false;
  p = {discs, kind};
  ++revision_;
  return true;
}

int ScoreGraph::firstMissing() const {
  for (int k = 1; k <= count_; ++k)
    if (points_[k].kind == ScoreKind::None) return k;
  return 0;
}

namespace {

// The position's value for the side to move's choice among `moves`: Black
// takes the largest Black margin, White the smallest. applyMove passes the
// turn on (and back when the opponent must pass), so the board after a move
// names who moves next.
template <typename Leaf>
int bestOverMoves(const GameBoard& board, Leaf&& leaf) {
  const bool black = board.sideToMove() == kBlack;
  int best = black ? -1000000 : 1000000;
  for (int s = 0; s < 64; ++s) {
    if (board[s] != kEmpty || isLegalMove(s % 8, s / 8, board, board.sideToMove()) == 0) continue;
    GameBoard next = board;
    applyMove(s % 8, s / 8, next, nullptr);
    const int v = leaf(next);
    best = black ? std::max(best, v) : std::min(best, v);
  }
  return best;
}

// Black's exact final margin with perfect play.
int solveExactly(const GameBoard& board) {
  if (isGameOver(board)) return finalBlackMargin(board);
  return bestOverMoves(board, [](const GameBoard& next) { return solveExactly(next); });
}

// Black's margin in evaluation points (3.2 per disc): the score of the
// context's evaluation model, or the final result once the game is over.
int staticBlackPoints(const GameBoard& board, const EvalContext& context) {
  if (isGameOver(board)) return finalBlackMargin(board) * 32 / 10;
  Position position;
  buildPosition(position, board);
  return -modelScore(position, context);
}

int searchBlackPoints(const GameBoard& board, int depth, const EvalContext& context) {
  if (depth == 0 || isGameOver(board)) return staticBlackPoints(board, context);
  GameBoard mover = board;
  // A side without a move passes (a set-up position may start that way).
  if (countLegalMoves(mover, mover.sideToMove()) == 0)
    mover[64] = static_cast<uint8_t>(opponent(mover.sideToMove()));
  return bestOverMoves(mover, [depth, &context](const GameBoard& next) {
    return searchBlackPoints(next, depth - 1, context);
  });
}

}  // namespace

ScorePoint quickScore(const GameBoard& board, int evalModel) {
  const DiscCount d = countDiscs(board);
  if (isGameOver(board) || 64 - d.white - d.black <= kQuickExactEmpties) {
    GameBoard mover = board;
    if (!isGameOver(mover) && countLegalMoves(mover, mover.sideToMove()) == 0)
      mover[64] = static_cast<uint8_t>(opponent(mover.sideToMove()));
    return {static_cast<double>(solveExactly(mover)), ScoreKind::Exact};
  }
  // An evaluation may promise more than the 64 discs a game can be won by.
  EvalContext context;
  context.evalModel = evalModel;
  return {std::clamp(searchBlackPoints(board, 2, context) * 0.3125, -64.0, 64.0), ScoreKind::Quick};
}

void outlineRect(Canvas& canvas, const PixelRect& r, int width, Rgb colour) {
  canvas.fillRect({r.left, r.top, r.right, r.top + width}, colour);
  canvas.fillRect({r.left, r.bottom - width, r.right, r.bottom}, colour);
  canvas.fillRect({r.left, r.top + width, r.left + width, r.bottom - width}, colour);
  canvas.fillRect({r.right - width, r.top + width, r.right, r.bottom - width}, colour);
}

int ScoreGraphGeometry::moveAt(int x, int y) const {
  const PixelRect in = inner();
  if (y < area.top || y >= area.bottom || x < in.left || x >= in.right || in.width() <= 0)
    return -1;
  // The slot edges round down: step from the estimate to the slot whose
  // pixels hold x.
  int k = (x - in.left) * slots() / in.width() + 1;
  while (k < slots() && x >= slotRight(k)) ++k;
  while (k > 1 && x < slotLeft(k)) --k;
  return k <= moves ? k : -1;
}

int ScoreGraphGeometry::rowOf(double discs, int range) const {
  const double clamped = std::clamp(discs, -static_cast<double>(range), static_cast<double>(range));
  return zeroRow() - static_cast<int>(std::lround(clamped / range * halfHeight()));
}

std::vector<int> ScoreAxis::lines() const {
  std::vector<int> out;
  for (int v = range / step * step; v >= -range; v -= step) out.push_back(v);
  return out;
}

ScoreAxis scoreAxisFor(double largest) {
  ScoreAxis axis;
  const double margin = std::isfinite(largest) ? std::abs(largest) : 64.0;
  axis.range = std::clamp(static_cast<int>(std::ceil(margin / 8.0)) * 8, 8, 64);
  axis.step = axis.range <= 8 ? 4 : axis.range <= 32 ? 8 : 16;
  return axis;
}

std::vector<ReviewMark> reviewMarks(const GameReview& review) {
  std::vector<ReviewMark> marks;
  for (const ReviewRow& row : review.rows) {
    ReviewMark mark;
    mark.move = row.number;
    mark.discs = row.colour == kBlack ? row.played : -row.played;
    mark.exact = row.exact;
    mark.mistake = row.loss >= kMistakeLoss;
    marks.push_back(mark);
  }
  return marks;
}

std::string scoreCaption(int k, int square, const ScorePoint& point, const ReviewRow* row) {
  if (k < 1) return kScoreSidesCaption;
  std::string text = std::to_string(k);
  text += '.';
  if (square >= 0 && square < 64) {
    text += ' ';
    text += squareName(square);
  }
  if (point.kind == ScoreKind::None) return text + ": no value yet";
  const double discs = std::round(point.discs * 10) / 10;
  if (discs == 0) {
    text += ": even";
  } else {
    char margin[16];
    std::snprintf(margin, sizeof margin, "%g", std::abs(discs));
    text += std::string(discs > 0 ? ": Black +" : ": White +") + margin;
  }
  switch (point.kind) {
    case ScoreKind::Exact:
      text += ", exact";
      break;
    case ScoreKind::Searched:
      text += ", searched";
      break;
    default:
      text += ", quick look";
      break;
  }
  if (row != nullptr && row->loss > 0) {
    char loss[16];
    std::snprintf(loss, sizeof loss, "%g", row->loss);
    text += std::string(row->loss >= kMistakeLoss ? ", mistake: lost " : ", lost ") + loss;
  }
  return text;
}

}  // namespace vantel
