// The parallel search: exact scores that do not depend on the number of
// threads (FForum positions and random endgames at 1, 2 and 4 threads), the
// shared table's slots that are never read half-written, stop requests that
// end every helper within a bound, moves deferred while another thread
// searches them (beyond the 32nd move too), and the pool kept or rebuilt as
// the thread count changes. These suites also run under ThreadSanitizer.
#include "engine/search/parallel_search.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "../search/search_test_support.h"

namespace vantel {
namespace {

using searchtest::TestHost;

struct Published {
  GameBoard board;
  int bestMargin = -100;
};

// The FForum positions with their best published disc margin.
std::vector<Published> readFForum(const std::string& name) {
  std::vector<Published> out;
  std::ifstream in(std::string(VANTEL_FIXTURES_DIR) + "/positions/" + name);
  EXPECT_TRUE(in) << name;
  const std::regex move(R"([A-H][1-8]:([+-]?\d+))");
  for (std::string line; std::getline(in, line);) {
    if (line.size() < 66) continue;
    Published p;
    p.board = parseBoardText(line.substr(0, 66)).value();
    for (std::sregex_iterator it(line.begin() + 66, line.end(), move), end; it != end; ++it) {
      p.bestMargin = std::max(p.bestMargin, std::stoi((*it)[1]));
    }
    out.push_back(p);
  }
  return out;
}

std::unique_ptr<EngineContext> contextWithThreads(int threads) {
  auto ctx = searchtest::makeContext();
  setSearchThreads(*ctx, threads);
  return ctx;
}

// Solves `board` exactly with `threads` threads on a fresh context, adding
// the helpers' nodes to `helperNodes`. A quick solve on a busy machine may
// end before a helper is scheduled, so the callers check the helpers' work
// over all their solves, not per solve.
ComputerMoveResult solveWith(int threads, const GameBoard& board, TestHost& perfect,
                             uint64_t& helperNodes) {
  auto ctx = searchtest::makeContext();
  perfect.host.searchThreads = threads;
  const ComputerMoveResult r = computerMove(*ctx, perfect.host, board.sideToMove(), board, 0);
  EXPECT_EQ(ctx->helpers != nullptr, threads > 1);
  if (threads == 1) {
    EXPECT_EQ(ctx->helperNodeCount, 0u);
  }
  helperNodes += ctx->helperNodeCount;
  return r;
}

TEST(ParallelSearch, FForumScoresAreTheSameAtOneTwoAndFourThreads) {
  initBoardTables();
  searchtest::loadSpreadWeights(1);
  const auto positions = readFForum("fforum-1-19.obf");
  ASSERT_EQ(positions.size(), 19u);
  TestHost perfect(59, ThinkKind::SolvePerfect);
  uint64_t helperNodes = 0;
  // The quickest of the set keep the default suite short; the slow suite
  // solves all nineteen.
  for (size_t number : {2u, 5u, 7u, 11u, 17u}) {
    const Published& p = positions[number - 1];
    const int side = p.board.sideToMove();
    for (int threads : {1, 2, 4}) {
      const ComputerMoveResult r = solveWith(threads, p.board, perfect, helperNodes);
      EXPECT_EQ((side == kWhite ? r.score : -r.score) / 3, p.bestMargin)
          << "#" << number << " at " << threads << " threads";
      GameBoard after = p.board;
      ASSERT_EQ(applyMove(r.move % 8, r.move / 8, after, nullptr), 1) << "#" << number;
      EXPECT_EQ(searchtest::exactWhiteScore(after), r.score) << "#" << number;
    }
  }
  EXPECT_GT(helperNodes, 0u) << "the helpers searched nothing";
}

TEST(ParallelSearch, RandomEndgamesAgreeWithPlainAlphaBetaAtEveryThreadCount) {
  initBoardTables();
  searchtest::loadSpreadWeights(3);
  Random random;
  random.seedRandom(21);
  TestHost perfect(59, ThinkKind::SolvePerfect);
  TestHost winLoss(59, ThinkKind::SolveWinLoss);
  uint64_t helperNodes = 0;
  int checked = 0;
  while (checked < 6) {
    // Twelve to fourteen empty squares: the exact solver, the table and the
    // stepped windows all take part.
    auto board = searchtest::randomBoard(random, 12 + checked % 3);
    if (!board || countLegalMoves(*board, board->sideToMove()) == 0) continue;
    const int exact = searchtest::exactWhiteScore(*board);
    for (int threads : {1, 2, 4}) {
      const ComputerMoveResult r = solveWith(threads, *board, perfect, helperNodes);
      EXPECT_EQ(r.score, exact) << boardToObf(*board) << " at " << threads << " threads";
      GameBoard after = *board;
      ASSERT_EQ(applyMove(r.move % 8, r.move / 8, after, nullptr), 1) << boardToObf(*board);
      EXPECT_EQ(searchtest::exactWhiteScore(after), exact) << boardToObf(*board);
      // The win/loss solve gives the sign of the exact score.
      auto ctx = contextWithThreads(threads);
      winLoss.host.searchThreads = threads;
      const ComputerMoveResult w = computerMove(*ctx, winLoss.host, board->sideToMove(), *board, 0);
      EXPECT_EQ((w.score > 0) - (w.score < 0), (exact > 0) - (exact < 0))
          << boardToObf(*board) << " at " << threads << " threads";
    }
    ++checked;
  }
  EXPECT_GT(helperNodes, 0u) << "the helpers searched nothing";
}

TEST(ParallelSearch, MidgameSearchWithHelpersPlaysALegalMoveWithinTheWindow) {
  initBoardTables();
  searchtest::loadSpreadWeights(4);
  Random random;
  random.seedRandom(5);
  TestHost host(56);  // 8 plies
  for (int threads : {2, 4}) {
    auto ctx = contextWithThreads(threads);
    host.host.searchThreads = threads;
    for (int n = 0; n < 2; ++n) {
      auto board = searchtest::randomBoard(random, 44);
      if (!board || countLegalMoves(*board, board->sideToMove()) == 0) continue;
      const ComputerMoveResult r = computerMove(*ctx, host.host, board->sideToMove(), *board, 0);
      ASSERT_GE(r.move, 0);
      ASSERT_LT(r.move, 64);
      EXPECT_NE(isLegalMove(r.move % 8, r.move / 8, *board, board->sideToMove()), 0)
          << boardToObf(*board);
      EXPECT_LE(std::abs(r.score), 400) << boardToObf(*board);
      EXPECT_EQ(r.aborted, 0);
    }
  }
}

// Ends the test program with a message when the guarded block has not
// finished within its limit: a search that ignores its stop would otherwise
// hang until the suite's timeout, half an hour later.
class HangGuard {
 public:
  HangGuard(std::chrono::milliseconds limit, const char* what)
      : watcher_([this, limit, what] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!finished_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "%s: still running after %lld ms\n", what,
                         static_cast<long long>(limit.count()));
            std::abort();
          }
        }) {}
  ~HangGuard() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    finished_.notify_one();
    watcher_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable finished_;
  bool done_ = false;
  std::thread watcher_;  // last: it starts once the members above exist
};

