// The alpha-beta search: final scores, forward pruning and the win/loss
// estimate by their thresholds, the corner-danger guard, passes, finished
// games, wipe-outs, the stop request, and a randomized cross-check of the
// whole node against a plain minimax with the same leaf rules.
#include "engine/search/search.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/eval/pattern_tables.h"
#include "search_test_support.h"

namespace vantel {
namespace {

using searchtest::loadFlatWeights;
using searchtest::loadSpreadWeights;
using searchtest::TestHost;

GameBoard boardFrom(const std::string& obf) {
  auto board = parseBoardText(obf);
  EXPECT_TRUE(board.has_value()) << obf;
  return board.value_or(initialBoard());
}

// Prepares a context for a search of `board` at depth limit D in `mode`.
void prepareSearch(EngineContext& ctx, const SearchHost& host, const GameBoard& board, int mode,
                   int D) {
  attachHost(ctx, host);
  SearchState& st = ctx.search;
  setSearchMode(ctx, mode);
  st.depthLimit = static_cast<uint32_t>(D);
  st.nodeCount = 0;
  st.nextReportAt = 1ull << 62;
  st.trialMoves.fill(kNoSquare);
  st.pathMoves.fill(kNoSquare);
  st.timeBudget = 0;
  st.rootSide = board.sideToMove();
  ctx.table.clearTable();
  buildPosition(ctx.history[0], board);
}

TEST(FinalScore, ThreePointsPerDiscWithEmptiesToTheWinner) {
  struct Case {
    int white, black;
    int score;
  };
  const Case cases[] = {{33, 31, 6},  {32, 32, 0},   {30, 30, 0},  {40, 24, 48}, {24, 40, -48},
                        {40, 23, 54}, {0, 60, -192}, {64, 0, 192}, {1, 0, 192},  {62, 1, 186}};
  for (const Case& c : cases) {
    Position p{};
    p.discs = static_cast<uint8_t>(c.white + c.black);
    p.blackDiscs = static_cast<uint8_t>(c.black);
    EXPECT_EQ(finalScore(p), c.score) << c.white << "-" << c.black;
  }
}

TEST(PruneMargin, TableByDiscCount) {
  const std::pair<int, int> cases[] = {{0, 13},  {11, 13}, {12, 14}, {21, 14}, {22, 15}, {31, 15},
                                       {32, 16}, {35, 16}, {36, 17}, {40, 17}, {41, 18}, {43, 18},
                                       {44, 19}, {45, 20}, {48, 23}, {52, 27}, {53, 28}, {54, 28},
                                       {55, 29}, {57, 29}, {58, 30}, {64, 30}};
  for (auto [discs, margin] : cases) EXPECT_EQ(pruneMargin[static_cast<size_t>(discs)], margin);
}

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardTables();
    loadSpreadWeights(2024);
  }
  std::unique_ptr<EngineContext> ctx = searchtest::makeContext();
  TestHost host;
};

// A Position with 30 discs and no corner reply, for the pruning tables.
Position thirtyDiscPosition() {
  Random random;
  random.seedRandom(5);
  auto board = searchtest::randomBoard(random, 34);
  EXPECT_TRUE(board.has_value());
  Position p;
  buildPosition(p, board.value_or(initialBoard()));
  p.cornerReply = kNoSquare;
  return p;
}

