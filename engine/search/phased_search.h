// The phased model's search: a negamax over two bitboards with
// principal-variation search, its own transposition table, move ordering by
// the model's shallow searches and the opponent's mobility, and Multi-ProbCut.
//
// Multi-ProbCut: before searching a node of depth d in full, a null-window
// search of the shallower depth d' asks whether the deep value will lie
// beyond the window by more than t standard errors of the prediction; if it
// will, the node is cut at once. The errors (probcut.h) are fitted on the
// model's own pairs of shallow and deep searches; t comes from the chosen
// selectivity, from 73% to 99% confidence, or no cuts at all (100%).
//
// When the depth reaches the end of the game the search is an endgame
// search: its leaves are final margins, its cuts use the endgame errors, and
// the last squares go to the exact solver. Scores are in evaluation points
// (3.2 per disc) from the side to move's view; final margins are converted
// to points, rounded.
//
// With more than one thread, helper searches run beside the main one on the
// same root and the same table (lock-free entries), each with its own exact
// solver sharing one solver table. A thread that meets a position another
// is searching leaves it for after its other moves, so the threads spread
// over the tree; the result is the main search's, the helpers only feed the
// table. They stop when the main search returns.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/search/exact_solver.h"
#include "engine/search/probcut.h"

namespace vantel {

class PhasedModel;
struct PhasedLines;

// Beyond any score of the search.
constexpr int kSearchInfinity = 30000;

// Selectivity levels: the confidence of the cuts.
constexpr int kSelectivityLevels = 5;
constexpr int kNoSelectivity = 4;  // full width: no probability cuts
// Probability cuts apply from this depth.
constexpr int kProbCutMinDepth = 3;
// The confidence in percent of a level (73, 87, 95, 99, 100).
int selectivityPercent(int level);

// A final margin in discs as evaluation points (3.2 per disc, rounded), and
// back.
constexpr int pointsOfMargin(int margin) {
  return margin >= 0 ? (16 * margin + 2) / 5 : -((-16 * margin + 2) / 5);
}
constexpr int marginOfPoints(int points) {
  return points >= 0 ? (5 * points + 8) / 16 : -((-5 * points + 8) / 16);
}

class PhasedSearch {
 public:
  // tableBits: log2 of the table's buckets of two entries (24 bytes each).
  explicit PhasedSearch(int tableBits = 20);
  ~PhasedSearch();
  PhasedSearch(const PhasedSearch&) = delete;
  PhasedSearch& operator=(const PhasedSearch&) = delete;

  void setModel(const PhasedModel* model);
  // Called every few thousand nodes; returning true stops the search (its
  // result is then marked stopped and must not be used).
  void setPoll(std::function<bool()> poll) { poll_ = std::move(poll); }
  void clearTable();
  // The number of threads of the next searches and solves (1..64).
  void setThreads(int threads);
  // A new search: older entries give way first.
  void newSearch() { generation_ = static_cast<uint8_t>(generation_ + 1); }

  struct Result {
    int score = 0;     // evaluation points, side to move's view
    int move = -1;     // best move; -1 when the side to move must pass
    bool stopped = false;
  };

  // Searches `own` to move against `opp` to `depth` plies (a depth reaching
  // the end searches to the end) with the given selectivity, within
  // alpha..beta (fail-soft). hint: a move to try first, or -1.
  Result search(uint64_t own, uint64_t opp, int depth, int selectivity, int alpha, int beta,
                int hint = -1);

  // The exact margin in discs, by the exact solver (its table is kept).
  ExactSolver::Result solve(uint64_t own, uint64_t opp, int alpha = -64, int beta = 64);


  // The static value of the model, side to move's view.
  int evaluate(uint64_t own, uint64_t opp) const;

  // The nodes of this thread, and those of the helpers' finished searches.
  uint64_t nodes() const { return nodes_ + solver_.nodes() + helperNodes_; }
  void resetNodes() {
    nodes_ = 0;
    helperNodes_ = 0;
    solver_.resetNodes();
  }

  // Progress at the root while a search runs (for reports): the index
  // (1-based) and square of the move being searched, and the best move and
  // score so far (-1 and kNoScore before the first move returned).
  static constexpr int kNoScore = -1000000;
  int rootIndex() const { return rootIndex_; }
  int rootSquare() const { return rootSquare_; }
  int rootBestMove() const { return rootBestMove_; }
  int rootBestScore() const { return rootBestScore_; }
  // The second move of the line being searched (the reply to the root move).
  int rootReply() const { return rootReply_; }

  struct Entry;
  struct Table;
  struct Stored;

 private:
  struct Move {
    int square;
    int score;
    uint64_t flips;
  };
  static constexpr size_t kMaxMoves = 64;

  // A helper of `main`: its table and its solver's table are main's.
  explicit PhasedSearch(PhasedSearch& main);
  Result searchAlone(uint64_t own, uint64_t opp, int depth, int selectivity, int alpha, int beta,
                     int hint);
  // Runs `helperWork` for each helper on its own thread while `mainWork`
  // runs on this one; returns when all are done (the helpers stopped once
  // mainWork returned).
  void withHelpers(const std::function<void(PhasedSearch&)>& helperWork,
                   const std::function<void()>& mainWork);

  // Every node carries the model's line indices of its position (`lines`),
  // made from its parent's as the move is played.
  int pvs(uint64_t own, uint64_t opp, const PhasedLines& lines, int alpha, int beta, int depth,
          bool passed, int ply, int* bestMove);
  int nws(uint64_t own, uint64_t opp, const PhasedLines& lines, int alpha, int depth, bool passed);
  int leafOrSolve(uint64_t own, uint64_t opp, const PhasedLines& lines, int alpha, int beta,
                  int depth, int empties, bool* handled);
  bool probCut(uint64_t own, uint64_t opp, const PhasedLines& lines, int alpha, int beta, int depth,
               int empties, int* value);
  int orderMoves(uint64_t own, uint64_t opp, const PhasedLines& lines, uint64_t moves, int depth,
                 int hashMove, std::array<Move, kMaxMoves>& list);
  int shallow(uint64_t own, uint64_t opp, const PhasedLines& lines, int depth, int alpha, int beta);
  int evaluate(uint64_t own, uint64_t opp, const PhasedLines& lines) const;
  // The entry of a position, if the table has one.
  bool probe(uint64_t own, uint64_t opp, Stored& out) const;
  void store(uint64_t own, uint64_t opp, int depth, int alpha, int beta, int value, int move);
  bool stopping();

  std::shared_ptr<Table> table_;
  Entry* entries_ = nullptr;
  uint64_t mask_ = 0;
  // Positions being searched are marked (other threads share the table).
  bool parallel_ = false;
  std::vector<std::unique_ptr<PhasedSearch>> helpers_;
  uint64_t helperNodes_ = 0;
  // Raised by the main search for its helpers when it has returned.
  std::atomic<int> helperStop_{0};
  const std::atomic<int>* stop_ = nullptr;
  uint8_t generation_ = 0;
  const PhasedModel* model_ = nullptr;
  ExactSolver solver_;
  std::function<bool()> poll_;
  uint64_t nodes_ = 0;
  uint64_t nextPoll_ = 0;
  bool stopped_ = false;
  int selectivity_ = kNoSelectivity;
  ProbCutErrors errors_;
  int rootIndex_ = 0;
  int rootSquare_ = -1;
  int rootBestMove_ = -1;
  int rootBestScore_ = kNoScore;
  int rootReply_ = -1;
};

}  // namespace vantel