// A generous bound for a stopped search to return, helpers and all: a hang
// guard, not a measure of speed.
constexpr std::chrono::milliseconds kStopBound{5000};

TEST(ParallelSearch, AStopRequestEndsTheMainSearchAndEveryHelper) {
  initBoardTables();
  searchtest::loadSpreadWeights(6);
  Random random;
  random.seedRandom(8);
  auto board = searchtest::randomBoard(random, 40);
  ASSERT_TRUE(board);
  ASSERT_NE(countLegalMoves(*board, board->sideToMove()), 0);
  auto ctx = contextWithThreads(4);
  TestHost host(59, ThinkKind::AnalyzePosition);
  host.host.searchThreads = 4;
  // An analysis searches until it is stopped; the call returns only once the
  // helpers have stopped too (the pool waits for them).
  using Clock = std::chrono::steady_clock;
  constexpr std::chrono::milliseconds kStopAfter{200};
  Clock::time_point stoppedAt{};
  std::thread stopper([&] {
    std::this_thread::sleep_for(kStopAfter);
    stoppedAt = Clock::now();
    host.game->stopRequest.store(1);
  });
  ComputerMoveResult r;
  {
    HangGuard guard(kStopAfter + kStopBound, "the stopped analysis");
    r = computerMove(*ctx, host.host, board->sideToMove(), *board, 1);
  }
  const Clock::time_point returnedAt = Clock::now();
  stopper.join();
  EXPECT_LT(returnedAt - stoppedAt, kStopBound);
  // Stopped before its first iteration ended (a slow machine), the search
  // has no move; otherwise the best one it found is legal.
  if (r.move != kNoMoveSquare) {
    ASSERT_GE(r.move, 0);
    ASSERT_LT(r.move, 64);
    EXPECT_NE(isLegalMove(r.move % 8, r.move / 8, *board, board->sideToMove()), 0);
  }
  // A stop raised before the search: every thread returns at its first node.
  const Clock::time_point start = Clock::now();
  {
    HangGuard guard(kStopBound, "the analysis stopped before it began");
    computerMove(*ctx, host.host, board->sideToMove(), *board, 1);
  }
  EXPECT_LT(Clock::now() - start, kStopBound);
  EXPECT_EQ(ctx->helperNodeCount, 0u);
}