TEST_F(SearchTest, PruneTestCutsOnlyWhenBothValuesClearTheMargin) {
  struct Case {
    int mode, D, q;
    int e0, e1;
    int cornerReply, sideToMove;
    int expected;  // kUnknownValue: search normally
    bool evaluated;
  };
  // 30 discs: margin 15, plus 2 below ply 10. Window (-20, 20).
  const Case cases[] = {
      {0, 10, 8, 40, 40, kNoSquare, 2, 20, true},
      {0, 10, 8, 37, 40, kNoSquare, 2, 20, true},  // 37 - 17 = 20 >= beta
      {0, 10, 8, 36, 40, kNoSquare, 2, kUnknownValue, true},
      {0, 10, 8, 40, 34, kNoSquare, 2, 20, true},  // 34 - 17 + 3 = 20
      {0, 10, 8, 40, 33, kNoSquare, 2, kUnknownValue, true},
      {0, 10, 10, 35, 40, kNoSquare, 2, 20, true},  // no extra margin at ply 10
      {0, 10, 8, -37, -40, kNoSquare, 1, -20, true},
      {0, 10, 8, -40, -34, kNoSquare, 1, -20, true},
      {0, 10, 8, -40, -33, kNoSquare, 1, kUnknownValue, true},
      {2, 10, 8, 40, 40, kNoSquare, 2, 20, true},
      // Black to move with a corner reply: no fail high; White: no fail low.
      {0, 10, 8, 40, 40, 0, 2, kUnknownValue, true},
      {0, 10, 8, 40, 40, 0, 1, 20, true},
      {0, 10, 8, -40, -40, 63, 1, kUnknownValue, true},
      {0, 10, 8, -40, -40, 63, 2, -20, true},
      // Ply 7 only records the evaluation; shallow plies, low limits and the
      // ordering searches do nothing.
      {0, 10, 7, 40, 40, kNoSquare, 2, kUnknownValue, true},
      {0, 10, 6, 40, 40, kNoSquare, 2, kUnknownValue, false},
      {0, 8, 8, 40, 40, kNoSquare, 2, kUnknownValue, false},
      {3, 10, 8, 40, 40, kNoSquare, 2, kUnknownValue, false},
  };
  const Position base = thirtyDiscPosition();
  for (const Case& c : cases) {
    loadFlatWeights(c.e0);
    attachHost(*ctx, host.host);
    setSearchMode(*ctx, c.mode);
    ctx->search.depthLimit = static_cast<uint32_t>(c.D);
    Position& child = ctx->history[static_cast<size_t>(c.q)];
    child = base;
    child.staticEval = 1234;
    child.cornerReply = static_cast<uint8_t>(c.cornerReply);
    child.sideToMove = static_cast<uint8_t>(c.sideToMove);
    ctx->history[static_cast<size_t>(c.q - 1)].staticEval = static_cast<int16_t>(c.e1);
    int value = kUnknownValue;
    pruneTest(*ctx, value, -20, 20, c.q);
    EXPECT_EQ(value, c.expected) << "mode " << c.mode << " q " << c.q << " e0 " << c.e0 << " e1 "
                                 << c.e1;
    EXPECT_EQ(child.staticEval, c.evaluated ? c.e0 : 1234);
  }
}

TEST_F(SearchTest, WinLossEstimateNeedsThreeClearValues) {
  struct Case {
    int selective, discsAbove55, q;
    int e0, e1, e2;
    int cornerReply, sideToMove;
    int expected;
    bool evaluated;
  };
  // Margin 35.
  const Case cases[] = {
      {1, 0, 5, 40, 40, 31, kNoSquare, 1, 8, true},
      {1, 0, 5, 40, 40, 30, kNoSquare, 1, kUnknownValue, true},  // 30 + 5 is not above 35
      {1, 0, 5, 36, 36, 36, kNoSquare, 1, 8, true},
      {1, 0, 5, 35, 40, 40, kNoSquare, 1, kUnknownValue, true},
      {1, 0, 5, 40, 35, 40, kNoSquare, 1, kUnknownValue, true},
      {1, 0, 5, -40, -40, -31, kNoSquare, 2, -8, true},
      {1, 0, 5, -40, -40, -30, kNoSquare, 2, kUnknownValue, true},
      {1, 0, 5, -40, -40, -40, 0, 1, kUnknownValue, true},  // White to move with a corner
      {1, 0, 5, -40, -40, -40, 0, 2, -8, true},
      {1, 0, 5, 40, 40, 40, 0, 2, kUnknownValue, true},
      {1, 0, 2, 40, 40, 40, kNoSquare, 1, kUnknownValue, true},  // ply 2: evaluation only
      {0, 0, 5, 40, 40, 40, kNoSquare, 1, kUnknownValue, false},
      {1, 1, 5, 40, 40, 40, kNoSquare, 1, kUnknownValue, false},
  };
  const Position base = thirtyDiscPosition();
  for (const Case& c : cases) {
    loadFlatWeights(c.e0);
    attachHost(*ctx, host.host);
    setSearchMode(*ctx, kModeEndgame);
    ctx->search.depthLimit = 40;
    ctx->search.selectiveWinLoss = c.selective;
    ctx->search.winLossRequested = 1;
    ctx->search.winLossMargin = 35;
    Position& child = ctx->history[static_cast<size_t>(c.q)];
    child = base;
    if (c.discsAbove55) child.discs = 56;
    child.staticEval = 1234;
    child.cornerReply = static_cast<uint8_t>(c.cornerReply);
    child.sideToMove = static_cast<uint8_t>(c.sideToMove);
    ctx->history[static_cast<size_t>(c.q - 1)] = base;
    ctx->history[static_cast<size_t>(c.q - 1)].staticEval = static_cast<int16_t>(c.e1);
    ctx->history[static_cast<size_t>(c.q - 2)].staticEval = static_cast<int16_t>(c.e2);
    int value = kUnknownValue;
    pruneTest(*ctx, value, -6, 6, c.q);
    EXPECT_EQ(value, c.expected) << c.e0 << " " << c.e1 << " " << c.e2 << " q " << c.q;
    EXPECT_EQ(child.staticEval, c.evaluated ? c.e0 : 1234);
  }
}

