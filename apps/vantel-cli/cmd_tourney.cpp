// vantel-cli tourney [--pairs N] [--depth D]: the self-play tournament in the
// current directory. Plays each 12-move opening of "outBoards.txt" twice
// with the colours exchanged, with sampling mode on (training positions are
// appended to the newpos*.vtl files), and writes "tourney.txt". Progress
// goes to stderr; the tally to stdout. Ctrl-C ends the run after the move
// being searched, with the tally of the finished pairs written.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "apps/vantel-cli/cli.h"
#include "engine/engine.h"
#include "engine/engine_context.h"
#include "tools/devtools/tournament.h"

namespace vantel::cli {
namespace {

std::atomic<bool> interruptRequested{false};
void onInterrupt(int) { interruptRequested = true; }

bool parseCount(const std::string& text, int low, int high, int& out) {
  try {
    size_t used = 0;
    long v = std::stol(text, &used);
    if (used != text.size() || v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
  } catch (...) {
    return false;
  }
}

int runTourney(const std::vector<std::string>& args) {
  TournamentJob::Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "--pairs" || a == "--depth") && i + 1 >= args.size())
      return usageError("tourney", a + " needs a value");
    if (a == "--pairs") {
      if (!parseCount(args[++i], 1, 1000000, options.pairs))
        return usageError("tourney", "--pairs takes a number from 1 on");
    } else if (a == "--depth") {
      int depth = 0;
      if (!parseCount(args[++i], 1, 16, depth))
        return usageError("tourney", "--depth takes a depth from 1 to 16");
      options.levelDepth = depth;
      options.endgameDepth = depth;
    } else {
      return usageError("tourney", "unknown argument '" + a + "'");
    }
  }
  // A development tool of the classic tables: the phased model is not read.
  EngineInitOptions initOptions;
  initOptions.phasedModelPath.clear();
  EngineInitResult init = initEngine(initOptions);
  for (const std::string& message : init.errors)
    std::fprintf(stderr, "vantel-cli: %s (playing on without it)\n", message.c_str());
  auto ctx = std::make_unique<EngineContext>();
  ctx->table.allocateTable(3);
  Settings settings;

  const auto started = std::chrono::steady_clock::now();
  ToolDisplay display;
  display.showCounter = [&](int pair) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "pair %d of %d done (%.0f s)\n", pair, options.pairs, seconds);
  };
  TournamentJob job(*ctx, settings, options, display);
  interruptRequested = false;
  auto previous = std::signal(SIGINT, onInterrupt);
  while (job.step(std::chrono::milliseconds(200))) {
    if (interruptRequested) {
      job.interrupt();
      break;
    }
  }
  std::signal(SIGINT, previous);

  using Outcome = TournamentJob::Outcome;
  if (job.outcome() == Outcome::OpeningsMissing || job.outcome() == Outcome::WriteFailed)
    return runtimeError(job.problem());
  if (!job.problem().empty()) std::fprintf(stderr, "vantel-cli: %s\n", job.problem().c_str());
  const TournamentTally& t = job.tally();
  std::printf("pairs %d\ndistinct %d\np1-discs %d\np2-discs %d\np1-wins %d\np2-wins %d\nties %d\n",
              t.pairsPlayed, t.distinctPairs, t.p1Discs, t.p2Discs, t.p1Wins, t.p2Wins, t.ties());
  if (job.writeFailed()) return runtimeError("some results could not be written to tourney.txt");
  return kExitOk;
}

CliRegistration reg{
    {"tourney",
     "tourney [--pairs N] [--depth D]   self-play tournament from outBoards.txt in the current "
     "directory: N pairs (default 820) at D plies (default 6), writes tourney.txt and appends "
     "sampled positions to newpos*.vtl",
     runTourney}};

}  // namespace
}  // namespace vantel::cli
