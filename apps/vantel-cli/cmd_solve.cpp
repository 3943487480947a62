// vantel-cli solve [--win-loss] [--tt K] [--threads N] [--eval classic|phased]
// [--eval-file FILE.vpe] [--selective on|off] FILE|-: solves OBF positions,
// one per line, exactly as the Level menu's "&Perfect" (or "&Win/Loss") does
// (the evaluation model orders the moves), and prints per position "NUMBER
// MOVE SCORE NODES MS", then "total NODES MS NODES_PER_SECOND". Lines are
// read as strict OBF (an OBF file's annotations after "; " are skipped); the
// first line that is not stops the command with a message naming the line.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "apps/vantel-cli/cli.h"
#include "apps/vantel-cli/eval_model_option.h"
#include "apps/vantel-cli/line_reader.h"
#include "base/portable_io.h"
#include "engine/board/board_text.h"
#include "engine/engine.h"
#include "engine/engine_context.h"
#include "engine/eval/phased_model.h"
#include "engine/search/driver.h"
#include "engine/search/parallel_search.h"
#include "engine/search/search_report.h"

namespace vantel::cli {
namespace {

// Works through a stream of positions with one engine, one search context and one CurrentGame,
// which are reused from line to line. For each position runSolve parses the board, settles who is
// to move, resets the shared game, runs computerMove and prints a result that shownScore formats.
// A line that can't be used ends the run at once, after the results already printed and without a
// total. Time and nodes are summed for the closing line.
constexpr const char* kSolveName = "solve";

bool parseSizeIndex(const std::string& text, int& k) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '7') return false;
  k = text[0] - '0';
  return true;
}

// The score as the final report shows it: the disc margin for the side to
// move, or the win/loss verdict.
std::string shownScore(int score, int side, bool winLoss) {
  // These values are shown as neither margin nor verdict, so they must be sorted out before either
  // conversion below.
  if (std::abs(score) > 10000 || score == -1001) return "??";
  if (winLoss) {
    const int verdict = winLossVerdict(score, side);
    return verdict == kVerdictWin ? "WIN" : verdict == kVerdictLoss ? "LOSS" : "DRAW";
  }
  // to_string supplies the minus but no plus: 6 becomes "+6", -6 stays "-6" and 0 stays "0".
  const int n = shownDiscMargin(score, side);
  std::string text = std::to_string(n);
  if (n > 0) text.insert(text.begin(), '+');
  return text;
}