TEST_F(SearchTest, CornerDangerWeighsTheOpponentsXSquareOnBothEdges) {
  loadFlatWeights(0);
  // a1 empty, the a1-h8 diagonal White from b2 to h8, everything else Black
  // but b1 (so that row 1 and column a differ): Black cannot take a1 along
  // the diagonal, so its corner code is set.
  std::string squares(64, 'X');
  squares[0] = '-';
  squares[1] = 'O';
  for (int k = 1; k < 8; ++k) squares[static_cast<size_t>(9 * k)] = 'O';
  const GameBoard board = boardFrom(squares + " X");
  Position p;
  buildPosition(p, board);
  ASSERT_EQ(xSquareCornerCode[p.lines[25]], 1);
  ASSERT_EQ(xSquareCornerCode[p.lines[40]], 0);
  auto& E = mutableStageWeights(stageOfDiscs[p.discs]).edgeXTable;
  const int row1 = p.lines[1];
  const int colA = p.lines[10];
  ASSERT_NE(row1, colA);
  struct Case {
    int rowDelta, columnDelta;
    int x, threshold;
    bool danger;
  };
  const Case cases[] = {
      {30, 20, kBlack, 42, true},    // 50 > 42
      {30, 20, kBlack, 68, false},   // 50 <= 68
      {22, 20, kBlack, 42, false},   // 42 is not above 42
      {-30, -20, kBlack, 42, true},  // the size counts, not the sign
      {30, 20, kWhite, 42, false},   // the X-square is White's own
  };
  for (const Case& c : cases) {
    E[static_cast<size_t>(row1)] = 100;
    E[static_cast<size_t>(colA)] = 100;
    E[static_cast<size_t>(row1 + 6561)] = static_cast<uint8_t>(100 + c.rowDelta);
    E[static_cast<size_t>(colA + 6561)] = static_cast<uint8_t>(100 + c.columnDelta);
    EXPECT_EQ(cornerDanger(p, c.x, c.threshold), c.danger)
        << c.rowDelta << " " << c.columnDelta << " x " << c.x << " t " << c.threshold;
  }
  // With fewer than 35 discs there is never danger.
  Position few = p;
  few.discs = 34;
  EXPECT_FALSE(cornerDanger(few, kBlack, 42));
}

