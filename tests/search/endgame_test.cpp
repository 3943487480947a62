// The endgame solver: the list of empty squares and its isolated-first
// partition, the last-square score, the exact solver against a plain
// bitboard alpha-beta, the shallow-search ordering, and exact and win/loss
// solving of random positions through the driver.
#include "engine/search/endgame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/search/move_ordering.h"
#include "search_test_support.h"

namespace vantel {
namespace {

using searchtest::TestHost;

// A full board (a fixed pattern of both colours) with the given squares empty.
GameBoard boardWithEmpties(const std::vector<int>& empties, int side = kBlack) {
  GameBoard board;
  // With row r and column c the sum is 57r + 7c, and 57 is a multiple of 3, so only the column
  // counts: columns a, d and g come out White and the other five Black on each row.
  for (int sq = 0; sq < 64; ++sq)
    board[sq] = static_cast<uint8_t>((sq * 7 + sq / 8) % 3 == 0 ? kWhite : kBlack);
  for (int sq : empties) board[sq] = kEmpty;
  // Element 64 of a GameBoard holds the side to move, after the 64 squares.
  board[64] = static_cast<uint8_t>(side);
  return board;
}

int sq(const char* name) { return parseSquare(name); }

// GoogleTest builds a new fixture for each test, so the context, with its list of empty squares,
// move lists, table and node count, is not carried from one test to the next. Within a test the
// context lives on through all rounds.
class EndgameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardTables();
    searchtest::loadSpreadWeights(31);
    attachHost(*ctx, host.host);
  }
  std::unique_ptr<EngineContext> ctx = searchtest::makeContext();
  TestHost host;
};

TEST_F(EndgameTest, EmptiesListPutsHintThenIsolatedSquaresFirst) {
  struct Case {
    std::vector<const char*> empties;
    const char* hint;
    std::vector<const char*> list;
  };
  // Case 1 traced: the corner a1 is entered first, giving a1 b1 e5. The isolated b1 is swapped to
  // the front (b1 a1 e5), then e5 is swapped into the second slot (b1 e5 a1). Because squares are
  // swapped and not shifted, the ones left behind can change order: with h8 c3 d3 f6, moving f6 up
  // to second place leaves d3 before c3. A hint that is not empty, such as b2 there, changes
  // nothing.
  const Case cases[] = {
      // a1 sees the stamped b1; b1 does not see a1 (corners are not stamped).
      {{"a1", "b1", "e5"}, nullptr, {"b1", "e5", "a1"}},
      {{"a1", "b1", "e5"}, "e5", {"e5", "b1", "a1"}},
      {{"a1", "b1", "e5"}, "a1", {"a1", "b1", "e5"}},
      {{"a1", "h1", "d4"}, nullptr, {"a1", "h1", "d4"}},
      // h1 is a corner entry only when it is row 1's only empty square left.
      {{"g1", "h1", "a8"}, nullptr, {"a8", "g1", "h1"}},
      {{"c3", "d3", "f6", "h8"}, "f6", {"f6", "h8", "d3", "c3"}},
      {{"c3", "d3", "f6", "h8"}, "b2", {"h8", "f6", "d3", "c3"}},
      {{"b2", "c2", "d2", "b3", "g6", "g7", "a5"},
       nullptr,
       {"a5", "c2", "d2", "b3", "b2", "g6", "g7"}},
  };
  for (const Case& c : cases) {
    std::vector<int> empties;
    for (const char* name : c.empties) empties.push_back(sq(name));
    Position p;
    buildPosition(p, boardWithEmpties(empties));
    buildEmptiesList(*ctx, p, c.hint ? sq(c.hint) : kNoMoveSquare);
    std::vector<std::string> got;
    // Unused slots are turned into "--" and compared as well, so everything behind the last empty
    // square must be kNoSquare.
    for (uint8_t s : ctx->emptiesList) got.push_back(s == kNoSquare ? "--" : squareName(s));
    std::vector<std::string> want;
    for (const char* name : c.list) want.push_back(name);
    while (want.size() < 7) want.push_back("--");
    EXPECT_EQ(got, want) << c.empties.front();
  }
}

