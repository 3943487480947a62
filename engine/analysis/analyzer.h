// Values of positions and moves for the analysis a player asks for after (or
// during) a game: the value of every legal move of a position, and the exact
// or searched value and best move of a position.
//
// The analyser drives the computer-move driver on positions it makes itself:
// a move's value is the value of the position after it, seen from the
// mover's side (negated when the opponent moves next, as it is when the
// opponent has to pass, the final margin when the game is over). Exact values
// come from the driver's perfect solve, searched ones from its midgame
// iterative deepening at a fixed depth. Every value is in discs from the
// side to move's view. The searches run on a scratch game of the analyser's
// own, so nothing is reported to the real game; they stop when the stop flag
// given (the thinking thread's stop request) is raised, and every call then
// answers nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/board/game_board.h"
#include "engine/engine_context.h"
#include "engine/search/search_state.h"

namespace vantel {

// The value of one legal move.
struct MoveValue {
  int move = kNoMoveSquare;
  double value = 0;  // discs, the mover's view (an integer when exact)
  bool exact = false;
  int depth = 0;  // plies searched from the position (the empties when exact)
  int selectivity = 100;  // the confidence of a selective search in percent; 100: full width or exact
};

// The value of a position and the move that reaches it.
struct PositionValue {
  int bestMove = kNoMoveSquare;  // none when the game is over or the mover passes
  double value = 0;              // discs, the side to move's view
  bool exact = false;
  int depth = 0;  // plies the driver searched (the empties when exact)
  int selectivity = 100;  // the confidence of a selective search in percent; 100: full width or exact
};

// The empty squares of a board.
int emptiesOf(const GameBoard& board);

// Rounds a searched value to the tenth of a disc the analysis shows.
double roundToTenth(double discs);

// The side to move's final margin of a finished game (empties to the winner).
int finalMarginForSideToMove(const GameBoard& board);

// The board after `square` for the side to move (passes made by applyMove);
// nothing when the move is not legal.
std::optional<GameBoard> boardAfter(const GameBoard& board, int square);

// The legal squares of the side to move, ascending.
std::vector<int> legalMovesOf(const GameBoard& board);

class Analyzer {
 public:
  // `settings`: the searches' options (table, engine kind); the level,
  // clock and reports are the analyser's own. `stop`: ends every search when
  // raised (nothing: the analyser's scratch flag, never raised).
  // `selective`: the phased model's selective search (SearchHost::selective).
  Analyzer(EngineContext& ctx, const Settings& settings, int evalModel, int searchThreads,
           const std::atomic<int32_t>* stop = nullptr, bool selective = true);
  ~Analyzer();
  Analyzer(const Analyzer&) = delete;
  Analyzer& operator=(const Analyzer&) = delete;

  // The exact value and a best move. A side to move that must pass gets the
  // negated value of the opponent's position and no move; a finished game
  // its final margin. Nothing when stopped.
  std::optional<PositionValue> solve(const GameBoard& board);

  // The value of a search `depth` plies deep, and its best move; exact when
  // the depth reaches the end of the game. Nothing when stopped.
  std::optional<PositionValue> search(const GameBoard& board, int depth);

  // The mover's value of playing `square`: the position after it solved
  // exactly (exact) or searched depth - 1 plies deep. Nothing when stopped
  // or illegal.
  std::optional<MoveValue> moveValue(const GameBoard& board, int square, int depth, bool exact);

  // The value of every legal move, best first (ties by square). Each is
  // passed to `onValue` as soon as it is known. Nothing when stopped.
  std::optional<std::vector<MoveValue>> moveValues(
      const GameBoard& board, int depth, bool exact,
      const std::function<void(const MoveValue&)>& onValue = {});

  // Nodes searched by all calls so far.
  uint64_t nodes() const { return nodes_; }
  // The host every search runs with (its level changes from call to call).
  const SearchHost& host() const { return host_; }
  bool stopped() const;

 private:
  std::optional<PositionValue> run(const GameBoard& board, ThinkKind kind, int depth);

  EngineContext& ctx_;
  std::unique_ptr<CurrentGame> scratch_;
  SearchHost host_;
  uint64_t nodes_ = 0;
};

// Sorts move values best first, ties by square.
void sortBestFirst(std::vector<MoveValue>& values);

}  // namespace vantel
