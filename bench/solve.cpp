// Exact-solve benchmark: solves FForum positions as the Level menu's
// "&Perfect" does and prints per position the move, the disc margin against
// the published one, nodes, milliseconds and nodes per second, then totals
// per set (with several threads, the nodes of all threads). Sets: FFO #40..#44 (the first five
// lines of fforum-40-59.obf) and fforum-1-19.obf as a whole.
//
//   bench-solve [--set ffo40|ffo45|fforum|all] [--tt K] [--threads N]
//               [--weights archive|zero|flat|spread] [--eval classic|phased]
//               [--selective on|off] [--positions DIR] [--solver search|exact]
//
// --solver exact solves with the fast bitboard solver (one thread, its own
// table of 2^20 buckets, the phased model ordering its moves when chosen)
// instead of the program's search.
//
// Evaluation (it orders the moves): the program's phased.vpe when it loads
// (the default), else the classic tables with the weights below; its time
// per static evaluation is printed with the header. --selective off keeps
// the phased model's searches before the solve full width (on, the default,
// lets them cut moves by probability); the exact solver has no such
// searches.
//
// Weights: the program's Pattern.pwa when it loads ("archive", the default,
// falling back to zero weights), all-zero weights, the all-128 image
// (every weight 0), or a fixed image of bytes spread around 128 (so
// evaluations vary from position to position).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "bench/bench_weights.h"
#include "engine/board/board_text.h"
#include "engine/engine.h"
#include "engine/engine_context.h"
#include "engine/eval/pattern_weights.h"
#include "engine/search/driver.h"
#include "engine/search/exact_solver.h"
#include "engine/eval/phased_model.h"
#include "engine/search/parallel_search.h"

