// The phased model's search (see phased_search.h).
#include "engine/search/phased_search.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <system_error>
#include <thread>

#include "engine/board/bitboard_moves.h"
#include "engine/board/game_board.h"
#include "engine/eval/phased_model.h"
#include "engine/search/probcut.h"
#include "engine/search/shared_table.h"

namespace vantel {

using bits::flipsOfMove;
using bits::hashOf;
using bits::movesOf;

namespace {

// Bounds are packed into 16 bits in a table entry, so this has to stay below 32768. It is used
// with both signs, since every step down the tree negates the window.
constexpr int kInfinity = kSearchInfinity;
// Squares 0, 7, 56 and 63, one bit for each.
constexpr uint64_t kCorners = 0x8100000000000081ULL;
// Counted in nodes_ alone, so nodes spent inside the exact solver do not bring the next poll
// nearer.
constexpr int kPollInterval = 8192;

// The confidence of each level, as the number of standard errors a
// prediction must clear, and in percent (two-sided normal).
constexpr std::array<double, kSelectivityLevels> kCutSigmas = {1.1, 1.5, 2.0, 2.6, 0.0};
constexpr std::array<int, kSelectivityLevels> kPercents = {73, 87, 95, 99, 100};

// The table from kTableMinDepth; ordering by the opponent's replies from two
// plies, by the model from kSortEvalDepth (by a one-ply search from
// kSortOnePly, two plies from kSortTwoPlies).
constexpr int kTableMinDepth = 2;
constexpr int kSortEvalDepth = 3;
constexpr int kSortOnePly = 7;
constexpr int kSortTwoPlies = 11;
// A search to the end hands over to the exact solver at this many empties
// (full width), or at kSelectiveSolveEmpties with probability cuts, where
// they no longer pay.
constexpr int kSolveEmpties = 14;
constexpr int kSelectiveSolveEmpties = 10;
// With other threads on the table, positions are marked as being searched
// from this depth.
constexpr int kDeferDepth = 4;

inline int count(uint64_t b) { return bits::discCount(b); }

// How promising a move to a square is before any search, for the one-ply
// nodes (whose children are only evaluated, so that ordering them by the
// replies or the model costs more than it saves): corners first, the
// squares diagonally next to a corner last.
constexpr std::array<int, 64> kSquarePriority = [] {
  constexpr int quarter[4][4] = {{100, -20, 10, 5}, {-20, -50, -2, -2}, {10, -2, -1, -1}, {5, -2, -1, -1}};
  std::array<int, 64> t{};
  for (int sq = 0; sq < 64; ++sq) {
    // Folds the board onto its top left quarter, so that all four quarters share one set of
    // weights. Square 54 has column 6 and row 6, both fold to 1, and it gets quarter[1][1] = -50.
    const int c = sq % 8 < 4 ? sq % 8 : 7 - sq % 8;
    const int r = sq / 8 < 4 ? sq / 8 : 7 - sq / 8;
    t[static_cast<size_t>(sq)] = quarter[r][c];
  }
  return t;
}();


// The final margin in points, so that finished games compare directly with model values: a margin
// of 10 discs gives 32, and 64 discs give 205.
inline int finalPoints(uint64_t own, uint64_t opp) {
  return pointsOfMargin(finalDiscMargin(count(own), count(opp)));
}

}  // namespace

int selectivityPercent(int level) {
  return kPercents[static_cast<size_t>(std::clamp(level, 0, kNoSelectivity))];
}

// A table entry, read and written without locks by the threads sharing the
// table.
struct PhasedSearch::Entry : SharedEntry {};

// An entry as read. depth 0xFF: unused.
struct PhasedSearch::Stored {
  // The defaults describe an unused entry: bounds that say nothing, and move 64 for no move.
  // clearTable writes this value into every slot.
  uint64_t own = 0;
  uint64_t opp = 0;
  int lower = -kInfinity;
  int upper = kInfinity;
  int depth = 0xFF;
  int selectivity = 0;
  int move = 64;
  int generation = 0;
  // Different positions share a bucket, so both bitboards are compared in full. The depth test
  // keeps a cleared entry, whose boards are zero, from matching.
  bool holds(uint64_t o, uint64_t p) const { return own == o && opp == p && depth != 0xFF; }
};

namespace {

using Stored = PhasedSearch::Stored;

inline Stored readEntry(const PhasedSearch::Entry& e) {
  Stored s;
  const uint64_t d = e.read(s.own, s.opp);
  // The cast to int16_t brings the sign back: a bound of -205 is stored as 0xFF33 and would
  // otherwise be read as 65331.
  s.lower = static_cast<int16_t>(d & 0xFFFF);
  s.upper = static_cast<int16_t>((d >> 16) & 0xFFFF);
  s.depth = static_cast<int>((d >> 32) & 0xFF);
  s.selectivity = static_cast<int>((d >> 40) & 0xFF);
  s.move = static_cast<int>((d >> 48) & 0xFF);
  s.generation = static_cast<int>(d >> 56);
  return s;
}

// Packs the fields in the layout readEntry expects: lower in bits 0 to 15, upper 16 to 31, then
// depth, selectivity, move and generation with 8 bits each. The casts to unsigned types stop the
// sign bits of a negative bound from spilling over the fields above it.
inline void writeEntry(PhasedSearch::Entry& e, const Stored& s) {
  const uint64_t d = uint64_t{static_cast<uint16_t>(s.lower)} |
                     uint64_t{static_cast<uint16_t>(s.upper)} << 16 |
                     uint64_t{static_cast<uint8_t>(s.depth)} << 32 |
                     uint64_t{static_cast<uint8_t>(s.selectivity)} << 40 |
                     uint64_t{static_cast<uint8_t>(s.move)} << 48 |
                     uint64_t{static_cast<uint8_t>(s.generation)} << 56;
  e.write(s.own, s.opp, d);
}

}  // namespace

struct PhasedSearch::Table {
  // The bucket count is a power of two, so that mask_ can pick a bucket with a single AND. With 20
  // bits there are 1048576 buckets and twice as many entries.
  explicit Table(int tableBits)
      : buckets(uint64_t{1} << std::clamp(tableBits, 8, 28)),
        entries(std::make_unique<Entry[]>(buckets * 2)) {}
  // Must stay declared before entries, whose initialiser reads it.
  uint64_t buckets;
  std::unique_ptr<Entry[]> entries;
  SearchingMarks searching;
};

// Builds a main search with a table of its own. The lambda given to the solver looks poll_ up at
// each call, so a later setPoll reaches the solver too; it holds this, which stays valid because
// the class cannot be copied.
PhasedSearch::PhasedSearch(int tableBits) : table_(std::make_shared<Table>(tableBits)), solver_(19) {
  entries_ = table_->entries.get();
  mask_ = table_->buckets - 1;
  clearTable();
  // The solver's periodic check asks the same poll.
  solver_.setPoll([this] { return poll_ && poll_(); });
}

// A helper takes the main search's table without clearing it and marks positions from the start.
// Its poll_ stays empty, so its own search ends early only through the main search's helperStop_
// flag, which its solver watches as well.
PhasedSearch::PhasedSearch(PhasedSearch& main)
    : table_(main.table_),
      entries_(main.entries_),
      mask_(main.mask_),
      parallel_(true),
      stop_(&main.helperStop_),
      solver_(main.solver_, ExactSolver::SharedTable{}) {
  solver_.setStop(&main.helperStop_);
}

PhasedSearch::~PhasedSearch() = default;

// Helpers are not told here; withHelpers hands them the model each time it starts them. Without a
// model, evaluate returns 0 for every position.
void PhasedSearch::setModel(const PhasedModel* model) {
  model_ = model;
  solver_.setModel(model);
}

// The calling thread counts as one, so 4 threads mean 3 helpers. A changed number destroys all
// helpers and builds new ones, so this must not be called while a search is running.
void PhasedSearch::setThreads(int threads) {
  const size_t n = static_cast<size_t>(std::clamp(threads, 1, 64) - 1);
  if (n == helpers_.size()) return;
  helpers_.clear();
  // The helper constructor is private, which puts it out of reach of std::make_unique.
  for (size_t i = 0; i < n; ++i) helpers_.push_back(std::unique_ptr<PhasedSearch>(new PhasedSearch(*this)));
  parallel_ = n > 0;
  solver_.setParallel(n > 0);
}

// Clears the entries, the marks of positions being searched and the solver's table together. It
// walks the whole table, whereas newSearch only changes the generation so that old entries are
// replaced first.
void PhasedSearch::clearTable() {
  for (uint64_t i = 0; i < table_->buckets * 2; ++i) writeEntry(entries_[i], Stored{});
  table_->searching.clear();
  solver_.clearTable();
}

int PhasedSearch::evaluate(uint64_t own, uint64_t opp) const {
  return model_ != nullptr ? phasedBitsValue(*model_, own, opp) : 0;
}

int PhasedSearch::evaluate(uint64_t own, uint64_t opp, const PhasedLines& lines) const {
  return model_ != nullptr ? phasedLinesValue(*model_, lines, own, opp) : 0;
}

// Between polls this costs one comparison. Once stopped_ is set it stays set until the next search
// or solve begins, so the whole recursion unwinds.
bool PhasedSearch::stopping() {
  if (nodes_ < nextPoll_) return stopped_;
  nextPoll_ = nodes_ + kPollInterval;
  if (!stopped_ && stop_ != nullptr && stop_->load(std::memory_order_relaxed) != 0) stopped_ = true;
  if (!stopped_ && poll_ && poll_()) stopped_ = true;
  return stopped_;
}

// Looks at both entries of the bucket. On false, `out` holds whatever was read last and must not
// be used.
bool PhasedSearch::probe(uint64_t own, uint64_t opp, Stored& out) const {
  const Entry* bucket = &entries_[(hashOf(own, opp) & mask_) * 2];
  for (int k = 0; k < 2; ++k) {
    out = readEntry(bucket[k]);
    if (out.holds(own, opp)) return true;
  }
  return false;
}

// Records a result found at the current selectivity_. The window tells what the value proves, so
// the caller must pass the bounds it started with and not an alpha raised on the way.
void PhasedSearch::store(uint64_t own, uint64_t opp, int depth, int alpha, int beta, int value,
                         int move) {
  Entry* bucket = &entries_[(hashOf(own, opp) & mask_) * 2];
  const std::array<Stored, 2> seen = {readEntry(bucket[0]), readEntry(bucket[1])};
  int k = -1;
  for (int i = 0; i < 2; ++i) {
    if (seen[static_cast<size_t>(i)].holds(own, opp)) k = i;
  }
  Stored s;
  if (k >= 0) {
    s = seen[static_cast<size_t>(k)];
    // Deeper or surer work already there is kept, unless this is as good.
    if (s.depth > depth || (s.depth == depth && s.selectivity > selectivity_)) {
      // The kept entry still takes the newer move for ordering; its bounds, depth and generation
      // remain as they were.
      if (move != 64) {
        s.move = move;
        writeEntry(bucket[k], s);
      }
      return;
    }
    // Bounds from another depth or selectivity belong to a different search and cannot be combined
    // with the new value. When both agree, the old bounds stay and are narrowed below.
    if (s.depth != depth || s.selectivity != selectivity_) {
      s.lower = -kInfinity;
      s.upper = kInfinity;
    }
  } else {
    // Replace an entry of an older search first, else the shallower one.
    auto worth = [this](const Stored& e) {
      // The lower worth is replaced, and a tie takes the first slot. An entry of depth 12 from an
      // older generation (-1) gives way before one of depth 3 from the current one.
      if (e.depth == 0xFF) return -2;
      if (e.generation != generation_) return -1;
      return e.depth;
    };
    k = worth(seen[0]) <= worth(seen[1]) ? 0 : 1;
    s = Stored{own, opp, -kInfinity, kInfinity, 0, 0, 64, 0};
  }
  s.depth = depth;
  s.selectivity = selectivity_;
  s.generation = generation_;
  // With a window of 10 to 20, a value of 25 only proves a lower bound, 5 only an upper bound, and
  // 15 sets both and so is exact.
  if (value > alpha) s.lower = std::max(s.lower, value);
  if (value < beta) s.upper = std::min(s.upper, value);
  if (move != 64) s.move = move;
  writeEntry(bucket[k], s);
}

// A depth-limited alpha-beta of the model without table or cuts, for move
// ordering.
int PhasedSearch::shallow(uint64_t own, uint64_t opp, const PhasedLines& lines, int depth, int alpha,
                          int beta) {
  // The stop request is not polled in here, so the values are complete; the depth, at most two
  // plies from orderMoves, keeps the cost small.
  if (depth == 0) return evaluate(own, opp, lines);
  uint64_t moves = movesOf(own, opp);
  PhasedLines child;
  // A pass uses up no depth. The recursion still ends, because the opponent is known to have a
  // move at that point.
  if (moves == 0) {
    if (movesOf(opp, own) == 0) return finalPoints(own, opp);
    phasedLinesAfterPass(lines, child);
    return -shallow(opp, own, child, depth, -beta, -alpha);
  }
  int best = -kInfinity;
  for (; moves != 0; moves &= moves - 1) {
    const int sq = std::countr_zero(moves);
    const uint64_t f = flipsOfMove(own, opp, sq);
    nodes_ += 1;
    phasedLinesAfterMove(lines, sq, f, child);
    // The sides swap for the child: the opponent loses the flipped discs and becomes `own`, while
    // the mover gains them and the new disc. Window and result are negated to match.
    const int v = -shallow(opp ^ f, own | f | (uint64_t{1} << sq), child, depth - 1, -beta, -alpha);
    if (v > best) {
      best = v;
      if (v > alpha) {
        alpha = v;
        if (v >= beta) break;
      }
    }
  }
  return best;
}

// Scores the moves for ordering into `list`; returns their number.
int PhasedSearch::orderMoves(uint64_t own, uint64_t opp, const PhasedLines& lines, uint64_t moves,
                             int depth, int hashMove, std::array<Move, kMaxMoves>& list) {
  int n = 0;
  // A remaining depth of 12 sorts by two-ply searches, 8 by one ply, and 5 by the static value of
  // the position after the move.
  const int sortDepth = depth >= kSortTwoPlies ? 2 : depth >= kSortOnePly ? 1 : 0;
  for (; moves != 0; moves &= moves - 1) {
    const int sq = std::countr_zero(moves);
    const uint64_t f = flipsOfMove(own, opp, sq);
    const uint64_t bit = uint64_t{1} << sq;
    const uint64_t childOwn = opp ^ f;
    const uint64_t childOpp = own | f | bit;
    int score;
    if (sq == hashMove) {
      // Far above what the other terms can reach, so the table's move or the hint comes first
      // without being evaluated.
      score = 1 << 28;
    } else if (depth <= 1) {
      score = kSquarePriority[static_cast<size_t>(sq)];
    } else {
      const uint64_t replies = movesOf(childOwn, childOpp);
      // Fewer replies are better for the mover, and a corner among them counts twice: six replies
      // including one corner give -128 * 7 = -896.
      score = -128 * (count(replies) + count(replies & kCorners));
      if ((bit & kCorners) != 0) score += 128;
      if (depth >= kSortEvalDepth) {
        PhasedLines child;
        phasedLinesAfterMove(lines, sq, f, child);
        // The child's value is from the opponent's view, hence the subtraction. Eight points weigh
        // as much as one reply. The full window is needed because a cut-off value would only be a
        // bound and could misplace the move.
        score -= 16 * shallow(childOwn, childOpp, child, sortDepth, -kInfinity, kInfinity);
      }
    }
    list[static_cast<size_t>(n++)] = {sq, score, f};
  }
  return n;
}

// Depth 0 and the handover of a search to the end to the exact solver.
// Sets *handled when it answered.
int PhasedSearch::leafOrSolve(uint64_t own, uint64_t opp, const PhasedLines& lines, int alpha,
                              int beta, int depth, int empties, bool* handled) {
  *handled = true;
  // A full board is settled before the depth is looked at, so it is never given to the model.
  if (empties == 0) return finalPoints(own, opp);
  // The callers have already cut depth down to the empties, so this means a search to the end.
  // Above the solver's limit it goes on as an ordinary node.
  if (depth >= empties) {
    const int solveAt = selectivity_ == kNoSelectivity ? kSolveEmpties : kSelectiveSolveEmpties;
    if (empties <= solveAt) {
      // Points to a disc window that keeps the bounds' meaning: a margin at
      // or below floor(alpha/3.2) is at or below alpha in points, one at or
      // above ceil(beta/3.2) at or above beta.
      const int lo = static_cast<int>(std::floor(alpha / 3.2));
      const int hi = static_cast<int>(std::ceil(beta / 3.2));
      const ExactSolver::Result r = solver_.solve(own, opp, std::clamp(lo, -64, 64), std::clamp(hi, -64, 64));
      // The solver's stop has to be passed on, or the callers would take the unfinished score as a
      // result and store it.
      if (r.stopped) stopped_ = true;
      return pointsOfMargin(r.score);
    }
  } else if (depth == 0) {
    return evaluate(own, opp, lines);
  }
  *handled = false;
  return 0;
}

// Multi-ProbCut: true with *value when a shallow search predicts the deep
// value beyond the window with the level's confidence.
bool PhasedSearch::probCut(uint64_t own, uint64_t opp, const PhasedLines& lines, int alpha, int beta,
                           int depth, int empties, int* value) {
  if (selectivity_ == kNoSelectivity || depth < kProbCutMinDepth) return false;
  const bool toEnd = depth >= empties;
  // For a search to the end, the depth being predicted is the number of empties, and the endgame
  // errors apply in place of the midgame ones.
  const int deep = toEnd ? empties : depth;
  const int shallowDepth = probCutShallowDepth(deep);
  const double sigma = toEnd ? probCutSigmaEndgame(errors_, empties, shallowDepth)
                             : probCutSigmaMidgame(errors_, empties, shallowDepth, deep);
  const double t = kCutSigmas[static_cast<size_t>(selectivity_)];
  // With a sigma of 8 points, the 73% level demands 1.1 * 8 = 8.8, rounded to 9 points, and the
  // 95% level 16.
  const int margin = static_cast<int>(std::lround(t * sigma));
  // No final score exceeds 205 points, so an endgame bound at or beyond that could not be cleared
  // and its shallow search would be wasted.
  const int limit = toEnd ? pointsOfMargin(64) : kInfinity / 2;
  // A static look first: the shallow search only runs when the evaluation
  // makes a cut plausible.
  const int e = evaluate(own, opp, lines);
  // With alpha 20, beta 21 and a margin of 9, an evaluation of 24 leads to a shallow search asking
  // whether the value reaches 30; an evaluation of 18 leads to one asking whether it is at most
  // 11.
  const int upBound = beta + margin;
  if (upBound < limit && e >= beta) {
    // This search runs at the same selectivity, so it may make probability cuts itself when it is
    // deep enough. Its null window starts one below upBound so that a value equal to upBound
    // passes.
    const int v = shallowDepth == 0 ? e : nws(own, opp, lines, upBound - 1, shallowDepth, false);
    if (stopped_) return false;
    // The caller gets beta and not v, because the prediction only claims that the deep value
    // reaches the window's edge. nws returns such a cut without storing it.
    if (v >= upBound) {
      *value = beta;
      return true;
    }
  }
  const int downBound = alpha - margin;
  if (downBound > -limit && e <= alpha) {
    const int v = shallowDepth == 0 ? e : nws(own, opp, lines, downBound, shallowDepth, false);
    if (stopped_) return false;
    if (v <= downBound) {
      *value = alpha;
      return true;
    }
  }
  return false;
}

// Null-window search: is the value above alpha?
int PhasedSearch::nws(uint64_t own, uint64_t opp, const PhasedLines& lines, int alpha, int depth,
                      bool passed) {
  const int beta = alpha + 1;
  const int empties = 64 - count(own | opp);
  // After this, depth equal to empties means a search to the end, which leafOrSolve and probCut
  // rely on.
  if (depth > empties) depth = empties;
  bool handled;
  const int leaf = leafOrSolve(own, opp, lines, alpha, beta, depth, empties, &handled);
  if (handled) return leaf;
  // The 0 is a placeholder. Each caller tests stopped_ before using a value, and the same holds
  // for the other early returns.
  if (stopping()) return 0;

  int hashMove = 64;
  if (depth >= kTableMinDepth) {
    Stored e;
    if (probe(own, opp, e)) {
      hashMove = e.move;
      // An entry only answers when it is at least as deep and at least as sure as this search;
      // otherwise it still supplies the move to try first.
      if (e.depth >= depth && e.selectivity >= selectivity_) {
        if (e.lower >= beta) return e.lower;
        if (e.upper <= alpha) return e.upper;
      }
    }
  }
  uint64_t moves = movesOf(own, opp);
  if (moves == 0) {
    // Neither side can move, so the game is over even though squares are empty.
    if (passed) return finalPoints(own, opp);
    nodes_ += 1;
    PhasedLines child;
    phasedLinesAfterPass(lines, child);
    // The window from alpha to beta turns into -beta to -alpha for the opponent, so the child's
    // alpha is -beta. Depth is kept, since a pass fills no square.
    return -nws(opp, own, child, -beta, depth, true);
  }
  int cut;
  if (probCut(own, opp, lines, alpha, beta, depth, empties, &cut)) return cut;
  // probCut also returns false when its shallow search was stopped, so the two cases are told
  // apart here.
  if (stopped_) return 0;

  std::array<Move, kMaxMoves> list;
  const int n = orderMoves(own, opp, lines, moves, depth, hashMove, list);
  PhasedLines child;
  int best = -kInfinity;
  int bestMove = 64;
  // With other threads on the table, a move whose position another thread
  // is searching waits for a second pass (never the first move).
  SearchingMarks* cells = parallel_ && depth >= kDeferDepth ? &table_->searching : nullptr;
  DeferringWalk walk(n);
  for (int i = 0; walk.next(i);) {
    // Picks the best remaining move one step at a time, since a cutoff often makes sorting the
    // rest needless. The second pass must not reorder, because deferred moves are remembered by
    // their index in the list.
    if (walk.firstPass()) {
      int k = i;
      for (int j = i + 1; j < n; ++j) {
        if (list[static_cast<size_t>(j)].score > list[static_cast<size_t>(k)].score) k = j;
      }
      std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(k)]);
    }
    const Move& m = list[static_cast<size_t>(i)];
    const uint64_t childOwn = opp ^ m.flips;
    const uint64_t childOpp = own | m.flips | (uint64_t{1} << m.square);
    // Only a later move on the first pass may be put off. The first move and the deferred ones are
    // searched even if another thread is at work on them, so no move is left out.
    const SearchingMark mark(cells, childOwn, childOpp, walk.firstPass() && i > 0);
    if (mark.taken()) {
      walk.defer(i);
      continue;
    }
    nodes_ += 1;
    phasedLinesAfterMove(lines, m.square, m.flips, child);
    const int v = -nws(childOwn, childOpp, child, -beta, depth - 1, false);
    // Leaving before the store keeps unfinished values out of the table that other threads read.
    if (stopped_) return 0;
    if (v > best) {
      best = v;
      bestMove = m.square;
      if (v >= beta) break;
    }
  }
  if (depth >= kTableMinDepth) store(own, opp, depth, alpha, beta, best, bestMove);
  return best;
}

