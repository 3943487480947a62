// The driver's search with the phased model (see phased_driver.h).
#include "engine/search/phased_driver.h"

#include <algorithm>
#include <bit>

#include "engine/eval/evaluate.h"
#include "engine/eval/phased_model.h"
#include "engine/search/parallel_search.h"
#include "engine/search/phased_search.h"
#include "engine/search/search.h"
#include "engine/search/search_report.h"

namespace vantel {

namespace {

// The midgame selectivity of a selective search: the cuts are trusted at
// 87%; the endgame passes then rise from 73% to 99% before the exact solve.
constexpr int kMidgameSelectivity = 1;
constexpr int kFirstEndgameSelectivity = 0;
// Nodes between two intermediate reports.
constexpr uint64_t kReportNodes = 400000;
// The growth of an iteration's time over the previous one assumed until two
// iterations have been timed, and its bounds.
constexpr double kDefaultGrowth = 3.0;
constexpr double kMinGrowth = 1.5;
constexpr double kMaxGrowth = 8.0;
// Timed and analysing searches go on to the endgame passes once the
// midgame depth comes this close to the end.
constexpr int kEndgameReach = 7;

int64_t elapsed(const EngineContext& ctx) { return nowMs(ctx) - ctx.search.searchStart; }

// The search of a context, made on first use.
PhasedSearch& searcherOf(EngineContext& ctx) {
  if (!ctx.phasedSearch) ctx.phasedSearch = std::make_shared<PhasedSearch>();
  return *ctx.phasedSearch;
}

class PhasedRun {
 public:
  PhasedRun(EngineContext& ctx, const GameBoard& board, const PhasedRequest& request)
      : ctx_(ctx), st_(ctx.search), request_(request), search_(searcherOf(ctx)) {
    for (int s = 0; s < 64; ++s) {
      if (board[s] == request.colour) {
        own_ |= uint64_t{1} << s;
      } else if (board[s] != kEmpty) {
        opp_ |= uint64_t{1} << s;
      }
    }
    empties_ = 64 - std::popcount(own_ | opp_);
    search_.setModel(phasedModel());
    search_.setThreads(ctx.helpers ? ctx.helpers->helperCount() + 1 : 1);
    search_.resetNodes();
    search_.newSearch();
    search_.setPoll([this] { return poll(); });
  }
  ~PhasedRun() { search_.setPoll({}); }

  PhasedOutcome run();

 private:
  // White's view of a side-to-move score.
  int white(int score) const { return request_.colour == kWhite ? score : -score; }
  bool poll();
  double limitMs() const;
  bool outOfTime() const;
  PhasedSearch::Result searchRoot(int depth, int selectivity, bool solve);
  void showing(int depth, int selectivity, bool endgame);
  bool deepen(int depth, int selectivity);
  bool exactSolve();
  bool winLossSolve();
  bool timeForNext(int64_t lastIterationMs, int64_t previousIterationMs) const;
  void keepStoppedRoot();

