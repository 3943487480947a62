// The fast exact solver (see exact_solver.h).
#include "engine/search/exact_solver.h"

#include <algorithm>
#include <array>
#include <bit>

#include "engine/board/bitboard_moves.h"
#include "engine/board/game_board.h"
#include "engine/eval/phased_model.h"
#include "engine/search/shared_table.h"

namespace vantel {

using bits::flipsIfLegal;
using bits::flipsOfMove;
using bits::hashOf;
using bits::movesOf;

namespace {

// Tuned on FForum #40-#44 (node counts), with the shipped phased model:
// below kParityEmpties the moves go by parity alone; from there on fastest
// first; the table (and the enhanced transposition cutoff) from
// kTableEmpties; the model's shallow searches order from kSortEmpties (a
// static evaluation, one ply from kSortOnePly, two from kSortTwoPlies),
// weighed against the opponent's mobility.
constexpr int kParityEmpties = 5;
constexpr int kTableEmpties = 8;
constexpr int kEtcEmpties = 10;
// With threads sharing the table, positions being searched are marked from
// this many empties.
constexpr int kDeferEmpties = 10;
constexpr int kSortEmpties = 11;
constexpr int kSortOnePly = 16;
constexpr int kSortTwoPlies = 20;
constexpr int kEvalWeight = 8;
constexpr int kMobilityWeight = 16;
// Stable discs are counted once alpha is this high (the bound they give
// only cuts when the mover is doing well).
constexpr int kStabilityAlpha = 0;
// The root's aspiration window around the model's estimate, in discs.
constexpr int kAspiration = 6;
constexpr int kScoreInfinity = 65;
// Room for every legal move of any position.
constexpr size_t kMaxMoves = 64;
constexpr uint64_t kCorners = 0x8100000000000081ULL;
constexpr std::array<uint64_t, 4> kQuadrants = {0x000000000F0F0F0FULL, 0x00000000F0F0F0F0ULL,
                                                0x0F0F0F0F00000000ULL, 0xF0F0F0F000000000ULL};

inline int count(uint64_t b) { return bits::discCount(b); }

// The final margin of a finished game, the empty squares to the winner.
inline int finalMargin(uint64_t own, uint64_t opp) { return finalDiscMargin(count(own), count(opp)); }

// The squares in regions (quadrants) with an odd number of empty squares.
inline uint64_t oddRegions(uint64_t empty) {
  uint64_t odd = 0;
  for (uint64_t q : kQuadrants) {
    if ((count(empty & q) & 1) != 0) odd |= q;
  }
  return odd;
}

// Lines of the board as masks: the 8 rows, 8 columns, 15 diagonals (a1-h8
// direction) and 15 anti-diagonals.
struct BoardLines {
  std::array<uint64_t, 46> mask{};
};
constexpr BoardLines kLines = [] {
  BoardLines l{};
  int n = 0;
  for (int r = 0; r < 8; ++r) l.mask[static_cast<size_t>(n++)] = uint64_t{0xFF} << (8 * r);
  for (int c = 0; c < 8; ++c) l.mask[static_cast<size_t>(n++)] = uint64_t{0x0101010101010101ULL} << c;
  for (int d = -7; d <= 7; ++d) {
    uint64_t m = 0;
    for (int r = 0; r < 8; ++r) {
      const int c = r + d;
      if (c >= 0 && c < 8) m |= uint64_t{1} << (8 * r + c);
    }
    l.mask[static_cast<size_t>(n++)] = m;
  }
  for (int d = 0; d <= 14; ++d) {
    uint64_t m = 0;
    for (int r = 0; r < 8; ++r) {
      const int c = d - r;
      if (c >= 0 && c < 8) m |= uint64_t{1} << (8 * r + c);
    }
    l.mask[static_cast<size_t>(n++)] = m;
  }
  return l;
}();

// Discs of `side` that can never be flipped: a disc is stable when along
// each of its four lines the line is full, or a neighbour on that line is
// the edge of the board or a stable disc of the same side.
inline uint64_t stableDiscs(uint64_t side, uint64_t filled) {
  uint64_t fullRow = 0;
  uint64_t fullColumn = 0;
  uint64_t fullDiag = 0;
  uint64_t fullAnti = 0;
  for (int i = 0; i < 8; ++i) {
    if ((filled & kLines.mask[static_cast<size_t>(i)]) == kLines.mask[static_cast<size_t>(i)])
      fullRow |= kLines.mask[static_cast<size_t>(i)];
    if ((filled & kLines.mask[static_cast<size_t>(8 + i)]) == kLines.mask[static_cast<size_t>(8 + i)])
      fullColumn |= kLines.mask[static_cast<size_t>(8 + i)];
  }
  for (int i = 16; i < 31; ++i) {
    if ((filled & kLines.mask[static_cast<size_t>(i)]) == kLines.mask[static_cast<size_t>(i)])
      fullDiag |= kLines.mask[static_cast<size_t>(i)];
    if ((filled & kLines.mask[static_cast<size_t>(i + 15)]) == kLines.mask[static_cast<size_t>(i + 15)])
      fullAnti |= kLines.mask[static_cast<size_t>(i + 15)];
  }
  constexpr uint64_t kColumnA = 0x0101010101010101ULL;
  constexpr uint64_t kColumnH = 0x8080808080808080ULL;
  constexpr uint64_t kRow1 = 0xFFULL;
  constexpr uint64_t kRow8 = 0xFF00000000000000ULL;
  constexpr uint64_t kEdge = kColumnA | kColumnH | kRow1 | kRow8;
  uint64_t stable = side & ((fullRow & fullColumn & fullDiag & fullAnti) | kCorners);
  for (;;) {
    const uint64_t h = ((stable << 1) & ~kColumnA) | ((stable >> 1) & ~kColumnH) | kColumnA |
                       kColumnH | fullRow;
    const uint64_t v = (stable << 8) | (stable >> 8) | kRow1 | kRow8 | fullColumn;
    const uint64_t d = ((stable << 9) & ~kColumnA) | ((stable >> 9) & ~kColumnH) | kEdge | fullDiag;
    const uint64_t a = ((stable << 7) & ~kColumnH) | ((stable >> 7) & ~kColumnA) | kEdge | fullAnti;
    const uint64_t next = stable | (side & h & v & d & a);
    if (next == stable) return stable;
    stable = next;
  }
}

}  // namespace

// A table entry, read and written without locks by the threads sharing the
// table.
struct ExactSolver::Entry : SharedEntry {};

struct ExactSolver::Table {
  explicit Table(int tableBits)
      : buckets(uint64_t{1} << std::clamp(tableBits, 8, 28)),
        entries(std::make_unique<Entry[]>(buckets * 2)) {}
  uint64_t buckets;
  std::unique_ptr<Entry[]> entries;
  SearchingMarks searching;
};

namespace {

// An entry as read: the position and its bounds (empties 0: unused).
struct Stored {
  uint64_t own = 0;
  uint64_t opp = 0;
  int lower = -kScoreInfinity;
  int upper = kScoreInfinity;
  int empties = 0;
  int move = 64;
  bool holds(uint64_t o, uint64_t p) const { return own == o && opp == p && empties != 0; }
};

inline Stored readEntry(const ExactSolver::Entry& e) {
  Stored s;
  const uint64_t d = e.read(s.own, s.opp);
  s.lower = static_cast<int8_t>(d & 0xFF);
  s.upper = static_cast<int8_t>((d >> 8) & 0xFF);
  s.empties = static_cast<int>((d >> 16) & 0xFF);
  s.move = static_cast<int>((d >> 24) & 0xFF);
  return s;
}

inline void writeEntry(ExactSolver::Entry& e, const Stored& s) {
  const uint64_t d = uint64_t{static_cast<uint8_t>(s.lower)} |
                     uint64_t{static_cast<uint8_t>(s.upper)} << 8 |
                     uint64_t{static_cast<uint8_t>(s.empties)} << 16 |
                     uint64_t{static_cast<uint8_t>(s.move)} << 24;
  e.write(s.own, s.opp, d);
}

struct Move {
  int square;
  int score;
  uint64_t flips;
};

}  // namespace

ExactSolver::ExactSolver(int tableBits) : table_(std::make_shared<Table>(tableBits)) {
  entries_ = table_->entries.get();
  mask_ = table_->buckets - 1;
}

ExactSolver::ExactSolver(const ExactSolver& other, SharedTable)
    : table_(other.table_), entries_(other.entries_), mask_(other.mask_), parallel_(true) {}

ExactSolver::~ExactSolver() = default;

void ExactSolver::clearTable() {
  for (uint64_t i = 0; i < table_->buckets * 2; ++i) writeEntry(entries_[i], Stored{});
  table_->searching.clear();
}

bool ExactSolver::stopping() {
  if (nodes_ < nextStopCheck_) return stopped_;
  nextStopCheck_ = nodes_ + 65536;
  if (stop_ != nullptr && stop_->load(std::memory_order_relaxed) != 0) stopped_ = true;
  if (!stopped_ && poll_ && poll_()) stopped_ = true;
  return stopped_;
}

// The final margin with one empty square `sq`, own to move.
int ExactSolver::last1(uint64_t own, uint64_t opp, int sq) {
  nodes_ += 1;
  const int o = count(own);
  if (const uint64_t f = flipsIfLegal(own, opp, sq); f != 0) return 2 * (o + count(f) + 1) - 64;
  if (const uint64_t f = flipsIfLegal(opp, own, sq); f != 0) return 2 * (o - count(f)) - 64;
  const int d = 2 * o - 63;
  return d > 0 ? d + 1 : d - 1;
}

// Two empty squares a and b, own to move; fail-soft.
int ExactSolver::last2(uint64_t own, uint64_t opp, int alpha, int beta, int a, int b, bool passed) {
  int best = -kScoreInfinity;
  if (const uint64_t f = flipsIfLegal(own, opp, a); f != 0) {
    nodes_ += 1;
    best = -last1(opp ^ f, own | f | (uint64_t{1} << a), b);
    if (best >= beta) return best;
  }
  if (const uint64_t f = flipsIfLegal(own, opp, b); f != 0) {
    nodes_ += 1;
    const int v = -last1(opp ^ f, own | f | (uint64_t{1} << b), a);
    if (v > best) best = v;
  }
  if (best == -kScoreInfinity) {
    if (passed) return finalMargin(own, opp);
    return -last2(opp, own, -beta, -alpha, a, b, true);
  }
  return best;
}

// Three empty squares, own to move; fail-soft. The square alone in its
// region (if any) comes first.
int ExactSolver::last3(uint64_t own, uint64_t opp, int alpha, int beta, int a, int b, int c,
                       bool passed) {
  int best = -kScoreInfinity;
  const int sq[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    const int s = sq[i];
    const uint64_t f = flipsIfLegal(own, opp, s);
    if (f == 0) continue;
    nodes_ += 1;
    const int x = i == 0 ? b : a;
    const int y = i == 2 ? b : c;
    const int v = -last2(opp ^ f, own | f | (uint64_t{1} << s), -beta, -std::max(alpha, best), x, y, false);
    if (v > best) {
      best = v;
      if (v >= beta) return v;
    }
  }
  if (best == -kScoreInfinity) {
    if (passed) return finalMargin(own, opp);
    return -last3(opp, own, -beta, -alpha, a, b, c, true);
  }
  return best;
}

// Alpha-beta over the empty squares, odd regions first; no table.
int ExactSolver::small(uint64_t own, uint64_t opp, int alpha, int beta, int empties, bool passed) {
  const uint64_t empty = ~(own | opp);
  if (empties == 0) return finalMargin(own, opp);
  if (empties == 1) return last1(own, opp, std::countr_zero(empty));
  if (empties <= 3) {
    if (empties == 1) return last1(own, opp, std::countr_zero(empty));
    const uint64_t odd = oddRegions(empty);
    uint64_t first = empty & odd;
    uint64_t rest = empty & ~odd;
    int sq[3];
    int n = 0;
    for (; first != 0; first &= first - 1) sq[n++] = std::countr_zero(first);
    for (; rest != 0; rest &= rest - 1) sq[n++] = std::countr_zero(rest);
    if (empties == 2) return last2(own, opp, alpha, beta, sq[0], sq[1], passed);
    return last3(own, opp, alpha, beta, sq[0], sq[1], sq[2], passed);
  }
  const uint64_t odd = oddRegions(empty);
  int best = -kScoreInfinity;
  bool moved = false;
  for (uint64_t part : {empty & odd, empty & ~odd}) {
    for (; part != 0; part &= part - 1) {
      const int sq = std::countr_zero(part);
      const uint64_t f = flipsIfLegal(own, opp, sq);
      if (f == 0) continue;
      moved = true;
      nodes_ += 1;
      const int v = -small(opp ^ f, own | f | (uint64_t{1} << sq), -beta, -alpha, empties - 1, false);
      if (v > best) {
        best = v;
        if (v > alpha) {
          if (v >= beta) return v;
          alpha = v;
        }
      }
    }
  }
  if (!moved) {
    if (passed) return finalMargin(own, opp);
    return -small(opp, own, -beta, -alpha, empties, true);
  }
  return best;
}

// Fastest first, without the table.
int ExactSolver::nwsNoTable(uint64_t own, uint64_t opp, int alpha, int empties, bool passed) {
  if (empties <= kParityEmpties) return small(own, opp, alpha, alpha + 1, empties, passed);
  uint64_t moves = movesOf(own, opp);
  if (moves == 0) {
    if (passed) return finalMargin(own, opp);
    return -nwsNoTable(opp, own, -alpha - 1, empties, true);
  }
  std::array<Move, kMaxMoves> list;
  int n = 0;
  const uint64_t odd = oddRegions(~(own | opp));
  for (; moves != 0; moves &= moves - 1) {
    const int sq = std::countr_zero(moves);
    const uint64_t f = flipsOfMove(own, opp, sq);
    const uint64_t bit = uint64_t{1} << sq;
    const uint64_t replies = movesOf(opp ^ f, own | f | bit);
    int score = -16 * (count(replies) + count(replies & kCorners));
    if ((odd & bit) != 0) score += 4;
    list[static_cast<size_t>(n++)] = {sq, score, f};
  }
  int best = -kScoreInfinity;
  for (int i = 0; i < n; ++i) {
    int k = i;
    for (int j = i + 1; j < n; ++j) {
      if (list[static_cast<size_t>(j)].score > list[static_cast<size_t>(k)].score) k = j;
    }
    std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(k)]);
    const Move& m = list[static_cast<size_t>(i)];
    nodes_ += 1;
    const int v = -nwsNoTable(opp ^ m.flips, own | m.flips | (uint64_t{1} << m.square), -alpha - 1,
                              empties - 1, false);
    if (v > best) {
      best = v;
      if (v > alpha) return v;
    }
  }
  return best;
}