// Principal-variation search: the first move with the whole window, the
// others with a null window first.
int PhasedSearch::pvs(uint64_t own, uint64_t opp, const PhasedLines& lines, int alpha, int beta,
                      int depth, bool passed, int ply, int* bestMove) {
  const int empties = 64 - count(own | opp);
  if (depth > empties) depth = empties;
  // The root skips this shortcut because it would give a score without a move.
  if (ply > 0) {
    bool handled;
    const int leaf = leafOrSolve(own, opp, lines, alpha, beta, depth, empties, &handled);
    if (handled) return leaf;
  }
  if (stopping()) return 0;
  // Alpha rises during the loop, and store needs the original one to tell an upper bound from an
  // exact value.
  const int alpha0 = alpha;
  int hashMove = bestMove != nullptr && *bestMove >= 0 ? *bestMove : 64;
  Stored e;
  if (probe(own, opp, e)) {
    // A hint from the caller goes before the table's move; at inner nodes bestMove is null and the
    // table decides.
    if (hashMove == 64) hashMove = e.move;
    // The root is searched even when the table could answer, so that the best move and the
    // progress fields get filled.
    if (ply > 0 && e.depth >= depth && e.selectivity >= selectivity_) {
      if (e.lower >= beta) return e.lower;
      if (e.upper <= alpha) return e.upper;
      if (e.lower == e.upper) return e.lower;
    }
  }
  uint64_t moves = movesOf(own, opp);
  if (moves == 0) {
    if (passed) return finalPoints(own, opp);
    nodes_ += 1;
    PhasedLines child;
    phasedLinesAfterPass(lines, child);
    return -pvs(opp, own, child, -beta, -alpha, depth, true, ply, nullptr);
  }
  // searchAlone raises the depth to 1 when the side to move has a move, so this is met when that
  // side passes and the requested depth is 0.
  if (depth == 0 && ply == 0) return evaluate(own, opp, lines);
  std::array<Move, kMaxMoves> list;
  // At the root the depth given for ordering is at least 11, so even a one-ply search sorts its
  // moves by two-ply searches.
  const int n =
      orderMoves(own, opp, lines, moves, std::max(depth, kSortTwoPlies * (ply == 0)), hashMove, list);
  PhasedLines child;
  // Unlike in nws the list is sorted in full at the start, so index 0 is the best guess that gets
  // the whole window. Equal scores keep the order of their squares.
  std::stable_sort(list.begin(), list.begin() + n,
                   [](const Move& a, const Move& b) { return a.score > b.score; });
  int best = -kInfinity;
  int bestSquare = 64;
  SearchingMarks* cells = parallel_ && depth >= kDeferDepth ? &table_->searching : nullptr;
  DeferringWalk walk(n);
  for (int i = 0; walk.next(i);) {
    const Move& m = list[static_cast<size_t>(i)];
    const uint64_t childOwn = opp ^ m.flips;
    const uint64_t childOpp = own | m.flips | (uint64_t{1} << m.square);
    const SearchingMark mark(cells, childOwn, childOpp, walk.firstPass() && i > 0);
    if (mark.taken()) {
      walk.defer(i);
      continue;
    }
    if (ply == 0) {
      rootIndex_ = i + 1;
      rootSquare_ = m.square;
    } else if (ply == 1) {
      rootReply_ = m.square;
    }
    nodes_ += 1;
    phasedLinesAfterMove(lines, m.square, m.flips, child);
    int v;
    if (i == 0) {
      v = -pvs(childOwn, childOpp, child, -beta, -alpha, depth - 1, false, ply + 1, nullptr);
    } else {
      v = -nws(childOwn, childOpp, child, -alpha - 1, depth - 1, false);
      // The null window only shows that the move beats alpha. With alpha 10, beta 40 and a
      // returned 16, the second search uses 16 to 40, as the first has already shown at least 16.
      if (!stopped_ && v > alpha && v < beta) {
        v = -pvs(childOwn, childOpp, child, -beta, -v, depth - 1, false, ply + 1, nullptr);
      }
    }
    // *bestMove is left untouched on a stop, while the root fields keep the best of the moves that
    // were finished.
    if (stopped_) return 0;
    if (v > best) {
      best = v;
      bestSquare = m.square;
      if (ply == 0) {
        rootBestMove_ = m.square;
        rootBestScore_ = v;
      }
      if (v > alpha) {
        alpha = v;
        if (v >= beta) break;
      }
    }
  }
  if (bestMove != nullptr) *bestMove = bestSquare;
  store(own, opp, depth, alpha0, beta, best, bestSquare);
  return best;
}