namespace {

using namespace vantel;

// The FForum positions kept with the tests.
std::string defaultPositionsDir() { return VANTEL_POSITIONS_DIR; }

struct Line {
  GameBoard board;
  int published = 0;
};

// The positions of an OBF file with their published best scores; a line
// that is not OBF is reported by its number and ends the set there.
std::vector<Line> readSet(const std::string& path, size_t limit) {
  std::vector<Line> out;
  std::ifstream in(path);
  if (!in) std::fprintf(stderr, "cannot open %s\n", path.c_str());
  const std::regex move(R"([A-H][1-8]:([+-]?\d+))");
  int lineNumber = 0;
  for (std::string text; out.size() < limit && std::getline(in, text);) {
    ++lineNumber;
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::string error;
    auto board = parseBoardText(text, &error);
    if (!board) {
      std::fprintf(stderr, "%s: line %d: %s\n", path.c_str(), lineNumber, error.c_str());
      break;
    }
    Line line{*board, -100};
    const size_t annotations = std::min<size_t>(text.size(), 66);
    for (std::sregex_iterator
             it(text.begin() + static_cast<std::ptrdiff_t>(annotations), text.end(), move),
         end;
         it != end; ++it) {
      line.published = std::max(line.published, std::stoi((*it)[1]));
    }
    out.push_back(line);
  }
  return out;
}

// The side to move's discs and the opponent's as bitboards.
void bitboardsOf(const GameBoard& b, uint64_t& own, uint64_t& opp) {
  own = 0;
  opp = 0;
  for (int s = 0; s < 64; ++s) {
    if (b[s] == b.sideToMove()) own |= uint64_t{1} << s;
    else if (b[s] != kEmpty) opp |= uint64_t{1} << s;
  }
}

struct Totals {
  uint64_t nodes = 0;
  int64_t ms = 0;
  int wrong = 0;
};

Totals runSet(const char* name, int firstNumber, const std::vector<Line>& lines, int sizeIndex,
              int threads, int model, bool selective, bool exact) {
  if (exact) {
    ExactSolver solver(sizeIndex);
    if (model == kEvalModelPhased) solver.setModel(phasedModel());
    Totals t;
    std::printf("%s (exact solver)\n%-4s %-4s %6s %6s %14s %9s %12s\n", name, "#", "move", "score",
                "publ", "nodes", "ms", "nodes/s");
    for (size_t i = 0; i < lines.size(); ++i) {
      uint64_t own;
      uint64_t opp;
      bitboardsOf(lines[i].board, own, opp);
      solver.clearTable();
      solver.resetNodes();
      const auto start = std::chrono::steady_clock::now();
      const ExactSolver::Result r = solver.solve(own, opp);
      const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
      const uint64_t nodes = solver.nodes();
      t.nodes += nodes;
      t.ms += ms;
      if (r.score != lines[i].published) ++t.wrong;
      std::printf("%-4d %-4s %+6d %+6d %14llu %9lld %12.0f%s\n", firstNumber + static_cast<int>(i),
                  r.move < 0 ? "pass" : squareName(r.move).c_str(), r.score, lines[i].published,
                  static_cast<unsigned long long>(nodes), static_cast<long long>(ms),
                  ms > 0 ? static_cast<double>(nodes) * 1000.0 / static_cast<double>(ms) : 0.0,
                  r.score == lines[i].published ? "" : "  WRONG");
      std::fflush(stdout);
    }
    std::printf("total %s: %llu nodes, %lld ms, %.0f nodes/s, %d wrong\n\n", name,
                static_cast<unsigned long long>(t.nodes), static_cast<long long>(t.ms),
                t.ms > 0 ? static_cast<double>(t.nodes) * 1000.0 / static_cast<double>(t.ms) : 0.0,
                t.wrong);
    return t;
  }
  auto ctx = std::make_unique<EngineContext>();
  ctx->table.allocateTable(sizeIndex);
  auto game = std::make_unique<CurrentGame>();
  game->thinkKind.store(ThinkKind::SolvePerfect);
  SearchHost host;
  applyLevel(host.settings, 59);
  host.game = game.get();
  host.searchThreads = threads;
  host.evalModel = model;
  host.selective = selective;
  Totals t;
  std::printf("%s\n%-4s %-4s %6s %6s %14s %9s %12s\n", name, "#", "move", "score", "publ", "nodes",
              "ms", "nodes/s");
  for (size_t i = 0; i < lines.size(); ++i) {
    const GameBoard& b = lines[i].board;
    const auto start = std::chrono::steady_clock::now();
    const ComputerMoveResult r = computerMove(*ctx, host, b.sideToMove(), b, 0);
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
    const int margin = (b.sideToMove() == kWhite ? r.score : -r.score) / 3;
    const uint64_t nodes = ctx->search.nodeCount + ctx->helperNodeCount;
    t.nodes += nodes;
    t.ms += ms;
    if (margin != lines[i].published) ++t.wrong;
    std::printf("%-4d %-4s %+6d %+6d %14llu %9lld %12.0f%s\n", firstNumber + static_cast<int>(i),
                squareName(r.move).c_str(), margin, lines[i].published,
                static_cast<unsigned long long>(nodes), static_cast<long long>(ms),
                ms > 0 ? static_cast<double>(nodes) * 1000.0 / static_cast<double>(ms) : 0.0,
                margin == lines[i].published ? "" : "  WRONG");
    std::fflush(stdout);
  }
  std::printf("total %s: %llu nodes, %lld ms, %.0f nodes/s, %d wrong\n\n", name,
              static_cast<unsigned long long>(t.nodes), static_cast<long long>(t.ms),
              t.ms > 0 ? static_cast<double>(t.nodes) * 1000.0 / static_cast<double>(t.ms) : 0.0,
              t.wrong);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  std::string set = "all";
  std::string weights = "archive";
  std::string evalChoice;
  bool selective = true;
  int threads = 1;
  int sizeIndex = 5;  // 128 MB
  std::string dir = defaultPositionsDir();
  bool exact = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--set" && i + 1 < argc) {
      set = argv[++i];
    } else if (a == "--weights" && i + 1 < argc) {
      weights = argv[++i];
    } else if (a == "--eval" && i + 1 < argc) {
      evalChoice = argv[++i];
    } else if (a == "--selective" && i + 1 < argc) {
      if (!vantel::bench::parseSelective(argv[++i], selective)) return 2;
    } else if (a == "--positions" && i + 1 < argc) {
      dir = argv[++i];
    } else if (a == "--threads" && i + 1 < argc) {
      threads = std::atoi(argv[++i]);
    } else if (a == "--solver" && i + 1 < argc) {
      const std::string v = argv[++i];
      if (v != "search" && v != "exact") {
        std::fprintf(stderr, "--solver takes search or exact\n");
        return 2;
      }
      exact = v == "exact";
    } else if (a == "--tt" && i + 1 < argc) {
      sizeIndex = std::atoi(argv[++i]);
    } else {
      std::fprintf(
          stderr,
          "usage: bench-solve [--set ffo40|ffo45|fforum|all] [--tt K] [--threads N] "
          "[--weights archive|zero|flat|spread] [--eval classic|phased] [--selective on|off] "
          "[--positions DIR] [--solver search|exact]\n");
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
  std::printf("weights: %s; table size index %d; threads %d\n", weightsName.c_str(), sizeIndex,
              threads);
  std::printf("evaluation: %s, %s, %.1f ns per evaluation\n\n", vantel::bench::evalModelName(model),
              exact ? "exact solver" : vantel::bench::searchWidthName(model, selective),
              vantel::bench::bestNsPerEvaluation(model));
  int wrong = 0;
  // A position missing from its file counts as wrong.
  auto solveSet = [&](const char* name, int firstNumber, const std::string& file, size_t count,
                      size_t skip = 0) {
    std::vector<Line> lines = readSet(dir + "/" + file, skip + count);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(skip, lines.size())));
    wrong += static_cast<int>(count - lines.size());
    wrong +=
        runSet(name, firstNumber, lines, exact ? 20 : sizeIndex, threads, model, selective, exact)
            .wrong;
  };
  if (set == "ffo40" || set == "all") solveSet("FFO #40-#44", 40, "fforum-40-59.obf", 5);
  if (set == "ffo45" || set == "all") solveSet("FFO #45-#49", 45, "fforum-40-59.obf", 5, 5);
  if (set == "fforum" || set == "all") solveSet("fforum-1-19", 1, "fforum-1-19.obf", 19);
  return wrong == 0 ? 0 : 1;
}
