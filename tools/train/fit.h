// Least-squares fit of the tied evaluation parameters to labelled positions:
// minimise the squared error of the (unquantised) pattern score against the
// label (3.2 points per disc of final margin, White's side) plus an L2 term,
// by conjugate gradients on the normal equations.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/train/features.h"
#include "tools/train/records.h"

namespace vantel::train {

// Sparse design matrix: one row of feature references per position.
struct DesignMatrix {
  std::vector<uint64_t> rowStart{0};
  std::vector<FeatureRef> refs;
  std::vector<float> target;

  size_t rows() const { return target.size(); }
};

void addRecord(const ParameterSpace& space, const TrainRecord& record, DesignMatrix& m);

struct FitOptions {
  int iterations = 200;
  double lambda = 3.0;
  bool verbose = true;
  // Per-parameter magnitude limits (empty: none). A parameter that the fit
  // drives past its limit is pinned there and the others are refitted around
  // it, so the fit is what the byte image can hold rather than a solution
  // that clamping would distort afterwards.
  std::vector<float> bounds;
  int boundPasses = 4;
};

// Fits and returns the parameters (starting from `initial` when it has the
// right size, else from zero).
std::vector<float> fitParameters(const ParameterSpace& space, const DesignMatrix& m,
                                 const FitOptions& options, const std::vector<float>& initial = {});

// Root mean square error in discs of `params` on `m`.
double rmsErrorDiscs(const DesignMatrix& m, const std::vector<float>& params);

}  // namespace vantel::train