// With helper threads, a node defers the moves whose positions another
// thread is searching right now to a second pass. A set-up board on which
// Black has 33 legal moves: the root's 32nd and 33rd moves lie beyond a
// 32-bit mask of deferred moves.
constexpr const char* kThirtyThreeMoves =
    "-------X-O-O-O-O-OXOXO---OXXXO---X-OOXO--X--OXO--OX-OOO-O-X----- X";

struct RootSearch {
  int score = 0;
  int move = kNoMoveSquare;
  uint64_t nodes = 0;
};

// A midgame root search at depth 5 on a fresh context, with `cells` as the
// table of positions being searched; `othersSearch` marks every child of the
// root as searched by another thread, as a helper does while it searches one.
RootSearch searchWithCells(const GameBoard& board, std::vector<std::atomic<uint32_t>>& cells,
                           bool othersSearch) {
  auto ctx = searchtest::makeContext();
  TestHost host;
  attachHost(*ctx, host.host);
  setSearchMode(*ctx, kModeMidgame);
  SearchState& st = ctx->search;
  st.nextReportAt = 100000;
  st.rootMoveSquare = kNoSquare;
  st.pathMoves.fill(kNoSquare);
  st.trialMoves.fill(kNoSquare);
  st.rootSide = board.sideToMove();
  st.depthLimit = 5;
  buildPosition(ctx->history[0], board);
  ctx->table.advanceGeneration();
  for (auto& cell : cells) cell.store(0);
  ctx->searching = cells.data();
  ctx->searchingMask = static_cast<uint32_t>(cells.size() - 1);
  const int colour = board.sideToMove();
  if (othersSearch) {
    for (int sq : searchtest::legalSquares(board, colour)) {
      Position child = ctx->history[0];
      EXPECT_TRUE(makeMoveAtSquare(child, sq, colour));
      const PositionKey key = positionKey(child);
      std::atomic<uint32_t>& cell = cells[key.keyA & ctx->searchingMask];
      EXPECT_EQ(cell.load(), 0u) << "two children share a cell";
      cell.store(key.keyB);
    }
  }
  RootSearch out;
  out.score = searchNode(*ctx, colour, 0, -399, 399, out.move);
  out.nodes = st.nodeCount;
  return out;
}

TEST(ParallelSearch, MovesBeyondTheThirtySecondAreDeferredAndSearchedOnce) {
  initBoardTables();
  searchtest::loadSpreadWeights(9);
  const GameBoard board = parseBoardText(kThirtyThreeMoves).value();
  const int count = countLegalMoves(board, board.sideToMove());
  ASSERT_EQ(count, 33);
  // Enough cells that no two children of the root share one.
  std::vector<std::atomic<uint32_t>> cells(size_t{1} << 16);
  const RootSearch alone = searchWithCells(board, cells, false);
  const RootSearch beside = searchWithCells(board, cells, true);
  size_t marked = 0;
  for (const auto& cell : cells) marked += cell.load() != 0;
  EXPECT_EQ(marked, 0u) << "every deferred move was searched and its cell cleared";
  // Every move but the first, which sets the window, waits for the second
  // pass, where it is searched exactly once, in the same order as without
  // deferring: the same result, and one more node per deferred move (its
  // child, made before the deferral).
  EXPECT_EQ(beside.score, alone.score);
  EXPECT_EQ(beside.move, alone.move);
  EXPECT_EQ(beside.nodes, alone.nodes + static_cast<uint64_t>(count - 1));
}

