// The engine's pseudo-random generator: the classic linear congruential
// generator (state * 214013 + 2531011, 15-bit results). The hash-key parts are
// defined by its sequence from seed 1001, so it is part of the engine rather
// than taken from the platform. Each engine context keeps its own state.
#pragma once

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

}  // namespace vantel
