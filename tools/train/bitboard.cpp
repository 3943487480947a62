// Bitboard move generation by shifts and a negamax exact solver with
// fastest-first ordering above a few empties.
#include "tools/train/bitboard.h"

#include <algorithm>

namespace vantel::train {

namespace {

// Column a is every eighth bit from bit 0, so this mask clears it. A step towards h that starts on
// column h lands on a: h1 is bit 7, and a shift left by 1 gives bit 8, a2, which the mask drops.
constexpr uint64_t kNotA = 0xfefefefefefefefeULL;
constexpr uint64_t kNotH = 0x7f7f7f7f7f7f7f7fULL;

// Moves every disc of the set one square in one of eight directions. The sideways and diagonal
// cases mask the column a wrapped bit would land on; the two vertical ones need no mask because
// bits leave the 64-bit word.
inline uint64_t shiftDir(uint64_t b, int dir) {
  switch (dir) {
    case 0:
      return (b << 1) & kNotA;
    case 1:
      return (b >> 1) & kNotH;
    case 2:
      return b << 8;
    case 3:
      return b >> 8;
    case 4:
      return (b << 9) & kNotA;
    case 5:
      return (b << 7) & kNotH;
    case 6:
      return (b >> 7) & kNotA;
    default:
      return (b >> 9) & kNotH;
  }
}

int finalMargin(uint64_t own, uint64_t opp) {
  return finalDiscMargin(std::popcount(own), std::popcount(opp));
}

// Returns the margin for `own`, the side to move. Each call swaps the sides and negates and swaps
// the window. A result outside alpha..beta is only a bound on the true margin, one inside is
// exact. A pass costs a node but no empty square.
int negamax(uint64_t own, uint64_t opp, int alpha, int beta, bool passed, uint64_t& nodes) {
  ++nodes;
  uint64_t moves = legalMoves(own, opp);
  if (moves == 0) {
    if (passed || legalMoves(opp, own) == 0) return finalMargin(own, opp);
    return -negamax(opp, own, -beta, -alpha, true, nodes);
  }
  int empties = 64 - std::popcount(own | opp);
  // One below the lowest possible margin of -64, so the first move tried always replaces it.
  int best = -65;
  if (empties > 6) {
    // Fastest first: fewest opponent replies.
    int squares[32];
    int keys[32];
    int n = 0;
    for (uint64_t m = moves; m; m &= m - 1) {
      int sq = __builtin_ctzll(m);
      uint64_t f = flipsOf(own, opp, sq);
      uint64_t nOwn = own | f | (1ULL << sq), nOpp = opp & ~f;
      // A corner's bonus is half a reply: it breaks ties but never outweighs a reply. With 3
      // replies a corner scores 40 and another square 48, while 2 replies score 32 and go first.
      int key = std::popcount(legalMoves(nOpp, nOwn)) * 16;
      if (sq == 0 || sq == 7 || sq == 56 || sq == 63) key -= 8;
      squares[n] = sq;
      keys[n] = key;
      ++n;
    }
    // Insertion sort, lowest key first; both arrays swap together so each key stays with its
    // square.
    for (int i = 1; i < n; ++i)
      for (int j = i; j > 0 && keys[j] < keys[j - 1]; --j) {
        std::swap(keys[j], keys[j - 1]);
        std::swap(squares[j], squares[j - 1]);
      }
    for (int i = 0; i < n; ++i) {
      int sq = squares[i];
      uint64_t f = flipsOf(own, opp, sq);
      int v = -negamax(opp & ~f, own | f | (1ULL << sq), -beta, -alpha, false, nodes);
      if (v > best) {
        best = v;
        if (v > alpha) {
          alpha = v;
          // The opponent already has an alternative at least this good elsewhere, so the remaining
          // moves cannot change the result.
          if (alpha >= beta) break;
        }
      }
    }
    return best;
  }
  for (uint64_t m = moves; m; m &= m - 1) {
    int sq = __builtin_ctzll(m);
    uint64_t f = flipsOf(own, opp, sq);
    int v = -negamax(opp & ~f, own | f | (1ULL << sq), -beta, -alpha, false, nodes);
    if (v > best) {
      best = v;
      if (v > alpha) {
        alpha = v;
        if (alpha >= beta) break;
      }
    }
  }
  return best;
}

}  // namespace

uint64_t legalMoves(uint64_t own, uint64_t opp) {
  uint64_t empty = ~(own | opp);
  uint64_t moves = 0;
  for (int dir = 0; dir < 8; ++dir) {
    uint64_t t = shiftDir(own, dir) & opp;
    // The line above finds the first opposing disc of a run; five more steps reach six, the
    // longest run that fits between an own disc and an empty square on a line of eight.
    for (int i = 0; i < 5; ++i) t |= shiftDir(t, dir) & opp;
    moves |= shiftDir(t, dir) & empty;
  }
  return moves;
}

uint64_t flipsOf(uint64_t own, uint64_t opp, int square) {
  uint64_t move = 1ULL << square;
  uint64_t result = 0;
  for (int dir = 0; dir < 8; ++dir) {
    uint64_t line = 0;
    uint64_t t = shiftDir(move, dir);
    // Ends at an own disc, an empty square or the edge, where `t` becomes 0. Only an own disc
    // makes the run count.
    while (t & opp) {
      line |= t;
      t = shiftDir(t, dir);
    }
    if (t & own) result |= line;
  }
  return result;
}

int solveExact(uint64_t own, uint64_t opp, uint64_t& nodes) {
  // The window is wider than -64..64, so the result is always exact.
  return negamax(own, opp, -65, 65, false, nodes);
}

int solveBestMove(uint64_t own, uint64_t opp, int& score, uint64_t& nodes) {
  uint64_t moves = legalMoves(own, opp);
  if (moves == 0) {
    score = solveExact(own, opp, nodes);
    return -1;
  }
  int best = -65, bestSq = -1;
  for (uint64_t m = moves; m; m &= m - 1) {
    int sq = __builtin_ctzll(m);
    uint64_t f = flipsOf(own, opp, sq);
    // The best score so far bounds the window, so a later move that cannot beat it may return just
    // a bound. The strict comparison below then keeps the earlier, lower-numbered square on ties.
    int v = -negamax(opp & ~f, own | f | (1ULL << sq), -65, -best, false, nodes);
    if (v > best) {
      best = v;
      bestSq = sq;
    }
  }
  score = best;
  return bestSq;
}

Bits bitsOfBoard(const GameBoard& board) {
  Bits b;
  int side = board[64];
  for (int sq = 0; sq < 64; ++sq) {
    // The two colour codes add up to 3, so 3 - side is the opponent; any other value leaves the
    // square empty in both sets.
    if (board[sq] == side)
      b.own |= 1ULL << sq;
    else if (board[sq] == 3 - side)
      b.opp |= 1ULL << sq;
  }
  return b;
}

GameBoard boardOfBits(const Bits& b, int sideToMove) {
  GameBoard g;
  for (int sq = 0; sq < 64; ++sq) {
    if (b.own >> sq & 1)
      g[sq] = static_cast<uint8_t>(sideToMove);
    else if (b.opp >> sq & 1)
      g[sq] = static_cast<uint8_t>(3 - sideToMove);
  }
  g[64] = static_cast<uint8_t>(sideToMove);
  return g;
}

}  // namespace vantel::train
