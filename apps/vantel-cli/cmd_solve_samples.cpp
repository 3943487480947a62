// vantel-cli solve-samples [--limit N]: solves the sampled positions of
// "newposE.vtl" in the current directory and appends two scored records per
// position to "newSolvE.vtl" (exactly from 48 discs on, else at 6 plies).
// Progress goes to stderr; the counts to stdout. Ctrl-C stops after the
// position being solved, keeping every record written.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "apps/vantel-cli/cli.h"
#include "engine/engine.h"
#include "engine/engine_context.h"
#include "tools/devtools/position_solver.h"

namespace vantel::cli {
namespace {

std::atomic<bool> interruptRequested{false};
void onInterrupt(int) { interruptRequested = true; }

int runSolveSamples(const std::vector<std::string>& args) {
  SolveJob::Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--limit") {
      if (i + 1 >= args.size()) return usageError("solve-samples", "--limit needs a value");
      try {
        size_t used = 0;
        long v = std::stol(args[++i], &used);
        if (used != args[i].size() || v < 1 || v > 100000000) throw 0;
        options.limit = static_cast<int>(v);
      } catch (...) {
        return usageError("solve-samples", "--limit takes a number from 1 on");
      }
    } else {
      return usageError("solve-samples", "unknown argument '" + a + "'");
    }
  }
  // A development tool of the classic tables: the phased model is not read.
  EngineInitOptions initOptions;
  initOptions.phasedModelPath.clear();
  EngineInitResult init = initEngine(initOptions);
  for (const std::string& message : init.errors)
    std::fprintf(stderr, "vantel-cli: %s (solving on without it)\n", message.c_str());
  auto ctx = std::make_unique<EngineContext>();
  ctx->table.allocateTable(3);
  Settings settings;

  SolveJob job(*ctx, settings, options, ToolDisplay{});
  interruptRequested = false;
  auto previous = std::signal(SIGINT, onInterrupt);
  auto lastReport = std::chrono::steady_clock::now();
  while (job.step(std::chrono::milliseconds(200))) {
    if (interruptRequested) {
      job.interrupt();
      break;
    }
    auto now = std::chrono::steady_clock::now();
    if (now - lastReport > std::chrono::seconds(2)) {
      lastReport = now;
      std::fprintf(stderr, "%d records read, %d solved, last score %d\n", job.recordsRead(),
                   job.positionsSolved(), job.lastScore());
    }
  }
  std::signal(SIGINT, previous);
  if (job.interrupted()) std::fprintf(stderr, "vantel-cli: stopped; the solved records are kept\n");
  std::printf("records %d\nsolved %d\ndamaged %d\nlast-score %d\n", job.recordsRead(),
              job.positionsSolved(), job.damagedRecords(), job.lastScore());
  if (job.recordsLost() > 0)
    return runtimeError(std::to_string(job.recordsLost()) +
                        " records could not be appended to newSolvE.vtl");
  return kExitOk;
}

CliRegistration reg{
    {"solve-samples",
     "solve-samples [--limit N]   solve the positions of newposE.vtl in the current directory "
     "(the first N records) and append the results to newSolvE.vtl",
     runSolveSamples}};

}  // namespace
}  // namespace vantel::cli
