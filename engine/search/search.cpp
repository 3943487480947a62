// The search node, leaf values, final scores, forward pruning and the
// corner-danger guard.
#include "engine/search/search.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "engine/eval/evaluate.h"
#include "engine/eval/pattern_tables.h"
#include "engine/eval/pattern_weights.h"
#include "engine/search/driver.h"
#include "engine/search/endgame.h"
#include "engine/search/move_ordering.h"
#include "engine/search/search_report.h"

namespace vantel {

const std::array<uint8_t, 65> pruneMargin = [] {
  std::array<uint8_t, 65> m{};
  for (int d = 0; d <= 64; ++d) {
    int v;
    if (d <= 11)
      v = 13;
    else if (d <= 21)
      v = 14;
    else if (d <= 31)
      v = 15;
    else if (d <= 35)
      v = 16;
    else if (d <= 40)
      v = 17;
    else if (d <= 43)
      v = 18;
    else if (d <= 52)
      v = 19 + (d - 44);  // 44 -> 19 ... 52 -> 27
    else if (d <= 54)
      v = 28;
    else if (d <= 57)
      v = 29;
    else
      v = 30;
    m[static_cast<size_t>(d)] = static_cast<uint8_t>(v);
  }
  return m;
}();

int64_t searchClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void attachHost(EngineContext& ctx, const SearchHost& host) {
  ctx.host = &host;
  ctx.stopFlag = host.stopRequest != nullptr ? host.stopRequest
                 : host.game != nullptr   ? &host.game->stopRequest
                                          : nullptr;
  ctx.search.useTable = host.settings.useTranspositionTable != 0;
  ctx.eval.engineKind = host.settings.EngineKind;
  ctx.eval.evalModel = host.evalModel;
}

int finalScore(const Position& position) {
  return 3 * finalDiscMargin(position.discs - position.blackDiscs, position.blackDiscs);
}

int leafValue(EngineContext& ctx, Position& position, int mover) {
  int v = evaluate(position, ctx.eval);
  if (position.cornerReply != kNoSquare &&
      makeMoveAtSquare(position, position.cornerReply, 3 - mover)) {
    const int w = evaluate(position, ctx.eval);
    ctx.search.nodeCount += 1;
    if (mover == kWhite) {
      if (w < v) v = w;
    } else if (w > v) {
      v = w;
    }
  }
  return v;
}

bool cornerDanger(const Position& position, int x, int threshold) {
  if (position.discs < 35) return false;
  const uint16_t* L = position.lines;
  const int cm = xSquareCornerCode[L[25]];
  const int ca = xSquareCornerCode[L[40]];
  if (cm == 0 && ca == 0) return false;
  const auto& E = stageWeights(stageOfDiscs[position.discs]).edgeXTable;
  auto e = [&E](int index) { return static_cast<int>(E[static_cast<size_t>(index)]); };
  const int row1 = L[1];
  const int row8 = L[8];
  const int colA = L[10];
  const int colH = L[17];
  const int own = 6561 * x;
  auto heavy = [threshold](int delta) { return std::abs(delta) > threshold; };
  if (cm & 1) {  // a1, X-square b2
    const int n = XSquareInfo[L[25]].nearLow;
    if (n != own && heavy(e(row1 + n) + e(colA + n) - e(row1) - e(colA))) return true;
  }
  if (ca & 1) {  // a8, X-square b7
    const int n = XSquareInfo[L[40]].nearLow;
    if (n != own && heavy(e(colA + 3 * n) + e(row8 + n) - e(row8) - e(colA))) return true;
  }
  if (cm & 2) {  // h8, X-square g7
    const int n = XSquareInfo[L[25]].nearHigh;
    if (n != own && heavy(e(row8 + 3 * n) + e(colH + 3 * n) - e(row8) - e(colH))) return true;
  }
  if (ca & 2) {  // h1, X-square g2
    const int n = XSquareInfo[L[40]].nearHigh;
    if (n != own && heavy(e(row1 + 3 * n) + e(colH + n) - e(colH) - e(row1))) return true;
  }
  return false;
}

void pruneTest(EngineContext& ctx, int& value, int alpha, int beta, int q) {
  const SearchState& st = ctx.search;
  if (st.searchMode == kModeEndgame) {
    winLossEstimate(ctx, value, q);
    return;
  }
  if (st.searchMode == kModeShallow) return;
  if (q <= 6 || st.depthLimit <= 8) return;
  Position& child = ctx.history[static_cast<size_t>(q)];
  const int e0 = evaluate(child, ctx.eval);
  child.staticEval = static_cast<int16_t>(e0);
  if (q == 7) return;
  int m = pruneMargin[child.discs];
  if (q < 10) m += 2;
  const int e1 = ctx.history[static_cast<size_t>(q - 1)].staticEval;
  if (e0 - m >= beta && e1 - m + 3 >= beta &&
      (child.cornerReply == kNoSquare || child.sideToMove != kBlack) &&
      !cornerDanger(child, kWhite, 42)) {
    value = beta;
  } else if (e0 + m <= alpha && e1 + m - 3 <= alpha &&
             (child.cornerReply == kNoSquare || child.sideToMove != kWhite) &&
             !cornerDanger(child, kBlack, 42)) {
    value = alpha;
  }
}

namespace {

// The periodic report and time check; returns true when the search must stop.
[[gnu::noinline]] bool periodicCheck(EngineContext& ctx) {
  SearchState& st = ctx.search;
  st.nextReportAt = st.nodeCount + (st.searchMode == kModeMidgame ? 200000 : 421320);
  const int64_t now = nowMs(ctx);
  st.lastClock = now;
  searchReport(ctx, st.rootBestMove, st.rootBestScore, 0, now - st.searchStart, 1);
  return timeIsUp(ctx);
}

// The game's stop request, and in a helper thread of a parallel search also
// the pool's flag raised when the main search has returned.
inline bool stopRequested(const EngineContext& ctx) {
  if (ctx.stopFlag->load(std::memory_order_relaxed) != 0) return true;
  return ctx.helperStop != nullptr && ctx.helperStop->load(std::memory_order_relaxed) != 0;
}

// A helper of a parallel search begins its root moves further down the list,
// so that the threads start on different subtrees.
void rotateRootMoves(PlyMoves& list, int count, int rotation) {
  std::rotate(&list.e[1], &list.e[1 + rotation % count], &list.e[count + 1]);
}

}  // namespace

int searchNode(EngineContext& ctx, int colour, int ply, int alpha, int beta, int& bestMove) {
  SearchState& st = ctx.search;
  const Position& P = ctx.history[static_cast<size_t>(ply)];
  const int q = ply + 1;
  const int D = static_cast<int>(st.depthLimit);
  const int mode = st.searchMode;

  if (ply == 0) st.rootBestMove = bestMove;
  if (stopRequested(ctx)) return kAbortScore;
  if (st.nodeCount > st.nextReportAt && periodicCheck(ctx)) return kAbortScore;

  // Trial cut-off one ply above the leaves: the move remembered for this ply
  // often refutes at once, without generating the moves.
  int trialValue = kNoTrialValue;
  if (mode == kModeMidgame && q > 2 && q >= D) {
    Position& trial = ctx.history[static_cast<size_t>(q)];
    trial = P;
    st.nodeCount += 1;
    const int square = st.trialMoves[static_cast<size_t>(q)];
    if (makeMoveAtSquare(trial, square, colour)) {
      const int v = leafValue(ctx, trial, colour);
      if (colour == kWhite ? v >= beta : v <= alpha) {
        bestMove = square;
        return colour == kWhite ? beta : alpha;
      }
      trialValue = v;
    }
  }

  PlyMoves& list = ctx.plyMoves[static_cast<size_t>(q)];
  int count = 0;
  if (!generateMoves(P, colour, list, count, bestMove, ctx.moveIndex)) bestMove = kNoMoveSquare;
  if (count == 0) {
    // Pass: the opponent moves from this same position, at the same ply.
    st.nodeCount += 1;
    colour = 3 - colour;
    generateMoves(P, colour, list, count, bestMove, ctx.moveIndex);
    if (count == 0) {
      if (P.discs + D - q < 64) {
        const int white = P.discs - P.blackDiscs;
        const int black = P.blackDiscs;
        return white > black ? 390 : white < black ? -390 : 0;
      }
      return finalScore(P);
    }
  }

  // Ordering by mode and ply. Ordering by evaluation or by shallow searches
  // has just made every child and fetched its table entry.
  bool childrenFetched = false;
  if (mode == kModeMidgame || ((mode == kModePreparatory || mode == kModeShallow) && q > 4)) {
    if (q <= evalOrderPlyFor(D)) {
      orderByEvaluation(ctx, list, colour, count, q, bestMove);
      childrenFetched = true;
    } else if (q < D) {
      orderByHistory(ctx, list, colour, bestMove, count);
    }
  } else if (mode == kModeEndgame || mode == kModePreparatory) {
    if (q < D - 1) {
      if (P.discs > 55) {
        if (bestMove == kNoMoveSquare) orderByHistory(ctx, list, colour, bestMove, count);
      } else {
        const int cut = orderByShallowSearch(ctx, list, colour, count, q, bestMove, alpha, beta);
        childrenFetched = true;
        if (cut == 1) {
          st.nodeCount += 1;
          return beta;
        }
        if (cut == -1) {
          st.nodeCount += 1;
          return alpha;
        }
      }
    }
  }

  if (ply == 0 && st.rootRotation != 0 && count > 1) rotateRootMoves(list, count, st.rootRotation);

  int best = colour == kWhite ? -999999 : 999999;
  Position& C = ctx.history[static_cast<size_t>(q)];
  // With helper threads, a move whose position another thread is searching
  // right now waits for a second pass (never the first move, which sets the
  // window): meanwhile this thread searches the other moves. Bit i marks list
  // entry i, and a list holds more than 32 moves.
  static_assert(kPlyMovesCapacity <= 64, "one bit of the deferred mask per list entry");
  uint64_t deferred = 0;
  // Unless the ordering has just fetched them, the child of the next move is
  // made ahead while this one is searched, so that its table entry is
  // already on its way when it is probed.
  Position ahead;
  int aheadIndex = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 1; i <= count; ++i) {
      if (pass == 1 && ((deferred >> i) & 1) == 0) continue;
      const MoveEntry entry = list.e[i];
      const int s = entrySquare(entry);
      int v;
      if (q == D && trialValue != kNoTrialValue && s == st.trialMoves[static_cast<size_t>(q)]) {
        v = trialValue;
      } else {
        if (aheadIndex == i) {
          C = ahead;
          aheadIndex = 0;
        } else {
          C = P;
          makeMoveFromEntry(C, entry, colour);
        }
        st.nodeCount += 1;
        const bool useTable = q < D - 1 && st.useTable;
        PositionKey key{};
        if (useTable) {
          key = positionKey(C);
          ctx.table.prefetch(key);
          if (!childrenFetched && i < count) {
            ahead = P;
            makeMoveFromEntry(ahead, list.e[i + 1], colour);
            ctx.table.prefetch(positionKey(ahead));
            aheadIndex = i + 1;
          }
        }
        if (q == 1) {
          st.rootMoveIndex = i;
          st.rootMoveSquare = s;
          if (std::abs(best) < 90000) {
            st.rootBestScore = best;
            st.rootBestMove = bestMove;
          }
          if (i > 1 && st.timeBudget > 0 &&
              static_cast<double>(nowMs(ctx) - st.searchStart) >
                  static_cast<double>(st.timeBudget) * 1000.0) {
            return kAbortScore;
          }
        } else {
          // A wipe-out by the mover ends the node at once.
          if (C.blackDiscs == 0) return mode == kModeEndgame ? 192 : 400;
          if (C.blackDiscs == C.discs) return mode == kModeEndgame ? -192 : -400;
        }
        if (C.discs == 64) {
          bestMove = s;
          return finalScore(C);
        }
        if (q == D) {
          v = leafValue(ctx, C, colour);
        } else {
          st.pathMoves[static_cast<size_t>(q)] = s;
          int childBest = kNoMoveSquare;
          v = kUnknownValue;
          if (useTable) {
            const TTProbeResult probe =
                ctx.table.probeTable(key, D - q, alpha, beta, mode == kModeEndgame);
            if (probe.scoreAccepted) v = probe.score;
            if (probe.hintTaken) childBest = probe.hint;
          }
          if (v == kUnknownValue) pruneTest(ctx, v, alpha, beta, q);
          if (v == kUnknownValue) {
            st.trialMoves[static_cast<size_t>(q + 2)] = entrySquare(list.e[i == 1 ? 2 : 1]);
            if (mode == kModeEndgame && C.discs >= 57) {
              buildEmptiesList(ctx, C, childBest);
              v = solveEndgame(ctx, q, alpha, beta, 3 - colour, 0, childBest);
            } else {
              std::atomic<uint32_t>* cell = nullptr;
              if (ctx.searching != nullptr && useTable &&
                  (mode == kModeEndgame ? C.discs <= 54 : D - q >= 4)) {
                cell = &ctx.searching[key.keyA & ctx.searchingMask];
                if (pass == 0 && i > 1 && cell->load(std::memory_order_relaxed) == key.keyB) {
                  deferred |= uint64_t{1} << i;
                  continue;
                }
                cell->store(key.keyB, std::memory_order_relaxed);
              }
              v = searchNode(ctx, 3 - colour, q, alpha, beta, childBest);
              if (cell != nullptr && cell->load(std::memory_order_relaxed) == key.keyB) {
                cell->store(0, std::memory_order_relaxed);
              }
              if (v == kAbortScore) return kAbortScore;
            }
            if (useTable) ctx.table.storeTable(key, D - q, v, alpha, beta, childBest);
          }
        }
      }
      // Fail-hard comparison; the root records its best move even when every
      // move fails low, so the driver always has one.
      if (colour == kWhite) {
        if (v > best) {
          best = v;
          if (q == 1) bestMove = s;
          if (v > alpha) {
            bestMove = s;
            if (v >= beta) return beta;
            alpha = v;
          }
        }
      } else if (v < best) {
        best = v;
        if (q == 1) bestMove = s;
        if (v < beta) {
          bestMove = s;
          if (v <= alpha) return alpha;
          beta = v;
        }
      }
    }
    if (deferred == 0) break;
  }
  return best;
}

}  // namespace vantel
