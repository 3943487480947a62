// vantel-cli hints POSITION [--depth D] [--exact] [--threads N]
// [--eval classic|phased] [--eval-file FILE.vpe] [--selective on|off]: the
// value of every legal move of a position, one line per move, best first:
//   MOVE VALUE KIND
// VALUE in discs from the mover's view ("+4", "-2", "0" when KIND is
// "exact"; "+1.3" when it is "search"). Each move is valued by the position
// after it: solved exactly with --exact, else searched D - 1 plies deep
// (exact too when that reaches the end). A side to move without a legal
// move gets no line and a note on stderr. A bad POSITION: a message, exit 1.
#include <cstdio>
#include <string>

#include "apps/vantel-cli/analysis_engine.h"
#include "apps/vantel-cli/cli.h"
#include "engine/analysis/game_review.h"
#include "engine/board/board_text.h"
#include "engine/search/parallel_search.h"

namespace vantel::cli {
namespace {

constexpr const char* kHintsName = "hints";
constexpr int kDefaultHintsDepth = 10;

bool parseDepth(const std::string& text, int& depth) {
  if (text.empty() || text.size() > 2) return false;
  int v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + (ch - '0');
  }
  if (v < 1 || v > 60) return false;
  depth = v;
  return true;
}

int runHints(const std::vector<std::string>& args) {
  int depth = kDefaultHintsDepth;
  bool exact = false;
  int threads = defaultSearchThreads();
  std::string positionText;
  EvalModelOptions evalOptions;
  bool selective = true;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string optionError;
    const OptionParse eval = parseEvalModelOption(args, i, evalOptions, optionError);
    if (eval == OptionParse::Bad) return usageError(kHintsName, optionError);
    if (eval == OptionParse::Taken) continue;
    const OptionParse sel = parseSelectiveOption(args, i, selective, optionError);
    if (sel == OptionParse::Bad) return usageError(kHintsName, optionError);
    if (sel == OptionParse::Taken) continue;
    const std::string& a = args[i];
    if (a == "--depth") {
      if (i + 1 >= args.size() || !parseDepth(args[i + 1], depth))
        return usageError(kHintsName, "--depth takes a depth 1..60");
      ++i;
    } else if (a == "--exact") {
      exact = true;
    } else if (a == "--threads") {
      if (i + 1 >= args.size() || !parseThreadCount(args[i + 1], threads))
        return usageError(kHintsName, kThreadsError);
      ++i;
    } else if (a.rfind("--", 0) == 0 && a.size() < 64) {
      // Board texts may begin with "--" too, but they hold 64 squares.
      return usageError(kHintsName, "unknown option '" + a + "'");
    } else {
      // The position may come as one argument or as squares and side apart.
      positionText += positionText.empty() ? a : " " + a;
    }
  }
  if (positionText.empty()) return usageError(kHintsName, "POSITION is missing");
  if (const std::string conflict = evalModelConflict(evalOptions); !conflict.empty())
    return usageError(kHintsName, conflict);
  std::string error;
  const std::optional<GameBoard> board = parseBoardText(positionText, &error);
  if (!board) return runtimeError("bad POSITION: " + error);
  if (legalMovesOf(*board).empty()) {
    std::fprintf(stderr, "vantel-cli: the side to move has no legal move%s\n",
                 isGameOver(*board) ? " (the game is over)" : " and must pass");
    return kExitOk;
  }

  std::optional<AnalysisEngine> engine = startAnalysisEngine(evalOptions, threads, selective);
  if (!engine) return kExitRuntime;
  const auto values = engine->analyzer->moveValues(*board, depth, exact);
  if (!values) return runtimeError("the analysis was stopped");
  std::string out;
  for (const MoveValue& v : *values) {
    out += squareName(v.move) + ' ' + formatValue(v.value, v.exact) + ' ' +
           (v.exact ? "exact" : "search") + '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return kExitOk;
}

CliRegistration reg{{kHintsName,
                     "hints POSITION [--depth D] [--exact] [--threads N] [--eval classic|phased] "
                     "[--eval-file FILE.vpe] [--selective on|off]   the value of every legal move, "
                     "best first: MOVE VALUE KIND",
                     runHints}};

}  // namespace
}  // namespace vantel::cli