TEST(ParallelSearch, ThePoolFollowsTheThreadCount) {
  auto ctx = searchtest::makeContext();
  setSearchThreads(*ctx, 4);
  ASSERT_TRUE(ctx->helpers);
  EXPECT_EQ(ctx->helpers->helperCount(), 3);
  const SearchHelpers* pool = ctx->helpers.get();
  setSearchThreads(*ctx, 4);
  EXPECT_EQ(ctx->helpers.get(), pool);  // kept while the count is the same
  setSearchThreads(*ctx, 2);
  ASSERT_TRUE(ctx->helpers);
  EXPECT_EQ(ctx->helpers->helperCount(), 1);
  setSearchThreads(*ctx, 1);
  EXPECT_FALSE(ctx->helpers);
  setSearchThreads(*ctx, 1000);  // clamped to 64
  ASSERT_TRUE(ctx->helpers);
  EXPECT_EQ(ctx->helpers->helperCount(), kMaxSearchThreads - 1);
  setSearchThreads(*ctx, 0);  // clamped to 1
  EXPECT_FALSE(ctx->helpers);
}

// Writers store slots whose every field is derived from the key's check
// word; readers probe the same few entries at the same time. A slot read
// half old, half new would pair a check word with another key's score,
// move or depth.
TEST(ParallelSearch, TableSlotsAreNeverReadHalfWritten) {
  TranspositionTable owner;
  ASSERT_TRUE(owner.allocateTable(0));
  constexpr int kThreads = 4;
  constexpr uint32_t kKeys = 64;
  // Every key maps to one of four entries.
  auto keyOf = [](uint32_t n) { return PositionKey{n % 4, 0x9e3779b9u * (n + 1)}; };
  auto scoreOf = [](uint32_t check) { return static_cast<int>(check % 2001) - 1000; };
  auto moveOf = [](uint32_t check) { return static_cast<int>(check % 64); };
  auto depthOf = [](uint32_t check) { return static_cast<int>(check % 50) + 8; };
  std::atomic<int> mismatches{0};
  std::atomic<int> hits{0};
  std::atomic<int> writersLeft{kThreads / 2};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      TranspositionTable view;
      view.shareEntriesOf(owner);
      // An exact score of the right depth is accepted whatever the window.
      auto probeKey = [&](const PositionKey& key) {
        const TTProbeResult probe = view.probeTable(key, 1, 0, 0, false);
        if (!probe.scoreAccepted) return;
        hits.fetch_add(1, std::memory_order_relaxed);
        if (probe.score != scoreOf(key.keyB) || !probe.hintTaken ||
            probe.hint != moveOf(key.keyB)) {
          mismatches.fetch_add(1, std::memory_order_relaxed);
        }
      };
      uint32_t n = static_cast<uint32_t>(t) * 7919u;
      if (t % 2 == 0) {
        for (int i = 0; i < 20000; ++i, n = n * 1103515245u + 12345u) {
          const PositionKey key = keyOf(n % kKeys);
          view.storeTable(key, depthOf(key.keyB), scoreOf(key.keyB), -2000, 2000, moveOf(key.keyB));
        }
        writersLeft.fetch_sub(1, std::memory_order_release);
        return;
      }
      // Readers keep probing while any writer runs, however the threads are
      // scheduled, then read every key once from the settled table, which
      // holds at least one stored key per entry.
      for (int i = 0; i < 20000 || writersLeft.load(std::memory_order_acquire) > 0;
           ++i, n = n * 1103515245u + 12345u) {
        probeKey(keyOf(n % kKeys));
      }
      for (uint32_t k = 0; k < kKeys; ++k) probeKey(keyOf(k));
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_GT(hits.load(), 0);
  // The views never release the owner's memory: it is still readable here.
  const PositionKey key = keyOf(3);
  owner.storeTable(key, 10, 55, -2000, 2000, 12);
  EXPECT_EQ(owner.probeTable(key, 10, 0, 0, false).score, 55);
}

}  // namespace
}  // namespace vantel
