// The engine's pseudo-random generator: the classic linear congruential
// generator (state * 214013 + 2531011, 15-bit results). The hash-key parts are
// defined by its sequence from seed 1001, so it is part of the engine rather
// than taken from the platform. Each engine context keeps its own state.
#pragma once

#include <chrono>
#include <cstdint>

namespace vantel {

struct Random {
  uint32_t state = 1;

  void seedRandom(uint32_t seed) { state = seed; }
  int nextRandom() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
};

// A seed from the wall clock, so that each run of the program draws its own
// sequence ("Random Max", the book's randomness).
inline uint32_t clockSeed() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  return static_cast<uint32_t>(us) ^ static_cast<uint32_t>(us >> 32);
}

}  // namespace vantel
