// Weight and model choices shared by the benchmarks. Weights of the classic
// tables: the program's Pattern.pwa ("archive", falling back to zero
// weights), all-zero weights, the all-128 image (every weight 0), or a fixed
// image of bytes spread around 128 so that evaluations vary from position to
// position. The evaluation model (--eval classic|phased): the phased model of
// the program's phased.vpe (the default when it loads) or the classic
// tables; the phased model's selective search (--selective on|off); and the
// time of one static evaluation of a model.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "engine/board/move_gen.h"
#include "engine/board/position.h"
#include "engine/board/random.h"
#include "engine/engine.h"
#include "engine/eval/evaluate.h"
#include "engine/eval/pattern_weights.h"
#include "engine/eval/phased_model.h"

namespace vantel::bench {

// Parity and tempo are floats inside the byte image; set them to 0.
inline void zeroParityAndTempo(std::vector<uint8_t>& image) {
  for (int stage = 0; stage < kLoadedStageCount; ++stage) {
    const float zero = 0.0f;
    std::memcpy(&image[stage * kStageBytes + kParityWeightOffset], &zero, 4);
    std::memcpy(&image[stage * kStageBytes + kTempoWeightOffset], &zero, 4);
  }
}

inline void loadSpreadWeights() {
  std::vector<uint8_t> image(kCoefficientImageBytes);
  Random random;
  random.seedRandom(2024);
  for (uint8_t& b : image) b = static_cast<uint8_t>(104 + random.nextRandom() % 49);
  zeroParityAndTempo(image);
  loadCoefficientImage(image);
  averageDerivedStages();
}

// Loads the chosen weights and returns their description.
inline std::string chooseWeights(const std::string& choice) {
  if (choice == "zero") {
    initEngine(EngineInitOptions{"", "", ""});
    clearPatternWeights();
    averageDerivedStages();
    return "zero weights";
  }
  if (choice == "flat") {
    initEngine(EngineInitOptions{"", "", ""});
    std::vector<uint8_t> image(kCoefficientImageBytes, 128);
    zeroParityAndTempo(image);
    loadCoefficientImage(image);
    averageDerivedStages();
    return "all-128 image (every weight 0)";
  }
  if (choice == "spread") {
    initEngine(EngineInitOptions{"", "", ""});
    loadSpreadWeights();
    return "spread test weights";
  }
  const EngineInitResult init = initEngine(EngineInitOptions{"", "Pattern.pwa", ""});
  return init.errors.empty() ? "Pattern.pwa" : "zero weights (Pattern.pwa not loaded)";
}

// Loads the program's phased.vpe; false with the reason in `error`.
inline bool loadShippedPhasedModel(std::string& error) {
  if (phasedModel() != nullptr) return true;
  return loadPhasedModel(resolveDataFile(kPhasedModelFileName), error);
}

// The model of --eval ("classic", "phased", or "" for the default: phased
// when phased.vpe loads, else classic with a note on stderr). -1 with a
// message on stderr for an unknown name or a phased model that does not load.
inline int chooseEvalModel(const std::string& choice) {
  if (choice == "classic") return kEvalModelClassic;
  if (choice != "phased" && !choice.empty()) {
    std::fprintf(stderr, "--eval takes classic or phased\n");
    return -1;
  }
  std::string error;
  if (loadShippedPhasedModel(error)) return kEvalModelPhased;
  std::fprintf(stderr, "phased evaluation not loaded (%s)%s\n", error.c_str(),
               choice.empty() ? "; using the classic tables" : "");
  return choice.empty() ? kEvalModelClassic : -1;
}

// The switch of --selective: "on" or "off". False with a message on stderr
// for any other word.
inline bool parseSelective(const std::string& word, bool& selective) {
  if (word != "on" && word != "off") {
    std::fprintf(stderr, "--selective takes on or off\n");
    return false;
  }
  selective = word == "on";
  return true;
}

// How the searches of a model go: the classic tables always search full
// width.
inline const char* searchWidthName(int model, bool selective) {
  return model == kEvalModelPhased && selective ? "selective search" : "full-width search";
}

inline const char* evalModelName(int model) {
  return model == kEvalModelPhased ? "phased model (phased.vpe)" : "classic tables";
}

// Positions of `games` seeded random games, in game order, wipe-outs left out.
inline std::vector<Position> randomPositions(uint32_t seed, int games) {
  Random random;
  random.seedRandom(seed);
  std::vector<Position> positions;
  for (int g = 0; g < games; ++g) {
    GameBoard board = initialBoard();
    for (;;) {
      const int side = board.sideToMove();
      int legal[64];
      int count = 0;
      for (int sq = 0; sq < 64; ++sq)
        if (isLegalMove(sq % 8, sq / 8, board, side)) legal[count++] = sq;
      if (count == 0) break;
      const int sq = legal[random.nextRandom() % static_cast<uint32_t>(count)];
      applyMove(sq % 8, sq / 8, board, nullptr);
      Position p;
      buildPosition(p, board);
      if (p.blackDiscs != 0 && p.blackDiscs != p.discs) positions.push_back(p);
    }
  }
  return positions;
}

// Nanoseconds per evaluate call of an engine kind and model over
// `positions`, `rounds` times each; the sum of the scores goes to `checksum`
// (so that the calls are not optimised away).
inline double nsPerEvaluate(const std::vector<Position>& positions, int engine, int model,
                            int rounds, long long& checksum) {
  EvalContext context;
  context.engineKind = engine;
  context.evalModel = model;
  context.random.seedRandom(1);
  const auto start = std::chrono::steady_clock::now();
  long long sum = 0;
  for (int r = 0; r < rounds; ++r) {
    for (const Position& p : positions) sum += evaluate(p, context);
  }
  const double ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  checksum += sum;
  return ns / (static_cast<double>(rounds) * static_cast<double>(positions.size()));
}

// The best of five timings of the pattern evaluation of `model` over the
// positions of 64 random games.
inline double bestNsPerEvaluation(int model) {
  static const std::vector<Position> positions = randomPositions(7, 64);
  long long checksum = 0;
  nsPerEvaluate(positions, kEngineVantel, model, 20, checksum);  // warm the caches
  double best = 1e30;
  for (int trial = 0; trial < 5; ++trial) {
    const double ns = nsPerEvaluate(positions, kEngineVantel, model, 100, checksum);
    if (ns < best) best = ns;
  }
  std::fprintf(stderr, "checksum %lld\n", checksum);
  return best;
}

}  // namespace vantel::bench
