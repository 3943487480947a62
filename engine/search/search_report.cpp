// Building the search reports and the Develop-menu texts.
#include "engine/search/search_report.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "engine/eval/evaluate.h"
#include "engine/search/search_state.h"

namespace vantel {

namespace {

// Appends printf-style text to a bounded buffer (the information box takes
// at most kInfoTextSize - 1 characters).
class TextBuffer {
 public:
  void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    // Once the buffer is full, further text is dropped without a sign to the caller.
    if (length_ >= kInfoTextSize - 1) return;
    va_list args;
    va_start(args, format);
    const int n =
        std::vsnprintf(text_ + length_, static_cast<size_t>(kInfoTextSize - length_), format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had, not what it wrote. With 10 bytes
    // left and a text of 25 characters it writes 9 and returns 25; without the clamp length_ would
    // run past the buffer and the next size would go negative.
    if (n > 0) length_ = std::min(length_ + n, kInfoTextSize - 1);
  }
  std::string str() const { return std::string(text_, static_cast<size_t>(length_)); }

 private:
  char text_[kInfoTextSize] = {};
  int length_ = 0;
};

// Squares run row by row from a1 = 0 to h8 = 63: 19 has column 3 and row 2, so it prints as d3.
inline char columnLetter(int square) { return static_cast<char>('a' + square % 8); }
inline char rowDigit(int square) { return static_cast<char>('1' + square / 8); }

inline bool endgameShown(int mode) { return mode == kModeEndgame || mode == kModeShallow; }

}  // namespace

int winLossVerdict(int score, int sideToMove) {
  if (score == 0) return kVerdictDraw;
  const bool whiteToMove = sideToMove == kWhite;
  // Scores are from White's side, so the side to move wins when the sign of the score agrees with
  // its colour: -3 with Black to move is a win, with White to move a loss.
  return (score > 0) == whiteToMove ? kVerdictWin : kVerdictLoss;
}

int shownDiscMargin(int score, int sideToMove) {
  const int shown = sideToMove == kBlack ? -score : score;
  // Final scores carry 3 points per disc, so 12 is shown as 4 for White to move and as -4 for
  // Black.
  return shown / 3;
}

// Builds the text from the live search state and changes nothing in it. The score comes in from
// White's side and is turned to the root side's view on the way; an empty string means that
// reports are switched off.
std::string searchReportText(const EngineContext& ctx, int move, int score, int bookCount,
                             int64_t elapsedMs, int partial) {
  const SearchState& st = ctx.search;
  const SearchHost& host = *ctx.host;
  if (host.settings.showSearchInfo == 0 &&
      host.game->thinkKind.load() != ThinkKind::AnalyzePosition) {
    return {};
  }
  const int side = st.rootSide;
  const int mode = st.searchMode;
  const int rootDiscs = ctx.history[0].discs;
  int depth = static_cast<int>(st.depthLimit);
  // The depth limit may exceed the moves left on the board: with 50 discs at the root, no more
  // than 14 is shown.
  if (depth > 64 - rootDiscs) depth = 64 - rootDiscs;

  TextBuffer text;
  if (move != kNoMoveSquare) {
    text.add("Move: %c%c", columnLetter(move), rowDigit(move));
    if (st.rootMoveSquare != kNoSquare) {
      text.add(" (%c%c", columnLetter(st.rootMoveSquare), rowDigit(st.rootMoveSquare));
    }
    // searchNode() writes the move under search at each ply into pathMoves, so entry 2 is the
    // reply to the root move and entry 3 the move after it. They are shown only at the larger
    // depths.
    const int p2 = st.pathMoves[2];
    if (p2 != kNoSquare && p2 != kNoMoveSquare &&
        (depth >= 23 || (mode == kModeMidgame && depth >= 12))) {
      if (depth > 24) {
        const int p3 = st.pathMoves[3];
        text.add("%c%c%c%c...", columnLetter(p2), rowDigit(p2), columnLetter(p3), rowDigit(p3));
      } else {
        text.add("%c%c...", columnLetter(p2), rowDigit(p2));
      }
    }
    text.add(")\r\n");
  }

  // This must come before the sign change below, because winLossVerdict() expects White's view and
  // already answers for the root side. The size test keeps out placeholders such as the ±999999 a
  // node starts with.
  if (st.winLossRequested != 0 && std::abs(score) < 10000 && endgameShown(mode) &&
      score != kNoResult) {
    score = winLossVerdict(score, side);
  }
  // Turns an ordinary score to Black's view. Values beyond ±999 and the draw verdict are left as
  // they are.
  if (side == kBlack && score >= -999 && score <= 999 && score != kVerdictDraw) score = -score;

  text.add("%s", endgameShown(mode) ? "Final Eval: " : "Eval: ");
  bool verdict = false;
  if (std::abs(score) > 10000 || score == kNoResult) {
    text.add("?? ");
  } else if (score == kVerdictWin) {
    text.add("WIN ");
    verdict = true;
  } else if (score == kVerdictLoss) {
    text.add("LOSS ");
    verdict = true;
  } else if (score == kVerdictDraw) {
    text.add("DRAW ");
    verdict = true;
  } else {
    if (endgameShown(mode) && partial == 1) text.add("%s", score < 0 ? " <= " : " >= ");
    if (bookCount != 0) {
      text.add("%s%d (book) ", score > 0 ? "+" : "", score);
    } else if (endgameShown(mode)) {
      // n is the margin for the root side, c the same margin for White. A score of 15 with Black
      // at the root gives n = 5, c = -5 and h = -2, so 34 - 30; the odd margin then takes one disc
      // from the loser, giving 34 - 29.
      const int n = score / 3;
      const int c = side == kBlack ? -n : n;
      const int h = c / 2;
      int black = 32 - h;
      int white = 32 + h;
      if (c % 2 != 0) {
        if (c > 0) {
          black -= 1;
        } else {
          white -= 1;
        }
      }
      text.add("%s%d   ( %d - %d )", n > 0 ? "+" : "", n, black, white);
    } else {
      // 32 evaluation points are shown as 10.0.
      text.add("%s%.1f", score > 0 ? "+" : "", score * 0.3125);
    }
  }

  // Question marks show how far a verdict can be relied on. Without selective win/loss solving,
  // one appears only while the first root move is being searched and a move is known. With it
  // there is at least one, and two when the margin is below 40 or the search is still on the first
  // root move.
  if (endgameShown(mode) && verdict) {
    if (st.selectiveWinLoss == 0) {
      if (st.rootMoveIndex <= 1 && move != kNoMoveSquare) text.add("?");
    } else if (st.winLossMargin < 40) {
      text.add("??");
    } else if (st.rootMoveIndex > 1) {
      text.add("?");
    } else if (move != kNoMoveSquare) {
      text.add("??");
    } else {
      text.add("?");
    }
  }
  text.add(" \r\n");
  if (st.namesSolveKind && endgameShown(mode) && bookCount == 0) {
    if (st.winLossRequested != 0) {
      text.add("Solve: win/loss \r\n");
    } else if (st.selectivity < 100) {
      text.add("Solve: selective %d%% \r\n", static_cast<int>(st.selectivity));
    } else {
      text.add("Solve: exact \r\n");
    }
  }

  if (bookCount == 0) {
    if (st.selectivity < 100) {
      text.add("Depth: %d@%d%% \r\n", depth, static_cast<int>(st.selectivity));
    } else {
      text.add("Depth: %d \r\n", depth);
    }
    const uint64_t nodes = st.nodeCount;
    if (nodes > 1000000) {
      text.add("Nodes: %.2f M \r\n", static_cast<double>(nodes) * 0.000001);
    } else if (nodes > 1000) {
      text.add("Nodes: %" PRIu64 " K \r\n", nodes / 1000);
    } else {
      text.add("Nodes: %" PRIu64 " \r\n", nodes);
    }
    if (elapsedMs > 4) {
      // Nodes per millisecond equal thousands of nodes per second: 5400000 nodes in 900 ms give
      // 5400 * 1000 / 900 = 6000. The test on elapsedMs above also rules out a division by zero.
      const uint64_t speed = (nodes / 1000) * 1000 / static_cast<uint64_t>(elapsedMs);
      text.add("Speed: %" PRIu64 " Kn/s \r\n", speed);
      text.add("Time: %.1f s \r\n", static_cast<double>(elapsedMs) * 0.001);
    }
  }
  return text.str();
}

void searchReport(EngineContext& ctx, int move, int score, int bookCount, int64_t elapsedMs,
                  int partial) {
  const SearchHost& host = *ctx.host;
  // The same test as in searchReportText(), repeated so that switched-off reports neither mark a
  // move on the board nor post an empty text.
  if (host.settings.showSearchInfo == 0 &&
      host.game->thinkKind.load() != ThinkKind::AnalyzePosition) {
    return;
  }
  const std::string text = searchReportText(ctx, move, score, bookCount, elapsedMs, partial);
  if (move != kNoMoveSquare) {
    CurrentGame& game = *host.game;
    // The exchange comes first, so the mark is updated even when no redraw follows. A redraw needs
    // a changed mark, no animation running (frame -1) and a callback that is set.
    if (game.markedSquare.exchange(move) != move && game.animationFrame.load() == -1 &&
        host.redrawBoard) {
      host.redrawBoard();
    }
  }
  host.game->postInfoText(text);
}

std::string evaluationReportText(EngineContext& ctx, const GameBoard& board) {
  Position position;
  buildPosition(position, board);
  char text[64];
  // The sign stays as evaluate() gives it, positive for White; it is not turned to the side to
  // move as in the search report.
  std::snprintf(text, sizeof text, "Evaluation: %.2f", evaluate(position, ctx.eval) * 0.3125);
  return text;
}

void evaluationReport(EngineContext& ctx, CurrentGame& game, const GameBoard& board) {
  game.postInfoText(evaluationReportText(ctx, board));
}

std::string tableReportText(const EngineContext& ctx, const GameBoard& board) {
  // A table without entries has nothing for entryFor() to refer to, so this test must precede the
  // lookup.
  if (ctx.table.entryCount() == 0) return {};
  Position position;
  buildPosition(position, board);
  const PositionKey key = positionKey(position);
  const TTEntry& entry = ctx.table.entryFor(key);
  for (const TTSlot& slot : entry.slot) {
    // The entry is found from the key, but its slots may hold other positions; only a slot whose
    // check equals keyB belongs to this one. The first match is reported.
    if (slot.check != key.keyB) continue;
    const char mark = slot.bound() == kBoundUpper ? '<' : slot.bound() == kBoundLower ? '>' : ' ';
    TextBuffer text;
    text.add("Evaluation: %c%.2f\r\n", mark, slot.score() * 0.3125);
    // An entry stored without a best move (127) has no square to name.
    if (slot.bestMove < 64)
      text.add("Move: %c%c\r\n", columnLetter(slot.bestMove), rowDigit(slot.bestMove));
    else
      text.add("Move: --\r\n");
    text.add("Depth: %d\r\n", slot.depth());
    return text.str();
  }
  return {};
}

void tableReport(const EngineContext& ctx, CurrentGame& game, const GameBoard& board) {
  const std::string text = tableReportText(ctx, board);
  // When the position is not in the table nothing is posted, so this call leaves the information
  // box alone.
  if (!text.empty()) game.postInfoText(text);
}

}  // namespace vantel
