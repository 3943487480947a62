// Options "Show Move Values" in the window. While the option is on and it is
// a person's turn (or the window analyses), the tick starts a job of its own
// on the thinking thread that values every legal move by iterative
// deepening, exactly when the position is within the level's endgame reach.
// Each value is handed over as soon as it is known (under a mutex, with an
// atomic flag the window thread looks at with every event), and the board
// writes it on the move's square from the mover's view: the best in yellow,
// exact values in bold. The info box says the depth reached. A move, a step
// through the game or turning the option off stops the job; a command that
// needs the engine stops it first, and the tick then resumes it from the
// depth already shown.
#include <algorithm>

#include "platform/board_scale.h"
#include "ui/app.h"
#include "ui/board_coordinates.h"
#include "ui/ids.h"
#include "ui/layout.h"

namespace vantel {

namespace {

constexpr const char* kShowMoveValuesKey = "show_move_values";
constexpr Rgb kValueColour = 0xFFFFFF;
constexpr Rgb kBestValueColour = 0xFFE040;
// The values' height on the classic 32-pixel squares.
constexpr int kValuePixels = 13;

}  // namespace

bool App::moveValuesShown() const { return preferences.getBool(kShowMoveValuesKey, false); }

void App::toggleMoveValues() {
  const bool show = !moveValuesShown();
  preferences.setBool(kShowMoveValuesKey, show);
  checkMenuItem(ids::kShowMoveValues, show);
  savePreferences();
  if (show && game.thinking && game.thinkKind == ThinkKind::AnalyzePosition) {
    // The values take the analysis's place.
    game.stopRequest = 1;
    game.markedSquare = -1;
  }
  if (!show) {
    if (game.thinking && game.thinkKind == ThinkKind::MoveValues) game.stopRequest = 1;
    shownValues_ = {};
    valuesStoppedBoard_.reset();
  }
  redrawBoard(game.board);
}

bool App::moveValuesWanted() const {
  if (!moveValuesShown() || game.setupState != 0 || game.fileGameActive) return false;
  const int side = game.board.sideToMove();
  if ((side != kBlack && side != kWhite) || countLegalMoves(game.board, side) == 0) return false;
  const PlayMode mode = game.playMode;
  if (mode == PlayMode::ComputerAnalyzes) return true;
  if (mode == PlayMode::SelfPlay) return false;
  // At the game's last move the computer's side is its to play; anywhere
  // else in the game the person is looking.
  const bool atLastMove = game.moves.current() == game.moves.recordedLength();
  return !(side == static_cast<int>(mode) && atLastMove);
}

bool App::moveValuesStep() {
  if (game.thinking) {
    if (game.thinkKind != ThinkKind::MoveValues) return false;
    if (!moveValuesWanted() || valuesJobBoard_ != game.board) game.stopRequest = 1;
    return true;
  }
  if (!moveValuesWanted()) return false;
  const bool analysing = game.playMode == PlayMode::ComputerAnalyzes;
  if (shownValues_.board == game.board && shownValues_.complete) return analysing;
  if (valuesStoppedBoard_ && *valuesStoppedBoard_ == game.board) return analysing;
  startThinking(ThinkKind::MoveValues);
  return true;
}

void App::yieldMoveValues() {
  if (game.thinking && game.thinkKind == ThinkKind::MoveValues) stopThinkingAndWait();
}

void App::stopMoveValuesByUser() {
  if (game.thinking && game.thinkKind == ThinkKind::MoveValues) valuesStoppedBoard_ = game.board;
}

// Thinking thread: the passes of the plan, each value handed over as soon
// as it is known; nothing more once stopped.
void App::runMoveValues(const ThinkJob& job) {
  Analyzer analyzer(*engine_, job.settings, job.evalModel, job.searchThreads, &game.stopRequest,
                    job.selective);
  if (hooks.searchStarts) hooks.searchStarts(analyzer.host());
  MoveValuesShown values = job.values;
  values.board = job.board;
  const auto hand = [&] {
    std::lock_guard<std::mutex> lock(valuesMutex_);
    handedValues_ = values;
    valuesHanded_ = 1;
  };
  const auto pass = [&](int depth, bool exact) {
    std::optional<std::vector<MoveValue>> result =
        analyzer.moveValues(job.board, depth, exact, [&](const MoveValue& v) {
          values.update(v);
          hand();
        });
    if (!result) return false;
    values.values = std::move(*result);
    values.exact = std::all_of(values.values.begin(), values.values.end(),
                               [](const MoveValue& v) { return v.exact; });
    values.depth = values.exact ? emptiesOf(job.board) : depth;
    values.selectivity = 100;
    for (const MoveValue& v : values.values) {
      if (!v.exact) values.selectivity = std::min(values.selectivity, v.selectivity);
    }
    return true;
  };
  const MoveValuesPlan& plan = job.valuesPlan;
  for (int depth = plan.from; depth <= plan.last && !values.exact; ++depth) {
    if (!pass(depth, false)) return;
    hand();
  }
  if (plan.exact && !values.exact && !pass(0, true)) return;
  values.complete = true;
  hand();
}

// Window thread: the latest values, when they belong to the position shown.
void App::takeHandedMoveValues() {
  MoveValuesShown values;
  {
    std::lock_guard<std::mutex> lock(valuesMutex_);
    values = handedValues_;
  }
  if (values.board != game.board || !moveValuesShown()) return;
  shownValues_ = std::move(values);
  if (game.animationFrame == -1) redrawBoard(game.board);
  showMoveValuesDepth();
}

// The depth line goes under what the info box holds (a move's comment, a
// notice), in place of the line shown before it.
void App::showMoveValuesDepth() {
  if (!windowOpen_ || (shownValues_.depth == 0 && !shownValues_.exact)) return;
  const std::string line = moveValuesDepthText(shownValues_);
  const std::string shown = platform_.panelText(ids::kInfoBox);
  std::string text = shown;
  if (!valuesInfoLine_.empty() && text.size() >= valuesInfoLine_.size() &&
      text.compare(text.size() - valuesInfoLine_.size(), std::string::npos, valuesInfoLine_) == 0) {
    text.erase(text.size() - valuesInfoLine_.size());
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
      text.erase(text.size() - 2);
  }
  text = text.empty() ? line : text + "\r\n" + line;
  valuesInfoLine_ = line;
  if (text != shown) showInfoText(text);
}

void App::drawMoveValues(Canvas& canvas, const GameBoard& board) {
  if (!moveValuesShown() || shownValues_.empty() || shownValues_.board != board) return;
  const BoardGeometry g = boardGeometry(scalePercent);
  const std::optional<double> best = shownValues_.best();
  LabelStyle style;
  style.pixelHeight = scaled(kValuePixels, scalePercent);
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) {
      const MoveValue* v = shownValues_.find(squareOfDisplayCell(settings.boardOrientation, i, j));
      if (v == nullptr) continue;
      style.bold = v->exact;
      const PixelRect cell{g.cellX(i) + g.gridLine, g.cellY(j) + g.gridLine, g.cellX(i + 1),
                           g.cellY(j + 1)};
      canvas.drawLabel(cell, moveValueText(v->value),
                       best && v->value == *best ? kBestValueColour : kValueColour, style);
    }
  }
}

}  // namespace vantel
