// A short soak of the whole program: a few thousand random actions over the
// App on the headless platform with the thinking thread running (the long
// run is the `soak` program).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "tests/soak/soak_driver.h"

namespace vantel {
namespace {

namespace fs = std::filesystem;

TEST(Soak, ThousandsOfRandomActionsKeepTheGameConsistent) {
  EngineInitOptions options;
  options.bookPath.clear();
  options.weightsPath.clear();
  options.phasedModelPath.clear();
  initEngine(options);
  const fs::path folder = fs::temp_directory_path() / ("vantel-soak-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path oldDir = fs::current_path();
  fs::current_path(folder);
  for (uint32_t seed : {1u, 2u}) {
    soak::SoakReport report;
    {
      // Sanitizer builds run several times slower: the block limit allows it.
      soak::SoakDriver driver(seed, folder.string(), 3000);
      report = driver.run(1500);
    }
    EXPECT_EQ(report.failure, "") << "seed " << seed;
    EXPECT_EQ(report.actions, 1500) << "seed " << seed;
    EXPECT_GT(report.thinkingStarts, 0) << "seed " << seed;
  }
  fs::current_path(oldDir);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vantel