int runSolve(const std::vector<std::string>& args) {
  bool winLoss = false;
  int sizeIndex = Settings{}.ttSizeIndex;
  int threads = defaultSearchThreads();
  std::string input;
  EvalModelOptions evalOptions;
  bool selective = true;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string optionError;
    const OptionParse eval = parseEvalModelOption(args, i, evalOptions, optionError);
    if (eval == OptionParse::Bad) return usageError(kSolveName, optionError);
    if (eval == OptionParse::Taken) continue;
    const OptionParse sel = parseSelectiveOption(args, i, selective, optionError);
    if (sel == OptionParse::Bad) return usageError(kSolveName, optionError);
    if (sel == OptionParse::Taken) continue;
    if (args[i] == "--win-loss") {
      winLoss = true;
    } else if (args[i] == "--tt") {
      if (i + 1 >= args.size() || !parseSizeIndex(args[i + 1], sizeIndex)) {
        return usageError(kSolveName, "--tt takes a size index 0..7 (4 MB .. 512 MB)");
      }
      ++i;
    } else if (args[i] == "--threads") {
      if (i + 1 >= args.size() || !parseThreadCount(args[i + 1], threads)) {
        return usageError(kSolveName, kThreadsError);
      }
      ++i;
    } else if (input.empty() && (args[i] == "-" || args[i].rfind("--", 0) != 0)) {
      input = args[i];
    } else {
      return usageError(kSolveName, "unexpected argument '" + args[i] + "'");
    }
  }
  if (input.empty()) return usageError(kSolveName, "FILE (or - for standard input) is missing");
  if (const std::string conflict = evalModelConflict(evalOptions); !conflict.empty())
    return usageError(kSolveName, conflict);

  std::ifstream file;
  std::istream* in = &std::cin;
  if (input != "-") {
    file.open(portable::pathOf(input));
    if (!file) return runtimeError("cannot open '" + input + "'");
    in = &file;
  }

  std::optional<SearchEngine> engine = startSearchEngine(evalOptions, sizeIndex);
  if (!engine) return kExitRuntime;
  const int model = engine->model;
  std::unique_ptr<EngineContext> ctx = std::move(engine->ctx);
  auto game = std::make_unique<CurrentGame>();
  // --win-loss changes this kind and the way scores are printed; the level settings below are the
  // same for both.
  game->thinkKind.store(winLoss ? ThinkKind::SolveWinLoss : ThinkKind::SolvePerfect);
  SearchHost host;
  applyLevel(host.settings, 59);
  // Set after applyLevel so that the --tt choice stands whatever the level sets.
  host.settings.ttSizeIndex = sizeIndex;
  host.game = game.get();
  host.searchThreads = threads;
  host.evalModel = model;
  host.selective = selective;

  std::string line;
  int number = 0;
  int lineNumber = 0;
  uint64_t totalNodes = 0;
  int64_t totalMs = 0;
  for (LineRead read; (read = readBoundedLine(*in, line)) != LineRead::End;) {
    ++lineNumber;
    if (read == LineRead::TooLong)
      return runtimeError("line " + std::to_string(lineNumber) + ": longer than " +
                          std::to_string(kMaxInputLine) + " characters");
    // The carriage return is in the set so that an empty line of a CR LF file also counts as
    // blank.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::string error;
    auto board = parseBoardText(line, &error);
    if (!board) return runtimeError("line " + std::to_string(lineNumber) + ": " + error);
    ++number;
    GameBoard position = *board;
    const int side = position.sideToMove();
    // The turn changes hands if the opponent can move; when neither side can, the position goes on
    // unchanged. 3 - side swaps 1 and 2, and element 64 holds the side to move, so the score
    // printed below is then from the opponent's view.
    if (countLegalMoves(position, side) == 0 && countLegalMoves(position, 3 - side) != 0) {
      std::fprintf(stderr, "position %d: the side to move must pass; solving for the opponent\n",
                   number);
      position[64] = static_cast<uint8_t>(3 - side);
    }
    game->board = position;
    game->startBoard = position;
    // A stop request left in the shared game would otherwise carry over into this position.
    game->stopRequest.store(0);
    const auto start = std::chrono::steady_clock::now();
    const ComputerMoveResult result = computerMove(*ctx, host, position.sideToMove(), position, 0);
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
    const uint64_t nodes = ctx->search.nodeCount + ctx->helperNodeCount;
    totalNodes += nodes;
    totalMs += ms;
    std::printf("%d %s %s %llu %lld\n", number, squareName(result.move).c_str(),
                shownScore(result.score, position.sideToMove(), winLoss).c_str(),
                static_cast<unsigned long long>(nodes), static_cast<long long>(ms));
    // Each result is pushed out at once, so a reader at the end of a pipe sees it before the next
    // solve begins.
    std::fflush(stdout);
  }
  // Each time is cut to whole milliseconds, so a run of quick positions can total 0; the divisor
  // is then 1. 5,000,000 nodes in 2,000 ms give 2,500,000 per second.
  const uint64_t nps = totalNodes * 1000 / static_cast<uint64_t>(totalMs > 0 ? totalMs : 1);
  std::printf("total %llu %lld %llu\n", static_cast<unsigned long long>(totalNodes),
              static_cast<long long>(totalMs), static_cast<unsigned long long>(nps));
  return kExitOk;
}

CliRegistration reg{
    {kSolveName,
     "solve [--win-loss] [--tt K] [--threads N] [--eval classic|phased] [--eval-file FILE.vpe] "
     "[--selective on|off] FILE|-   solve OBF positions (one per line) exactly or win/loss; prints "
     "NUMBER MOVE SCORE NODES MS",
     runSolve}};

}  // namespace
}  // namespace vantel::cli
