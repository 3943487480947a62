// The computer-move driver: the level table, the time budget and its check,
// the iterations of the fixed levels, the endgame decisions, the book step,
// a full board, and stop requests from a second thread with the fall-back
// move of the last completed work.
#include "engine/search/driver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "search_test_support.h"

namespace vantel {
namespace {

using searchtest::TestHost;

std::atomic<int64_t> gFakeNow{0};
int64_t fakeClock() { return gFakeNow.load(); }

TEST(Levels, EachItemSetsBothDepthsAndTheTimedFlag) {
  struct Case {
    int id, level, endgame, timed;
  };
  const Case cases[] = {{51, 1, 4, 0},   {52, 2, 6, 0},  {53, 3, 8, 0},   {54, 4, 10, 0},
                        {55, 6, 12, 0},  {56, 8, 16, 0}, {57, 10, 18, 0}, {58, 12, 20, 0},
                        {59, 16, 22, 0}, {60, 18, 22, 1}};
  for (const Case& c : cases) {
    Settings s;
    s.timeDependent = c.timed ? 0 : 1;
    ASSERT_TRUE(applyLevel(s, c.id));
    EXPECT_EQ(s.levelDepth, c.level);
    EXPECT_EQ(s.endgameDepth, c.endgame);
    EXPECT_EQ(s.timeDependent, c.timed);
  }
  Settings s;
  EXPECT_FALSE(applyLevel(s, 50));
  EXPECT_FALSE(applyLevel(s, 61));
  EXPECT_EQ(s.levelDepth, Settings{}.levelDepth);
}

// Results in discs for either side: each kind in its own units, and a
// verdict's estimate kept on the proven side of zero.
TEST(ResultInDiscs, EachKindInItsUnitsAndVerdictsOnTheirSide) {
  struct Case {
    ResultKind kind;
    int score, estimate;  // White's view
    double forWhite;
  };
  const Case cases[] = {
      {ResultKind::Book, 3, kNoResult, 3},     {ResultKind::Evaluation, 32, kNoResult, 10},
      {ResultKind::Exact, -18, kNoResult, -6}, {ResultKind::Bound, 12, kNoResult, 4},
      {ResultKind::WinLoss, 6, 64, 20},        {ResultKind::WinLoss, 6, -16, 2},
      {ResultKind::WinLoss, 6, kNoResult, 2},  {ResultKind::WinLoss, -6, 16, -2},
      {ResultKind::WinLoss, -6, -96, -30},     {ResultKind::WinLoss, 0, 50, 0},
      {ResultKind::Probable, 2, 3, 2},         {ResultKind::Probable, -8, -80, -25},
  };
  for (const Case& c : cases) {
    ComputerMoveResult r;
    r.kind = c.kind;
    r.score = c.score;
    r.estimate = c.estimate;
    EXPECT_EQ(resultInDiscs(r, kWhite), c.forWhite) << c.score << " " << c.estimate;
    EXPECT_EQ(resultInDiscs(r, kBlack), -c.forWhite) << c.score << " " << c.estimate;
  }
  ComputerMoveResult none;
  none.score = kNoResult;
  EXPECT_FALSE(resultInDiscs(none, kWhite));
}

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardTables();
    searchtest::loadSpreadWeights(555);
  }
  // A board reached by random moves, with `empties` empty squares.
  static GameBoard board(uint32_t seed, int empties) {
    Random random;
    random.seedRandom(seed);
    for (;;) {
      auto b = searchtest::randomBoard(random, empties);
      if (b) return *b;
    }
  }
  std::unique_ptr<EngineContext> ctx = searchtest::makeContext();
};