TEST_F(EndgameTest, LastEmptyScoreMatchesPlayingTheSquare) {
  // Neither side can play a1: its row, column and diagonal are all White.
  std::string squares(64, 'X');
  squares[0] = '-';
  // Fills b1-h1, a2-a8 and b2-h8, 21 squares. Black then has no disc of its own to close a line
  // from a1, and White has no Black disc to flip. The anti-diagonal through a1 is that square
  // alone, so it adds no direction.
  for (int k = 1; k < 8; ++k) {
    squares[static_cast<size_t>(k)] = 'O';
    squares[static_cast<size_t>(8 * k)] = 'O';
    squares[static_cast<size_t>(9 * k)] = 'O';
  }
  // Adds 19 White discs to the 21 above, skipping squares that are White already. There are 34 X
  // squares from index 20 on, so the loop ends before the end of the string, and it can't disturb
  // the three White lines.
  for (int k = 0, placed = 0; placed < 19; ++k) {  // 40 White, 23 Black in all
    if (squares[static_cast<size_t>(20 + k)] == 'X') {
      squares[static_cast<size_t>(20 + k)] = 'O';
      ++placed;
    }
  }
  Position stuck;
  buildPosition(stuck, *parseBoardText(squares + " X"));
  ASSERT_EQ(stuck.discs - stuck.blackDiscs, 40);
  buildEmptiesList(*ctx, stuck, kNoMoveSquare);
  // The empty square goes to the winner: 41 against 23 is a difference of 18, and at 3 points a
  // disc that gives 54. Scores are from White's side, and nobody can play, so the result is the
  // same whoever is to move.
  EXPECT_EQ(lastEmptyScore(*ctx, stuck, kBlack), 54);
  EXPECT_EQ(lastEmptyScore(*ctx, stuck, kWhite), 54);

  Random random;
  random.seedRandom(61);
  int checked = 0;
  for (int round = 0; round < 400 && checked < 120; ++round) {
    auto board = searchtest::randomBoard(random, 1);
    if (!board) continue;
    int empty = 0;
    while ((*board)[empty] != kEmpty) ++empty;
    for (int colour : {kWhite, kBlack}) {
      GameBoard after = *board;
      after[64] = static_cast<uint8_t>(colour);
      int player = colour;
      // If colour can't play the square, the opponent gets it. The legality test is repeated below
      // because the opponent may be stuck too; then the square stays empty and finalScore counts
      // the board as it is.
      if (!isLegalMove(empty % 8, empty / 8, after, player)) player = 3 - colour;
      if (isLegalMove(empty % 8, empty / 8, after, player)) {
        // applyMove is given no colour, so the mover has to be set in the board first, which
        // matters when the turn has just gone to the opponent.
        after[64] = static_cast<uint8_t>(player);
        applyMove(empty % 8, empty / 8, after, nullptr);
      }
      Position counted;
      buildPosition(counted, after);
      Position p;
      buildPosition(p, *board);
      buildEmptiesList(*ctx, p, kNoMoveSquare);
      const uint64_t before = ctx->search.nodeCount;
      EXPECT_EQ(lastEmptyScore(*ctx, p, colour), finalScore(counted)) << boardToObf(*board);
      // One node is counted per call, whether colour plays, the opponent plays or the square stays
      // empty.
      EXPECT_EQ(ctx->search.nodeCount, before + 1);
      ++checked;
    }
  }
  // Rounds without a board are skipped, so this guards against a test that passes because it
  // compared almost nothing. Each board counts twice, once per colour.
  EXPECT_GE(checked, 120);
}

TEST_F(EndgameTest, SolverAgreesWithPlainAlphaBeta) {
  Random random;
  random.seedRandom(62);
  int checked = 0;
  int passes = 0;
  const int k = 20;
  for (int round = 0; round < 400 && checked < 150; ++round) {
    // Cycles through 1 to 7 empty squares; 7 is as many as the list holds.
    const int empties = 1 + round % 7;
    auto board = searchtest::randomBoard(random, empties);
    if (!board) continue;
    // The side that must pass to move, where there is one.
    if (searchtest::legalSquares(*board, 3 - board->sideToMove()).empty()) {
      (*board)[64] = static_cast<uint8_t>(3 - board->sideToMove());
    }
    // Read only after the possible change of side above, so that the solver and the reference
    // start with the same mover.
    const int colour = board->sideToMove();
    if (searchtest::legalSquares(*board, colour).empty()) ++passes;
    const int exact = searchtest::exactWhiteScore(*board);
    buildPosition(ctx->history[k], *board);
    buildEmptiesList(*ctx, ctx->history[k], kNoMoveSquare);
    // The list is shared state of the context. A solve must hand it back unchanged, order
    // included, although squares are used up along each line of play.
    const auto listBefore = ctx->emptiesList;

    int best = kNoMoveSquare;
    // The largest possible score is 64 discs at 3 points, 192, so a window of -200 to 200 can't
    // clip the result and it must be exact.
    EXPECT_EQ(solveEndgame(*ctx, k, -200, 200, colour, 0, best), exact) << boardToObf(*board);
    EXPECT_EQ(ctx->emptiesList, listBefore);
    if (!searchtest::legalSquares(*board, colour).empty()) {
      // The move found reaches the exact score.
      ASSERT_NE(best, kNoMoveSquare);
      GameBoard after = *board;
      ASSERT_EQ(applyMove(best % 8, best / 8, after, nullptr), 1) << squareName(best);
      EXPECT_EQ(searchtest::exactWhiteScore(after), exact) << boardToObf(*board);
    }
    // The win/loss window: fail-hard at its bounds while someone can move;
    // a finished game scores exactly.
    int wlBest = kNoMoveSquare;
    const int verdict = solveEndgame(*ctx, k, -6, 6, colour, 0, wlBest);
    const bool finished = searchtest::legalSquares(*board, colour).empty() &&
                          searchtest::legalSquares(*board, 3 - colour).empty();
    // With the empty squares given to the winner the disc difference is even, so the smallest win
    // is 2 discs, or 6 points. Every decided game therefore reaches a bound and only a draw falls
    // between them: an exact 30 is returned as 6, but stays 30 if the game is already finished.
    EXPECT_EQ(verdict, finished ? exact : exact > 0 ? 6 : exact < 0 ? -6 : 0) << boardToObf(*board);
    ++checked;
  }
  EXPECT_GE(checked, 150);
  EXPECT_GT(passes, 5);
}

