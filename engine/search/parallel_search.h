// Parallel search: helper threads that search the same root as the driver's
// thread, at the same time, sharing its transposition table. Whatever a
// helper finds reaches the main search only through the table (scores,
// bounds and first moves of positions the main search has not reached yet);
// the result, the move and the reports are the main search's alone.
//
// Every helper has its own engine context (history, move lists, history
// tables, search state, evaluation state, list of empty squares) and a view
// of the main context's table. Before each root search the main thread
// copies its search state into the helpers; the helpers then differ from it
// only at the root, where each starts with a different move, and in the
// midgame, where every other helper searches one ply deeper. A helper stops
// at its next node when the game's stop request is raised or when the main
// search has returned. The threads are created once, with the pool, and wait
// between searches.
//
// With one search thread there is no pool and the search is exactly the
// single-threaded one.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/engine_context.h"

namespace vantel {

constexpr int kMaxSearchThreads = 64;

// All cores up to eight: the default number of search threads of the
// programs (1 when the number of cores is unknown).
int defaultSearchThreads();

class SearchHelpers {
 public:
  // Starts `helperCount` (1..63) helper threads, idle until a search.
  explicit SearchHelpers(int helperCount);
  ~SearchHelpers();
  SearchHelpers(const SearchHelpers&) = delete;
  SearchHelpers& operator=(const SearchHelpers&) = delete;

  int helperCount() const { return static_cast<int>(helpers_.size()); }
  // The table of positions being searched, for the main context.
  std::atomic<uint32_t>* searchingCells() { return searching_.data(); }
  uint32_t searchingMask() const { return static_cast<uint32_t>(searching_.size() - 1); }

  // searchNode at the root (history entry 0) of `main` for colour, with the
  // helpers searching the same root until the main search returns. Returns
  // the main search's result and best move; the helpers' nodes are added to
  // main.helperNodeCount.
  int search(EngineContext& main, int colour, int alpha, int beta, int& bestMove);

 private:
  struct Helper {
    std::unique_ptr<EngineContext> ctx;
    std::thread thread;
    int colour = 0;
    int alpha = 0;
    int beta = 0;
    int bestMove = 0;
  };

  void prepare(Helper& helper, int index, const EngineContext& main, int colour, int alpha,
               int beta, int bestMove);
  void run(size_t index);

  std::vector<Helper> helpers_;
  // The positions being searched, shared by all threads (EngineContext::searching).
  std::vector<std::atomic<uint32_t>> searching_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  uint64_t job_ = 0;   // advanced for every search
  int running_ = 0;    // helpers still searching the current job
  bool quit_ = false;  // the pool is being destroyed
  // Raised when the main search has returned: the helpers stop at their
  // next node.
  std::atomic<int32_t> stop_{0};
};

// Makes the context search with `threads` threads (1..64): a pool of
// threads - 1 helpers, kept while the count stays the same. One thread
// removes the pool.
void setSearchThreads(EngineContext& ctx, int threads);

// The root search of the driver: through the helper pool when the context
// has one, else the plain searchNode.
int searchRoot(EngineContext& ctx, int colour, int alpha, int beta, int& bestMove);

}  // namespace vantel
