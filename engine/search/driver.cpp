// The computer-move driver: levels, time budget, book, iterative deepening,
// the endgame phases and the fall-backs of a stopped search.
#include "engine/search/driver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/eval/evaluate.h"
#include "engine/search/parallel_search.h"
#include "engine/search/phased_driver.h"
#include "engine/search/search.h"
#include "engine/search/search_report.h"

namespace vantel {

const std::array<LevelInfo, 10> kLevels = {{
    {51, 1, 4, false, "&1 ply (easiest)"},
    {52, 2, 6, false, "&2 ply,  6 ply end"},
    {53, 3, 8, false, "&3 ply,  8 ply end"},
    {54, 4, 10, false, "&4 ply,  10 ply end"},
    {55, 6, 12, false, "&6 ply,  12 ply end"},
    {56, 8, 16, false, "&8 ply,  16 ply end"},
    {57, 10, 18, false, "1&0 ply, 18 ply end"},
    {58, 12, 20, false, "12 ply, 20 ply end"},
    {59, 16, 22, false, "16 ply, 22 ply end"},
    {60, 18, 22, true, "&Time Dependent"},
}};

bool applyLevel(Settings& settings, int levelId) {
  if (levelId < kFirstLevelId || levelId > kLastLevelId) return false;
  const LevelInfo& level = kLevels[static_cast<size_t>(levelId - kFirstLevelId)];
  settings.levelDepth = level.levelDepth;
  settings.endgameDepth = level.endgameDepth;
  settings.timeDependent = level.timeDependent ? 1 : 0;
  return true;
}

namespace {

// Windows of the phases.
constexpr int kMidgameWindow = 399;
constexpr int kWinLossWindow = 6;
constexpr int kPreparatoryWindow = 1000;
constexpr int kExactFullWindow = 200;
constexpr int kExactStep = 6;  // two discs

inline int64_t elapsedMs(const EngineContext& ctx) { return nowMs(ctx) - ctx.search.searchStart; }

}  // namespace

std::optional<double> resultInDiscs(const ComputerMoveResult& result, int side) {
  // Results are kept from White's side.
  const auto own = [side](int whiteView) { return side == kWhite ? whiteView : -whiteView; };
  const int score = own(result.score);
  constexpr double kDiscsPerPoint = 0.3125;  // evaluation points
  constexpr double kLeastWin = 2;  // with the empty squares to the winner, margins are even
  switch (result.kind) {
    case ResultKind::None:
      return std::nullopt;
    case ResultKind::Book:
      return score;
    case ResultKind::Evaluation:
      return score * kDiscsPerPoint;
    case ResultKind::Bound:
    case ResultKind::Exact:
    case ResultKind::Selective:
      return score / 3;
    case ResultKind::Probable:
    case ResultKind::WinLoss:
      break;
  }
  if (score == 0) return 0.0;
  if (result.estimate == kNoResult) return score > 0 ? kLeastWin : -kLeastWin;
  const double estimate = own(result.estimate) * kDiscsPerPoint;
  return score > 0 ? std::max(estimate, kLeastWin) : std::min(estimate, -kLeastWin);
}

void setTimeBudget(EngineContext& ctx, int colour, int halfOfRest, int analyse) {
  SearchState& st = ctx.search;
  const SearchHost& host = *ctx.host;
  const Settings& settings = host.settings;
  const ClockState& clock = host.game->clock;
  const int used = colour == kWhite ? clock.whiteUsedSeconds.load() : clock.blackUsedSeconds.load();
  const int rootDiscs = ctx.history[0].discs;
  const int d = settings.timeLimitMinutes * 60 - used - 2;
  float budget;
  if (d < 2 || d > 100000) {
    budget = 2;
  } else if (rootDiscs < 48 && settings.timeLimitMinutes != 0) {
    budget = halfOfRest ? static_cast<float>(d) * 0.5f
                        : 2.0f * static_cast<float>(d) / static_cast<float>(53 - rootDiscs);
  } else {
    budget = static_cast<float>(d);
  }
  st.extraTime = 0;
  if (settings.timeDependent == 0 || analyse == 1) {
    st.timeBudget = 0;
    return;
  }
  if (budget > 0 && budget <= 100000) {
    st.timeBudget = budget;
    // A negative remainder counts as a huge unsigned one: with the clock run
    // out (or no limit) the move still gets its allowance.
    const double rest = d < 0 ? 4294967296.0 + d : static_cast<double>(d);
    if (rest - static_cast<double>(budget) * 1.8 > 2) st.extraTime = budget * 0.8f;
  } else {
    st.timeBudget = 2;
  }
}

bool timeIsUp(const EngineContext& ctx) {
  const SearchState& st = ctx.search;
  if (st.timeBudget == 0) return false;
  const double allowance = st.rootMoveIndex == 1 ? 0.0 : static_cast<double>(st.extraTime);
  return static_cast<double>(elapsedMs(ctx)) >
         (static_cast<double>(st.timeBudget) + allowance) * 1000.0;
}

namespace {

// The state of one computerMove call, shared by its phases.
struct DriverRun {
  EngineContext& ctx;
  const SearchHost& host;
  int colour;
  int analyse;
  int rootDiscs;
  int empties;
  ThinkKind thinkKind;
  int bestMove = kNoMoveSquare;
  int prev = kNoResult;
  int result = 0;
  // What prev and result are: the phases fall back on earlier results of
  // other kinds, and the callers report each kind in its own way.
  ResultKind prevKind = ResultKind::None;
  ResultKind resultKind = ResultKind::None;
  int estimate = kNoResult;  // the preparatory search's value before a win/loss solve
  int aborted = 0;
  int bookCount = 0;