TEST_F(EndgameTest, WithoutTheTableShallowOrderingIsEvaluationOrdering) {
  Random random;
  random.seedRandom(63);
  auto other = searchtest::makeContext();
  int checked = 0;
  for (int round = 0; round < 30; ++round) {
    auto board = searchtest::randomBoard(random, 12 + random.nextRandom() % 20);
    if (!board) continue;
    const int colour = board->sideToMove();
    if (searchtest::legalSquares(*board, colour).size() < 3) continue;
    host.host.settings.useTranspositionTable = 0;
    attachHost(*ctx, host.host);
    attachHost(*other, host.host);
    // Both contexts get the same mode, depth limit and parent position. The parent is at index 2
    // because the moves being ordered belong to ply 3.
    for (EngineContext* c : {ctx.get(), other.get()}) {
      setSearchMode(*c, kModeEndgame);
      c->search.depthLimit = 30;
      buildPosition(c->history[2], *board);
    }
    int count = 0;
    int hint = kNoMoveSquare;
    generateMoves(ctx->history[2], colour, ctx->plyMoves[3], count, hint, ctx->moveIndex);
    // Both orderings must start from the same generated list, or equal scores could end up in a
    // different order.
    other->plyMoves[3] = ctx->plyMoves[3];
    EXPECT_EQ(orderByShallowSearch(*ctx, ctx->plyMoves[3], colour, count, 3, hint, -50, 50), 0);
    orderByEvaluation(*other, other->plyMoves[3], colour, count, 3, kNoMoveSquare);
    // Move entries are numbered from 1 to count; slot 0 is not part of the list.
    for (int i = 1; i <= count; ++i) EXPECT_EQ(ctx->plyMoves[3].e[i], other->plyMoves[3].e[i]);
    EXPECT_EQ(ctx->squareScoreWhite, other->squareScoreWhite);
    EXPECT_EQ(ctx->squareScoreBlack, other->squareScoreBlack);
    EXPECT_EQ(ctx->search.nodeCount, 0u);
    ++checked;
  }
  EXPECT_GE(checked, 10);
}

TEST_F(EndgameTest, TableFailHighCutsTheOrderingAtOnce) {
  Random random;
  random.seedRandom(64);
  for (int round = 0; round < 50; ++round) {
    auto board = searchtest::randomBoard(random, 24);
    if (!board) continue;
    const int colour = board->sideToMove();
    if (searchtest::legalSquares(*board, colour).size() < 4) continue;
    setSearchMode(*ctx, kModeEndgame);
    ctx->search.depthLimit = 24;
    ctx->table.clearTable();
    const int p = 3;
    buildPosition(ctx->history[p - 1], *board);
    int count = 0;
    int hint = kNoMoveSquare;
    PlyMoves& list = ctx->plyMoves[p];
    generateMoves(ctx->history[p - 1], colour, list, count, hint, ctx->moveIndex);
    // The second move's position is proven good enough for the mover.
    Position made = ctx->history[p - 1];
    makeMoveFromEntry(made, list.e[2], colour);
    const int alpha = -6;
    const int beta = 6;
    // Scores are from White's side, so the stored value is 12, above beta, when White moves and
    // -12, below alpha, when Black does. Either way the mover has a cut-off.
    ctx->table.storeTable(positionKey(made), 30, colour == kWhite ? 12 : -12, alpha, beta, 127);
    auto& table = colour == kWhite ? ctx->squareScoreWhite : ctx->squareScoreBlack;
    // A marker value, so that slots the ordering never wrote can be told from scored ones
    // afterwards.
    table.fill(-77777);
    const int result = orderByShallowSearch(*ctx, list, colour, count, p, hint, alpha, beta);
    // The sign names the side that got the cut-off, 1 for White and -1 for Black; 0 would mean the
    // moves were ordered without one.
    EXPECT_EQ(result, colour == kWhite ? 1 : -1);
    EXPECT_EQ(hint, entrySquare(list.e[2]));
    // The first move was scored before the cut came at the second. The moves from the third on
    // must still carry the marker, which shows that the ordering stopped at once.
    EXPECT_NE(table[static_cast<size_t>(entrySquare(list.e[1]))], -77777);
    for (int i = 3; i <= count; ++i) {
      EXPECT_EQ(table[static_cast<size_t>(entrySquare(list.e[i]))], -77777);
    }
    return;
  }
  FAIL() << "no position found";
}

