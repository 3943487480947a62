// vantel-cli learn [--passes N]: the learning command in the current
// directory. Starts from all-zero learned weights, runs N learning passes
// (default 1, as the program does) over the solved positions of
// "newSolvE.vtl", appends each pass's statistics to "stats.txt" and saves the
// learned weights in "gradienE.val". Ctrl-C stops without saving.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

#include "apps/vantel-cli/cli.h"
#include "engine/engine.h"
#include "tools/devtools/learn_tables.h"
#include "tools/devtools/solved_pass.h"

namespace vantel::cli {
namespace {

std::atomic<bool> interruptRequested{false};
void onInterrupt(int) { interruptRequested = true; }

std::string oneLine(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') {
      out += "; ";
      while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

int runLearn(const std::vector<std::string>& args) {
  LearningJob::Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--passes") {
      if (i + 1 >= args.size()) return usageError("learn", "--passes needs a value");
      try {
        size_t used = 0;
        long v = std::stol(args[++i], &used);
        if (used != args[i].size() || v < 1 || v > 100000) throw 0;
        options.passes = static_cast<int>(v);
      } catch (...) {
        return usageError("learn", "--passes takes a number from 1 to 100000");
      }
    } else {
      return usageError("learn", "unknown argument '" + a + "'");
    }
  }
  // Only the pattern maps and line tables are needed, not the weights.
  EngineInitOptions init;
  init.bookPath.clear();
  init.weightsPath.clear();
  init.phasedModelPath.clear();
  initEngine(init);

  int pass = 0;
  ToolDisplay display;
  display.showInfoText = [&pass](const std::string& text) {
    std::printf("pass %d: %s\n", pass++, oneLine(text).c_str());
    std::fflush(stdout);
  };
  LearningJob job(ensureLearnTables(), options, display);
  interruptRequested = false;
  auto previous = std::signal(SIGINT, onInterrupt);
  while (job.step(std::chrono::milliseconds(500))) {
    if (interruptRequested) {
      job.interrupt();
      break;
    }
    std::fprintf(stderr, "pass %d: %d records\n", pass, job.recordsRead());
  }
  std::signal(SIGINT, previous);
  if (job.interrupted()) return runtimeError("stopped; gradienE.val is unchanged");
  if (!job.fileFound()) return runtimeError("cannot read newSolvE.vtl; gradienE.val is unchanged");
  if (!job.saved()) return runtimeError("cannot save gradienE.val: " + job.saveError());
  return kExitOk;
}

CliRegistration reg{
    {"learn",
     "learn [--passes N]   fit the learned weights to newSolvE.vtl in the current directory "
     "(from zero, N passes, default 1), append stats.txt, save gradienE.val",
     runLearn}};

}  // namespace
}  // namespace vantel::cli
