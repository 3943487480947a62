// The fast exact solver: the final disc margin of a position under perfect
// play, on two bitboards, for the phased evaluation's engine and the
// training tools. It owns its transposition table; one instance per thread.
//
// Searches run with null windows (principal-variation search at the root
// and along the first moves), fail-soft. The move order depends on how many
// squares are empty:
// - deep (kSortByEvalEmpties and more): the table's move, then the moves by
//   a shallow search of the phased model (when one is loaded) and by the
//   opponent's mobility;
// - middle: the table's move, then fastest first: the moves that leave the
//   opponent the fewest replies, corners counted twice;
// - the last few squares: the empty squares of odd regions first (parity),
//   no table and no move list.
// Enhanced transposition cutoff probes the children's entries before
// searching any of them, and a stability bound cuts nodes whose window lies
// beyond what the stable discs allow.
//
// Several solvers can share one table, one per thread, all solving the same
// root (the parallel solve of the phased search): each then marks the
// positions it is searching, and a solver that meets a position another is
// searching leaves it for after its other moves, so that the threads spread
// over the tree and find each other's results in the table.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace vantel {

class PhasedModel;

class ExactSolver {
 public:
  // tableBits: log2 of the number of table buckets (two entries of 24
  // bytes each): 20 gives 48 MB.
  explicit ExactSolver(int tableBits = 20);
  // A solver searching the same table as `other`; parallel from the start.
  struct SharedTable {};
  ExactSolver(const ExactSolver& other, SharedTable);
  ~ExactSolver();
  ExactSolver(const ExactSolver&) = delete;
  ExactSolver& operator=(const ExactSolver&) = delete;

  struct Result {
    int score = 0;       // final disc margin for the side to move, empties to the winner
    int move = -1;       // best move (square 0..63), -1 when the side to move must pass
    bool stopped = false;
  };

  // The exact value of `own` to move against `opp`, within alpha..beta:
  // a result inside the window is exact, one at or beyond an end a bound.
  Result solve(uint64_t own, uint64_t opp, int alpha = -64, int beta = 64);

  // The model ordering the deep nodes (null: mobility only). Not owned.
  void setModel(const PhasedModel* model) { model_ = model; }
  // Raised by another thread to stop; the result is then marked stopped.
  void setStop(const std::atomic<int>* stop) { stop_ = stop; }
  // Also asked every 65536 nodes (after the stop flag); true stops.
  void setPoll(std::function<bool()> poll) { poll_ = std::move(poll); }
  void clearTable();
  // Whether other threads search the same table: positions being searched
  // are then marked and left for later by the others.
  void setParallel(bool on) { parallel_ = on; }
  uint64_t nodes() const { return nodes_; }
  void resetNodes() {
    nodes_ = 0;
    nextStopCheck_ = 0;
  }

  struct Entry;
  struct Table;

 private:
  int pvs(uint64_t own, uint64_t opp, int alpha, int beta, int empties, bool passed, int* bestMove);
  int nws(uint64_t own, uint64_t opp, int alpha, int empties, bool passed);
  int nwsNoTable(uint64_t own, uint64_t opp, int alpha, int empties, bool passed);
  int last1(uint64_t own, uint64_t opp, int sq);
  int last2(uint64_t own, uint64_t opp, int alpha, int beta, int a, int b, bool passed);
  int last3(uint64_t own, uint64_t opp, int alpha, int beta, int a, int b, int c, bool passed);
  int small(uint64_t own, uint64_t opp, int alpha, int beta, int empties, bool passed);
  int evalOwn(uint64_t own, uint64_t opp);
  int orderScore(uint64_t childOwn, uint64_t childOpp, int empties);
  int shallowValue(uint64_t own, uint64_t opp, int depth, int alpha, int beta);
  bool stopping();

  std::shared_ptr<Table> table_;
  Entry* entries_ = nullptr;
  uint64_t mask_ = 0;
  bool parallel_ = false;
  uint64_t nodes_ = 0;
  uint64_t nextStopCheck_ = 0;
  bool stopped_ = false;
  const PhasedModel* model_ = nullptr;
  const std::atomic<int>* stop_ = nullptr;
  std::function<bool()> poll_;
};

}  // namespace vantel
