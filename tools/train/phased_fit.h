// Fitting the phased evaluation model: per phase, weighted ridge least
// squares over the positions of that phase and of its neighbours, solved by
// conjugate gradients with a Jacobi preconditioner. Positions of a
// neighbouring number of empties count with a smaller weight, so sparse
// entries of one phase borrow strength from the phases beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/eval/phased_model.h"
#include "tools/train/records.h"

namespace vantel::train {

struct PhasedFitOptions {
  int phaseWidth = 1;
  uint32_t features = kPhasedAllFeatures;
  double lambda = 10.0;
  int iterations = 60;
  // Weight of a position 0, 1, 2, ... empties outside the phase.
  std::vector<double> neighbourWeights = {1.0, 0.6, 0.3};
  // Weight of a label marked exact against one carried from another
  // position of the game.
  double exactWeight = 1.0;
  int threads = 2;
  bool verbose = true;
};

// Fits every phase to `records` (labels: final margin from White's side).
PhasedWeights fitPhased(const std::vector<TrainRecord>& records, const PhasedFitOptions& options);

// Mean absolute error in discs of the model's evaluation (as the engine
// computes it) per number of empties, over `records`.
struct EmptiesError {
  long count = 0;
  double absSum = 0;
  long signAgree = 0;
};
std::vector<EmptiesError> phasedErrors(const PhasedModel& model, const std::vector<TrainRecord>& records);

}  // namespace vantel::train