TEST_F(EndgameTest, ShallowSearchIsTheEvaluationFrom47Discs) {
  Random random;
  random.seedRandom(65);
  int checked = 0;
  for (int round = 0; round < 40 && checked < 10; ++round) {
    auto board = searchtest::randomBoard(random, 18);  // 46 discs: 47 after the move
    if (!board) continue;
    const int colour = board->sideToMove();
    if (searchtest::legalSquares(*board, colour).empty()) continue;
    setSearchMode(*ctx, kModeEndgame);
    ctx->search.depthLimit = 20;
    ctx->search.nodeCount = 0;
    ctx->table.clearTable();
    buildPosition(ctx->history[1], *board);
    int count = 0;
    int hint = kNoMoveSquare;
    PlyMoves& list = ctx->plyMoves[2];
    generateMoves(ctx->history[1], colour, list, count, hint, ctx->moveIndex);
    EXPECT_EQ(orderByShallowSearch(*ctx, list, colour, count, 2, hint, -6, 6), 0);
    EXPECT_EQ(ctx->search.nodeCount, 0u);
    const auto& table = colour == kWhite ? ctx->squareScoreWhite : ctx->squareScoreBlack;
    for (int i = 1; i <= count; ++i) {
      const int s = entrySquare(list.e[i]);
      // The position is rebuilt from a board played with applyMove, so the expected value doesn't
      // depend on the move code used by the ordering.
      GameBoard after = *board;
      applyMove(s % 8, s / 8, after, nullptr);
      Position made;
      buildPosition(made, after);
      const int value = patternScore(made);
      // The table holds values from the mover's side: a position worth -40 to White is entered as
      // 40 when Black made the move.
      EXPECT_EQ(table[static_cast<size_t>(s)], colour == kWhite ? value : -value);
    }
    ++checked;
  }
  EXPECT_GE(checked, 10);
}

// The Level menu's "&Perfect" and "&Win/Loss" on random positions with 8 to
// 12 empty squares agree with the plain solver.
TEST_F(EndgameTest, PerfectAndWinLossSolvesAgreeWithPlainAlphaBeta) {
  Random random;
  random.seedRandom(66);
  TestHost perfect(59, ThinkKind::SolvePerfect);
  TestHost winLoss(59, ThinkKind::SolveWinLoss);
  int checked = 0;
  for (int round = 0; round < 60 && checked < 20; ++round) {
    auto board = searchtest::randomBoard(random, 8 + round % 5);
    if (!board) continue;
    const int colour = board->sideToMove();
    const int exact = searchtest::exactWhiteScore(*board);
    // Both solves of a round use the same context, so the win/loss solve has to cope with whatever
    // the perfect solve left in it.
    const ComputerMoveResult r = computerMove(*ctx, perfect.host, colour, *board, 0);
    EXPECT_EQ(r.score, exact) << boardToObf(*board);
    ASSERT_NE(r.move, kNoMoveSquare);
    GameBoard after = *board;
    ASSERT_EQ(applyMove(r.move % 8, r.move / 8, after, nullptr), 1);
    // Several moves can be equally good, so the move is judged by the score it reaches and not
    // compared with one expected square.
    EXPECT_EQ(searchtest::exactWhiteScore(after), exact) << boardToObf(*board);

    // The verdict is the sign of the win/loss result (the report shows WIN,
    // LOSS or DRAW); lines ending in a full board or a finished game keep
    // their exact scores, so the result is not always +-6.
    const ComputerMoveResult w = computerMove(*ctx, winLoss.host, colour, *board, 0);
    // Each difference yields 1, 0 or -1, so a result of 6 agrees with an exact score of 42, while
    // 0 agrees only with a draw.
    EXPECT_EQ((w.score > 0) - (w.score < 0), (exact > 0) - (exact < 0)) << boardToObf(*board);
    ++checked;
  }
  EXPECT_GE(checked, 20);
}

}  // namespace
}  // namespace vantel
