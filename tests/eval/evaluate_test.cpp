// The static evaluation: the pattern evaluation against a square-reading
// reference, the constant offsets, parity and tempo, the two weak engines,
// the engine switch and the incremental Position.
#include "engine/eval/evaluate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_context.h"
#include "engine/eval/pattern_weights.h"
#include "tests/eval/eval_test_support.h"

namespace vantel {
namespace {

using namespace evaltest;

class EvaluateTest : public ::testing::Test {
 protected:
  void SetUp() override { initBoardTables(); }
  void TearDown() override { clearPatternWeights(); }

  static Position positionOf(const GameBoard& board) {
    Position p;
    buildPosition(p, board);
    return p;
  }
  static bool isWipeOut(const Position& p) { return p.blackDiscs == 0 || p.blackDiscs == p.discs; }
};

TEST_F(EvaluateTest, WipeOutsWhateverEngineAndWeights) {
  GameBoard whiteOnly{};
  whiteOnly[27] = kWhite;
  whiteOnly[0] = kWhite;
  whiteOnly[64] = kBlack;
  GameBoard blackOnly{};
  blackOnly[35] = kBlack;
  blackOnly[63] = kBlack;
  blackOnly[9] = kBlack;
  blackOnly[64] = kWhite;
  const std::vector<uint8_t> image = randomImage(5, 0.7f, -1.3f);
  for (int weights = 0; weights < 2; ++weights) {
    if (weights == 0) {
      clearPatternWeights();
    } else {
      loadCoefficientImage(image);
      averageDerivedStages();
    }
    for (int engine : {kEngineVantel, kEngineGreedy, kEngineRandomMax}) {
      for (bool endgame : {false, true}) {
        EvalContext context;
        context.engineKind = engine;
        context.endgameMode = endgame;
        EXPECT_EQ(evaluate(positionOf(whiteOnly), context), 400);
        EXPECT_EQ(evaluate(positionOf(blackOnly), context), -400);
      }
    }
  }
}

TEST_F(EvaluateTest, NeutralWeightsScoreZero) {
  fillAllStages(128, 0.0f, 0.0f);
  EvalContext context;
  EXPECT_EQ(evaluate(positionOf(initialBoard()), context), 0);
  for (const GameBoard& board : randomBoards(3, 10)) {
    const Position p = positionOf(board);
    if (isWipeOut(p)) continue;
    ASSERT_EQ(evaluate(p, context), 0) << boardToObf(board);
  }
}

TEST_F(EvaluateTest, ZeroWeightsScoreTheTouchedEdgeOffsets) {
  clearPatternWeights();
  averageDerivedStages();
  EvalContext context;
  EXPECT_EQ(evaluate(positionOf(initialBoard()), context), -432);
  std::set<int> touchedSeen;
  for (const GameBoard& board : randomBoards(4, 10)) {
    const Position p = positionOf(board);
    if (isWipeOut(p)) continue;
    const int touched = touchedEdges(board);
    touchedSeen.insert(touched);
    ASSERT_EQ(evaluate(p, context), -432 - 64 * touched) << boardToObf(board);
  }
  // Every zone square touches two edges at once, so one touched edge alone
  // cannot happen.
  EXPECT_EQ(touchedSeen, (std::set<int>{0, 2, 3, 4}));
}

// With neutral bytes only parity and tempo move the score: the integer terms
// are truncated products and the line sum is divided toward zero.
TEST_F(EvaluateTest, ParityAndTempoTerms) {
  struct Case {
    int side;
    int discs;  // parity of the disc count matters; the board has 20 or 21 discs
    float parity;
    float tempo;
    int expected;
  };
  const Case cases[] = {
      {kWhite, 20, 1.0f, 0.0f, -1},  // h = +16: lineSum 2800 -> 175
      {kBlack, 21, 1.0f, 0.0f, -1},  // black to move with an odd count: h = +16
      {kBlack, 20, 1.0f, 0.0f, 1},   // h = -16: lineSum 2832 -> 177
      {kWhite, 21, 1.0f, 0.0f, 1},
      {kWhite, 20, 0.0f, 1.0f, 1},  // tempo favours the side to move
      {kBlack, 20, 0.0f, 1.0f, -1},
      {kWhite, 20, 1000.0f, 0.0f, -999},   // (2816 - 16000 + 8) / 16 = -823.5 -> -823
      {kBlack, 20, 0.0f, -1000.0f, 1000},  // (2816 + 16000 + 8) / 16 = 1176.5 -> 1176
      {kWhite, 20, 0.55f, 0.0f, 0},        // 16 x 0.55 = 8.8 -> 8: (2808 + 8) / 16 = 176
      {kWhite, 20, 0.0f, 0.49f, 0},        // -16 x 0.49 = -7.84 -> -7: (2823 + 8) / 16 = 176
  };
  // Boards from a random game with 20 and 21 discs.
  Random random;
  random.seedRandom(11);
  GameBoard with20{}, with21{};
  bool found20 = false, found21 = false;
  while (!(found20 && found21)) {
    for (const GameStep& step : randomGame(random)) {
      if (step.incremental.discs == 20 && !found20) with20 = step.board, found20 = true;
      if (step.incremental.discs == 21 && !found21) with21 = step.board, found21 = true;
    }
  }
  for (const Case& c : cases) {
    fillAllStages(128, c.parity, c.tempo);
    GameBoard board = c.discs == 20 ? with20 : with21;
    board[64] = static_cast<uint8_t>(c.side);
    EvalContext context;
    EXPECT_EQ(evaluate(positionOf(board), context), c.expected)
        << "side " << c.side << " discs " << c.discs << " parity " << c.parity << " tempo "
        << c.tempo;
  }
}

// Every feature's index and table, on random weights, against the evaluation
// that reads the squares.
TEST_F(EvaluateTest, PatternScoreMatchesSquareReadingReference) {
  loadCoefficientImage(randomImage(21, 0.37f, -0.81f));
  averageDerivedStages();
  EvalContext context;
  int compared = 0;
  for (const GameBoard& board : randomBoards(22, 25)) {
    const Position p = positionOf(board);
    if (isWipeOut(p)) continue;
    ASSERT_EQ(evaluate(p, context), slowPatternScore(board)) << boardToObf(board);
    ++compared;
  }
  EXPECT_GT(compared, 1000);
}

// Each stage is used for its own disc counts: a board scored with only one
// stage's bytes set off-neutral moves only for that stage's range.
TEST_F(EvaluateTest, StageSelectedByDiscCount) {
  const std::vector<GameBoard> boards = randomBoards(9, 6);
  for (int stage = 0; stage < kStageCount; ++stage) {
    fillAllStages(128, 0.0f, 0.0f);
    std::memset(mutableStageWeights(stage).corner3x3Table.data(), 132, kCorner3x3Bytes);
    EvalContext context;
    for (const GameBoard& board : boards) {
      const Position p = positionOf(board);
      if (isWipeOut(p)) continue;
      const int expected = stageOfDiscs[p.discs] == stage ? 4 : 0;  // 4 x 4 / 4
      ASSERT_EQ(evaluate(p, context), expected) << "stage " << stage << " discs " << int(p.discs);
    }
  }
}

TEST_F(EvaluateTest, IncrementalPositionsEvaluateLikeRebuiltOnes) {
  loadCoefficientImage(randomImage(31, -0.45f, 0.9f));
  averageDerivedStages();
  Random random;
  random.seedRandom(32);
  for (int game = 0; game < 30; ++game) {
    for (const GameStep& step : randomGame(random)) {
      const Position rebuilt = positionOf(step.board);
      for (int engine : {kEngineVantel, kEngineGreedy}) {
        EvalContext a, b;
        a.engineKind = b.engineKind = engine;
        ASSERT_EQ(evaluate(step.incremental, a), evaluate(rebuilt, b))
            << "engine " << engine << " " << boardToObf(step.board);
      }
    }
  }
}

TEST_F(EvaluateTest, GreedyScoresTheStartPositionZero) {
  loadCoefficientImage(randomImage(41, 1.0f, 1.0f));
  EvalContext context;
  context.engineKind = kEngineGreedy;
  EXPECT_EQ(evaluate(positionOf(initialBoard()), context), 0);
}

TEST_F(EvaluateTest, GreedyScoresAnXSquareNextToAnEmptyCorner) {
  // A white disc on b2 next to the empty a1: rows 2 and column b offer no
  // move to either side, and the a1-h8 diagonal's diagonalValue is -10.
  GameBoard board = initialBoard();
  board[9] = kWhite;  // b2
  EvalContext context;
  context.engineKind = kEngineGreedy;
  EXPECT_EQ(evaluate(positionOf(board), context), -10);
  board[9] = kBlack;
  EXPECT_EQ(evaluate(positionOf(board), context), 10);
}

TEST_F(EvaluateTest, RandomMaxAddsNoiseFromMinus15To16) {
  EvalContext context;
  context.engineKind = kEngineRandomMax;
  context.random.seedRandom(7);
  const Position start = positionOf(initialBoard());
  std::set<int> seen;
  for (int i = 0; i < 4000; ++i) {
    const int score = evaluate(start, context);
    ASSERT_GE(score, -15);
    ASSERT_LE(score, 16);
    seen.insert(score);
  }
  EXPECT_EQ(seen.size(), 32u);
}

TEST_F(EvaluateTest, RandomMaxScoresDiscsOfRowsAndEdges) {
  // A white a1 scores on row 1 and column a: corner +22 and disc +3 each.
  GameBoard board = initialBoard();
  board[0] = kWhite;  // a1: row 1 and column a each score +22 (corner) + 3
  EvalContext context;
  context.engineKind = kEngineRandomMax;
  context.random.seedRandom(99);
  Random copy = context.random;
  const int noise = copy.nextRandom() % 32 - 15;
  EXPECT_EQ(evaluate(positionOf(board), context), 2 * (22 + 3) + noise);
}

TEST_F(EvaluateTest, EndgameModeForcesThePatternEvaluation) {
  loadCoefficientImage(randomImage(51, 0.2f, 0.4f));
  averageDerivedStages();
  for (const GameBoard& board : randomBoards(52, 3)) {
    const Position p = positionOf(board);
    if (isWipeOut(p)) continue;
    for (int engine : {kEngineGreedy, kEngineRandomMax}) {
      EvalContext context;
      context.engineKind = engine;
      context.endgameMode = true;
      const uint32_t before = context.random.state;
      ASSERT_EQ(evaluate(p, context), patternScore(p));
      ASSERT_EQ(context.random.state, before);  // no noise drawn
    }
  }
}

TEST_F(EvaluateTest, SamplingModeAddsNoiseWithinRange) {
  fillAllStages(128, 0.0f, 0.0f);
  const Position start = positionOf(initialBoard());  // 4 discs: never sampled
  EvalContext context;
  context.samplingMode = true;
  context.random.seedRandom(3);
  std::set<int> seen;
  for (int i = 0; i < 6000; ++i) {
    Random copy = context.random;
    const int score = evaluate(start, context);
    ASSERT_EQ(score, copy.nextRandom() % 128 - 64);  // noise is the first draw
    copy.nextRandom();                               // the sampling draw
    ASSERT_EQ(context.random.state, copy.state);
    seen.insert(score);
  }
  EXPECT_EQ(*seen.begin(), -64);
  EXPECT_EQ(*seen.rbegin(), 63);
}

}  // namespace
}  // namespace vantel

namespace vantel {
namespace {

// The random engine and the book's randomness differ from run to run: each
// engine context seeds its generator from the clock when it is made, while
// the hash-key parts keep their fixed sequence.
TEST(EngineContextRandom, EachContextIsSeededFromTheClock) {
  initBoardTables();
  auto first = std::make_unique<EngineContext>();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  auto second = std::make_unique<EngineContext>();
  EXPECT_NE(first->eval.random.state, second->eval.random.state);
  Random fixed;
  fixed.seedRandom(1);
  std::vector<int> a, b, one;
  for (int i = 0; i < 8; ++i) {
    a.push_back(first->eval.random.nextRandom());
    b.push_back(second->eval.random.nextRandom());
    one.push_back(fixed.nextRandom());
  }
  EXPECT_NE(a, b);
  EXPECT_NE(a, one);
  // Position keys do not depend on any context's generator.
  Position p;
  buildPosition(p, initialBoard());
  const PositionKey before = positionKey(p);
  auto third = std::make_unique<EngineContext>();
  EXPECT_EQ(positionKey(p).keyA, before.keyA);
  EXPECT_EQ(positionKey(p).keyB, before.keyB);
}

}  // namespace
}  // namespace vantel