TEST_F(DriverTest, TimeBudgetFromTheClock) {
  struct Case {
    int timed, analyse, minutes, used, discs, half;
    double budget, extra;
  };
  const Case cases[] = {
      {1, 0, 5, 240, 30, 0, 2.0 * 58 / 23, 0.8 * 2.0 * 58 / 23},  // d = 58
      {1, 0, 5, 240, 30, 1, 29.0, 23.2},
      {1, 0, 5, 240, 48, 0, 58.0, 0.0},  // 58 - 104.4 is not above 2
      {1, 0, 0, 0, 30, 0, 2.0, 1.6},     // unlimited: 2 s and the allowance
      {1, 0, 5, 400, 30, 0, 2.0, 1.6},   // clock run out
      {1, 0, 1, 57, 30, 0, 2.0, 0.0},    // d = 1
      {0, 0, 5, 240, 30, 0, 0.0, 0.0},   // untimed level
      {1, 1, 5, 240, 30, 0, 0.0, 0.0},   // analysis
  };
  for (const Case& c : cases) {
    for (int colour : {kWhite, kBlack}) {
      TestHost host(c.timed ? 60 : 59);
      host.host.settings.timeLimitMinutes = static_cast<uint8_t>(c.minutes);
      (colour == kWhite ? host.game->clock.whiteUsedSeconds : host.game->clock.blackUsedSeconds)
          .store(c.used);
      (colour == kWhite ? host.game->clock.blackUsedSeconds : host.game->clock.whiteUsedSeconds)
          .store(9999);  // the other side's clock does not count
      attachHost(*ctx, host.host);
      ctx->history[0].discs = static_cast<uint8_t>(c.discs);
      setTimeBudget(*ctx, colour, c.half, c.analyse);
      EXPECT_NEAR(ctx->search.timeBudget, c.budget, 1e-4) << c.minutes << " " << c.used;
      EXPECT_NEAR(ctx->search.extraTime, c.extra, 1e-4) << c.minutes << " " << c.used;
    }
  }
}

TEST_F(DriverTest, TimeIsUpAfterTheBudgetPlusAllowanceBeyondTheFirstRootMove) {
  TestHost host;
  host.host.now = fakeClock;
  attachHost(*ctx, host.host);
  SearchState& st = ctx->search;
  st.searchStart = 1000;
  st.timeBudget = 5;
  st.extraTime = 4;
  struct Case {
    int64_t now;
    int rootMoveIndex;
    bool up;
  };
  const Case cases[] = {
      {6000, 1, false}, {6001, 1, true}, {6001, 2, false}, {10000, 2, false}, {10001, 2, true}};
  for (const Case& c : cases) {
    gFakeNow = c.now;
    st.rootMoveIndex = c.rootMoveIndex;
    EXPECT_EQ(timeIsUp(*ctx), c.up) << c.now << " " << c.rootMoveIndex;
  }
  st.timeBudget = 0;
  gFakeNow = 1 << 30;
  EXPECT_FALSE(timeIsUp(*ctx));
}

TEST_F(DriverTest, FullBoardReturnsZeroWithoutSearching) {
  TestHost host;
  host.host.settings.showSearchInfo = 1;
  GameBoard full = board(1, 0);
  const ComputerMoveResult r = computerMove(*ctx, host.host, full.sideToMove(), full, 0);
  EXPECT_EQ(r.move, 0);
  EXPECT_EQ(ctx->search.nodeCount, 0u);
  EXPECT_FALSE(host.game->infoTextPending());
}

// Runs the midgame iterations by hand on a fresh context, as the fixed levels
// should: the same state, then one root search per depth.
ComputerMoveResult byHand(const SearchHost& host, const GameBoard& b,
                          std::initializer_list<int> depths, uint64_t& nodes) {
  auto ctx = searchtest::makeContext();
  attachHost(*ctx, host);
  SearchState& st = ctx->search;
  st.nextReportAt = 100000;
  st.rootMoveSquare = kNoSquare;
  st.pathMoves.fill(kNoSquare);
  st.trialMoves.fill(kNoSquare);
  st.rootSide = b.sideToMove();
  buildPosition(ctx->history[0], b);
  ctx->table.advanceGeneration();
  ComputerMoveResult r;
  for (int d : depths) {
    st.depthLimit = static_cast<uint32_t>(d);
    r.score = searchNode(*ctx, b.sideToMove(), 0, -399, 399, r.move);
    r.depth = d;
  }
  nodes = st.nodeCount;
  return r;
}