  EngineContext& ctx_;
  SearchState& st_;
  const PhasedRequest& request_;
  PhasedSearch& search_;
  uint64_t own_ = 0;
  uint64_t opp_ = 0;
  int empties_ = 0;
  PhasedOutcome out_;
  int hint_ = -1;
  bool bestChanged_ = false;
};

// The periodic check: node count, reports, stop request and time.
bool PhasedRun::poll() {
  st_.nodeCount = search_.nodes();
  if (ctx_.stopFlag != nullptr && ctx_.stopFlag->load(std::memory_order_relaxed) != 0) return true;
  if (st_.nodeCount >= st_.nextReportAt) {
    st_.nextReportAt = st_.nodeCount + kReportNodes;
    st_.rootMoveIndex = search_.rootIndex();
    st_.rootMoveSquare = search_.rootSquare() >= 0 ? search_.rootSquare() : kNoSquare;
    st_.pathMoves[2] = search_.rootReply() >= 0 ? search_.rootReply() : kNoSquare;
    const int move = search_.rootBestMove() >= 0 ? search_.rootBestMove() : kNoMoveSquare;
    int score = kNoResult;
    if (search_.rootBestScore() != PhasedSearch::kNoScore) {
      const int s = search_.rootBestScore();
      score = white(st_.searchMode == kModeEndgame ? 3 * marginOfPoints(s) : s);
    }
    searchReport(ctx_, move, score, 0, elapsed(ctx_), 1);
  }
  return outOfTime();
}

// The move's time: the budget, and the extra time once the best move
// changed in the last iteration.
double PhasedRun::limitMs() const {
  return (st_.timeBudget + (bestChanged_ ? st_.extraTime : 0.0f)) * 1000.0;
}

// The hard limit, checked while a search runs.
bool PhasedRun::outOfTime() const {
  return st_.timeBudget > 0 && static_cast<double>(elapsed(ctx_)) > limitMs();
}

// One search of the root: to a depth, or the exact solve.
PhasedSearch::Result PhasedRun::searchRoot(int depth, int selectivity, bool solve) {
  const int lo = solve ? -64 : -kSearchInfinity;
  const int hi = solve ? 64 : kSearchInfinity;
  if (!solve) return search_.search(own_, opp_, depth, selectivity, lo, hi, hint_);
  const ExactSolver::Result e = search_.solve(own_, opp_, lo, hi);
  return {e.score, e.move, e.stopped};
}

// What the reports show while a search runs.
void PhasedRun::showing(int depth, int selectivity, bool endgame) {
  st_.depthLimit = static_cast<uint32_t>(depth);
  st_.selectivity = selectivityPercent(selectivity);
  setSearchMode(ctx_, endgame ? kModeEndgame : kModeMidgame);
  if (!endgame || selectivity < kNoSelectivity) st_.winLossRequested = 0;
  st_.rootBestMove = hint_ >= 0 ? hint_ : kNoMoveSquare;
}

// A stopped search keeps the move it had found better than the previous
// iteration's (the first move searched is the previous best); in the
// midgame its score too, unless a result of another kind is kept.
void PhasedRun::keepStoppedRoot() {
  out_.aborted = 1;
  if (search_.rootIndex() < 2 || search_.rootBestMove() < 0 ||
      search_.rootBestScore() == PhasedSearch::kNoScore) {
    return;
  }
  out_.move = search_.rootBestMove();
  if (st_.searchMode == kModeMidgame &&
      (out_.kind == ResultKind::None || out_.kind == ResultKind::Evaluation)) {
    out_.score = white(search_.rootBestScore());
    out_.kind = ResultKind::Evaluation;
  }
}

// One iteration: a midgame search of `depth` plies, or, at a depth reaching
// the end, a search to the end at a selectivity below 100% (the likely
// margin).
bool PhasedRun::deepen(int depth, int selectivity) {
  const bool toEnd = depth >= empties_;
  showing(depth, selectivity, toEnd);
  const PhasedSearch::Result r = searchRoot(depth, selectivity, false);
  st_.nodeCount = search_.nodes();
  if (r.stopped) {
    keepStoppedRoot();
    return false;
  }
  bestChanged_ = hint_ >= 0 && r.move != hint_;
  hint_ = r.move;
  out_.move = r.move >= 0 ? r.move : kNoMoveSquare;
  out_.score = white(toEnd ? 3 * marginOfPoints(r.score) : r.score);
  out_.kind = toEnd ? ResultKind::Selective : ResultKind::Evaluation;
  out_.depth = depth;
  // Too shallow for a probability cut: full width.
  out_.selectivity = selectivityPercent(depth < kProbCutMinDepth ? kNoSelectivity : selectivity);
  return true;
}

bool PhasedRun::exactSolve() {
  showing(empties_, kNoSelectivity, true);
  const PhasedSearch::Result r = searchRoot(empties_, kNoSelectivity, true);
  st_.nodeCount = search_.nodes();
  if (r.stopped) {
    out_.aborted = 1;
    return false;
  }
  out_.move = r.move >= 0 ? r.move : kNoMoveSquare;
  out_.score = white(3 * r.score);
  out_.kind = ResultKind::Exact;
  out_.depth = empties_;
  out_.selectivity = 100;
  return true;
}

bool PhasedRun::winLossSolve() {
  showing(empties_, kNoSelectivity, true);
  st_.winLossRequested = 1;
  const ExactSolver::Result r = search_.solve(own_, opp_, -1, 1);
  st_.nodeCount = search_.nodes();
  if (r.stopped) {
    out_.aborted = 1;
    return false;
  }
  out_.move = r.move >= 0 ? r.move : kNoMoveSquare;
  // A verdict: only the sign counts (3 points for a win by at least one disc).
  out_.score = white(r.score > 0 ? 3 : r.score < 0 ? -3 : 0);
  out_.kind = ResultKind::WinLoss;
  out_.depth = empties_;
  out_.selectivity = 100;
  return true;
}

// Whether the next iteration, growing like the last ones, ends within the
// budget (with the extra time after a change of the best move).
bool PhasedRun::timeForNext(int64_t lastMs, int64_t previousMs) const {
  if (st_.timeBudget <= 0) return true;
  double growth = kDefaultGrowth;
  if (previousMs >= 20 && lastMs > 0) {
    growth = std::clamp(static_cast<double>(lastMs) / static_cast<double>(previousMs), kMinGrowth,
                        kMaxGrowth);
  }
  return static_cast<double>(elapsed(ctx_)) + growth * static_cast<double>(lastMs) <= limitMs();
}

PhasedOutcome PhasedRun::run() {
  st_.nextReportAt = kReportNodes;
  if (request_.winLoss) {
    winLossSolve();
    return out_;
  }
  const bool open = request_.timed || request_.analyse == 1;
  const int midSel = request_.selective ? kMidgameSelectivity : kNoSelectivity;
  if (request_.exact && !open) {
    exactSolve();
    return out_;
  }
  if (!open) {
    // A fixed level: its nominal depth, deepened one ply at a time.
    for (int depth = 1; depth <= request_.depth; ++depth) {
      if (!deepen(std::min(depth, empties_ - 1), midSel)) break;
      if (depth >= empties_ - 1) break;
    }
    return out_;
  }
  // Timed or analysing: deeper until the time is spent, then to the end.
  int64_t previousMs = 0;
  int64_t lastMs = 0;
  auto timed = [&](auto&& step) {
    const int64_t start = elapsed(ctx_);
    const bool done = step();
    previousMs = lastMs;
    lastMs = elapsed(ctx_) - start;
    return done;
  };
  if (!request_.exact) {
    // The midgame iterations end where a search to the end costs about as
    // much as the next of them.
    for (int depth = 1; depth + kEndgameReach <= empties_; ++depth) {
      if (!timed([&] { return deepen(depth, midSel); })) return out_;
      if (request_.analyse == 0 && !timeForNext(lastMs, previousMs)) return out_;
    }
    // As the classic search does on entering its endgame, the timed levels
    // give the rest of the game's endgame half of the time left.
    if (request_.timed) setTimeBudget(ctx_, request_.colour, 1, request_.analyse);
    if (request_.selective) {
      for (int sel = kFirstEndgameSelectivity; sel < kNoSelectivity; ++sel) {
        if (!timed([&] { return deepen(empties_, sel); })) return out_;
        if (request_.analyse == 0 && !timeForNext(lastMs, previousMs)) return out_;
      }
    }
  }
  exactSolve();
  return out_;
}

}  // namespace

bool phasedSearchApplies(const EngineContext& ctx) {
  return ctx.eval.evalModel == kEvalModelPhased && phasedModel() != nullptr &&
         ctx.eval.engineKind == kEngineVantel && !ctx.eval.samplingMode;
}

PhasedOutcome phasedThink(EngineContext& ctx, const GameBoard& board, const PhasedRequest& request) {
  PhasedRun run(ctx, board, request);
  return run.run();
}

}  // namespace vantel