TEST_F(SearchTest, StopRequestEndsTheSearchAtTheNextNode) {
  Random random;
  random.seedRandom(3);
  const GameBoard board = searchtest::randomBoard(random, 40).value();
  prepareSearch(*ctx, host.host, board, kModeMidgame, 6);
  host.game->stopRequest.store(1);
  int best = kNoMoveSquare;
  EXPECT_EQ(searchNode(*ctx, board.sideToMove(), 0, -399, 399, best), kAbortScore);
  EXPECT_EQ(ctx->search.nodeCount, 0u);
}

TEST_F(SearchTest, FinishedGameScoresByHorizon) {
  // Neither side can play a1 (no Black disc on its lines).
  std::string squares(64, 'O');
  squares[0] = '-';
  squares[17] = 'X';  // b3
  const GameBoard whiteAhead = boardFrom(squares + " O");
  std::string mirrored = squares;
  for (char& ch : mirrored) ch = ch == 'O' ? 'X' : ch == 'X' ? 'O' : ch;
  const GameBoard blackAhead = boardFrom(mirrored + " X");
  struct Case {
    const GameBoard* board;
    int D;
    int score;
  };
  const Case cases[] = {
      {&whiteAhead, 1, 390},  // the end lies before the horizon
      {&whiteAhead, 2, 186},  // exactly: (32 - 1) x 6
      {&blackAhead, 1, -390},
      {&blackAhead, 3, -186},
  };
  for (const Case& c : cases) {
    prepareSearch(*ctx, host.host, *c.board, kModeMidgame, c.D);
    int best = kNoMoveSquare;
    EXPECT_EQ(searchNode(*ctx, c.board->sideToMove(), 0, -399, 399, best), c.score);
    EXPECT_EQ(best, kNoMoveSquare);
  }
}

TEST_F(SearchTest, ThePassingSideLetsTheOpponentMoveAtTheSamePly) {
  // White cannot move; Black takes a1 along the diagonal and fills the board.
  std::string squares(64, 'O');
  squares[0] = '-';
  squares[63] = 'X';
  const GameBoard board = boardFrom(squares + " O");
  prepareSearch(*ctx, host.host, board, kModeMidgame, 4);
  int best = kNoMoveSquare;
  // Black 8 discs after flipping b2..g7: (32 - 8) x 6.
  EXPECT_EQ(searchNode(*ctx, kWhite, 0, -399, 399, best), 144);
  EXPECT_EQ(best, 0);
}

TEST_F(SearchTest, WipeOutEndsANodeBelowTheRootButNotAtTheRoot) {
  // Row 1: a1 White, b1 Black, c1 White; Black's only move d1, after which
  // White's e1 takes every Black disc.
  const GameBoard blackToMove = boardFrom(std::string("OXO") + std::string(61, '-') + " X");
  for (int mode : {kModeMidgame, kModeEndgame}) {
    prepareSearch(*ctx, host.host, blackToMove, mode, 4);
    int best = kNoMoveSquare;
    EXPECT_EQ(searchNode(*ctx, kBlack, 0, -1000, 1000, best), mode == kModeEndgame ? 192 : 400);
    EXPECT_EQ(best, 3);  // d1
  }
  // At the root the wipe-out is searched like any move: its child is a
  // finished game before the horizon.
  const GameBoard whiteToMove = boardFrom(std::string("OX") + std::string(62, '-') + " O");
  prepareSearch(*ctx, host.host, whiteToMove, kModeMidgame, 3);
  int best = kNoMoveSquare;
  EXPECT_EQ(searchNode(*ctx, kWhite, 0, -399, 399, best), 390);
  EXPECT_EQ(best, 2);  // c1
}

TEST_F(SearchTest, RootKeepsAMoveWhenEveryMoveFailsLow) {
  Random random;
  random.seedRandom(17);
  int checked = 0;
  for (int round = 0; round < 20 && checked < 8; ++round) {
    auto board = searchtest::randomBoard(random, 30 + random.nextRandom() % 10);
    if (!board || board->sideToMove() != kWhite) continue;
    const std::vector<int> legal = searchtest::legalSquares(*board, kWhite);
    if (legal.empty()) continue;
    prepareSearch(*ctx, host.host, *board, kModeMidgame, 3);
    int best = kNoMoveSquare;
    const int value = searchNode(*ctx, kWhite, 0, -399, 399, best);
    prepareSearch(*ctx, host.host, *board, kModeMidgame, 3);
    int failLowBest = kNoMoveSquare;
    const int failLow = searchNode(*ctx, kWhite, 0, value + 10, value + 20, failLowBest);
    EXPECT_LE(failLow, value + 10);
    EXPECT_NE(std::find(legal.begin(), legal.end(), failLowBest), legal.end());
    ++checked;
  }
  EXPECT_GT(checked, 3);
}