// The phased model's value for the side to move (evaluation points).
int ExactSolver::evalOwn(uint64_t own, uint64_t opp) { return phasedBitsValue(*model_, own, opp); }

// A depth-limited negamax of the phased model, for move ordering.
int ExactSolver::shallowValue(uint64_t own, uint64_t opp, int depth, int alpha, int beta) {
  if (depth == 0) return evalOwn(own, opp);
  uint64_t moves = movesOf(own, opp);
  if (moves == 0) {
    if (movesOf(opp, own) == 0) return 32 * finalMargin(own, opp);
    return -shallowValue(opp, own, depth, -beta, -alpha);
  }
  int best = -1000000;
  for (; moves != 0; moves &= moves - 1) {
    const int sq = std::countr_zero(moves);
    const uint64_t f = flipsOfMove(own, opp, sq);
    const int v = -shallowValue(opp ^ f, own | f | (uint64_t{1} << sq), depth - 1, -beta, -alpha);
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

// The order score of a move to the child (childOwn to move).
int ExactSolver::orderScore(uint64_t childOwn, uint64_t childOpp, int empties) {
  const uint64_t replies = movesOf(childOwn, childOpp);
  int score = -kMobilityWeight * (count(replies) + count(replies & kCorners));
  if (model_ != nullptr && empties >= kSortEmpties) {
    const int depth = empties >= kSortTwoPlies ? 2 : empties >= kSortOnePly ? 1 : 0;
    score -= kEvalWeight * shallowValue(childOwn, childOpp, depth, -1000000, 1000000) / 8;
  }
  return score;
}

// Null-window search with the table: is the value above alpha?
int ExactSolver::nws(uint64_t own, uint64_t opp, int alpha, int empties, bool passed) {
  if (empties < kTableEmpties) return nwsNoTable(own, opp, alpha, empties, passed);
  if (stopping()) return 0;
  const int beta = alpha + 1;
  // Stability: the opponent's stable discs cap what the mover can reach.
  if (alpha >= kStabilityAlpha) {
    const int cap = 64 - 2 * count(stableDiscs(opp, own | opp));
    if (cap <= alpha) return cap;
  }
  const uint64_t h = hashOf(own, opp);
  Entry* bucket = &entries_[(h & mask_) * 2];
  int hashMove = 64;
  for (int k = 0; k < 2; ++k) {
    const Stored e = readEntry(bucket[k]);
    if (e.holds(own, opp)) {
      if (e.lower >= beta) return e.lower;
      if (e.upper <= alpha) return e.upper;
      hashMove = e.move;
      break;
    }
  }
  uint64_t moves = movesOf(own, opp);
  if (moves == 0) {
    if (passed) return finalMargin(own, opp);
    return -nws(opp, own, -beta, empties, true);
  }
  // Make every child first and have their table entries fetched together
  // (the probes below would otherwise wait for them one by one); the
  // children's own probes then find them in the cache too.
  std::array<Move, kMaxMoves> list;
  std::array<const Entry*, kMaxMoves> childBucket;
  int n = 0;
  for (; moves != 0; moves &= moves - 1) {
    const int sq = std::countr_zero(moves);
    const uint64_t f = flipsOfMove(own, opp, sq);
    const uint64_t childOwn = opp ^ f;
    const uint64_t childOpp = own | f | (uint64_t{1} << sq);
    const Entry* cb = &entries_[(hashOf(childOwn, childOpp) & mask_) * 2];
    __builtin_prefetch(cb);
    childBucket[static_cast<size_t>(n)] = cb;
    list[static_cast<size_t>(n++)] = {sq, 0, f};
  }
  const uint64_t odd = oddRegions(~(own | opp));
  for (int i = 0; i < n; ++i) {
    Move& m = list[static_cast<size_t>(i)];
    const uint64_t bit = uint64_t{1} << m.square;
    const uint64_t childOwn = opp ^ m.flips;
    const uint64_t childOpp = own | m.flips | bit;
    m.score = orderScore(childOwn, childOpp, empties);
    if ((odd & bit) != 0) m.score += 4;
    if (m.square == hashMove) m.score = 1 << 20;
  }
  // Enhanced transposition cutoff: a child whose stored upper bound
  // already refutes it from the child's side decides this node.
  if (empties >= kEtcEmpties) {
    for (int i = 0; i < n; ++i) {
      const Move& m = list[static_cast<size_t>(i)];
      const uint64_t childOwn = opp ^ m.flips;
      const uint64_t childOpp = own | m.flips | (uint64_t{1} << m.square);
      const Entry* cb = childBucket[static_cast<size_t>(i)];
      for (int k = 0; k < 2; ++k) {
        const Stored e = readEntry(cb[k]);
        if (e.holds(childOwn, childOpp) && -e.upper >= beta) return -e.upper;
      }
    }
  }
  int best = -kScoreInfinity;
  int bestMove = 64;
  // With other threads on the same table, a move whose position another
  // thread is searching waits for a second pass (never the first move).
  SearchingMarks* cells = parallel_ && empties >= kDeferEmpties ? &table_->searching : nullptr;
  DeferringWalk walk(n);
  for (int i = 0; walk.next(i);) {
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
    const SearchingMark mark(cells, childOwn, childOpp, walk.firstPass() && i > 0);
    if (mark.taken()) {
      walk.defer(i);
      continue;
    }
    nodes_ += 1;
    const int v = -nws(childOwn, childOpp, -beta, empties - 1, false);
    if (stopped_) return 0;
    if (v > best) {
      best = v;
      bestMove = m.square;
      if (v >= beta) break;
    }
  }
  // Store the bound.
  const Stored first = readEntry(bucket[0]);
  Entry* slot = &bucket[1];
  Stored s = readEntry(bucket[1]);
  if ((first.own == own && first.opp == opp) || first.empties <= empties) {
    slot = &bucket[0];
    s = first;
  }
  if (!s.holds(own, opp)) s = Stored{own, opp, -kScoreInfinity, kScoreInfinity, empties, 64};
  if (best >= beta) {
    s.lower = std::max(s.lower, best);
  } else {
    s.upper = std::min(s.upper, best);
  }
  s.move = bestMove;
  writeEntry(*slot, s);
  return best;
}

// Principal-variation search: the first move with the whole window, the
// others with a null window first.
int ExactSolver::pvs(uint64_t own, uint64_t opp, int alpha, int beta, int empties, bool passed,
                     int* bestMove) {
  // Below the root (no best move wanted) the last squares go by parity.
  if (bestMove == nullptr && empties <= kParityEmpties)
    return small(own, opp, alpha, beta, empties, passed);
  uint64_t moves = movesOf(own, opp);
  if (moves == 0) {
    if (passed) return finalMargin(own, opp);
    return -pvs(opp, own, -beta, -alpha, empties, true, nullptr);
  }
  std::array<Move, kMaxMoves> list;
  int n = 0;
  const uint64_t h = hashOf(own, opp);
  const Entry* bucket = &entries_[(h & mask_) * 2];
  int hashMove = 64;
  for (int k = 0; k < 2; ++k) {
    const Stored e = readEntry(bucket[k]);
    if (e.holds(own, opp)) hashMove = e.move;
  }
  for (; moves != 0; moves &= moves - 1) {
    const int sq = std::countr_zero(moves);
    const uint64_t f = flipsOfMove(own, opp, sq);
    int score = orderScore(opp ^ f, own | f | (uint64_t{1} << sq), empties);
    if (sq == hashMove) score = 1 << 20;
    list[static_cast<size_t>(n++)] = {sq, score, f};
  }
  std::stable_sort(list.begin(), list.begin() + n,
                   [](const Move& a, const Move& b) { return a.score > b.score; });
  int best = -kScoreInfinity;
  SearchingMarks* cells = parallel_ && empties >= kDeferEmpties ? &table_->searching : nullptr;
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
    nodes_ += 1;
    int v;
    if (i == 0) {
      v = -pvs(childOwn, childOpp, -beta, -alpha, empties - 1, false, nullptr);
    } else {
      v = -nws(childOwn, childOpp, -alpha - 1, empties - 1, false);
      if (!stopped_ && v > alpha && v < beta) {
        v = -pvs(childOwn, childOpp, -beta, -v, empties - 1, false, nullptr);
      }
    }
    if (stopped_) return 0;
    if (v > best) {
      best = v;
      if (bestMove != nullptr) *bestMove = m.square;
      if (v > alpha) {
        alpha = v;
        if (v >= beta) break;
      }
    }
  }
  return best;
}

ExactSolver::Result ExactSolver::solve(uint64_t own, uint64_t opp, int alpha, int beta) {
  stopped_ = false;
  // The periodic check runs on across solves: a search that calls the
  // solver for many small positions must not poll at each of them.
  nextStopCheck_ = std::min(nextStopCheck_, nodes_ + 65536);
  if (stop_ != nullptr && stop_->load(std::memory_order_relaxed) != 0) stopped_ = true;
  Result r;
  const int empties = 64 - count(own | opp);
  int move = -1;
  if (model_ != nullptr && beta - alpha > 2 * kAspiration && empties > 14) {
    // An aspiration window around the model's estimate: most solves then
    // only confirm a narrow window, and a miss widens it on that side.
    const int estimate = shallowValue(own, opp, 4, -1000000, 1000000) * 10 / 32;
    int lo = std::clamp(estimate - kAspiration, alpha, beta);
    int hi = std::clamp(estimate + kAspiration, alpha, beta);
    if (lo >= hi) { lo = alpha; hi = beta; }
    for (;;) {
      const int v = pvs(own, opp, lo, hi, empties, false, &move);
      if (stopped_) break;
      if (v <= lo && lo > alpha) {
        hi = v + 1 > hi ? hi : v + 1;
        lo = alpha;
        continue;
      }
      if (v >= hi && hi < beta) {
        lo = v - 1 < lo ? lo : v - 1;
        hi = beta;
        continue;
      }
      r.score = v;
      break;
    }
  } else {
    r.score = pvs(own, opp, alpha, beta, empties, false, &move);
  }
  r.move = move == 64 ? -1 : move;
  r.stopped = stopped_;
  return r;
}

}  // namespace vantel
