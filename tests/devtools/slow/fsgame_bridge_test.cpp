// The file-system game bridge end to end: the program's side runs in the App
// on the headless platform, the bridge runs as a separate process with
// vantel-cli gtp as its engine, and they play a short series through the
// exchange files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "../app_harness.h"
#include "engine/eval/pattern_weights.h"
#include "records/game_log.h"

namespace vantel {
namespace {

using devtest::readFile;

const std::string kCli = VANTEL_BINARY_DIR "/apps/vantel-cli";
const std::string kBridge = VANTEL_FIXTURES_DIR "/../../tools/fsgame-bridge/fsgame_bridge.py";

class FsGameBridge : public devtest::AppHarness {};

TEST_F(FsGameBridge, ASeriesAgainstAGtpEngineThroughTheBridge) {
  if (std::system("python3 -c 'import sys' > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 not available";
  if (!std::filesystem::exists(kCli)) GTEST_SKIP() << "vantel-cli not built";
  // Another engine and Vantel's level can be chosen for a manual run, e.g.
  // VANTEL_BRIDGE_ENGINE="gtp-rhino -l 1" VANTEL_BRIDGE_LEVEL=55.
  const char* engineOverride = std::getenv("VANTEL_BRIDGE_ENGINE");
  const std::string engine =
      engineOverride ? engineOverride : "'" + kCli + "' gtp --level 51 --no-book";
  const char* level = std::getenv("VANTEL_BRIDGE_LEVEL");
  // VANTEL_BRIDGE_WEIGHTS=data/Pattern.pwa plays with real weights.
  if (const char* weights = std::getenv("VANTEL_BRIDGE_WEIGHTS")) {
    ASSERT_EQ(loadPatternWeights(weights), 1) << weights;
    averageDerivedStages();
  }
  platform.command(level ? std::atoi(level) : 51);
  platform.command(ids::kFileSystemGame);
  const std::string command = "python3 '" + kBridge + "' --dir '" + dir.str() +
                              "' --games 2 --timeout 120 --engine \"" + engine + "\" > '" +
                              dir.file("bridge.out") + "' 2> '" + dir.file("bridge.err") + "' &";
  ASSERT_EQ(std::system(command.c_str()), 0);

  auto finished = [&] {
    return readFile(dir.file("bridge.out")).find("Vantel: ") != std::string::npos;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  while (!finished() && std::chrono::steady_clock::now() < deadline) {
    platform.tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(finished()) << readFile(dir.file("bridge.err"));
  std::printf("%s", readFile(dir.file("bridge.out")).c_str());
  // The program logs the last game at its next tick.
  for (int i = 0; i < 20; ++i) platform.tick();

  std::istringstream lines(readFile(dir.file("bridge.out")));
  std::string line;
  std::vector<std::pair<int, int>> results;  // Vantel's, the engine's discs
  while (std::getline(lines, line)) {
    char colour[8];
    int v = 0, e = 0;
    int game = 0;
    if (std::sscanf(line.c_str(), "game %d: Vantel %7s %d - %d", &game, colour, &v, &e) == 4) {
      EXPECT_STREQ(colour, game == 1 ? "white" : "black");
      results.push_back({v, e});
    }
  }
  ASSERT_EQ(results.size(), 2u) << readFile(dir.file("bridge.out"));
  const std::string log = readFile(dir.file("gamelog.txt"));
  // Two entries: Vantel white, then black; counts black - white.
  char expected[2][64];
  std::snprintf(expected[0], sizeof expected[0], "%d - %d \n", results[0].second, results[0].first);
  std::snprintf(expected[1], sizeof expected[1], "%d - %d \n", results[1].first, results[1].second);
  ASSERT_EQ(log.rfind("W  (", 0), 0u) << log;
  const size_t second = log.find("\n\nB  (");
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(log.substr(0, second).find(expected[0]), std::string::npos);
  EXPECT_NE(log.substr(second).find(expected[1]), std::string::npos);
  EXPECT_EQ(log.find("\n\nW  (", second), std::string::npos);  // no third game
}

}  // namespace
}  // namespace vantel
