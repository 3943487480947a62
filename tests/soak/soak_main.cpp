// soak --actions N --seed S [--block-ms MS]: the long soak of the program.
// Runs N random actions over the App on the headless platform (in a scratch
// folder that it removes afterwards) and prints the figures; exit 1 with
// the first failed check on stderr.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "tests/soak/soak_driver.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  long actions = 200000;
  unsigned long seed = 1;
  long blockMs = 1000;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--actions" || a == "--seed" || a == "--block-ms") && i + 1 < argc) {
      char* end = nullptr;
      const long v = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || v < 0) {
        std::fprintf(stderr, "soak: bad number '%s'\n", argv[i]);
        return 2;
      }
      if (a == "--actions") actions = v;
      if (a == "--seed") seed = static_cast<unsigned long>(v);
      if (a == "--block-ms") blockMs = v;
    } else {
      std::fprintf(stderr, "usage: soak [--actions N] [--seed S] [--block-ms MS]\n");
      return 2;
    }
  }
  vantel::EngineInitOptions options;
  options.bookPath.clear();
  options.weightsPath.clear();
  options.phasedModelPath.clear();
  vantel::initEngine(options);
  const fs::path folder = fs::temp_directory_path() / ("vantel-soak-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::current_path(folder);
  const auto start = std::chrono::steady_clock::now();
  vantel::soak::SoakReport report;
  int movesAtEnd = 0;
  {
    vantel::soak::SoakDriver driver(static_cast<uint32_t>(seed), folder.string(), blockMs);
    report = driver.run(actions);
    movesAtEnd = driver.app().game.moves.recordedLength();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(folder);
  std::printf("actions %ld  thinking starts %ld  slowest action %lld ms  moves at end %d  %.1f s\n",
              report.actions, report.thinkingStarts, static_cast<long long>(report.slowestActionMs),
              movesAtEnd, seconds);
  if (!report.failure.empty()) {
    std::fprintf(stderr, "soak: %s\n", report.failure.c_str());
    return 1;
  }
  return 0;
}
