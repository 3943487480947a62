// Evaluation benchmark: nanoseconds per evaluate call for each engine over a
// fixed set of positions from seeded random games, with a weight image of
// random bytes (so no table entry stands out) averaged into all seven stages.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/board/game_board.h"
#include "engine/board/move_gen.h"
#include "engine/board/position.h"
#include "engine/board/random.h"
#include "engine/engine.h"
#include "engine/eval/evaluate.h"
#include "engine/eval/pattern_weights.h"

namespace {

using namespace vantel;
using Clock = std::chrono::steady_clock;

// Positions of `games` random games, in game order, wipe-outs left out.
std::vector<Position> randomPositions(uint32_t seed, int games) {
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
      const int sq = legal[random.nextRandom() % count];
      applyMove(sq % 8, sq / 8, board, nullptr);
      Position p;
      buildPosition(p, board);
      if (p.blackDiscs != 0 && p.blackDiscs != p.discs) positions.push_back(p);
    }
  }
  return positions;
}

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

double nsPerEvaluate(const std::vector<Position>& positions, int engine, int rounds,
                     long long& checksum) {
  EvalContext context;
  context.engineKind = engine;
  context.random.seedRandom(1);
  const auto start = Clock::now();
  long long sum = 0;
  for (int r = 0; r < rounds; ++r) {
    for (const Position& p : positions) sum += evaluate(p, context);
  }
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  checksum += sum;
  return ns / (static_cast<double>(rounds) * static_cast<double>(positions.size()));
}

}  // namespace

int main() {
  initBoardTables();
  loadRandomWeights(2024);
  const std::vector<Position> positions = randomPositions(7, 64);
  std::printf("positions: %zu (64 random games)\n", positions.size());
  long long checksum = 0;
  nsPerEvaluate(positions, kEngineVantel, 20, checksum);  // warm the caches
  struct Row {
    const char* name;
    int engine;
  };
  for (const Row& row : {Row{"Vantel (pattern)", kEngineVantel}, Row{"Greedy", kEngineGreedy},
                         Row{"Random Max", kEngineRandomMax}}) {
    double best = 1e30;
    for (int trial = 0; trial < 5; ++trial) {
      const double ns = nsPerEvaluate(positions, row.engine, 200, checksum);
      if (ns < best) best = ns;
    }
    std::printf("%-18s %6.1f ns/evaluate\n", row.name, best);
  }
  std::fprintf(stderr, "checksum %lld\n", checksum);
  return 0;
}
