// vantel-cli perft DEPTH [POSITION]: the leaf counts of the Develop menu's
// Perft command for depths 1..DEPTH.
#include <chrono>
#include <cstdio>

#include "apps/vantel-cli/cli.h"
#include "engine/board/board_text.h"
#include "engine/board/move_gen.h"
#include "engine/engine.h"

namespace vantel::cli {
namespace {

int runPerft(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) return usageError("perft");
  int depth = 0;
  try {
    size_t used = 0;
    depth = std::stoi(args[0], &used);
    // std::stoi stops at the first character it cannot use, so "6x" gives 6 with used at 1. The
    // length check turns that into 0, the same value the catch leaves for "abc" or an overflowing
    // number, and the range check below rejects them all.
    if (used != args[0].size()) depth = 0;
  } catch (...) {
    depth = 0;
  }
  if (depth < 1 || depth > 60) return usageError("perft", "DEPTH must be a number from 1 to 60");
  GameBoard board = initialBoard();
  if (args.size() == 2) {
    std::string error;
    auto parsed = parseBoardText(args[1], &error);
    if (!parsed) return usageError("perft", "bad POSITION: " + error);
    board = *parsed;
  }
  // This command does not call initEngine, so it sets up the board tables itself before building
  // the position.
  initBoardTables();
  Position position;
  buildPosition(position, board);
  // Static storage keeps the scratch off the stack, and one object serves every depth.
  static PerftScratch scratch;
  for (int i = 1; i <= depth; ++i) {
    auto start = std::chrono::steady_clock::now();
    uint64_t leaves = countLeaves(position, 1, i, scratch);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("(%d) Num Leaf Nodes: %llu\n", i, static_cast<unsigned long long>(leaves));
    std::fflush(stdout);
    // Timing goes to stderr so that stdout holds only the counts; a zero elapsed time prints a
    // rate of 0 instead of dividing by it.
    std::fprintf(stderr, "depth %d: %.3f s, %.0f leaves/s\n", i, seconds,
                 seconds > 0 ? static_cast<double>(leaves) / seconds : 0.0);
  }
  return kExitOk;
}

CliRegistration reg{
    {"perft", "perft DEPTH [POSITION]   leaf counts for depths 1..DEPTH (OBF POSITION)", runPerft}};

}  // namespace
}  // namespace vantel::cli
