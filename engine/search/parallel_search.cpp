// The helper pool of the parallel search: its threads, the hand-over of one
// root search to them, and the choice of the number of threads.
#include "engine/search/parallel_search.h"

#include <algorithm>
#include <limits>

#include "engine/search/search.h"

namespace vantel {

int defaultSearchThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(std::min(cores, 8u));
}

// Cells of the table of positions being searched: a few per node that the
// threads can be in at once at the shared depths.
constexpr size_t kSearchingCells = size_t{1} << 14;

SearchHelpers::SearchHelpers(int helperCount) : searching_(kSearchingCells) {
  const int n = std::clamp(helperCount, 1, kMaxSearchThreads - 1);
  helpers_.resize(static_cast<size_t>(n));
  for (Helper& helper : helpers_) helper.ctx = std::make_unique<EngineContext>();
  for (size_t i = 0; i < helpers_.size(); ++i) {
    helpers_[i].thread = std::thread([this, i] { run(i); });
  }
}

SearchHelpers::~SearchHelpers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (Helper& helper : helpers_) {
    if (helper.thread.joinable()) helper.thread.join();
  }
}

// Copies what a helper needs from the main context: the root position, the
// search state (mode, depth, windows of the win/loss passes, trial moves),
// the evaluation settings and the history tables, and points its table at
// the main table. Runs on the main thread while the helper waits.
void SearchHelpers::prepare(Helper& helper, int index, const EngineContext& main, int colour,
                            int alpha, int beta, int bestMove) {
  EngineContext& ctx = *helper.ctx;
  ctx.history[0] = main.history[0];
  ctx.search = main.search;
  SearchState& st = ctx.search;
  st.nodeCount = 0;
  // Helpers neither report nor watch the clock: the main search does.
  st.nextReportAt = std::numeric_limits<uint64_t>::max();
  st.timeBudget = 0;
  st.extraTime = 0;
  st.rootRotation = index;
  // In the midgame every other helper looks one ply deeper, so its results
  // are ready when the main search's next iteration needs them. The endgame
  // passes keep their depth: it tells the passes' stored results apart.
  if (st.searchMode == kModeMidgame && index % 2 == 1) st.depthLimit += 1;
  ctx.eval.engineKind = main.eval.engineKind;
  ctx.eval.evalModel = main.eval.evalModel;
  ctx.eval.endgameMode = main.eval.endgameMode;
  ctx.eval.samplingMode = main.eval.samplingMode;
  ctx.eval.sampler = nullptr;
  ctx.squareScoreWhite = main.squareScoreWhite;
  ctx.squareScoreBlack = main.squareScoreBlack;
  ctx.table.shareEntriesOf(main.table);
  ctx.host = main.host;
  ctx.stopFlag = main.stopFlag;
  ctx.helperStop = &stop_;
  ctx.searching = searching_.data();
  ctx.searchingMask = searchingMask();
  helper.colour = colour;
  helper.alpha = alpha;
  helper.beta = beta;
  helper.bestMove = bestMove;
}

void SearchHelpers::run(size_t index) {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this, seen] { return quit_ || job_ != seen; });
      if (quit_) return;
      seen = job_;
    }
    Helper& helper = helpers_[index];
    int best = helper.bestMove;
    searchNode(*helper.ctx, helper.colour, 0, helper.alpha, helper.beta, best);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (--running_ == 0) done_.notify_all();
    }
  }
}

int SearchHelpers::search(EngineContext& main, int colour, int alpha, int beta, int& bestMove) {
  for (size_t i = 0; i < helpers_.size(); ++i) {
    prepare(helpers_[i], static_cast<int>(i) + 1, main, colour, alpha, beta, bestMove);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_.store(0, std::memory_order_relaxed);
    running_ = static_cast<int>(helpers_.size());
    ++job_;
  }
  wake_.notify_all();
  const int v = searchNode(main, colour, 0, alpha, beta, bestMove);
  stop_.store(1, std::memory_order_relaxed);
  {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
  }
  for (const Helper& helper : helpers_) main.helperNodeCount += helper.ctx->search.nodeCount;
  return v;
}

void setSearchThreads(EngineContext& ctx, int threads) {
  const int n = std::clamp(threads, 1, kMaxSearchThreads);
  if (n == 1) {
    ctx.helpers.reset();
  } else if (!ctx.helpers || ctx.helpers->helperCount() != n - 1) {
    ctx.helpers.reset();
    ctx.helpers = std::make_shared<SearchHelpers>(n - 1);
  }
  ctx.searching = ctx.helpers ? ctx.helpers->searchingCells() : nullptr;
  ctx.searchingMask = ctx.helpers ? ctx.helpers->searchingMask() : 0;
}

int searchRoot(EngineContext& ctx, int colour, int alpha, int beta, int& bestMove) {
  if (ctx.helpers) return ctx.helpers->search(ctx, colour, alpha, beta, bestMove);
  return searchNode(ctx, colour, 0, alpha, beta, bestMove);
}

}  // namespace vantel