// Boards from random games where the side to move must pass and the
// opponent can move, with at least `minEmpties` empty squares.
std::vector<GameBoard> rootPassBoards(Random& random, size_t wanted, int minEmpties) {
  std::vector<GameBoard> found;
  for (int game = 0; game < 3000 && found.size() < wanted; ++game) {
    GameBoard board = initialBoard();
    for (;;) {
      const int side = board.sideToMove();
      const std::vector<int> legal = searchtest::legalSquares(board, side);
      if (legal.empty()) break;
      const DiscCount discs = countDiscs(board);
      if (64 - discs.white - discs.black >= minEmpties &&
          searchtest::legalSquares(board, 3 - side).empty()) {
        GameBoard passing = board;
        passing[64] = static_cast<uint8_t>(3 - side);
        found.push_back(passing);
        break;
      }
      const int sq = legal[static_cast<size_t>(random.nextRandom()) % legal.size()];
      applyMove(sq % 8, sq / 8, board, nullptr);
    }
  }
  return found;
}

// The search's value equals a full minimax with the same leaf rules, with and
// without the table; its move reaches that value. The horizon stays short of
// a full board: there the trial move one ply above the leaves is valued by
// its static evaluation, which a plain minimax does not model.
TEST_F(SearchTest, MidgameSearchAgreesWithPlainMinimax) {
  Random random;
  random.seedRandom(8080);
  std::vector<GameBoard> boards = rootPassBoards(random, 6, 6);
  const size_t passBoards = boards.size();
  while (boards.size() < passBoards + 40) {
    // Many near the end, where passes and finished games occur in the tree.
    auto board = searchtest::randomBoard(random, 6 + random.nextRandom() % 28);
    if (board) boards.push_back(*board);
  }
  EXPECT_GE(passBoards, 3u);
  int compared = 0;
  for (size_t n = 0; n < boards.size(); ++n) {
    const GameBoard& board = boards[n];
    const DiscCount discs = countDiscs(board);
    const int D = std::min(3 + static_cast<int>(n % 3), 63 - discs.white - discs.black);
    const int colour = board.sideToMove();
    Position root;
    buildPosition(root, board);
    const int expected = searchtest::referenceMinimax(ctx->eval, root, colour, 0, D);
    if (std::abs(expected) >= 399) continue;
    for (int useTable : {0, 1}) {
      host.host.settings.useTranspositionTable = useTable;
      prepareSearch(*ctx, host.host, board, kModeMidgame, D);
      int best = kNoMoveSquare;
      const int value = searchNode(*ctx, colour, 0, -399, 399, best);
      EXPECT_EQ(value, expected) << boardToObf(board) << " D " << D << " table " << useTable;
      // The chosen move's own value is the root's value.
      const int mover = searchtest::legalSquares(board, colour).empty() ? 3 - colour : colour;
      ASSERT_NE(best, kNoMoveSquare);
      ASSERT_NE(isLegalMove(best % 8, best / 8, board, mover), 0);
      Position child = root;
      makeMoveAtSquare(child, best, mover);
      child.sideToMove = static_cast<uint8_t>(3 - mover);
      const int moveValue = child.discs == 64
                                ? finalScore(child)
                                : searchtest::referenceMinimax(ctx->eval, child, 3 - mover, 1, D);
      EXPECT_EQ(moveValue, expected) << boardToObf(board) << " move " << squareName(best);
    }
    ++compared;
  }
  EXPECT_GE(compared, 36);
}

}  // namespace
}  // namespace vantel
