// The state of one search and what the search reads from outside the
// engine. SearchState is set up by the computer-move driver for every
// computer move; the search, the endgame solver and the reports read and
// update it. SearchHost carries the settings, the shared flags of the current
// game, the clock and the display hooks, so the engine needs no globals.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include "engine/game/current_game.h"

namespace vantel {

// Special values of the search.
constexpr int kAbortScore = -99999;   // the search was stopped
constexpr int kNoResult = -1001;      // no result yet
constexpr int kUnknownValue = -9999;  // a value not yet known inside a node
constexpr int kNoTrialValue = -2000;  // the trial move was not evaluated
constexpr int kNoBookValue = -5;      // the book has no move

// Search modes.
constexpr int kModeMidgame = 0;
constexpr int kModeEndgame = 1;      // exact or win/loss solve
constexpr int kModePreparatory = 2;  // midgame search before an endgame solve
constexpr int kModeShallow = 3;      // the shallow ordering searches

// Plies of the per-ply search arrays. The regular search and the exact
// solver use plies 0..69 at most (a solve from a nearly empty board goes
// deepest); the shallow ordering searches work above them, so they never
// overwrite a position on the regular search's path.
constexpr int kSearchPlies = 80;

// First ply of the scratch area of the shallow ordering searches (their
// root; they search at most three plies below it).
constexpr int kShallowBasePly = 70;

using ClockFn = int64_t (*)();
// Milliseconds of a monotonic process clock.
int64_t searchClockMs();

// The opening-book step of the driver, as the book reports it: whether the
// book was asked, its value (the driver's result when asked; kNoBookValue
// without a move), the move to play at once (127 to search instead) and the
// number of candidate moves it offered.
struct BookStepResult {
  bool asked = false;
  int value = kNoBookValue;
  int square = kNoMoveSquare;
  int candidates = 0;
};
// The book step for `colour` to move on the root board `root`, with the depth
// limit the driver set for the coming search. Supplied by the caller of the
// driver, which owns the book and the game's move list; the book step decides
// whether the book is asked (not for the solves, only for games from the New
// Game board) and whether its answer is played.
using BookStep = std::function<BookStepResult(int colour, const GameBoard& root, int depthLimit)>;

// Everything the driver and the search read from outside the engine context.
struct SearchHost {
  // The settings in force for this computer move (a copy, taken by the
  // caller when it starts the thinking job).
  Settings settings{};
  // The current game: stop request, job, start boards, clock, marked square,
  // animation frame and the information text. Must be set.
  CurrentGame* game = nullptr;
  // Redraws the game's board after the marked square changed; may be empty.
  std::function<void()> redrawBoard;
  // The opening-book step; when empty the book is not consulted.
  BookStep bookStep;
  // The process clock in milliseconds.
  ClockFn now = searchClockMs;
  // Threads that search each root together (parallel_search.h); 1 is the
  // plain single-threaded search.
  int searchThreads = 1;
  // The evaluation model (kEvalModelClassic or kEvalModelPhased); the
  // phased model applies only while one is loaded.
  int evalModel = 0;
  // When set, the stop request read instead of the game's own: a search run
  // on a scratch game (the analysis) still ends when the real game's thinking
  // thread is told to stop.
  const std::atomic<int32_t>* stopRequest = nullptr;
  // Selective search (Multi-ProbCut) with the phased model; off gives its
  // full-width search. The classic tables always search full width.
  bool selective = true;
};

struct SearchState {
  int32_t searchMode = kModeMidgame;
  uint32_t depthLimit = 0;  // D: positions at ply D are evaluated statically
  uint64_t nodeCount = 0;
  uint64_t nextReportAt = 0;
  std::array<int32_t, kSearchPlies> pathMoves{};
  std::array<int32_t, kSearchPlies> trialMoves{};
  int32_t rootMoveIndex = 0;
  int32_t rootMoveSquare = kNoSquare;
  int32_t rootBestMove = kNoMoveSquare;
  int32_t rootBestScore = -999999;
  int64_t searchStart = 0;  // milliseconds of the process clock
  int64_t lastClock = 0;
  float timeBudget = 0;  // seconds; 0 means no limit
  float extraTime = 0;
  int32_t winLossRequested = 0;
  int32_t selectiveWinLoss = 0;
  int32_t winLossMargin = 0;
  int32_t endgameStartDiscs = 0;  // carries over from one computer move to the next
  int32_t rootSide = kBlack;      // side to move of the searched board (reports)
  bool useTable = true;           // the settings' useTranspositionTable
  // A helper thread of a parallel search starts its root moves this many
  // entries further down the ordered list (0: the main search's order).
  int32_t rootRotation = 0;
  // The confidence in percent of the depth shown in reports: below 100 when
  // a selective search cut moves by probability ("Depth: 18@95%").
  int32_t selectivity = 100;
  // The phased search names the kind of an endgame result in its reports
  // ("Solve: win/loss", "Solve: exact", "Solve: selective 95%").
  bool namesSolveKind = false;
};

}  // namespace vantel
