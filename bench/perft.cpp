// Perft benchmark: leaves per second of the engine's line-table move
// generation for depths 9..11 from the initial position, against a plain
// bitboard leaf counter written here as a reference, measured in the same run.
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/board/move_gen.h"
#include "engine/engine.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reference: bitboards (bit = square), moves by shifting along the eight
// directions, flips by walking each direction. Same counting rules as the
// engine: a pass is a ply, a finished game is one leaf at the limit.
struct Bits {
  uint64_t own, opp;
};

constexpr uint64_t kNotA = 0xfefefefefefefefeULL;
constexpr uint64_t kNotH = 0x7f7f7f7f7f7f7f7fULL;

inline uint64_t shift(uint64_t b, int dir) {
  switch (dir) {
    case 0:
      return (b << 1) & kNotA;  // east
    case 1:
      return (b >> 1) & kNotH;  // west
    case 2:
      return b << 8;  // south (towards row 8)
    case 3:
      return b >> 8;  // north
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

uint64_t legalMoves(const Bits& b) {
  uint64_t empty = ~(b.own | b.opp);
  uint64_t moves = 0;
  for (int dir = 0; dir < 8; ++dir) {
    uint64_t t = shift(b.own, dir) & b.opp;
    for (int i = 0; i < 5; ++i) t |= shift(t, dir) & b.opp;
    moves |= shift(t, dir) & empty;
  }
  return moves;
}

uint64_t flips(const Bits& b, uint64_t move) {
  uint64_t result = 0;
  for (int dir = 0; dir < 8; ++dir) {
    uint64_t line = 0;
    uint64_t t = shift(move, dir);
    while (t & b.opp) {
      line |= t;
      t = shift(t, dir);
    }
    if (t & b.own) result |= line;
  }
  return result;
}

uint64_t referencePerft(const Bits& b, int depth, int limit) {
  uint64_t moves = legalMoves(b);
  int count = std::popcount(moves);
  if (depth == limit) return count == 0 ? 1 : static_cast<uint64_t>(count);
  if (count == 0) return referencePerft(Bits{b.opp, b.own}, depth + 1, limit);
  uint64_t sum = 0;
  while (moves) {
    uint64_t m = moves & (~moves + 1);
    moves ^= m;
    uint64_t f = flips(b, m);
    Bits next{b.opp ^ f, b.own | f | m};
    sum += referencePerft(next, depth + 1, limit);
  }
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vantel;
  int maxDepth = argc > 1 ? std::atoi(argv[1]) : 11;
  if (maxDepth < 9 || maxDepth > 13) maxDepth = 11;
  initBoardTables();
  Position start;
  buildPosition(start, initialBoard());
  static PerftScratch scratch;
  // Black to move: own = Black (d5, e4), opp = White (d4, e5).
  Bits reference{(1ULL << 28) | (1ULL << 35), (1ULL << 27) | (1ULL << 36)};
  std::printf("%-6s %14s %12s %14s %12s %14s %7s\n", "depth", "leaves", "engine s", "engine l/s",
              "ref s", "ref l/s", "ratio");
  for (int depth = 9; depth <= maxDepth; ++depth) {
    auto t0 = Clock::now();
    uint64_t engineLeaves = countLeaves(start, 1, depth, scratch);
    auto t1 = Clock::now();
    uint64_t refLeaves = referencePerft(reference, 1, depth);
    auto t2 = Clock::now();
    double es = std::chrono::duration<double>(t1 - t0).count();
    double rs = std::chrono::duration<double>(t2 - t1).count();
    if (engineLeaves != refLeaves) {
      std::fprintf(stderr, "mismatch at depth %d: engine %llu, reference %llu\n", depth,
                   static_cast<unsigned long long>(engineLeaves),
                   static_cast<unsigned long long>(refLeaves));
      return 1;
    }
    std::printf("%-6d %14llu %12.3f %14.0f %12.3f %14.0f %7.2f\n", depth,
                static_cast<unsigned long long>(engineLeaves), es, engineLeaves / es, rs,
                refLeaves / rs, es / rs);
    std::fflush(stdout);
  }
  return 0;
}
