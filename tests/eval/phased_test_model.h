// Phased models for the tests that need one but must not depend on the
// shipped, retrained file: random weights (a third of them zero, as in a
// fitted model), and a guard that makes a model the loaded one for a test
// and leaves none loaded afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/board/random.h"
#include "engine/eval/phased_model.h"

namespace vantel::evaltest {

inline PhasedWeights randomPhasedWeights(uint32_t seed, int phaseWidth = 1,
                                         uint32_t features = kPhasedAllFeatures) {
  PhasedWeights w;
  w.phaseWidth = phaseWidth;
  w.phaseCount = (60 + phaseWidth) / phaseWidth;
  w.features = features;
  w.parameters.resize(static_cast<size_t>(w.phaseCount) * phasedParameterCount());
  Random random;
  random.seedRandom(seed);
  for (int16_t& p : w.parameters) {
    const int r = random.nextRandom() % 3000;
    p = static_cast<int16_t>(r < 1000 ? 0 : r - 2000);
  }
  return w;
}

// While it lives, a model of random weights (few phases, so that it is made
// quickly) is the loaded one; none is loaded once it is gone.
class ScopedPhasedModel {
 public:
  explicit ScopedPhasedModel(uint32_t seed, int phaseWidth = 16)
      : weights_(randomPhasedWeights(seed, phaseWidth)) {
    setPhasedModel(std::make_shared<const PhasedModel>(weights_));
  }
  ~ScopedPhasedModel() { setPhasedModel(nullptr); }
  ScopedPhasedModel(const ScopedPhasedModel&) = delete;
  ScopedPhasedModel& operator=(const ScopedPhasedModel&) = delete;

  const PhasedWeights& weights() const { return weights_; }

 private:
  PhasedWeights weights_;
};

}  // namespace vantel::evaltest
