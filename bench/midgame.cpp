// Midgame search benchmark: the computer's move at the level "16 ply, 22 ply
// end" from a set of 8-move openings (the XOT list), with nodes,
// milliseconds and nodes per second per position and in total (with several
// threads, the nodes of all threads).
//
//   bench-midgame [--count N] [--level ID | --depth D] [--tt K] [--threads N]
//                 [--weights archive|zero|flat|spread] [--eval classic|phased]
//                 [--selective on|off] [--openings FILE]
//
// Evaluation: the program's phased.vpe when it loads (the default), else the
// classic tables with the weights below; its time per static evaluation is
// printed with the header. --selective off searches the phased model full
// width (on, the default, lets it cut moves by probability).
//
// Weights: the program's Pattern.pwa when it loads ("archive", the default,
// falling back to zero weights), all-zero weights, the all-128 image
// (every weight 0), or a fixed image of bytes spread around 128. With zero
// or flat weights every position evaluates alike (zero weights even fall
// outside the midgame window), so only real or spread weights give a
// representative tree.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_weights.h"
#include "engine/board/board_text.h"
#include "engine/engine.h"
#include "engine/engine_context.h"
#include "engine/eval/pattern_weights.h"
#include "engine/search/driver.h"
#include "engine/search/parallel_search.h"

namespace {

using namespace vantel;

// The XOT openings kept with the match runner.
std::string defaultOpenings() { return VANTEL_OPENINGS_FILE; }

}  // namespace

int main(int argc, char** argv) {
  int count = 8;
  int level = 59;
  int depth = 0;  // --depth: a nominal depth instead of the level's
  int threads = 1;
  int sizeIndex = 5;
  std::string weights = "archive";
  std::string evalChoice;
  bool selective = true;
  std::string openings = defaultOpenings();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--count" && i + 1 < argc) {
      count = std::atoi(argv[++i]);
    } else if (a == "--level" && i + 1 < argc) {
      level = std::atoi(argv[++i]);
    } else if (a == "--depth" && i + 1 < argc) {
      depth = std::atoi(argv[++i]);
      if (depth < 1 || depth > 40) {
        std::fprintf(stderr, "--depth takes 1..40\n");
        return 2;
      }
    } else if (a == "--threads" && i + 1 < argc) {
      threads = std::atoi(argv[++i]);
    } else if (a == "--tt" && i + 1 < argc) {
      sizeIndex = std::atoi(argv[++i]);
    } else if (a == "--weights" && i + 1 < argc) {
      weights = argv[++i];
    } else if (a == "--eval" && i + 1 < argc) {
      evalChoice = argv[++i];
    } else if (a == "--selective" && i + 1 < argc) {
      if (!vantel::bench::parseSelective(argv[++i], selective)) return 2;
    } else if (a == "--openings" && i + 1 < argc) {
      openings = argv[++i];
    } else {
      std::fprintf(
          stderr,
          "usage: bench-midgame [--count N] [--level ID | --depth D] [--tt K] [--threads N] "
          "[--weights archive|zero|flat|spread] [--eval classic|phased] [--selective on|off] "
          "[--openings FILE]\n");
      return 2;
    }
  }
  if (threads < 1 || threads > kMaxSearchThreads) {
    std::fprintf(stderr, "--threads takes 1..%d\n", kMaxSearchThreads);
    return 2;
  }
  const std::string weightsName = vantel::bench::chooseWeights(weights);
  const int model = vantel::bench::chooseEvalModel(evalChoice);
  if (model < 0) return evalChoice == "phased" ? 1 : 2;
  std::printf("weights: %s; level %d; table size index %d; threads %d\n", weightsName.c_str(),
              level, sizeIndex, threads);
  std::printf("evaluation: %s, %s, %.1f ns per evaluation\n\n", vantel::bench::evalModelName(model),
              vantel::bench::searchWidthName(model, selective),
              vantel::bench::bestNsPerEvaluation(model));

  std::ifstream in(openings);
  if (!in) {
    std::fprintf(stderr, "cannot open %s\n", openings.c_str());
    return 1;
  }
  auto ctx = std::make_unique<EngineContext>();
  ctx->table.allocateTable(sizeIndex);
  auto game = std::make_unique<CurrentGame>();
  game->thinkKind.store(ThinkKind::PlayMove);
  SearchHost host;
  if (!applyLevel(host.settings, level)) {
    std::fprintf(stderr, "level must be 51..59\n");
    return 2;
  }
  if (depth != 0) {
    // The nominal depth alone: no exact solve within reach.
    host.settings.levelDepth = static_cast<uint8_t>(depth);
    host.settings.endgameDepth = 1;
  }
  host.game = game.get();
  host.searchThreads = threads;
  host.evalModel = model;
  host.selective = selective;

  std::printf("%-4s %-18s %-4s %8s %8s %14s %9s %12s\n", "#", "opening", "move", "eval", "depth",
              "nodes", "ms", "nodes/s");
  uint64_t totalNodes = 0;
  int64_t totalMs = 0;
  int n = 0;
  for (std::string line; n < count && std::getline(in, line);) {
    auto squares = parseMoveString(line);
    GameBoard board = initialBoard();
    if (!squares || !playMoveString(board, *squares)) continue;
    ++n;
    const auto start = std::chrono::steady_clock::now();
    const ComputerMoveResult r = computerMove(*ctx, host, board.sideToMove(), board, 0);
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
    const uint64_t nodes = ctx->search.nodeCount + ctx->helperNodeCount;
    totalNodes += nodes;
    totalMs += ms;
    const double shown = (board.sideToMove() == kWhite ? r.score : -r.score) * 0.3125;
    // The depth reached, with its confidence when the search was selective.
    char reached[24];
    if (r.selectivity < 100) {
      std::snprintf(reached, sizeof reached, "%d@%d%%", r.depth, r.selectivity);
    } else {
      std::snprintf(reached, sizeof reached, "%d", r.depth);
    }
    std::printf("%-4d %-18s %-4s %+8.1f %8s %14llu %9lld %12.0f\n", n, line.c_str(),
                squareName(r.move).c_str(), shown, reached, static_cast<unsigned long long>(nodes),
                static_cast<long long>(ms),
                ms > 0 ? static_cast<double>(nodes) * 1000.0 / static_cast<double>(ms) : 0.0);
    std::fflush(stdout);
  }
  std::printf(
      "total: %d positions, %llu nodes, %lld ms, %.0f nodes/s\n", n,
      static_cast<unsigned long long>(totalNodes), static_cast<long long>(totalMs),
      totalMs > 0 ? static_cast<double>(totalNodes) * 1000.0 / static_cast<double>(totalMs) : 0.0);
  return 0;
}
