// The opening explorer's index over a folder of WTHOR files, at several
// depths: build time, file size, and how useful the depth is (the share of
// games whose position after d moves some other game reached too), then the
// query time in memory at the chosen depth.
//   bench-explorer FOLDER [DEPTH ...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "records/opening_index.h"

using namespace vantel;

namespace {

double secondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench-explorer FOLDER [DEPTH ...]\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<int> depths;
  for (int i = 2; i < argc; ++i) depths.push_back(std::atoi(argv[i]));
  if (depths.empty()) depths = {kExplorerDepth};
  for (int depth : depths) {
    const auto t = std::chrono::steady_clock::now();
    std::string error;
    auto bytes = buildExplorerIndex(folder, {}, &error, depth);
    if (!bytes) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    const double build = secondsSince(t);
    const size_t size = bytes->size();
    auto index = OpeningIndex::fromBytes(std::move(*bytes), &error);
    if (!index) return 1;
    std::printf("depth %d: build %.2f s, %.1f MB\n", depth, build, size / 1e6);
    // Every 20th game: is its position after d moves shared?
    std::printf("  shared positions after d moves (every 20th game):");
    for (int d = 10; d <= depth; d += 5) {
      size_t shared = 0;
      size_t asked = 0;
      for (size_t g = 0; g < index->gameCount(); g += 20) {
        const ExplorerGame game = index->game(g);
        if (game.moves.size() < static_cast<size_t>(d)) continue;
        auto board = explorerPositionAfter({game.moves.begin(), game.moves.begin() + d});
        ++asked;
        shared += index->games(*board).size() >= 2;
      }
      std::printf(" %d: %.1f%%", d, asked ? 100.0 * shared / asked : 0.0);
    }
    std::printf("\n");
    const auto q = std::chrono::steady_clock::now();
    size_t rows = 0;
    const int queries = 2000;
    for (int i = 0; i < queries; ++i) {
      const ExplorerGame game = index->game(static_cast<size_t>(i) * 37 % index->gameCount());
      const size_t plies = std::min<size_t>(game.moves.size(), static_cast<size_t>(i % 20));
      auto board = explorerPositionAfter({game.moves.begin(), game.moves.begin() + plies});
      rows += index->moves(*board).size();
    }
    std::printf("  query in memory: %.3f ms each (%zu rows)\n",
                1e3 * secondsSince(q) / queries, rows);
  }
  return 0;
}
