// Weight choices shared by the search benchmarks: the program's Pattern.pwa
// ("archive", falling back to zero weights), all-zero weights, the all-128
// image (every weight 0), or a fixed image of bytes spread around 128 so that
// evaluations vary from position to position.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/board/random.h"
#include "engine/engine.h"
#include "engine/eval/pattern_weights.h"

namespace vantel::bench {

// Parity and tempo are floats inside the byte image; set them to 0.
inline void zeroParityAndTempo(std::vector<uint8_t>& image) {
  for (int stage = 0; stage < kLoadedStageCount; ++stage) {
    const float zero = 0.0f;
    std::memcpy(&image[stage * kStageBytes + kParityWeightOffset], &zero, 4);
    std::memcpy(&image[stage * kStageBytes + kTempoWeightOffset], &zero, 4);
  }
}

inline void loadSpreadWeights() {
  std::vector<uint8_t> image(kCoefficientImageBytes);
  Random random;
  random.seedRandom(2024);
  for (uint8_t& b : image) b = static_cast<uint8_t>(104 + random.nextRandom() % 49);
  zeroParityAndTempo(image);
  loadCoefficientImage(image);
  averageDerivedStages();
}

// Loads the chosen weights and returns their description.
inline std::string chooseWeights(const std::string& choice) {
  if (choice == "zero") {
    initEngine(EngineInitOptions{"", ""});
    clearPatternWeights();
    averageDerivedStages();
    return "zero weights";
  }
  if (choice == "flat") {
    initEngine(EngineInitOptions{"", ""});
    std::vector<uint8_t> image(kCoefficientImageBytes, 128);
    zeroParityAndTempo(image);
    loadCoefficientImage(image);
    averageDerivedStages();
    return "all-128 image (every weight 0)";
  }
  if (choice == "spread") {
    initEngine(EngineInitOptions{"", ""});
    loadSpreadWeights();
    return "spread test weights";
  }
  const EngineInitResult init = initEngine(EngineInitOptions{"", "Pattern.pwa"});
  return init.errors.empty() ? "Pattern.pwa" : "zero weights (Pattern.pwa not loaded)";
}

}  // namespace vantel::bench
