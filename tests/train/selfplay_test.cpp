// The self-play search orders its moves by the static evaluation; ordering
// must never change the value it finds. It is checked against a plain
// full-width minimax over the same evaluation. Games spread over several
// threads must give the same records as games played on one.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/board/move_gen.h"
#include "engine/engine.h"
#include "engine/eval/eval_context.h"
#include "engine/eval/evaluate.h"
#include "engine/eval/pattern_weights.h"
#include "tools/train/selfplay.h"

namespace vantel::train {
namespace {

class TrainSelfPlay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EngineInitOptions init;
    init.bookPath = "";
    init.weightsPath = "";
    init.phasedModelPath.clear();
    initEngine(init);
  }
};

// Minimax without pruning or ordering; score from the mover's side, in the
// same units as the self-play search.
int plainMinimax(const Position& p, int depth, bool passed, EvalContext& eval) {
  if (depth == 0) {
    int s = evaluate(p, eval);
    return p.sideToMove == kWhite ? s : -s;
  }
  std::vector<int> squares;
  for (int sq = 0; sq < 64; ++sq) {
    Position q = p;
    if (makeMoveAtSquare(q, sq, p.sideToMove)) squares.push_back(sq);
  }
  if (squares.empty()) {
    if (passed) {
      int empties = 64 - p.discs;
      int margin = (p.discs - p.blackDiscs) - p.blackDiscs;
      if (margin > 0) margin += empties;
      if (margin < 0) margin -= empties;
      int score = margin * 16 / 5;
      return p.sideToMove == kWhite ? score : -score;
    }
    Position q = p;
    q.sideToMove = static_cast<uint8_t>(3 - q.sideToMove);
    return -plainMinimax(q, depth, true, eval);
  }
  int best = -100000;
  for (int sq : squares) {
    Position q = p;
    makeMoveAtSquare(q, sq, p.sideToMove);
    best = std::max(best, -plainMinimax(q, depth - 1, false, eval));
  }
  return best;
}

TEST_F(TrainSelfPlay, OrderedSearchFindsTheMinimaxValueAndAMoveThatReachesIt) {
  std::mt19937 rng(7);
  EvalContext eval{};
  eval.engineKind = 1;  // Greedy: needs no weight file and has many ties
  int checked = 0;
  for (int game = 0; game < 12; ++game) {
    GameBoard b = initialBoard();
    int plies = 4 + static_cast<int>(rng() % 40);
    for (int ply = 0; ply < plies && countLegalMoves(b, b[64]) > 0; ++ply) {
      std::vector<int> legal;
      for (int sq = 0; sq < 64; ++sq)
        if (isLegalMove(sq % 8, sq / 8, b, b[64])) legal.push_back(sq);
      int sq = legal[rng() % legal.size()];
      applyMove(sq % 8, sq / 8, b, nullptr);
    }
    if (countLegalMoves(b, b[64]) == 0) continue;
    Position p;
    buildPosition(p, b);
    for (int depth : {1, 3, 4}) {
      int score = 0;
      int square = searchBestMove(p, depth, score, 1);
      ASSERT_GE(square, 0);
      EXPECT_EQ(score, plainMinimax(p, depth, false, eval)) << "game " << game << " depth " << depth;
      Position q = p;
      ASSERT_TRUE(makeMoveAtSquare(q, square, p.sideToMove));
      EXPECT_EQ(-plainMinimax(q, depth - 1, false, eval), score);
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
}

TEST_F(TrainSelfPlay, GamesOnSeveralThreadsGiveTheRecordsOfOneThread) {
  SelfPlayOptions options;
  options.searchDepth = 2;
  options.solveEmpties = 8;
  options.randomMovesMin = 2;
  options.randomMovesMax = 10;
  options.engineKind = 1;
  std::vector<TrainRecord> single, threaded;
  playTrainingGames(options, 77, 3, 7, 1, single);
  playTrainingGames(options, 77, 3, 7, 3, threaded);
  ASSERT_FALSE(single.empty());
  ASSERT_EQ(single.size(), threaded.size());
  std::set<uint32_t> ids;
  uint32_t lastId = 0;
  for (size_t i = 0; i < single.size(); ++i) {
    const TrainRecord& a = single[i];
    const TrainRecord& b = threaded[i];
    ASSERT_TRUE(a.black == b.black && a.white == b.white && a.sideToMove == b.sideToMove &&
                a.margin == b.margin && a.exact == b.exact && a.gameId == b.gameId)
        << "record " << i;
    EXPECT_GE(a.gameId, lastId) << "records out of game order at " << i;
    lastId = a.gameId;
    ids.insert(a.gameId);
  }
  // Games 3..9 of series 77, each under its own number.
  EXPECT_EQ(ids.size(), 7u);
  EXPECT_EQ(*ids.begin(), (77u << 20) | 3u);
  EXPECT_EQ(*ids.rbegin(), (77u << 20) | 9u);
}

}  // namespace
}  // namespace vantel::train