TEST_F(DriverTest, FixedLevelsDeepenFromSixInStepsOfTwo) {
  const GameBoard b = board(7, 44);  // 20 discs
  struct Case {
    int level;
    std::initializer_list<int> depths;
  };
  const Case cases[] = {{54, {4}}, {53, {3}}, {55, {4, 6}}, {56, {6, 8}}, {57, {6, 8, 10}}};
  for (const Case& c : cases) {
    TestHost host(c.level);
    auto fresh = searchtest::makeContext();
    const ComputerMoveResult r = computerMove(*fresh, host.host, b.sideToMove(), b, 0);
    uint64_t nodes = 0;
    const ComputerMoveResult expected = byHand(host.host, b, c.depths, nodes);
    EXPECT_EQ(r.move, expected.move) << c.level;
    EXPECT_EQ(r.score, expected.score) << c.level;
    EXPECT_EQ(r.depth, expected.depth) << c.level;
    EXPECT_EQ(fresh->search.nodeCount, nodes) << c.level;
    EXPECT_EQ(r.kind, ResultKind::Evaluation) << c.level;
  }
}

TEST_F(DriverTest, LevelEndgameDepthsChooseExactOrWinLossSolves) {
  TestHost host(54);  // "&4 ply,  10 ply end"
  host.host.settings.showSearchInfo = 1;
  for (uint32_t seed = 20; seed < 26; ++seed) {
    // 10 empty squares: an exact solve with the full window.
    const GameBoard ten = board(seed, 10);
    const int exactTen = searchtest::exactWhiteScore(ten);
    const ComputerMoveResult r = computerMove(*ctx, host.host, ten.sideToMove(), ten, 0);
    EXPECT_EQ(r.score, exactTen) << boardToObf(ten);
    EXPECT_EQ(r.kind, ResultKind::Exact);
    EXPECT_EQ(resultInDiscs(r, kWhite), exactTen / 3);
    std::string report;
    ASSERT_TRUE(host.game->takeInfoText(report));
    EXPECT_NE(report.find("   ( "), std::string::npos) << report;

    // 12 empty squares: the win/loss verdict is the result.
    const GameBoard twelve = board(seed, 12);
    const int exactTwelve = searchtest::exactWhiteScore(twelve);
    const ComputerMoveResult w = computerMove(*ctx, host.host, twelve.sideToMove(), twelve, 0);
    EXPECT_EQ((w.score > 0) - (w.score < 0), (exactTwelve > 0) - (exactTwelve < 0));
    // A proven verdict without a margin, and the estimate it lacks.
    EXPECT_EQ(w.kind, ResultKind::WinLoss);
    EXPECT_NE(w.estimate, kNoResult);
    const double discs = resultInDiscs(w, kWhite).value();
    EXPECT_EQ((discs > 0) - (discs < 0), (exactTwelve > 0) - (exactTwelve < 0)) << discs;
    ASSERT_TRUE(host.game->takeInfoText(report));
    const int forMover = twelve.sideToMove() == kWhite ? exactTwelve : -exactTwelve;
    const char* verdict = forMover > 0 ? "WIN " : forMover < 0 ? "LOSS " : "DRAW ";
    EXPECT_EQ(report.find(std::string("Final Eval: ") + verdict), 0u) << report;
  }
}

