// Fitting the Multi-ProbCut error model (engine/search/probcut.h) on the
// phased model's own searches: for sample positions of expert games, the
// full-width values at every depth up to a limit (midgame pairs of a
// shallow and a deep depth), and for positions near the end the exact
// margin against shallow searches of several depths (endgame pairs). The
// standard deviation of deep minus shallow is taken per group (empties and
// depth) and the linear formulas are fitted to the groups by weighted least
// squares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/search/probcut.h"

namespace vantel::train {

// One pair: the position's empties, the two depths (deep == empties for an
// endgame pair) and the two values in evaluation points.
struct ProbCutSample {
  int empties = 0;
  int shallow = 0;
  int deep = 0;
  int shallowValue = 0;
  int deepValue = 0;
  bool endgame = false;
};

struct ProbCutPosition {
  uint64_t own = 0;
  uint64_t opp = 0;
};

struct ProbCutFitOptions {
  int maxDepth = 10;     // deepest midgame search
  int endgameMax = 20;   // positions with at most this many empties are solved
  int maxShallow = 8;    // shallowest .. deepest shallow depth of an endgame pair
  int jobs = 2;
};

// Searches every position (in `jobs` threads) and returns its pairs.
std::vector<ProbCutSample> probCutSamples(const std::vector<ProbCutPosition>& positions,
                                          const ProbCutFitOptions& options);

// The group statistics as text lines (for the log), and the fitted model.
struct ProbCutFit {
  ProbCutErrors errors;
  std::string table;
};
ProbCutFit fitProbCut(const std::vector<ProbCutSample>& samples);

}  // namespace vantel::train