  SearchState& st() { return ctx.search; }
  void setDepth(int d) { ctx.search.depthLimit = static_cast<uint32_t>(d); }
  int depth() const { return static_cast<int>(ctx.search.depthLimit); }
  int search(int alpha, int beta) { return searchRoot(ctx, colour, alpha, beta, bestMove); }
  bool timed() const { return host.settings.timeDependent != 0; }

  void consultBook(const GameBoard& root);
  bool midgame();  // returns true when it hands over to the endgame
  void endgame();
  void winLossPhase();
  void exactPhase();
  void phased(const GameBoard& root, bool exactNow);

  void keepAsPrevious(int value, ResultKind kind) {
    prev = value;
    prevKind = kind;
  }
  void fallBack() {
    result = prev;
    resultKind = prevKind;
  }
};

// The opening book answers known positions at once; the book step decides
// whether it is asked and whether its answer is played.
void DriverRun::consultBook(const GameBoard& root) {
  if (!host.bookStep) return;
  if (thinkKind == ThinkKind::SolvePerfect || thinkKind == ThinkKind::SolveWinLoss) return;
  const BookStepResult answer = host.bookStep(colour, root, depth());
  if (answer.asked) {
    result = answer.value;
    resultKind = ResultKind::Book;
  }
  if (answer.square != kNoMoveSquare) {
    bestMove = answer.square;
    bookCount = answer.candidates;
  }
}

bool DriverRun::midgame() {
  SearchState& s = st();
  int target = depth();
  setDepth(target > 6 ? 6 : (target == 5 || target == 6) ? target - 2 : target);
  if ((timed() || analyse == 1) && !ctx.eval.samplingMode) target = 28;
  bestMove = kNoMoveSquare;
  int completed = 0;
  while (depth() <= target && result != kAbortScore) {
    keepAsPrevious(result, resultKind);
    result = search(-kMidgameWindow, kMidgameWindow);
    if (result != kAbortScore) {
      ++completed;
      resultKind = ResultKind::Evaluation;
    }
    setDepth(depth() + 2);
    if (depth() + 7 > empties && (timed() || analyse == 1) && result != kAbortScore) {
      setTimeBudget(ctx, colour, 1, analyse);
      setDepth(depth() - 2);
      setSearchMode(ctx, kModeEndgame);
      s.winLossRequested = 1;
      return true;
    }
    if (timed() && analyse == 0 &&
        static_cast<double>(elapsedMs(ctx)) > static_cast<double>(s.timeBudget) * 0.68 * 1000.0) {
      break;
    }
  }
  setDepth(depth() - 2);
  if (result == kAbortScore) {
    // The best completed root move's score, else the last completed
    // iteration's; a first iteration stopped before either has no result
    // (the book's value or the initial 0 is no search result).
    const int lastCompleted = completed > 0 ? prev : kNoResult;
    result = std::abs(s.rootBestScore) < 10000 ? s.rootBestScore : lastCompleted;
    resultKind = result == kNoResult ? ResultKind::None : ResultKind::Evaluation;
    aborted = 1;
    if (s.rootMoveIndex == 1) setDepth(depth() - 2);
  }
  return false;
}

void DriverRun::winLossPhase() {
  SearchState& s = st();
  // A preparatory search fills the table and finds a first move.
  setDepth(8);
  setSearchMode(ctx, kModePreparatory);
  const int preparatory = search(-kPreparatoryWindow, kPreparatoryWindow);
  estimate = preparatory == kAbortScore ? kNoResult : preparatory;

  ctx.table.advanceGeneration();
  setSearchMode(ctx, kModeEndgame);
  s.rootBestScore = -999999;
  s.selectiveWinLoss = 1;
  s.winLossMargin = 35;
  setDepth(64 - rootDiscs);
  result = search(-kWinLossWindow, kWinLossWindow);
  bool stopped = result == kAbortScore;
  if (result != kAbortScore) {
    keepAsPrevious(result, ResultKind::Probable);
    s.rootBestScore = result;
    s.winLossMargin = 53;
    setDepth(65 - rootDiscs);
    result = search(-kWinLossWindow, kWinLossWindow);
    stopped = result == kAbortScore;
    if (result != kAbortScore) {
      keepAsPrevious(result, ResultKind::Probable);
      s.rootBestScore = result;
    } else if (std::abs(s.rootBestScore) < 10) {
      keepAsPrevious(s.rootBestScore, ResultKind::Probable);
    }
  }
  // Early in a timed game there is no time for the verdict without estimate.
  if (rootDiscs <= 40 && s.timeBudget != 0 &&
      (rootDiscs < 40 ||
       static_cast<double>(elapsedMs(ctx)) > (static_cast<double>(s.timeBudget) - 9) * 1000.0)) {
    result = kAbortScore;
  }
  if (result != kAbortScore) {
    s.selectiveWinLoss = 0;
    setDepth(66 - rootDiscs);
    result = search(-kWinLossWindow, kWinLossWindow);
    stopped = result == kAbortScore;
    // Without the estimate every move is searched to the end: a proof.
    if (!stopped) resultKind = ResultKind::WinLoss;
  }
  // A stopped pass keeps the verdict of the last completed one.
  if (stopped) aborted = 1;
  const bool fellBack = result == kAbortScore;
  if (fellBack) fallBack();
  if (analyse == 1 ||
      (timed() && !fellBack && !(thinkKind == ThinkKind::SolveWinLoss || rootDiscs < 40))) {
    s.winLossRequested = 0;
    s.selectiveWinLoss = 0;
  }
  if (result != kNoResult && (timed() || analyse == 1)) keepAsPrevious(result, resultKind);
}

void DriverRun::exactPhase() {
  SearchState& s = st();
  if (rootDiscs >= 50) {
    const int r = search(-kExactFullWindow, kExactFullWindow);
    // Stopped: keep the last completed result (a win/loss verdict, if any).
    aborted = r == kAbortScore ? 1 : 0;
    result = r;
    resultKind = ResultKind::Exact;
    if (aborted) fallBack();
    return;
  }
  setDepth(rootDiscs >= 48 ? 6 : 8);
  setSearchMode(ctx, kModePreparatory);
  if (bestMove == kNoMoveSquare) search(-kPreparatoryWindow, kPreparatoryWindow);
  setSearchMode(ctx, kModeEndgame);
  s.rootBestScore = -999999;
  setDepth(66 - rootDiscs);
  const int lo = 0;
  int r = search(lo, lo + kExactStep);
  if (r == kAbortScore) {
    aborted = 1;
    fallBack();
    return;
  }
  // Step the window by two discs until it no longer fails.
  const bool up = r > lo;
  for (;;) {
    if (up ? r >= 192 : r <= -192) {  // a wipe-out: nothing lies beyond
      result = r;
      resultKind = ResultKind::Exact;
      return;
    }
    // Failing high (low), the window proved r a lower (upper) bound.
    s.rootBestScore = r;
    keepAsPrevious(r, ResultKind::Bound);
    const int r2 = up ? search(r, r + kExactStep) : search(r - kExactStep, r);
    if (r2 == (up ? r + kExactStep : r - kExactStep)) {
      r = r2;
      continue;
    }
    aborted = r2 == kAbortScore ? 1 : 0;
    result = r2;
    resultKind = ResultKind::Exact;
    if (aborted) fallBack();
    return;
  }
}

// The phased model's search decides its phases itself; the level's depths,
// the kind of job and the budget settle what it is asked.
void DriverRun::phased(const GameBoard& root, bool exactNow) {
  SearchState& s = st();
  PhasedRequest request;
  request.colour = colour;
  request.analyse = analyse;
  request.timed = timed() && analyse == 0 && thinkKind != ThinkKind::SolvePerfect &&
                  thinkKind != ThinkKind::SolveWinLoss;
  request.depth = std::max(1, static_cast<int>(host.settings.levelDepth));
  request.selective = host.selective;
  request.exact = thinkKind == ThinkKind::SolvePerfect ||
                  (exactNow && !request.timed) ||
                  (!request.timed && analyse == 0 && request.depth >= empties);
  request.winLoss = !request.exact && (thinkKind == ThinkKind::SolveWinLoss ||
                                       (!request.timed && analyse == 0 &&
                                        host.settings.endgameDepth + 2 >= empties));
  s.winLossRequested = 0;
  s.selectiveWinLoss = 0;
  s.namesSolveKind = true;
  const PhasedOutcome o = phasedThink(ctx, root, request);
  bestMove = o.move;
  result = o.kind == ResultKind::None ? kNoResult : o.score;
  resultKind = o.kind;
  aborted = o.aborted;
  setDepth(o.depth);
  s.selectivity = o.selectivity;
  const bool endgameKind = o.kind == ResultKind::Exact || o.kind == ResultKind::Selective ||
                           o.kind == ResultKind::WinLoss;
  setSearchMode(ctx, endgameKind ? kModeEndgame : kModeMidgame);
  s.winLossRequested = o.kind == ResultKind::WinLoss ? 1 : 0;
}

void DriverRun::endgame() {
  st().endgameStartDiscs = rootDiscs;
  if (st().winLossRequested == 1) winLossPhase();
  if (st().winLossRequested == 0) exactPhase();
}

}  // namespace

ComputerMoveResult computerMove(EngineContext& ctx, const SearchHost& host, int colour,
                                const GameBoard& board, int analyse) {
  attachHost(ctx, host);
  setSearchThreads(ctx, host.searchThreads);
  ctx.helperNodeCount = 0;
  SearchState& st = ctx.search;
  const Settings& settings = host.settings;
  const ThinkKind thinkKind = host.game->thinkKind.load();

  // A fresh search state; only endgameStartDiscs carries over.
  st.nodeCount = 0;
  st.nextReportAt = 100000;
  setSearchMode(ctx, kModeMidgame);
  st.winLossRequested = 0;
  st.rootMoveSquare = kNoSquare;
  st.selectiveWinLoss = 0;
  st.winLossMargin = 0;
  st.rootMoveIndex = 0;
  st.rootBestMove = kNoMoveSquare;
  st.rootBestScore = -999999;
  st.pathMoves.fill(kNoSquare);
  st.trialMoves.fill(kNoSquare);
  st.timeBudget = 0;
  st.extraTime = 0;
  st.rootSide = board.sideToMove();
  st.selectivity = 100;
  st.namesSolveKind = false;

  buildPosition(ctx.history[0], board);
  const int R = ctx.history[0].discs;
  ctx.table.advanceGeneration();
  ComputerMoveResult out;
  if (R == 64) {
    out.move = 0;
    return out;
  }

  DriverRun run{ctx, host, colour, analyse, R, 64 - R, thinkKind};
  setTimeBudget(ctx, colour, 0, analyse);
  st.searchStart = nowMs(ctx);
  st.lastClock = st.searchStart;
  run.setDepth(settings.levelDepth);

  // Endgame decision (not for the random engine).
  bool exactNow = false;
  if (settings.EngineKind != kEngineRandomMax) {
    if ((settings.EngineKind == kEngineVantel && settings.endgameDepth + 2 >= run.empties) ||
        thinkKind == ThinkKind::SolveWinLoss) {
      setSearchMode(ctx, kModeEndgame);
      st.winLossRequested = 1;
    }
    if (settings.endgameDepth >= run.empties || thinkKind == ThinkKind::SolvePerfect) {
      setSearchMode(ctx, kModeEndgame);
      st.winLossRequested = 0;
      run.setDepth(22);
      exactNow = true;
    }
  }
  // A timed game that entered its endgame phase on the previous computer
  // move (two discs ago, or one after a pass) stays there.
  if (!exactNow && st.searchMode != kModeEndgame && settings.timeDependent != 0 &&
      (st.endgameStartDiscs == R - 2 || st.endgameStartDiscs == R - 1)) {
    setTimeBudget(ctx, colour, 1, analyse);
    st.winLossRequested = 1;
    setSearchMode(ctx, kModeEndgame);
  }
  st.endgameStartDiscs = 0;
  if (thinkKind == ThinkKind::SolvePerfect || thinkKind == ThinkKind::SolveWinLoss) {
    st.timeBudget = 0;
  }

  run.consultBook(board);

  // A midgame depth reaching the end becomes an exact solve.
  if (run.depth() + R > 64) {
    setSearchMode(ctx, kModeEndgame);
    run.setDepth(65 - R);
  }
  if (run.bookCount == 0) {
    if (phasedSearchApplies(ctx)) {
      run.phased(board, exactNow);
    } else {
      if (st.searchMode == kModeMidgame) run.midgame();
      if (st.searchMode == kModeEndgame) run.endgame();
    }
  }

  searchReport(ctx, kNoMoveSquare, run.result, run.bookCount, elapsedMs(ctx), run.aborted);
  out.move = run.bestMove;
  out.score = run.result;
  out.depth = std::min(run.depth(), 64 - R);
  out.aborted = run.aborted;
  out.bookCount = run.bookCount;
  out.kind = run.bookCount != 0        ? ResultKind::Book
             : run.result == kNoResult ? ResultKind::None
                                       : run.resultKind;
  if (out.kind == ResultKind::WinLoss || out.kind == ResultKind::Probable)
    out.estimate = run.estimate;
  out.selectivity = st.selectivity;
  return out;
}

}  // namespace vantel