TEST_F(DriverTest, BookMovePlaysAtOnce) {
  TestHost host(59);
  host.host.settings.showSearchInfo = 1;
  int asked = 0;
  int askedDepth = 0;
  host.host.bookStep = [&](int colour, const GameBoard& root, int depthLimit) {
    ++asked;
    askedDepth = depthLimit;
    EXPECT_EQ(colour, kBlack);
    EXPECT_EQ(root, initialBoard());
    return BookStepResult{true, 1, parseSquare("c4"), 3};
  };
  const ComputerMoveResult r = computerMove(*ctx, host.host, kBlack, initialBoard(), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(askedDepth, 16);
  EXPECT_EQ(r.move, parseSquare("c4"));
  EXPECT_EQ(r.bookCount, 3);
  EXPECT_EQ(r.kind, ResultKind::Book);
  EXPECT_EQ(ctx->search.nodeCount, 0u);
  std::string report;
  ASSERT_TRUE(host.game->takeInfoText(report));
  EXPECT_EQ(report, "Eval: -1 (book)  \r\n");  // the book's value, from Black's side

  // An answer the book step does not play: the driver searches.
  host.host.bookStep = [&](int, const GameBoard&, int) {
    return BookStepResult{true, 2, kNoMoveSquare, 0};
  };
  host.host.settings.levelDepth = 4;
  const ComputerMoveResult s = computerMove(*ctx, host.host, kBlack, initialBoard(), 0);
  EXPECT_GT(ctx->search.nodeCount, 0u);
  EXPECT_NE(s.move, kNoMoveSquare);
  EXPECT_EQ(s.kind, ResultKind::Evaluation);

  // The solves never ask the book.
  asked = 0;
  host.game->thinkKind.store(ThinkKind::SolveWinLoss);
  computerMove(*ctx, host.host, kBlack, board(3, 10), 0);
  EXPECT_EQ(asked, 0);
}

// A second thread raises the stop request while the 16-ply level deepens.
// Stopped within the first root move of an iteration, the move is the one of
// the previous iteration (none in the first); stopped later, it is a root
// move already completed in the stopped iteration, whose first move is the
// previous iteration's.
TEST_F(DriverTest, StopFromAnotherThreadFallsBackOnCompletedWork) {
  const GameBoard b = board(11, 46);  // 18 discs
  int checkedFirstMove = 0;
  for (int reports : {1, 2, 4, 7, 11}) {
    TestHost host(59);
    host.host.settings.showSearchInfo = 1;
    auto stopped = searchtest::makeContext();
    ComputerMoveResult r;
    std::atomic<bool> done{false};
    std::thread thinking([&] {
      r = computerMove(*stopped, host.host, b.sideToMove(), b, 0);
      done.store(true);
    });
    std::string text;
    for (int seen = 0; seen < reports && !done.load();) {
      if (host.game->takeInfoText(text)) ++seen;
      std::this_thread::yield();
    }
    host.game->stopRequest.store(1);
    thinking.join();
    if (r.depth == 16) continue;  // finished before the stop arrived
    const SearchState& st = stopped->search;
    const bool firstRootMove = st.rootMoveIndex == 1;
    const int iteration = firstRootMove ? r.depth + 2 : r.depth;
    int previous = kNoMoveSquare;
    if (iteration > 6) {
      TestHost reference(59);
      reference.host.settings.levelDepth = static_cast<uint8_t>(iteration == 8 ? 7 : iteration - 2);
      auto fresh = searchtest::makeContext();
      previous = computerMove(*fresh, reference.host, b.sideToMove(), b, 0).move;
      ASSERT_NE(previous, kNoMoveSquare);
    }
    if (firstRootMove) {
      EXPECT_EQ(r.move, previous) << "stopped in the first root move at depth " << iteration;
      ++checkedFirstMove;
    } else if (r.move != previous) {
      // A better root move of the stopped iteration, which began with the
      // previous iteration's move.
      const PlyMoves& root = stopped->plyMoves[1];
      if (previous != kNoMoveSquare) {
        EXPECT_EQ(entrySquare(root.e[1]), previous);
      }
      bool completed = false;
      for (int i = 1; i < st.rootMoveIndex; ++i) completed |= entrySquare(root.e[i]) == r.move;
      EXPECT_TRUE(completed) << squareName(r.move) << " at depth " << iteration;
    }
  }
  std::printf("stops within a first root move: %d\n", checkedFirstMove);
}

TEST_F(DriverTest, StoppedExactSolveReportsTheLastBound) {
  const GameBoard b = board(12, 22);
  TestHost host(59, ThinkKind::SolvePerfect);
  host.host.settings.showSearchInfo = 1;
  ComputerMoveResult r;
  std::thread thinking([&] { r = computerMove(*ctx, host.host, b.sideToMove(), b, 0); });
  std::string text;
  while (!host.game->takeInfoText(text)) std::this_thread::yield();
  host.game->stopRequest.store(1);
  thinking.join();
  ASSERT_TRUE(host.game->takeInfoText(text));
  if (r.aborted == 1) {
    // The last completed step's bound, or no result at all.
    const bool bound =
        text.find(" <= ") != std::string::npos || text.find(" >= ") != std::string::npos;
    const bool none = text.find("Final Eval: ?? ") != std::string::npos;
    EXPECT_TRUE(bound || none) << text;
    EXPECT_EQ(none, r.score == kNoResult) << text;
    EXPECT_EQ(r.kind, none ? ResultKind::None : ResultKind::Bound) << text;
  }
  if (r.move != kNoMoveSquare) {
    EXPECT_NE(isLegalMove(r.move % 8, r.move / 8, b, b.sideToMove()), 0);
  }
}

// A clock for the stop tests: time stands still, the periodic check comes
// every few nodes, and a stop is raised once `gStopWhen` holds.
EngineContext* gStopCtx = nullptr;
CurrentGame* gStopGame = nullptr;
bool (*gStopWhen)(const SearchState&) = nullptr;
int64_t stoppingClock() {
  SearchState& st = gStopCtx->search;
  st.nextReportAt = st.nodeCount + 8;
  if (gStopWhen != nullptr && gStopWhen(st)) gStopGame->stopRequest.store(1);
  return 0;
}

TEST_F(DriverTest, AMidgameStoppedBeforeAnyResultReportsNoValue) {
  const GameBoard b = board(7, 44);
  struct Case {
    const char* name;
    bool bookAsked;
  };
  for (const Case c : {Case{"no book", false}, Case{"book asked, no move", true}}) {
    TestHost host(56);
    host.host.settings.showSearchInfo = 1;
    if (c.bookAsked) {
      host.host.bookStep = [](int, const GameBoard&, int) {
        BookStepResult r;
        r.asked = true;
        r.value = 2;
        return r;
      };
    }
    host.game->stopRequest.store(1);  // stopped before the first root move completes
    const ComputerMoveResult r = computerMove(*ctx, host.host, b.sideToMove(), b, 0);
    EXPECT_EQ(r.move, kNoMoveSquare) << c.name;
    EXPECT_EQ(r.aborted, 1) << c.name;
    EXPECT_EQ(r.score, kNoResult) << c.name;
    EXPECT_EQ(r.kind, ResultKind::None) << c.name;
    EXPECT_FALSE(resultInDiscs(r, kBlack)) << c.name;
    std::string text;
    ASSERT_TRUE(host.game->takeInfoText(text)) << c.name;
    EXPECT_EQ(text.rfind("Eval: ?? ", 0), 0u) << c.name << ": " << text;
  }
}

TEST_F(DriverTest, AnalysisStoppedInTheEndgameKeepsTheLastCompletedVerdict) {
  // "&6 ply,  12 ply end" with 14 empty squares (50 discs) in analysis: the
  // win/loss passes, then the exact solve with the full window. A stop in
  // the exact solve, or in the second win/loss pass, keeps the verdict that
  // the completed passes proved, as a bound.
  struct Case {
    const char* name;
    bool (*when)(const SearchState&);
  };
  const Case cases[] = {
      {"exact solve",
       [](const SearchState& st) {
         return st.searchMode == kModeEndgame && st.winLossRequested == 0;
       }},
      {"second win/loss pass",
       [](const SearchState& st) { return st.winLossRequested == 1 && st.winLossMargin == 53; }},
  };
  int checked = 0;
  for (uint32_t seed = 30; seed < 34; ++seed) {
    const GameBoard b = board(seed, 14);
    const int exact = searchtest::exactWhiteScore(b);
    if (exact == 0) continue;  // a draw has no sign to compare
    for (const Case& c : cases) {
      TestHost host(55, ThinkKind::AnalyzePosition);
      host.host.now = stoppingClock;
      auto fresh = searchtest::makeContext();
      gStopCtx = fresh.get();
      gStopGame = host.game.get();
      gStopWhen = c.when;
      const ComputerMoveResult r = computerMove(*fresh, host.host, b.sideToMove(), b, 1);
      gStopWhen = nullptr;
      ASSERT_EQ(host.game->stopRequest.load(), 1) << c.name << " was never reached";
      EXPECT_EQ(r.aborted, 1) << c.name;
      ASSERT_NE(r.score, kAbortScore) << c.name;
      ASSERT_NE(r.score, kNoResult) << c.name;
      // Only the third pass (without the estimate) proves the sign.
      if (c.when == cases[0].when) {
        EXPECT_EQ(r.score > 0, exact > 0) << c.name << " " << r.score << " vs " << exact;
        EXPECT_EQ(r.kind, ResultKind::WinLoss) << c.name;
      } else {
        EXPECT_EQ(r.kind, ResultKind::Probable) << c.name;
      }
      std::string text;
      ASSERT_TRUE(host.game->takeInfoText(text));
      EXPECT_EQ(text.find("??"), std::string::npos) << c.name << ": " << text;
      const bool bound =
          text.find(" <= ") != std::string::npos || text.find(" >= ") != std::string::npos;
      EXPECT_TRUE(bound) << c.name << ": " << text;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace vantel
