// The computer-move driver: the one entry point through which the program
// asks the engine for a move (to play, suggest, analyse or solve). It
// prepares the search state, budgets the clock, decides between a midgame
// search and an endgame solve, consults the opening book, runs iterative
// deepening or the endgame phases (win/loss with narrow windows and a
// selective estimate, then the exact margin in steps of two discs), falls
// back on the last completed work when stopped, writes the final report and
// returns the square to play.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/board/game_board.h"
#include "engine/engine_context.h"
#include "engine/game/current_game.h"
#include "engine/search/search_state.h"

namespace vantel {

// The Level menu: item id, midgame depth, endgame depth, timed.
struct LevelInfo {
  int id;
  uint8_t levelDepth;
  uint8_t endgameDepth;
  bool timeDependent;
  const char* label;
};
extern const std::array<LevelInfo, 10> kLevels;
constexpr int kFirstLevelId = 51;
constexpr int kLastLevelId = 60;
// Sets the two depths and the timed flag of a level item; false (nothing
// changed) for an id outside 51..60.
bool applyLevel(Settings& settings, int levelId);

// What a driver result's score is, and so in which units it counts.
enum class ResultKind : uint8_t {
  None,        // no result: stopped before any, or a full board
  Book,        // the opening book's value, in discs
  Evaluation,  // a midgame search's estimate, in evaluation points (0.3125 disc each)
  Probable,    // the verdict of a selective win/loss solve: only its sign counts
  WinLoss,     // a proven verdict (win, draw or loss): only its sign counts
  Bound,       // a stopped exact solve's proven bound, 3 points per disc: White
               // wins by at least this much when positive, by at most when not
  Exact,       // the exact final margin, 3 points per disc
  Selective,   // a selective search to the end: the likely final margin, 3
               // points per disc, right with the confidence `selectivity`
};

struct ComputerMoveResult {
  int move = kNoMoveSquare;  // 0..63; 127 when no move was found; 0 for a full board
  int score = 0;             // the final result as reported (White's view)
  int depth = 0;             // the depth shown in the report
  int aborted = 0;           // 1 when the exact phase was stopped
  int bookCount = 0;         // candidates of a book move, 0 when searched
  ResultKind kind = ResultKind::None;
  // The preparatory search's value before a win/loss solve (White's view,
  // evaluation points), which a verdict lacks; kNoResult when there is none.
  int estimate = kNoResult;
  // The confidence in percent of the result's depth: 100 for a full-width
  // search or a proof, less for a selective one.
  int selectivity = 100;
};

// Finds the move for `colour` on `board`. analyse = 1 searches without time
// limits until stopped. Reads the settings, the job and the shared flags
// through `host`, which must outlive the call.
ComputerMoveResult computerMove(EngineContext& ctx, const SearchHost& host, int colour,
                                const GameBoard& board, int analyse);

// A result in discs from `side`'s view: book values as they are, midgame
// scores scaled, exact margins and bounds as margins. A verdict has no
// margin: it gives the preparatory estimate kept within what the verdict
// proves (a win is by two discs at least, a loss likewise, a draw is 0).
// Nothing when the result has no value.
std::optional<double> resultInDiscs(const ComputerMoveResult& result, int side);

// Sets timeBudget and extraTime for colour's clock. halfOfRest: spend half of
// what is left (entering the endgame).
void setTimeBudget(EngineContext& ctx, int colour, int halfOfRest, int analyse);

// The periodic time check of the search.
bool timeIsUp(const EngineContext& ctx);

}  // namespace vantel
