// The score graph on the window: in the dark area under the board, one bar
// per move of the game — up in black while Black is ahead, down in white
// while White is — with the current move framed in red. The computer's
// searched values are drawn solid, the graph's own quick looks paler, exact
// results in gold. A value axis at the left labels the zero line and lines
// at regular steps, and the plot's corners name the sides. A reviewed game
// adds its values as a blue line with a point per move (gold when exact)
// and a red ring round every mistake; the caption line at the top gives the
// value of the move under the pointer. Every length follows the board size.
// The 40 ms tick keeps the graph's values in step with the game and
// evaluates a few moves without a value per tick, on the window thread,
// from the board alone (never the thinking thread's engine context). A
// click on a bar goes to that move like the navigation buttons. Options
// "Show Score Graph" turns it on and off; the choice is kept in the
// preferences.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "records/record_common.h"
#include "ui/app.h"
#include "ui/ids.h"
#include "ui/layout.h"
#include "ui/move_values.h"

namespace vantel {

namespace {

constexpr const char* kShowScoreGraphKey = "show_score_graph";
constexpr Rgb kWindowBackground = 0x444444;
constexpr Rgb kGraphBackground = 0x7A7A7A;
constexpr Rgb kGraphFrame = 0x5A5A5A;
constexpr Rgb kZeroLine = 0x9A9A9A;
constexpr Rgb kBlackBar = 0x000000;
constexpr Rgb kWhiteBar = 0xFFFFFF;
constexpr Rgb kBlackQuickBar = 0x383838;
constexpr Rgb kWhiteQuickBar = 0xC4C4C4;
constexpr Rgb kExactBar = 0xE8A317;
constexpr Rgb kCurrentMove = 0xE02020;
constexpr Rgb kGridLine = 0x8C8C8C;
constexpr Rgb kAxisText = 0x202020;
constexpr Rgb kReviewLine = 0x2050D0;
constexpr Rgb kMistakeRing = 0xFF3030;
// Evaluations per tick: a quick look is a two-ply search (a few hundred
// evaluations) or an exact solve of at most six empty squares.
constexpr int kQuickLooksPerTick = 3;

}  // namespace

bool App::scoreGraphShown() const { return preferences.getBool(kShowScoreGraphKey, true); }

PixelRect App::scoreGraphArea() const { return scoreGraphPlace(scalePercent); }

ScoreGraphGeometry App::scoreGraphGeometry() const {
  return {scoreGraphArea(), scoreGraph.moveCount()};
}

void App::toggleScoreGraph() {
  const bool show = !scoreGraphShown();
  preferences.setBool(kShowScoreGraphKey, show);
  checkMenuItem(ids::kShowScoreGraph, show);
  savePreferences();
  if (windowOpen_) drawScoreGraph(platform_.windowCanvas());
}

void App::scoreGraphStep() {
  if (!windowOpen_) return;
  scoreGraph.sync(game.startBoard, game.moves);
  if (!scoreGraphShown()) {
    if (graphDrawnShown_) drawScoreGraph(platform_.windowCanvas());
    return;
  }
  for (int i = 0; i < kQuickLooksPerTick; ++i) {
    const int k = scoreGraph.firstMissing();
    if (k == 0) break;
    const ScorePoint p =
        quickScore(replayRecordedMoves(game.startBoard, game.moves, k), evalModelInForce());
    scoreGraph.set(k, p.discs, p.kind);
  }
  if (!graphDrawnShown_ || graphDrawnRevision_ != scoreGraph.revision() ||
      graphDrawnCurrent_ != game.moves.current() || graphDrawnReview_ != (gameReview() != nullptr))
    drawScoreGraph(platform_.windowCanvas());
}

void App::drawScoreGraph(Canvas& canvas) {
  const ScoreGraphGeometry geometry = scoreGraphGeometry();
  const PixelRect area = geometry.area;
  graphDrawnShown_ = scoreGraphShown();
  graphDrawnRevision_ = scoreGraph.revision();
  graphDrawnCurrent_ = game.moves.current();
  graphDrawnReview_ = gameReview() != nullptr;
  if (!graphDrawnShown_) {
    canvas.fillRect(area, kWindowBackground);
    return;
  }
  canvas.fillRect(area, kGraphBackground);
  outlineRect(canvas, area, 1, kGraphFrame);
  const PixelRect inner = geometry.inner();
  const int shown = std::min(scoreGraph.moveCount(), geometry.slots());
  const GameReview* review = gameReview();
  const std::vector<ReviewMark> marks =
      review != nullptr ? reviewMarks(*review) : std::vector<ReviewMark>{};

  // The value axis: its range covers the largest margin shown.
  double largest = 0;
  for (int k = 1; k <= shown; ++k)
    if (scoreGraph.at(k).kind != ScoreKind::None)
      largest = std::max(largest, std::abs(scoreGraph.at(k).discs));
  for (const ReviewMark& m : marks) largest = std::max(largest, std::abs(m.discs));
  const ScoreAxis axis = scoreAxisFor(largest);
  const int thin = std::max(1, scaled(1, scalePercent));
  LabelStyle labelStyle;
  labelStyle.pixelHeight = std::max(6, geometry.captionHeight() - 2 * thin);
  labelStyle.align = TextAlign::Right;
  const int labelHalf = labelStyle.pixelHeight / 2 + thin;
  for (int v : axis.lines()) {
    const int y = geometry.rowOf(v, axis.range);
    canvas.fillRect({inner.left, y, inner.right, y + (v == 0 ? thin : 1)},
                    v == 0 ? kZeroLine : kGridLine);
    // Kept inside the frame at the range's ends.
    const int top =
        std::clamp(y - labelHalf, area.top + thin, area.bottom - thin - 2 * labelHalf - 1);
    const PixelRect label{area.left + geometry.padding(), top, inner.left - 2 * thin,
                          top + 2 * labelHalf + 1};
    canvas.drawLabel(label, moveValueText(v),
                     v > 0   ? kBlackBar
                     : v < 0 ? kWhiteBar
                             : kAxisText,
                     labelStyle);
  }
  // The sides, in their colours, at the plot's top and bottom corners.
  LabelStyle sideStyle = labelStyle;
  sideStyle.align = TextAlign::Left;
  const int sideHeight = labelStyle.pixelHeight + 2 * thin;
  canvas.drawLabel({inner.left + 2 * thin, inner.top, inner.right, inner.top + sideHeight}, "Black",
                   kBlackBar, sideStyle);
  canvas.drawLabel({inner.left + 2 * thin, inner.bottom - sideHeight, inner.right, inner.bottom},
                   "White", kWhiteBar, sideStyle);

  const int mid = geometry.zeroRow();
  for (int k = 1; k <= shown; ++k) {
    const ScorePoint p = scoreGraph.at(k);
    if (p.kind == ScoreKind::None) continue;
    const double discs = std::clamp(p.discs, -64.0, 64.0);
    int h = std::abs(mid - geometry.rowOf(discs, axis.range));
    if (h == 0 && discs != 0) h = 1;
    if (h == 0) continue;
    const int left = geometry.slotLeft(k);
    int right = geometry.slotRight(k);
    if (right - left >= 3) --right;  // a gap between bars
    const bool blackAhead = discs > 0;
    Rgb colour = kExactBar;
    if (p.kind == ScoreKind::Searched) colour = blackAhead ? kBlackBar : kWhiteBar;
    if (p.kind == ScoreKind::Quick) colour = blackAhead ? kBlackQuickBar : kWhiteQuickBar;
    const PixelRect bar = blackAhead ? PixelRect{left, mid - h, right, mid}
                                     : PixelRect{left, mid + 1, right, mid + 1 + h};
    canvas.fillRect(bar, colour);
  }

  // The review: its values as a line through the slots' centres, a point
  // per move (gold when exact, blue when searched), a red ring round every
  // mistake.
  const int lineWidth = std::max(1, scaled(2, scalePercent));
  const int dot = std::max(2, scaled(2, scalePercent));
  for (size_t i = 0; i + 1 < marks.size(); ++i) {
    const ReviewMark& a = marks[i];
    const ReviewMark& b = marks[i + 1];
    if (a.move < 1 || b.move > shown) continue;
    canvas.drawLine(geometry.slotCentre(a.move), geometry.rowOf(a.discs, axis.range),
                    geometry.slotCentre(b.move), geometry.rowOf(b.discs, axis.range), lineWidth,
                    kReviewLine);
  }
  for (const ReviewMark& m : marks) {
    if (m.move < 1 || m.move > shown) continue;
    const int x = geometry.slotCentre(m.move), y = geometry.rowOf(m.discs, axis.range);
    canvas.fillRect({x - dot, y - dot, x + dot + 1, y + dot + 1},
                    m.exact ? kExactBar : kReviewLine);
    if (m.mistake) {
      const int ring = 2 * dot + thin;
      outlineRect(canvas, {x - ring, y - ring, x + ring + 1, y + ring + 1}, thin, kMistakeRing);
    }
  }

  // The current move: a frame around its slot, or a line at the start.
  const int n = game.moves.current();
  const int width = std::max(1, scaled(1, scalePercent));
  if (n >= 1 && n <= geometry.slots()) {
    outlineRect(canvas,
                {geometry.slotLeft(n) - width, inner.top - width, geometry.slotRight(n) + width,
                 inner.bottom + width},
                width, kCurrentMove);
  } else if (n == 0) {
    canvas.fillRect({inner.left - 1, inner.top, inner.left + width, inner.bottom}, kCurrentMove);
  }

  // The caption: the move under the pointer, else where each side is.
  const int hover = graphHover_ >= 1 && graphHover_ <= shown ? graphHover_ : 0;
  const ReviewRow* row = nullptr;
  if (review != nullptr)
    for (const ReviewRow& r : review->rows)
      if (r.number == hover) row = &r;
  LabelStyle captionStyle = labelStyle;
  captionStyle.align = TextAlign::Left;
  canvas.drawLabel(
      geometry.caption(),
      scoreCaption(hover, hover >= 1 ? game.moves.squareAt(hover) : -1, scoreGraph.at(hover), row),
      kAxisText, captionStyle);
}

void App::scoreGraphHover(int x, int y) {
  int k = -1;
  if (windowOpen_ && scoreGraphShown()) {
    const PixelRect area = scoreGraphArea();
    if (x >= area.left && x < area.right && y >= area.top && y < area.bottom)
      k = scoreGraphGeometry().moveAt(x, y);
  }
  if (k == graphHover_) return;
  graphHover_ = k;
  if (windowOpen_ && scoreGraphShown()) drawScoreGraph(platform_.windowCanvas());
}

bool App::scoreGraphClick(int x, int y) {
  if (!windowOpen_ || !scoreGraphShown()) return false;
  const PixelRect area = scoreGraphArea();
  if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return false;
  scoreGraph.sync(game.startBoard, game.moves);
  const int k = scoreGraphGeometry().moveAt(x, y);
  if (k >= 1) goToMove(k);
  return true;
}

void App::goToMove(int k) {
  if (game.setupState != 0) return;
  // As the navigation buttons: refused while the computer thinks its move;
  // an analysis follows to the new position.
  if (game.playMode == PlayMode::ComputerAnalyzes ||
      (game.thinking && game.thinkKind == ThinkKind::MoveValues))
    game.stopRequest = 1;
  else if (game.thinking)
    return;
  const int n = std::clamp(k, 0, std::min(game.moves.recordedLength(), 64));
  if (n != game.moves.current()) {
    game.moves.setCurrent(n);
    replayToCurrentMove();
    game.animationFrame = -1;
    redrawBoard(game.board);
    if (n == 0 && !game.comments[0].empty()) showInfoText(game.comments[0].str());
  }
  platform_.focusMainWindow();
  refreshPanel();
  if (windowOpen_) drawScoreGraph(platform_.windowCanvas());
}

}  // namespace vantel
