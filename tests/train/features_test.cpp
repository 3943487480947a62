// The training tool's view of the evaluation must match the program's: the
// features of a position, weighted by the quantised parameters, give the
// program's pattern score; ties respect the board's symmetries and colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/board/board_text.h"
#include "engine/engine.h"
#include "engine/eval/evaluate.h"
#include "engine/eval/pattern_weights.h"
#include "tools/train/bitboard.h"
#include "tools/train/features.h"
#include "tools/train/fit.h"

namespace vantel::train {
namespace {

class TrainFeatures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EngineInitOptions init;
    init.bookPath = "";
    init.weightsPath = "";
    init.phasedModelPath.clear();
    initEngine(init);
  }
  static void TearDownTestSuite() { clearPatternWeights(); }
};

std::vector<GameBoard> randomBoards(int games, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<GameBoard> boards;
  for (int g = 0; g < games; ++g) {
    GameBoard b = initialBoard();
    while (countLegalMoves(b, b[64]) > 0) {
      boards.push_back(b);
      std::vector<int> legal;
      for (int sq = 0; sq < 64; ++sq)
        if (isLegalMove(sq % 8, sq / 8, b, b[64])) legal.push_back(sq);
      int sq = legal[rng() % legal.size()];
      applyMove(sq % 8, sq / 8, b, nullptr);
    }
  }
  return boards;
}

// Quantised random parameters loaded into the program must reproduce the
// score that the features predict, up to the program's integer rounding.
// Positions of random games, each labelled with the score that `truth`
// gives it.
DesignMatrix labelledByTruth(const ParameterSpace& space, const std::vector<float>& truth,
                             int games, uint32_t seed) {
  DesignMatrix m;
  for (const GameBoard& b : randomBoards(games, seed)) {
    TrainRecord r;
    Bits bits = bitsOfBoard(b);
    r.black = b[64] == kBlack ? bits.own : bits.opp;
    r.white = b[64] == kWhite ? bits.own : bits.opp;
    r.sideToMove = b[64];
    addRecord(space, r, m);
    double t = 0;
    for (uint64_t k = m.rowStart[m.rows() - 1]; k < m.rowStart[m.rows()]; ++k)
      t += m.refs[k].coefficient * truth[m.refs[k].param];
    m.target.back() = static_cast<float>(t);
  }
  return m;
}

TEST_F(TrainFeatures, FeatureScoreMatchesProgramEvaluation) {
  ParameterSpace space;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> dist(-6.0f, 6.0f);
  std::vector<float> params(space.parameterCount());
  for (float& p : params) p = dist(rng);
  std::vector<uint8_t> image = space.quantise(params);
  loadCoefficientImage(image);
  averageDerivedStages();

  // The quantised weights as the program sees them (per tied entry).
  std::vector<float> quantised(params.size());
  for (size_t i = 0; i < params.size(); ++i) quantised[i] = params[i];

  EvalContext context;
  std::vector<FeatureRef> refs;
  for (const GameBoard& b : randomBoards(40, 11)) {
    Position p;
    buildPosition(p, b);
    if (p.blackDiscs == 0 || p.blackDiscs == p.discs) continue;
    refs.clear();
    space.features(p, refs);
    double predicted = 0;
    for (const FeatureRef& r : refs) predicted += r.coefficient * params[r.param];
    int actual = evaluate(p, context);
    // Each byte carries at most half a quantum of rounding (1/8 point at
    // scale 4, 1/32 at scale 16), averaging and the final integer divisions
    // add a few points more.
    EXPECT_NEAR(actual, predicted, 3.0) << boardToObf(b);
  }
}

// A position and its colour-swapped image (with the other side to move)
// get opposite predictions; mirror images get equal ones.
TEST_F(TrainFeatures, TiesAreSymmetricAndColourAntisymmetric) {
  ParameterSpace space;
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> dist(-5.0f, 5.0f);
  std::vector<float> params(space.parameterCount());
  for (float& p : params) p = dist(rng);
  auto predict = [&](const GameBoard& b) {
    Position p;
    buildPosition(p, b);
    std::vector<FeatureRef> refs;
    space.features(p, refs);
    double s = 0;
    for (const FeatureRef& r : refs) s += r.coefficient * params[r.param];
    return s;
  };
  for (const GameBoard& b : randomBoards(10, 5)) {
    GameBoard swapped = b, mirrored = b, transposed = b;
    for (int sq = 0; sq < 64; ++sq) {
      swapped[sq] = b[sq] == 0 ? 0 : static_cast<uint8_t>(3 - b[sq]);
      mirrored[sq] = b[(sq / 8) * 8 + 7 - sq % 8];
      transposed[sq] = b[(sq % 8) * 8 + sq / 8];
    }
    swapped[64] = static_cast<uint8_t>(3 - b[64]);
    double v = predict(b);
    EXPECT_NEAR(predict(swapped), -v, 1e-3);
    EXPECT_NEAR(predict(mirrored), v, 1e-3);
    EXPECT_NEAR(predict(transposed), v, 1e-3);
  }
}

