// Evaluation benchmark: nanoseconds per evaluate call for each engine over a
// fixed set of positions from seeded random games. The classic tables get a
// weight image of random bytes (so no table entry stands out) averaged into
// all seven stages; the phased model is the program's phased.vpe.
//
//   bench-eval [--eval classic|phased]
//
// Without --eval both models are timed (the phased one when its file loads).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_weights.h"
#include "engine/board/random.h"
#include "engine/engine.h"
#include "engine/eval/evaluate.h"
#include "engine/eval/pattern_weights.h"
#include "engine/eval/phased_model.h"

namespace {

using namespace vantel;
using namespace vantel::bench;

void loadRandomWeights(uint32_t seed) {
  Random random;
  random.seedRandom(seed);
  std::vector<uint8_t> image(kCoefficientImageBytes);
  for (uint8_t& b : image) b = static_cast<uint8_t>(random.nextRandom() & 0xFF);
  for (int stage = 0; stage < kLoadedStageCount; ++stage) {
    const float parity = 0.5f + 0.25f * static_cast<float>(stage);
    const float tempo = -0.75f + 0.5f * static_cast<float>(stage);
    std::memcpy(image.data() + stage * kStageBytes + kParityWeightOffset, &parity, 4);
    std::memcpy(image.data() + stage * kStageBytes + kTempoWeightOffset, &tempo, 4);
  }
  loadCoefficientImage(image);
  averageDerivedStages();
}

}  // namespace

int main(int argc, char** argv) {
  std::string choice;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--eval" && i + 1 < argc) {
      choice = argv[++i];
    } else {
      std::fprintf(stderr, "usage: bench-eval [--eval classic|phased]\n");
      return 2;
    }
  }
  initBoardTables();
  loadRandomWeights(2024);
  struct Row {
    const char* name;
    int engine;
    int model;
  };
  std::vector<Row> rows;
  if (choice.empty()) {
    rows.push_back({"Vantel (classic)", kEngineVantel, kEvalModelClassic});
    std::string error;
    if (loadShippedPhasedModel(error))
      rows.push_back({"Vantel (phased)", kEngineVantel, kEvalModelPhased});
    else
      std::fprintf(stderr, "phased evaluation not loaded (%s)\n", error.c_str());
  } else {
    const int model = chooseEvalModel(choice);
    if (model < 0) return choice == "phased" ? 1 : 2;
    rows.push_back(
        {model == kEvalModelPhased ? "Vantel (phased)" : "Vantel (classic)", kEngineVantel, model});
  }
  rows.push_back({"Greedy", kEngineGreedy, kEvalModelClassic});
  rows.push_back({"Random Max", kEngineRandomMax, kEvalModelClassic});

  const std::vector<Position> positions = randomPositions(7, 64);
  std::printf("positions: %zu (64 random games)\n", positions.size());
  long long checksum = 0;
  nsPerEvaluate(positions, kEngineVantel, rows.front().model, 20, checksum);  // warm the caches
  for (const Row& row : rows) {
    double best = 1e30;
    for (int trial = 0; trial < 5; ++trial) {
      const double ns = nsPerEvaluate(positions, row.engine, row.model, 200, checksum);
      if (ns < best) best = ns;
    }
    std::printf("%-18s %6.1f ns/evaluate\n", row.name, best);
  }
  std::fprintf(stderr, "checksum %lld\n", checksum);
  return 0;
}
