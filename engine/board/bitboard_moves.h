// Moves on two bitboards (bit s for square s, a1 = 0): the discs a move
// flips, the squares where a side can move, disc counts. Shared by the
// exact solvers; nothing here allocates or branches on tables at run time.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <utility>

namespace vantel::bits {

// The squares beyond each square in the eight directions: east, south,
// south-east, south-west (rising square numbers), then west, north,
// north-west, north-east (falling).
struct SquareRays {
  uint64_t ray[8];
};
inline constexpr std::array<SquareRays, 64> kRays = [] {
  std::array<SquareRays, 64> rays{};
  constexpr int kDc[8] = {1, 0, 1, -1, -1, 0, -1, 1};
  constexpr int kDr[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  for (int sq = 0; sq < 64; ++sq) {
    for (int d = 0; d < 8; ++d) {
      uint64_t mask = 0;
      for (int c = sq % 8 + kDc[d], r = sq / 8 + kDr[d]; c >= 0 && c < 8 && r >= 0 && r < 8;
           c += kDc[d], r += kDr[d]) {
        mask |= uint64_t{1} << (8 * r + c);
      }
      rays[static_cast<size_t>(sq)].ray[d] = mask;
    }
  }
  return rays;
}();

// The discs of `other` that a move of `own` at the empty square flips (0 when
// the move is illegal). Along a rising ray the nearest square that is not an
// opponent disc is the lowest set bit of ray & ~other; the opponent discs
// before it flip when it is an own disc. Falling rays use the highest bit.
// One function per square, so the rays are constants and the directions
// with fewer than two squares (which can flip nothing) drop out.
template <int kSquare>
uint64_t flipsAt(uint64_t own, uint64_t other) {
  constexpr SquareRays r = kRays[kSquare];
  uint64_t flips = 0;
  auto rising = [&](uint64_t ray) {
    const uint64_t stop = ray & ~other;
    const uint64_t first = stop & (0 - stop);
    const uint64_t run = (first - 1) & ray;
    flips |= (first & own) != 0 ? run : 0;
  };
  // Falling, the ray's squares above the ending square flip: with hit the
  // ending square when it is an own disc and 0 otherwise, they are the ray
  // masked by -(hit << 1), which is 0 when hit is, so no branch is needed.
  auto falling = [&](uint64_t ray) {
    const uint64_t stop = ray & ~other;
    const uint64_t first = (uint64_t{1} << (63 - __builtin_clzll(stop | 1))) & stop;
    flips |= ray & (0 - ((first & own) << 1));
  };
  if constexpr (std::popcount(r.ray[0]) >= 2) rising(r.ray[0]);
  if constexpr (std::popcount(r.ray[1]) >= 2) rising(r.ray[1]);
  if constexpr (std::popcount(r.ray[2]) >= 2) rising(r.ray[2]);
  if constexpr (std::popcount(r.ray[3]) >= 2) rising(r.ray[3]);
  if constexpr (std::popcount(r.ray[4]) >= 2) falling(r.ray[4]);
  if constexpr (std::popcount(r.ray[5]) >= 2) falling(r.ray[5]);
  if constexpr (std::popcount(r.ray[6]) >= 2) falling(r.ray[6]);
  if constexpr (std::popcount(r.ray[7]) >= 2) falling(r.ray[7]);
  return flips;
}

using FlipFn = uint64_t (*)(uint64_t own, uint64_t other);
template <size_t... kSquares>
constexpr std::array<FlipFn, 64> makeFlipTable(std::index_sequence<kSquares...>) {
  return {&flipsAt<static_cast<int>(kSquares)>...};
}
inline constexpr std::array<FlipFn, 64> kFlipAt =
    makeFlipTable(std::make_index_sequence<64>{});

inline uint64_t flipsOfMove(uint64_t own, uint64_t other, int square) {
  return kFlipAt[static_cast<size_t>(square)](own, other);
}

// The number of discs in a bitboard, without relying on a population-count
// instruction being available.
inline int discCount(uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555ULL;
  bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((bits * 0x0101010101010101ULL) >> 56);
}

// The eight neighbours of each square: a move can only be legal next to an
// opponent disc, which rules out most illegal moves in three instructions.
inline constexpr std::array<uint64_t, 64> kNeighbours = [] {
  std::array<uint64_t, 64> t{};
  for (int sq = 0; sq < 64; ++sq) {
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dc = -1; dc <= 1; ++dc) {
        const int r = sq / 8 + dr;
        const int c = sq % 8 + dc;
        if ((dr != 0 || dc != 0) && r >= 0 && r < 8 && c >= 0 && c < 8) {
          t[static_cast<size_t>(sq)] |= uint64_t{1} << (8 * r + c);
        }
      }
    }
  }
  return t;
}();

// flipsOfMove behind the neighbour test.
inline uint64_t flipsIfLegal(uint64_t own, uint64_t other, int square) {
  if ((kNeighbours[static_cast<size_t>(square)] & other) == 0) return 0;
  return flipsOfMove(own, other, square);
}

// The squares where own can move: for each direction, the runs of opponent
// discs that start next to an own disc, extended by one square onto an
// empty one. The masks keep runs from wrapping round the board's edges.
inline uint64_t movesOf(uint64_t own, uint64_t other) {
  const uint64_t empty = ~(own | other);
  const uint64_t inner = other & 0x7E7E7E7E7E7E7E7EULL;  // not on column a or h
  uint64_t moves = 0;
  auto up = [&](int shift, uint64_t run) {  // towards higher squares
    uint64_t t = run & (own << shift);
    for (int k = 0; k < 5; ++k) t |= run & (t << shift);
    moves |= (t << shift) & empty;
  };
  auto down = [&](int shift, uint64_t run) {  // towards lower squares
    uint64_t t = run & (own >> shift);
    for (int k = 0; k < 5; ++k) t |= run & (t >> shift);
    moves |= (t >> shift) & empty;
  };
  up(1, inner);
  down(1, inner);
  up(8, other);
  down(8, other);
  up(7, inner);
  down(7, inner);
  up(9, inner);
  down(9, inner);
  return moves;
}

// A hash of a position (the mover's discs and the opponent's) for the
// bitboard searches' tables: every bit of both boards reaches every bit.
inline uint64_t hashOf(uint64_t own, uint64_t opp) {
  uint64_t h = own * 0x9E3779B97F4A7C15ULL;
  h ^= (opp + 0x632BE59BD9B4E019ULL) * 0xC2B2AE3D27D4EB4FULL;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ULL;
  h ^= h >> 32;
  return h;
}

}  // namespace vantel::bits