// The bitboard solver the labels come from agrees with a plain minimax over
// the GameBoard rules on small endings.
int plainMinimax(const GameBoard& b) {
  int side = b[64];
  std::vector<int> legal;
  for (int sq = 0; sq < 64; ++sq)
    if (isLegalMove(sq % 8, sq / 8, b, side)) legal.push_back(sq);
  if (legal.empty()) {  // applyMove passes automatically: this is the end
    DiscCount d = countDiscs(b);
    int own = side == kWhite ? d.white : d.black;
    int opp = side == kWhite ? d.black : d.white;
    int empties = 64 - own - opp;
    return own > opp ? own - opp + empties : own < opp ? own - opp - empties : 0;
  }
  int best = -65;
  for (int sq : legal) {
    GameBoard n = b;
    applyMove(sq % 8, sq / 8, n, nullptr);
    int v = plainMinimax(n);
    best = std::max(best, n[64] == side ? v : -v);
  }
  return best;
}

TEST_F(TrainFeatures, BitboardSolverAgreesWithMinimax) {
  std::mt19937 rng(99);
  int checked = 0;
  for (const GameBoard& b : randomBoards(60, 21)) {
    DiscCount d = countDiscs(b);
    int empties = 64 - d.white - d.black;
    if (empties < 4 || empties > 8 || rng() % 3 != 0) continue;
    Bits bits = bitsOfBoard(b);
    uint64_t nodes = 0;
    EXPECT_EQ(solveExact(bits.own, bits.opp, nodes), plainMinimax(b)) << boardToObf(b);
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

// Line tables hold at most 127/16 points per entry. When the best fit wants
// more, the bounded fit pins those entries at the limit and refits the rest,
// which must beat fitting freely and clamping afterwards.
TEST_F(TrainFeatures, BoundedFitStaysInsideTheImageAndBeatsClampingAfterwards) {
  ParameterSpace space;
  std::vector<float> bounds = space.bounds();
  ASSERT_EQ(bounds.size(), space.parameterCount());
  EXPECT_TRUE(std::isinf(bounds[space.parityParam(0)]));
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<float> truth(space.parameterCount());
  // Mostly well inside the limits; one line-table entry in twenty-five far
  // outside (lines have the tightest limit, 127/16 points).
  for (size_t i = 0; i < truth.size(); ++i) {
    if (std::isinf(bounds[i])) truth[i] = dist(rng);
    else if (bounds[i] < 10 && rng() % 25 == 0) truth[i] = 3.0f * bounds[i] * (dist(rng) < 0 ? -1 : 1);
    else truth[i] = 0.5f * bounds[i] * dist(rng);
  }
  DesignMatrix m = labelledByTruth(space, truth, 200, 9);
  FitOptions options;
  options.iterations = 100;
  options.lambda = 1e-3;
  options.verbose = false;
  std::vector<float> free = fitParameters(space, m, options);
  for (size_t i = 0; i < free.size(); ++i)
    free[i] = std::clamp(free[i], -bounds[i], bounds[i]);
  options.bounds = bounds;
  std::vector<float> bounded = fitParameters(space, m, options);
  for (size_t i = 0; i < bounded.size(); ++i) ASSERT_LE(std::fabs(bounded[i]), bounds[i]) << i;
  double clampedError = rmsErrorDiscs(m, free);
  double boundedError = rmsErrorDiscs(m, bounded);
  EXPECT_GT(clampedError, 1.0);
  EXPECT_LT(boundedError, 0.8 * clampedError) << clampedError;
}

}  // namespace
}  // namespace vantel::train

namespace vantel::train {
namespace {

// Labels made by known parameters are fitted back almost exactly.
TEST_F(TrainFeatures, FitRecoversKnownParameters) {
  ParameterSpace space;
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> dist(-2.0f, 2.0f);
  std::vector<float> truth(space.parameterCount());
  for (float& p : truth) p = dist(rng);
  DesignMatrix m = labelledByTruth(space, truth, 400, 8);
  FitOptions options;
  options.iterations = 300;
  options.lambda = 1e-4;
  options.verbose = false;
  std::vector<float> fitted = fitParameters(space, m, options);
  EXPECT_LT(rmsErrorDiscs(m, fitted), 0.05);
}

}  // namespace
}  // namespace vantel::train
