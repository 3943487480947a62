// The score graph on the window: in the dark area under the board, one bar
// per move of the game — up in black while Black is ahead, down in white
// while White is — with the current move framed in red. The computer's
// searched values are drawn solid, the graph's own quick looks paler, exact
// results in gold. The 40 ms tick keeps the graph's values in step with the
// game and evaluates a few moves without a value per tick, on the window
// thread, from the board alone (never the thinking thread's engine context).
// A click on a bar goes to that move like the navigation buttons. Options
// "Show Score Graph" turns it on and off; the choice is kept in the
// preferences.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "records/record_common.h"
#include "ui/app.h"
#include "ui/ids.h"
#include "ui/layout.h"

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
      graphDrawnCurrent_ != game.moves.current())
    drawScoreGraph(platform_.windowCanvas());
}

void App::drawScoreGraph(Canvas& canvas) {
  const ScoreGraphGeometry geometry = scoreGraphGeometry();
  const PixelRect area = geometry.area;
  graphDrawnShown_ = scoreGraphShown();
  graphDrawnRevision_ = scoreGraph.revision();
  graphDrawnCurrent_ = game.moves.current();
  if (!graphDrawnShown_) {
    canvas.fillRect(area, kWindowBackground);
    return;
  }
  canvas.fillRect(area, kGraphBackground);
  outlineRect(canvas, area, 1, kGraphFrame);
  const PixelRect inner = geometry.inner();
  const int mid = inner.top + inner.height() / 2;
  const int halfHeight = std::max(1, inner.height() / 2 - 1);
  canvas.fillRect({inner.left, mid, inner.right, mid + 1}, kZeroLine);

  // The vertical scale: the largest margin shown, in steps of 8 discs, at
  // least 8 and at most 64.
  double largest = 0;
  for (int k = 1; k <= scoreGraph.moveCount(); ++k)
    if (scoreGraph.at(k).kind != ScoreKind::None)
      largest = std::max(largest, std::abs(scoreGraph.at(k).discs));
  const int range = std::clamp(static_cast<int>(std::ceil(largest / 8.0)) * 8, 8, 64);

  for (int k = 1; k <= std::min(scoreGraph.moveCount(), geometry.slots()); ++k) {
    const ScorePoint p = scoreGraph.at(k);
    if (p.kind == ScoreKind::None) continue;
    const double discs = std::clamp(p.discs, -64.0, 64.0);
    int h = static_cast<int>(std::lround(std::abs(discs) / range * halfHeight));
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

  // The current move: a frame around its slot, or a line at the start.
  const int n = game.moves.current();
  const int width = std::max(1, scalePercent / 100);
  if (n >= 1 && n <= geometry.slots()) {
    outlineRect(canvas,
                {geometry.slotLeft(n) - width, inner.top - width, geometry.slotRight(n) + width,
                 inner.bottom + width},
                width, kCurrentMove);
  } else if (n == 0) {
    canvas.fillRect({inner.left - 1, inner.top, inner.left + width, inner.bottom}, kCurrentMove);
  }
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