void PhasedSearch::withHelpers(const std::function<void(PhasedSearch&)>& helperWork,
                               const std::function<void()>& mainWork) {
  // Lowered before any thread starts, as it is still raised from the previous run and would stop
  // the new helpers at their first poll.
  helperStop_.store(0, std::memory_order_relaxed);
  std::vector<std::thread> threads;
  threads.reserve(helpers_.size());
  for (const std::unique_ptr<PhasedSearch>& helper : helpers_) {
    PhasedSearch& h = *helper;
    // setModel and newSearch change only the main search, so the helpers are brought up to date
    // here. An old generation would make their entries the first to be replaced.
    h.model_ = model_;
    h.solver_.setModel(model_);
    h.generation_ = generation_;
    try {
      threads.emplace_back([&h, &helperWork] { helperWork(h); });
    } catch (const std::system_error&) {
      break;  // no thread to be had: search with the ones started
    }
  }
  mainWork();
  helperStop_.store(1, std::memory_order_relaxed);
  // The lambdas refer to the caller's variables, so every thread has to end before this returns.
  // The join also makes the plain node counters below readable without locks.
  for (std::thread& t : threads) t.join();
  for (const std::unique_ptr<PhasedSearch>& helper : helpers_) {
    helperNodes_ += helper->nodes();
    // Reset after adding, so that the next run does not count the same nodes twice.
    helper->resetNodes();
  }
}

