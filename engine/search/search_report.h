// The texts in which the engine describes its work for the side panel's
// information box: intermediate reports while it searches, the final report
// of a computer move, and the two Develop-menu texts (static evaluation and
// transposition-table entry of the current board). Texts use "\r\n" line
// ends and go to the window thread through postInfoText.
//
// Scores are shown from the side to move's view: midgame scores as discs
// (x 0.3125, one decimal), endgame scores as the disc margin with the final
// disc counts, win/loss verdicts as words.
#pragma once

#include <cstdint>
#include <string>

#include "engine/board/game_board.h"
#include "engine/engine_context.h"

namespace vantel {

// Report values of a win/loss verdict (after the step that maps a score to
// the side to move's verdict).
constexpr int kVerdictWin = 1000;
constexpr int kVerdictLoss = -1000;
constexpr int kVerdictDraw = 500;

// The verdict of a win/loss score (White's view) for the side to move.
int winLossVerdict(int score, int sideToMove);
// The disc margin shown for an endgame score (White's view): score / 3
// truncated, from the side to move's view.
int shownDiscMargin(int score, int sideToMove);

// Builds the report text (empty when the report is not shown: search info off
// and not analysing). move: the best move so far or 127; partial: 1 when the
// value comes from an unfinished search.
std::string searchReportText(const EngineContext& ctx, int move, int score, int bookCount,
                             int64_t elapsedMs, int partial);

// Builds the report, updates the marked square (redrawing the board when no
// flip animation runs) and hands the text to the information box.
void searchReport(EngineContext& ctx, int move, int score, int bookCount, int64_t elapsedMs,
                  int partial);

// "Evaluation: %.2f" of the board's static evaluation (White's view).
std::string evaluationReportText(EngineContext& ctx, const GameBoard& board);
void evaluationReport(EngineContext& ctx, CurrentGame& game, const GameBoard& board);

// The board's transposition-table entry: bound and score, move and depth;
// empty when neither slot holds the position.
std::string tableReportText(const EngineContext& ctx, const GameBoard& board);
void tableReport(const EngineContext& ctx, CurrentGame& game, const GameBoard& board);

}  // namespace vantel
