// vantel-cli search (--level ID | --depth D) [--time-limit MIN] [--tt K]
// [--threads N] [--eval classic|phased] [--eval-file FILE.vpe]
// [--selective on|off] POSITION: runs the computer-move driver at a Level
// menu item (51..60) or a raw midgame depth and prints the final search
// report.
#include <cstdio>
#include <memory>
#include <string>

#include "apps/vantel-cli/cli.h"
#include "apps/vantel-cli/eval_model_option.h"
#include "engine/board/board_text.h"
#include "engine/engine.h"
#include "engine/engine_context.h"
#include "engine/eval/phased_model.h"
#include "engine/search/driver.h"
#include "engine/search/parallel_search.h"

namespace vantel::cli {
namespace {

// Runs one search on one position and prints the text the driver leaves behind. runSearch collects
// the arguments, turns them into settings on a SearchHost and calls computerMove once; the report
// comes back through the CurrentGame that the host points to, not through the return value.
// Arguments are checked in full before startSearchEngine, so a usage error costs no engine start.
constexpr const char* kSearchName = "search";

// Takes unsigned decimal digits alone. Six digits at most keep the sum below one million, so int
// can't overflow before the range test, and value is untouched on failure.
bool parseNumber(const std::string& text, int low, int high, int& value) {
  if (text.empty() || text.size() > 6) return false;
  int v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + (ch - '0');
  }
  if (v < low || v > high) return false;
  value = v;
  return true;
}

int runSearch(const std::vector<std::string>& args) {
  // Zero stands for "not given" in level and depth, as both ranges start above it. minutes needs
  // -1 for that, because 0 is a valid value meaning unlimited.
  int level = 0;
  int depth = 0;
  int minutes = -1;
  int sizeIndex = Settings{}.ttSizeIndex;
  int threads = defaultSearchThreads();
  std::string positionText;
  EvalModelOptions evalOptions;
  bool selective = true;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string optionError;
    const OptionParse eval = parseEvalModelOption(args, i, evalOptions, optionError);
    if (eval == OptionParse::Bad) return usageError(kSearchName, optionError);
    if (eval == OptionParse::Taken) continue;
    const OptionParse sel = parseSelectiveOption(args, i, selective, optionError);
    if (sel == OptionParse::Bad) return usageError(kSearchName, optionError);
    if (sel == OptionParse::Taken) continue;
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--level") {
      if (!hasValue || !parseNumber(args[i + 1], kFirstLevelId, kLastLevelId, level)) {
        return usageError(kSearchName, "--level takes a Level menu item 51..60");
      }
      ++i;
    } else if (a == "--depth") {
      if (!hasValue || !parseNumber(args[i + 1], 1, 60, depth)) {
        return usageError(kSearchName, "--depth takes a depth 1..60");
      }
      ++i;
    } else if (a == "--time-limit") {
      if (!hasValue || !parseNumber(args[i + 1], 0, 255, minutes)) {
        return usageError(kSearchName, "--time-limit takes minutes 0..255 (0 unlimited)");
      }
      ++i;
    } else if (a == "--tt") {
      if (!hasValue || !parseNumber(args[i + 1], 0, 7, sizeIndex)) {
        return usageError(kSearchName, "--tt takes a size index 0..7 (4 MB .. 512 MB)");
      }
      ++i;
    } else if (a == "--threads") {
      if (!hasValue || !parseThreadCount(args[i + 1], threads)) {
        return usageError(kSearchName, kThreadsError);
      }
      ++i;
    } else if (a.rfind("--", 0) == 0 && a.size() < 16) {
      // Board texts may begin with "--" too, but they are longer.
      return usageError(kSearchName, "unknown option '" + a + "'");
    } else {
      // The position may come as one argument or as squares and side apart.
      positionText += positionText.empty() ? a : " " + a;
    }
  }
  // The two sides are equal when both options were given or neither was. With --depth 8 alone it
  // reads true == false and passes; with no option it reads true == true and fails.
  if ((level == 0) == (depth == 0)) {
    return usageError(kSearchName, "give exactly one of --level and --depth");
  }
  if (positionText.empty()) return usageError(kSearchName, "POSITION is missing");
  if (const std::string conflict = evalModelConflict(evalOptions); !conflict.empty())
    return usageError(kSearchName, conflict);
  std::string error;
  auto board = parseBoardText(positionText, &error);
  if (!board) return usageError(kSearchName, "bad POSITION: " + error);

  std::optional<SearchEngine> engine = startSearchEngine(evalOptions, sizeIndex);
  if (!engine) return kExitRuntime;
  const int model = engine->model;
  // Ownership moves out of engine here, so engine->ctx is null from now on and the context has to
  // be reached through ctx.
  std::unique_ptr<EngineContext> ctx = std::move(engine->ctx);
  auto game = std::make_unique<CurrentGame>();
  game->thinkKind.store(ThinkKind::PlayMove);
  game->board = *board;
  game->startBoard = *board;
  SearchHost host;
  host.game = game.get();
  host.settings.showSearchInfo = 1;
  host.settings.ttSizeIndex = sizeIndex;
  host.searchThreads = threads;
  host.evalModel = model;
  host.selective = selective;
  if (level != 0) {
    applyLevel(host.settings, level);
  } else {
    // A raw depth sets the endgame depth and the time-dependent setting to 0, while a level leaves
    // its settings to applyLevel. The parser's bound of 60 makes the cast to uint8_t lossless.
    host.settings.levelDepth = static_cast<uint8_t>(depth);
    host.settings.endgameDepth = 0;
    host.settings.timeDependent = 0;
  }
  // Comes after the level so that an explicit limit has the last word; without --time-limit
  // minutes is still -1 and the setting stays.
  if (minutes >= 0) host.settings.timeLimitMinutes = static_cast<uint8_t>(minutes);

  computerMove(*ctx, host, board->sideToMove(), *board, 0);
  std::string report;
  game->takeInfoText(report);
  std::string out;
  for (size_t i = 0; i < report.size(); ++i) {
    // Drops the carriage return of a CR LF pair and keeps a lone one: "a\r\nb" becomes "a\nb".
    if (report[i] == '\r' && i + 1 < report.size() && report[i + 1] == '\n') continue;
    out += report[i];
  }
  std::fputs(out.c_str(), stdout);
  return kExitOk;
}

CliRegistration reg{
    {kSearchName,
     "search (--level ID | --depth D) [--time-limit MIN] [--tt K] [--threads N] "
     "[--eval classic|phased] [--eval-file FILE.vpe] [--selective on|off] POSITION   "
     "search like the computer's move and print the final report",
     runSearch}};

}  // namespace
}  // namespace vantel::cli