PhasedSearch::Result PhasedSearch::search(uint64_t own, uint64_t opp, int depth, int selectivity,
                                          int alpha, int beta, int hint) {
  if (helpers_.empty()) return searchAlone(own, opp, depth, selectivity, alpha, beta, hint);
  // Only the main search writes r; what the helpers return is dropped, and their work counts
  // through the shared table.
  Result r;
  withHelpers(
      [&](PhasedSearch& h) { h.searchAlone(own, opp, depth, selectivity, alpha, beta, hint); },
      [&] { r = searchAlone(own, opp, depth, selectivity, alpha, beta, hint); });
  return r;
}

PhasedSearch::Result PhasedSearch::searchAlone(uint64_t own, uint64_t opp, int depth,
                                               int selectivity, int alpha, int beta, int hint) {
  stopped_ = false;
  // Set afresh for each search: resetNodes may have put nodes_ back to 0, and an old, higher mark
  // would delay the first poll.
  nextPoll_ = nodes_ + kPollInterval;
  selectivity_ = std::clamp(selectivity, 0, kNoSelectivity);
  errors_ = probCutErrors();
  rootIndex_ = 0;
  rootSquare_ = -1;
  rootBestMove_ = -1;
  rootBestScore_ = kNoScore;
  rootReply_ = -1;
  Result r;
  int move = hint >= 0 && hint < 64 ? hint : 64;
  PhasedLines lines;
  if (movesOf(own, opp) == 0) {
    // The side to move passes: the result is the opponent's, negated.
    if (movesOf(opp, own) == 0) {
      r.score = finalPoints(own, opp);
      return r;
    }
    // The opponent's move found here is discarded, so Result.move stays -1 to show the pass.
    int m = 64;
    phasedLinesOf(opp, own, lines);
    r.score = -pvs(opp, own, lines, -beta, -alpha, depth, true, 0, &m);
    r.stopped = stopped_;
    return r;
  }
  phasedLinesOf(own, opp, lines);
  // At least one ply is searched, so that a side with a legal move gets one unless the search is
  // stopped.
  r.score = pvs(own, opp, lines, alpha, beta, std::max(depth, 1), false, 0, &move);
  r.move = move == 64 ? -1 : move;
  r.stopped = stopped_;
  return r;
}

// Window and score are in discs here, not in points as for search. The main solver's result is
// returned, and the helpers' solvers only feed the shared solver table.
ExactSolver::Result PhasedSearch::solve(uint64_t own, uint64_t opp, int alpha, int beta) {
  stopped_ = false;
  if (helpers_.empty()) return solver_.solve(own, opp, alpha, beta);
  ExactSolver::Result r;
  withHelpers([&](PhasedSearch& h) { h.solver_.solve(own, opp, alpha, beta); },
              [&] { r = solver_.solve(own, opp, alpha, beta); });
  return r;
}

}  // namespace vantel
