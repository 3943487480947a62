// vantel-train: the weight-training pipeline's steps.
//   gen       self-play games -> labelled positions
//   fit       least-squares fit of stages 0..3 -> coefficient image (+ archive)
//   accuracy  the program's byte-quantised evaluation against the labels
//   wthor-labels  labelled positions of expert games (WTHOR files)
//   book, expert-book, book-follow, expert-lines, openings  opening data
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "engine/board/position.h"
#include "engine/book/openings.h"
#include "engine/engine.h"
#include "engine/eval/evaluate.h"
#include "engine/eval/pattern_tables.h"
#include "engine/eval/pattern_weights.h"
#include "engine/eval/weight_archive.h"
#include "engine/eval/weight_archive_writer.h"
#include "engine/board/bitboard_moves.h"
#include "engine/search/probcut.h"
#include "tools/train/expert_book.h"
#include "tools/train/expert_games.h"
#include "tools/train/fit.h"
#include "tools/train/opening_tools.h"
#include "tools/train/phased_fit.h"
#include "tools/train/probcut_fit.h"
#include "tools/train/selfplay.h"

using namespace vantel;
using namespace vantel::train;

namespace {

// Runs one step of the training pipeline per call, chosen by the first argument. main parses the
// remaining arguments into Args and hands them to a run function, which checks its options, sets
// up the engine's evaluation, reads records or expert games, and writes its result. Commands that
// use the evaluation must load it before they search or evaluate, because the weights and the
// phased model are global engine state. The exit code is 0 on success, 1 when loading, reading or
// writing fails, and 2 after this usage text.
int usage() {
  std::fprintf(
      stderr,
      "usage:\n"
      "  vantel-train gen --out FILE [--games N] [--seed S] [--weights FILE.pwa]\n"
      "                   [--engine main|greedy] [--depth D] [--solve-empties E]\n"
      "                   [--random-min A] [--random-max B] [--jobs N] [--first G]\n"
      "  vantel-train fit --image OUT.dat [--pwa OUT.pwa] [--iterations N] [--lambda L]\n"
      "                   [--holdout K] [--heldout FILE[,FILE...]] [--unbounded]\n"
      "                   [--bound-passes N] [--every K] DATA...\n"
      "  vantel-train phased-fit --out FILE.vpe [--phase-width W] [--features MASK]\n"
      "                   [--lambda L] [--iterations N] [--neighbours W0,W1,...]\n"
      "                   [--exact-weight K] [--holdout K] [--heldout FILE[,FILE...]]\n"
      "                   [--every K] [--jobs N] DATA...\n"
      "  vantel-train accuracy (--weights FILE.pwa | --model FILE.vpe) [--exact-only] [--holdout K]\n"
      "                   [--empties E[,E...]] DATA...\n"
      "  vantel-train wthor-labels --wthor DIR --years Y[-Y][,...] --out FILE\n"
      "                   [--solve-empties E] [--solve-at E[,E...]] [--solver engine|fast|tool] [--model FILE.vpe]\n"
      "                   [--min-discs N] [--every K]\n"
      "                   [--first G] [--count N] [--jobs N] [--weights FILE.pwa]\n"
      "  vantel-train fit-probcut --wthor DIR --years Y[-Y][,...] --model FILE.vpe --out FILE.mpc\n"
      "                   [--every K] [--max-depth D] [--endgame-max E] [--jobs N]\n"
      "  vantel-train book --out bookn3.vtl [--weights FILE.pwa] [--model FILE.vpe] [--depth D]\n"
      "                    [--margin DISCS]\n"
      "                    [--max-moves N] [--max-entries N] [--max-seconds S]\n"
      "  vantel-train openings --out outBoards.txt [--weights FILE.pwa] [--model FILE.vpe] [--count N]\n"
      "                    [--depth D] [--balance DISCS] [--seed S]\n"
      "  vantel-train expert-book --wthor DIR --years Y --out bookn3.vtl [--weights FILE.pwa]\n"
      "                    [--model FILE.vpe]\n"
      "                    [--depth D] [--margin DISCS] [--max-entries N] [--max-moves N]\n"
      "                    [--min-games N] [--min-leaf-moves N] [--game-weight K]\n"
      "  vantel-train book-follow --book FILE --wthor DIR --years Y\n"
      "  vantel-train expert-lines --wthor DIR --years Y [--moves N] [--count K]\n"
      "                    [--openings openings.txt]\n");
  return 2;
}

// Command-line arguments split into options with a value, bare flags and data files. Option names
// are not checked, so a misspelt one is stored and has no effect; when an option is repeated, the
// last value wins.
struct Args {
  std::map<std::string, std::string> options;
  std::set<std::string> flags;
  std::vector<std::string> files;
  bool parse(int argc, char** argv, int first) {
    for (int i = first; i < argc; ++i) {
      std::string a = argv[i];
      if (a.rfind("--", 0) == 0) {
        // These two take no value. A new flag has to be added here, or it would swallow the
        // argument that follows it.
        if (a == "--exact-only" || a == "--unbounded") {
          flags.insert(a);
          continue;
        }
        if (i + 1 >= argc) return false;
        // The next argument is taken as the value whatever it looks like, so negative numbers
        // work. An option at the very end has no value and fails the parse.
        options[a] = argv[++i];
      } else {
        files.push_back(a);
      }
    }
    return true;
  }
  std::string get(const std::string& key, const std::string& fallback = {}) const {
    auto it = options.find(key);
    return it == options.end() ? fallback : it->second;
  }
  // The fallback applies only when the option is absent. Text that is not a number reads as 0, and
  // anything after the leading digits is ignored, so \"2.5\" gives 2.
  long number(const std::string& key, long fallback) const {
    auto it = options.find(key);
    return it == options.end() ? fallback : std::strtol(it->second.c_str(), nullptr, 10);
  }
};

// Initialises the engine with no book, weights or model path, then loads the given archive on top.
// An empty path stops after the initialisation and always succeeds.
bool loadWeights(const std::string& path) {
  EngineInitOptions init;
  init.bookPath = "";
  init.weightsPath = "";
  init.phasedModelPath.clear();
  initEngine(init);
  if (path.empty()) return true;
  if (loadPatternWeights(path) != 1) {
    std::fprintf(stderr, "vantel-train: cannot load weights from %s\n", path.c_str());
    return false;
  }
  // Stages 4 to 6 are averages of the loaded stages, so they must be recomputed after the load or
  // they would still reflect the previous weights.
  averageDerivedStages();
  return true;
}

// The classic weights of --weights and, with --model FILE.vpe, the phased
// model, which the searches of the book and opening commands then use.
bool loadEvaluation(const Args& args) {
  // This goes first because it initialises the engine; the phased model is put in place
  // afterwards.
  if (!loadWeights(args.get("--weights"))) return false;
  const std::string model = args.get("--model");
  if (model.empty()) {
    // Without --model both the model and the search setting are put back to classic, so the
    // outcome does not depend on earlier state.
    setPhasedModel(nullptr);
    setSearchEvalModel(kEvalModelClassic);
    return true;
  }
  if (std::string error; !loadPhasedSearchModel(model, error)) {
    std::fprintf(stderr, "vantel-train: %s\n", error.c_str());
    return false;
  }
  setSearchEvalModel(kEvalModelPhased);
  return true;
}

// Plays self-play games and adds their labelled positions to the output file. The file is not
// removed first, so a second run to the same path does not start it afresh.
int runGen(const Args& args) {
  std::string out = args.get("--out");
  if (out.empty()) return usage();
  if (!loadWeights(args.get("--weights"))) return 1;
  SelfPlayOptions options;
  options.searchDepth = static_cast<int>(args.number("--depth", 4));
  options.solveEmpties = static_cast<int>(args.number("--solve-empties", 16));
  options.randomMovesMin = static_cast<int>(args.number("--random-min", 6));
  options.randomMovesMax = static_cast<int>(args.number("--random-max", 18));
  long games = args.number("--games", 1000);
  uint64_t seed = static_cast<uint64_t>(args.number("--seed", 1));
  std::string engine = args.get("--engine", "main");
  if (engine != "main" && engine != "greedy") return usage();
  options.engineKind = engine == "greedy" ? kEngineGreedy : kEngineVantel;
  const long jobs = args.number("--jobs", 2);
  if (games < 0 || jobs < 1 || jobs > 64) return usage();
  auto start = std::chrono::steady_clock::now();
  // Games are played in slices of 100, each slice spread over the jobs and
  // written in game order before the next one starts.
  // Games first .. first + games - 1 of the series: ranges of one series
  // played apart (on several machines) add up to the whole series.
  const long first = args.number("--first", 0);
  if (first < 0) return usage();
  // With --games 250 the slices hold 100, 100 and 50 games. Each slice is written before the next
  // one is played, so a run that stops early keeps its finished slices.
  for (long g = 0; g < games; g += 100) {
    const long n = std::min<long>(100, games - g);
    std::vector<TrainRecord> batch;
    // Games are numbered from --first, not from 0, so --first 1000 --games 500 covers games 1000
    // to 1499 of the series with the same seed.
    playTrainingGames(options, seed, first + g, n, static_cast<int>(jobs), batch);
    if (!appendRecords(out, batch)) {
      std::fprintf(stderr, "vantel-train: cannot write %s\n", out.c_str());
      return 1;
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "%ld games, %.1f s\n", g + n, s);
  }
  return 0;
}

// The choice depends on the game id alone, so the positions of one game stay on the same side and
// near-identical neighbours cannot leak from training into the test. The multiplication scatters
// consecutive ids. With holdout 20, game 1 gives 20737779, which leaves 19, so it is trained on;
// game 0 is always held out. A holdout of 0 selects nothing.
bool isHoldout(const TrainRecord& r, long holdout) {
  return holdout > 0 && (r.gameId * 2654435761u >> 7) % static_cast<uint32_t>(holdout) == 0;
}

// One game in `every`, by game number (every game when `every` is 1).
bool inEveryKth(const TrainRecord& r, long every) {
  // The shift differs from the one in isHoldout on purpose of the two choices being combined: with
  // equal shifts and equal divisors, the games kept here would be exactly the held-out ones and
  // none would remain for training.
  return every <= 1 || (r.gameId * 2654435761u >> 9) % static_cast<uint32_t>(every) == 0;
}

// The items of a comma-separated list.
std::vector<std::string> commaList(const std::string& list) {
  std::vector<std::string> items;
  // An empty list gives no items and a trailing comma adds none, but two commas in a row produce
  // an empty item.
  for (size_t pos = 0; pos < list.size();) {
    size_t end = list.find(',', pos);
    if (end == std::string::npos) end = list.size();
    items.push_back(list.substr(pos, end - pos));
    pos = end + 1;
  }
  return items;
}

// Reads every record of the comma-separated `list` into `out`.
bool readRecordList(const std::string& list, std::vector<TrainRecord>& out) {
  // An empty list succeeds without reading, so callers can pass an option that was not given.
  // After a failure, `out` still holds what the earlier files supplied.
  for (const std::string& path : commaList(list))
    if (std::string error; !readRecords(path, out, &error)) {
      std::fprintf(stderr, "vantel-train: %s\n", error.c_str());
      return false;
    }
  return true;
}

// Fits the classic tables and writes them as a coefficient image, optionally also as an archive.
// The records become sparse rows in a training and a test matrix, and just the training one
// reaches the solver.
int runFit(const Args& args) {
  std::string imagePath = args.get("--image");
  if (imagePath.empty() || args.files.empty()) return usage();
  // Called for the engine initialisation; with an empty path the result is always true, so it is
  // not tested.
  loadWeights("");
  std::vector<TrainRecord> records;
  for (const std::string& f : args.files)
    if (std::string error; !readRecords(f, records, &error)) {
      std::fprintf(stderr, "vantel-train: %s\n", error.c_str());
      return 1;
    }
  long holdout = args.number("--holdout", 20);
  ParameterSpace space;
  DesignMatrix train, test;
  // --every K fits the positions of one game in K (by game number), for a
  // quicker fit on a large set.
  const long every = args.number("--every", 1);
  if (every < 1) return usage();
  // Thinning comes before the split, so --every reduces the held-out games as well as the training
  // games. Files given with --heldout go straight to the test matrix and are not thinned.
  for (const TrainRecord& r : records) {
    if (!inEveryKth(r, every)) continue;
    addRecord(space, r, isHoldout(r, holdout) ? test : train);
  }
  // Held-out files (whole years of expert games) are measured, never fitted.
  std::vector<TrainRecord> held;
  if (!readRecordList(args.get("--heldout"), held)) return 1;
  for (const TrainRecord& r : held) addRecord(space, r, test);
  std::fprintf(stderr, "%zu training and %zu held-out positions, %u parameters\n", train.rows(),
               test.rows(), space.parameterCount());
  FitOptions options;
  options.iterations = static_cast<int>(args.number("--iterations", 200));
  options.lambda = std::strtod(args.get("--lambda", "3").c_str(), nullptr);
  // Unless --unbounded is given, the fit respects what a byte can hold. Otherwise large weights
  // are cut only when quantise clamps them.
  if (!args.flags.count("--unbounded")) options.bounds = space.bounds();
  options.boundPasses = static_cast<int>(args.number("--bound-passes", options.boundPasses));
  if (options.iterations < 1 || options.boundPasses < 0) return usage();
  std::vector<float> params = fitParameters(space, train, options);
  // These errors belong to the float parameters before rounding to bytes; the accuracy command
  // measures the quantised weights. With no held-out rows the second figure is 0.
  std::fprintf(stderr, "rms error: training %.3f discs, held out %.3f discs\n",
               rmsErrorDiscs(train, params), rmsErrorDiscs(test, params));
  std::vector<uint8_t> image = space.quantise(params);
  std::string error;
  if (!writeFileAtomically(
          imagePath, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()),
          &error)) {
    std::fprintf(stderr, "vantel-train: %s\n", error.c_str());
    return 1;
  }
  // The image is already on disk at this point, so a failure while packing or writing the archive
  // leaves it in place.
  std::string pwa = args.get("--pwa");
  if (!pwa.empty()) {
    auto archive = packCoefficientImage(image, &error);
    if (!archive ||
        !writeFileAtomically(
            pwa, std::string_view(reinterpret_cast<const char*>(archive->data()), archive->size()),
            &error)) {
      std::fprintf(stderr, "vantel-train: cannot pack %s: %s\n", pwa.c_str(), error.c_str());
      return 1;
    }
  }
  return 0;
}

// Held-out errors per band of empties, as a table.
void printPhasedErrors(const PhasedModel& model, const std::vector<TrainRecord>& records) {
  const std::vector<EmptiesError> errors = phasedErrors(model, records);
  std::printf("| empties | positions | mean abs error (discs) | sign agrees |\n|---|---|---|---|\n");
  // The bands are 0-5, 6-11 and so on up to 54-59, with 60 alone in the last one. Sums and counts
  // are added before dividing, so a band's mean is weighted by its positions.
  for (int lo = 0; lo <= 60; lo += 6) {
    EmptiesError band;
    for (int e = lo; e <= std::min(60, lo + 5); ++e) {
      band.count += errors[static_cast<size_t>(e)].count;
      band.absSum += errors[static_cast<size_t>(e)].absSum;
      band.signAgree += errors[static_cast<size_t>(e)].signAgree;
    }
    if (band.count > 0)
      std::printf("| %d-%d | %ld | %.2f | %.1f%% |\n", lo, std::min(60, lo + 5), band.count,
                  band.absSum / static_cast<double>(band.count),
                  100.0 * static_cast<double>(band.signAgree) / static_cast<double>(band.count));
  }
  // These rows repeat single counts that are already inside the bands above, so the table's
  // position column must not be summed.
  for (int e : {12, 20, 24, 30, 36}) {
    const EmptiesError& x = errors[static_cast<size_t>(e)];
    if (x.count > 0)
      std::printf("| %d | %ld | %.2f | %.1f%% |\n", e, x.count, x.absSum / static_cast<double>(x.count),
                  100.0 * static_cast<double>(x.signAgree) / static_cast<double>(x.count));
  }
}

// Fits the phased model, writes it, and then prints its errors on the held-out positions if there
// are some. The weights are saved before the measurement.
int runPhasedFit(const Args& args) {
  const std::string out = args.get("--out");
  if (out.empty() || args.files.empty()) return usage();
  PhasedFitOptions options;
  options.phaseWidth = static_cast<int>(args.number("--phase-width", 1));
  options.features = static_cast<uint32_t>(args.number("--features", kPhasedAllFeatures));
  options.lambda = std::strtod(args.get("--lambda", "10").c_str(), nullptr);
  options.iterations = static_cast<int>(args.number("--iterations", 60));
  options.exactWeight = std::strtod(args.get("--exact-weight", "1").c_str(), nullptr);
  options.threads = static_cast<int>(args.number("--jobs", 2));
  const std::string neighbours = args.get("--neighbours");
  if (!neighbours.empty()) {
    // A given list replaces the default neighbour weights entirely; it is not merged with them.
    options.neighbourWeights.clear();
    for (const std::string& w : commaList(neighbours))
      options.neighbourWeights.push_back(std::strtod(w.c_str(), nullptr));
  }
  // The width can reach 61 because empties run from 0 to 60. Feature bits outside the known mask
  // are refused, not ignored.
  if (options.phaseWidth < 1 || options.phaseWidth > 61 || (options.features & ~kPhasedAllFeatures) ||
      options.iterations < 1 || options.threads < 1 || options.neighbourWeights.empty() ||
      options.lambda < 0)
    return usage();
  const long holdout = args.number("--holdout", 0);
  loadWeights("");
  std::vector<TrainRecord> records, held;
  for (const std::string& f : args.files)
    if (std::string error; !readRecords(f, records, &error)) {
      std::fprintf(stderr, "vantel-train: %s\n", error.c_str());
      return 1;
    }
  // --every K fits one game in K, chosen as the classic fit chooses them
  // (for a learning curve).
  const long every = args.number("--every", 1);
  if (every < 1) return usage();
  // The hold-out test comes first here, so --every thins the training games and leaves the
  // held-out set whole, unlike in runFit. The hold-out also defaults to 0 here, against 20 there.
  if (holdout > 0 || every > 1) {
    std::vector<TrainRecord> kept;
    for (const TrainRecord& r : records) {
      if (isHoldout(r, holdout))
        held.push_back(r);
      else if (inEveryKth(r, every))
        kept.push_back(r);
    }
    records.swap(kept);
  }
  if (!readRecordList(args.get("--heldout"), held)) return 1;
  const PhasedWeights weights = fitPhased(records, options);
  if (std::string error; !writePhasedWeights(out, weights, error)) {
    std::fprintf(stderr, "vantel-train: cannot write %s: %s\n", out.c_str(), error.c_str());
    return 1;
  }
  if (!held.empty()) printPhasedErrors(PhasedModel(weights), held);
  return 0;
}

// Compares the evaluation with the labels and prints the mean absolute error and sign agreement
// per bucket. With --model the phased evaluation is measured, otherwise the classic one.
int runAccuracy(const Args& args) {
  if (args.files.empty()) return usage();
  if (!loadEvaluation(args)) return 1;
  EvalContext context;
  if (!args.get("--model").empty()) context.evalModel = kEvalModelPhased;
  bool exactOnly = args.flags.count("--exact-only") > 0;
  long holdout = args.number("--holdout", 0);
  std::vector<TrainRecord> records;
  for (const std::string& f : args.files)
    if (std::string error; !readRecords(f, records, &error)) {
      std::fprintf(stderr, "vantel-train: %s\n", error.c_str());
      return 1;
    }
  struct Bucket {
    int lo, hi;
    double absSum = 0;
    long n = 0, signAgree = 0;
  };
  // The default buckets go by disc count and start at 20, so positions with fewer discs are
  // counted nowhere.
  std::vector<Bucket> buckets = {{20, 25}, {26, 32}, {33, 38}, {39, 45},
                                 {46, 51}, {52, 58}, {59, 64}};
  std::string emptiesList = args.get("--empties");
  if (!emptiesList.empty()) {
    // One bucket per number of empty squares asked for.
    buckets.clear();
    for (const std::string& item : commaList(emptiesList)) {
      long e = std::strtol(item.c_str(), nullptr, 10);
      if (e < 0 || e > 60) return usage();
      // A request for 24 empties becomes the disc range 40 to 40, so both kinds of bucket share
      // the test below.
      buckets.push_back({static_cast<int>(64 - e), static_cast<int>(64 - e)});
    }
  }
  for (const TrainRecord& r : records) {
    if (exactOnly && !r.exact) continue;
    // Here --holdout keeps the held-out games and drops the rest. It must equal the value used for
    // the fit, or games that were trained on would be measured as unseen.
    if (holdout > 0 && !isHoldout(r, holdout)) continue;
    const Position p = positionOfRecord(r);
    // 0.3125 is 1 / 3.2 and turns evaluation points into discs: 16 points are 5 discs.
    double discs = evaluate(p, context) * 0.3125;
    for (Bucket& b : buckets)
      if (p.discs >= b.lo && p.discs <= b.hi) {
        b.absSum += std::fabs(discs - r.margin);
        b.n += 1;
        // Anything within half a disc of zero counts as a draw. An evaluation of 0.4 agrees with a
        // margin of 0 but not with a margin of 2.
        int s1 = discs > 0.5 ? 1 : discs < -0.5 ? -1 : 0;
        int s2 = r.margin > 0 ? 1 : r.margin < 0 ? -1 : 0;
        if (s1 == s2) b.signAgree += 1;
      }
  }
  const bool byEmpties = !emptiesList.empty();
  std::printf("| %s | positions | mean abs error (discs) | sign agrees |\n|---|---|---|---|\n",
              byEmpties ? "empties" : "discs");
  for (const Bucket& b : buckets) {
    const std::string band =
        byEmpties ? std::to_string(64 - b.lo) : std::to_string(b.lo) + "-" + std::to_string(b.hi);
    // An empty bucket prints dashes, which also avoids dividing by zero.
    if (b.n == 0) {
      std::printf("| %s | 0 | - | - |\n", band.c_str());
      continue;
    }
    std::printf("| %s | %ld | %.2f | %.1f%% |\n", band.c_str(), b.n, b.absSum / b.n,
                100.0 * b.signAgree / b.n);
  }
  return 0;
}

// Builds an opening book with the engine's own searches. Depth and the size limits fall back to
// the defaults in BookBuildOptions, while margin and time have theirs here; --max-seconds is read
// as a whole number.
int runBook(const Args& args) {
  std::string out = args.get("--out");
  if (out.empty()) return usage();
  if (!loadEvaluation(args)) return 1;
  BookBuildOptions o;
  o.depth = static_cast<int>(args.number("--depth", o.depth));
  o.margin = std::strtod(args.get("--margin", "2").c_str(), nullptr);
  o.maxMoves = static_cast<int>(args.number("--max-moves", o.maxMoves));
  o.maxEntries = static_cast<int>(args.number("--max-entries", o.maxEntries));
  o.maxSeconds = static_cast<double>(args.number("--max-seconds", 3600));
  return buildOpeningBook(o, out) ? 0 : 1;
}

// Builds the list of opening boards. As in runBook, the evaluation has to be loaded first because
// the searches use it, and the exit code follows the builder's result.
int runOpenings(const Args& args) {
  std::string out = args.get("--out");
  if (out.empty()) return usage();
  if (!loadEvaluation(args)) return 1;
  OpeningListOptions o;
  o.count = static_cast<int>(args.number("--count", o.count));
  o.depth = static_cast<int>(args.number("--depth", o.depth));
  o.balance = std::strtod(args.get("--balance", "3").c_str(), nullptr);
  o.seed = static_cast<uint64_t>(args.number("--seed", 1));
  return buildOpeningList(o, out) ? 0 : 1;
}

// Returns false only for a missing directory or an unreadable year list, which callers answer with
// the usage text. A failure while reading the files ends the program here with code 1, so callers
// need not tell the two cases apart.
bool readGames(const Args& args, std::vector<ExpertGame>& games) {
  const std::string dir = args.get("--wthor");
  YearSet years;
  if (dir.empty() || !YearSet::parse(args.get("--years"), years)) return false;
  std::string error;
  if (!readExpertGames(dir, years, games, error)) {
    std::fprintf(stderr, "vantel-train: %s\n", error.c_str());
    std::exit(1);
  }
  std::fprintf(stderr, "%zu expert games\n", games.size());
  return true;
}

// Labels the positions of expert games in slices and writes them to a fresh file. Option checks
// come before the old output is removed, so a rejected command line leaves it untouched.
int runWthorLabels(const Args& args) {
  const std::string out = args.get("--out");
  std::vector<ExpertGame> games;
  if (out.empty() || !readGames(args, games)) return usage();
  // The weights (and with --model the phased model, for the fast solver)
  // only order the solvers' moves; the labels are exact.
  if (!loadEvaluation(args)) return 1;
  ExpertLabelOptions o;
  o.solveEmpties = static_cast<int>(args.number("--solve-empties", o.solveEmpties));
  o.minDiscs = static_cast<int>(args.number("--min-discs", o.minDiscs));
  const std::string solver = args.get("--solver", "engine");
  if (solver == "engine") {
    o.solver = ExpertLabelOptions::Solver::Engine;
  } else if (solver == "fast") {
    o.solver = ExpertLabelOptions::Solver::Fast;
  } else if (solver == "tool") {
    o.solver = ExpertLabelOptions::Solver::Tool;
  } else {
    return usage();
  }
  const std::string solveAt = args.get("--solve-at");
  // These extra counts may go up to 30, while --solve-empties stops at 24: a single count adds at
  // most a few solves per game, whereas the threshold applies to every position below it.
  for (const std::string& item : commaList(solveAt)) {
    const long e = std::strtol(item.c_str(), nullptr, 10);
    if (e < 1 || e > 30) return usage();
    o.solveAt.push_back(static_cast<int>(e));
  }
  // Every K-th game only (a sample for measurements that would take too long).
  const long every = args.number("--every", 1);
  if (every < 1) return usage();
  if (every > 1) {
    std::vector<ExpertGame> sample;
    // The sample is taken by place in the list: with --every 3 it holds games 0, 3, 6 and so on.
    // --first and --count below then index the sample, not the full list.
    for (size_t g = 0; g < games.size(); g += static_cast<size_t>(every))
      sample.push_back(games[g]);
    games.swap(sample);
  }
  const long first = args.number("--first", 0);
  const long count = args.number("--count", static_cast<long>(games.size()));
  const long jobs = args.number("--jobs", 2);
  if (o.solveEmpties < 0 || o.solveEmpties > 24 || first < 0 || count < 0 || jobs < 1 || jobs > 64)
    return usage();
  // The slices are appended one after another, so records of an earlier run would otherwise stay
  // in front of the new ones.
  std::remove(out.c_str());
  auto start = std::chrono::steady_clock::now();
  // The end is cut to the number of games, so a count that is too large is harmless. A --first
  // past the end labels nothing and leaves no output file.
  const long last = std::min<long>(first + count, static_cast<long>(games.size()));
  long positions = 0;
  for (long g = first; g < last; g += 200) {
    std::vector<TrainRecord> batch;
    labelExpertGames(games, o, g, std::min<long>(200, last - g), static_cast<int>(jobs), batch);
    if (!appendRecords(out, batch)) {
      std::fprintf(stderr, "vantel-train: cannot write %s\n", out.c_str());
      return 1;
    }
    positions += static_cast<long>(batch.size());
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "%ld games, %ld positions, %.1f s\n",
                 std::min<long>(g + 200, last) - first, positions, s);
  }
  return 0;
}

// The Multi-ProbCut errors of the phased model, fitted on positions of
// expert games the model was not trained on: every K-th game gives one
// midgame position (24..52 empties, in turn) and one near the end (12..20).
int runFitProbCut(const Args& args) {
  const std::string out = args.get("--out");
  std::vector<ExpertGame> games;
  if (out.empty() || args.get("--model").empty() || !readGames(args, games)) return usage();
  if (!loadEvaluation(args)) return 1;
  train::ProbCutFitOptions o;
  o.maxDepth = static_cast<int>(args.number("--max-depth", o.maxDepth));
  o.endgameMax = static_cast<int>(args.number("--endgame-max", o.endgameMax));
  o.jobs = static_cast<int>(args.number("--jobs", 2));
  const long every = args.number("--every", 50);
  if (every < 1 || o.maxDepth < 3 || o.maxDepth > 20 || o.endgameMax < 8 || o.endgameMax > 26 ||
      o.jobs < 1 || o.jobs > 64)
    return usage();
  std::vector<train::ProbCutPosition> positions;
  constexpr int kMidgameEmpties[] = {24, 28, 32, 36, 40, 44, 48, 52};
  constexpr int kEndgameEmpties[] = {12, 14, 16, 18, 20};
  // Counts the sampled games. Since 8 and 5 share no factor, the pairs of targets repeat only
  // after 40 samples, so each midgame count meets each endgame count.
  size_t turn = 0;
  for (size_t g = 0; g < games.size(); g += static_cast<size_t>(every), ++turn) {
    const int targets[2] = {kMidgameEmpties[turn % 8], kEndgameEmpties[turn % 5]};
    uint64_t own = 0x0000000810000000ULL;  // Black to move: d5 and e4
    uint64_t opp = 0x0000001008000000ULL;
    int empties = 60;
    // The midgame target (24 or more) precedes the endgame target (20 or fewer), so the second
    // replay continues from the board where the first stopped.
    for (int target : targets) {
      // Passes are not stored in the moves, so each move fills one square and 60 - empties is the
      // index of the next move. At 24 empties the replay resumes at move 36.
      for (size_t k = static_cast<size_t>(60 - empties); k < games[g].moves.size() && empties > target; ++k) {
        if (bits::movesOf(own, opp) == 0) std::swap(own, opp);  // a pass
        const int sq = games[g].moves[k];
        const uint64_t f = bits::flipsIfLegal(own, opp, sq);
        if (f == 0) break;  // a damaged record: stop replaying it
        // The mover gains the flipped discs and the new one, the opponent loses the flipped ones,
        // and then the two boards change roles so that `own` is again the side to play.
        const uint64_t mover = own | f | (uint64_t{1} << sq);
        own = opp ^ f;
        opp = mover;
        --empties;
      }
      // A game that ended early or stopped at a bad move has not reached the target and
      // contributes no position for it.
      if (empties == target) positions.push_back({own, opp});
    }
  }
  std::fprintf(stderr, "%zu positions\n", positions.size());
  const std::vector<train::ProbCutSample> samples = train::probCutSamples(positions, o);
  const train::ProbCutFit fit = train::fitProbCut(samples);
  // The readable table goes to stderr, while stdout carries the same text that is written to the
  // file, so the output can be redirected cleanly.
  std::fputs(fit.table.c_str(), stderr);
  const std::string text = formatProbCutErrors(fit.errors);
  std::fputs(text.c_str(), stdout);
  if (std::string error; !writeFileAtomically(out, text, &error)) {
    std::fprintf(stderr, "vantel-train: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// Builds a book from the lines of the expert games and saves it. Ranges are checked before the
// searches start, and maxEntries may not exceed the book's fixed capacity.
int runExpertBook(const Args& args) {
  const std::string out = args.get("--out");
  std::vector<ExpertGame> games;
  if (out.empty() || !readGames(args, games)) return usage();
  if (!loadEvaluation(args)) return 1;
  ExpertBookOptions o;
  o.depth = static_cast<int>(args.number("--depth", o.depth));
  o.margin = std::strtod(args.get("--margin", "4").c_str(), nullptr);
  o.maxEntries = static_cast<int>(args.number("--max-entries", o.maxEntries));
  o.maxMoves = static_cast<int>(args.number("--max-moves", o.maxMoves));
  o.minGames = static_cast<int>(args.number("--min-games", o.minGames));
  o.minLeafMoves = static_cast<int>(args.number("--min-leaf-moves", o.minLeafMoves));
  o.gameWeight = std::strtod(args.get("--game-weight", "20").c_str(), nullptr);
  if (o.depth < 1 || o.depth > 30 || o.maxEntries < 1 || o.maxEntries > kBookCapacity ||
      o.minGames < 1 || o.gameWeight <= 0)
    return usage();
  OpeningBook book;
  auto start = std::chrono::steady_clock::now();
  ExpertBookReport r = buildExpertBook(games, o, book);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr,
               "%d entries: %d from the games, %d carrying short lines on; %d moves pruned; "
               "%ld searches, %.0f s\n",
               r.entries, r.fromGames, r.extended, r.pruned, r.searches, s);
  return saveBook(book, out) ? 0 : 1;
}

// Measures how far a book follows the expert games and prints one line. It loads no evaluation,
// since the book is only compared with the games played. The share is a fraction, printed as a
// percentage.
int runBookFollow(const Args& args) {
  const std::string path = args.get("--book");
  std::vector<ExpertGame> games;
  if (path.empty() || !readGames(args, games)) return usage();
  OpeningBook book;
  if (!loadBook(book, path)) {
    std::fprintf(stderr, "vantel-train: cannot read %s\n", path.c_str());
    return 1;
  }
  BookFollow f = measureBookFollow(book, games);
  std::printf("entries %d games %ld mean-moves %.2f ten-or-more %.1f%%\n", book.count(), f.games,
              f.meanMoves, 100.0 * f.shareTenOrMore);
  return 0;
}

// Prints the most played opening lines for each length from 2 up to --moves. The upper limit is
// the longest line the opening names can hold.
int runExpertLines(const Args& args) {
  std::vector<ExpertGame> games;
  if (!readGames(args, games)) return usage();
  const int moves = static_cast<int>(args.number("--moves", 6));
  const int count = static_cast<int>(args.number("--count", 30));
  if (moves < 2 || moves > kOpeningMaxMoves || count < 1) return usage();
  OpeningNames names;
  const std::string openings = args.get("--openings");
  if (!openings.empty() && !loadOpenings(names, openings)) {
    std::fprintf(stderr, "vantel-train: cannot read %s\n", openings.c_str());
    return 1;
  }
  // For each length up to --moves, the most played lines with their games
  // and the name the program gives each.
  for (int length = 2; length <= moves; ++length) {
    for (const auto& [text, n] : mostPlayedLines(games, length, count)) {
      // The line is replayed from the initial board so that applyMove fills `list`, which
      // findOpening needs to look up the name.
      MoveList list;
      GameBoard board = initialBoard();
      // Each move takes two characters of the text, so a line of length 6 has 12. The square
      // number splits into column (sq % 8) and row (sq / 8).
      for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int sq = parseSquare(text.substr(i, 2));
        applyMove(sq % 8, sq / 8, board, &list);
      }
      // Without an openings file the lookup is skipped and the name is printed as a dash, the same
      // as for a line that has no name.
      const int index = openings.empty() ? kNoOpening : findOpening(names, list, length);
      std::printf("%d %ld %s %s\n", length, n, text.c_str(),
                  index == kNoOpening ? "-" : names.name(index).c_str());
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Archive messages go to stderr so that they do not mix with the tables and lines that commands
  // print on stdout.
  setArchiveReportStream(stderr);
  if (argc < 2) return usage();
  std::string cmd = argv[1];
  Args args;
  // Parsing starts after the command name at index 1. It fails only when the last option lacks its
  // value; the checks on particular options are left to each command.
  if (!args.parse(argc, argv, 2)) return usage();
  if (cmd == "gen") return runGen(args);
  if (cmd == "fit") return runFit(args);
  if (cmd == "accuracy") return runAccuracy(args);
  if (cmd == "phased-fit") return runPhasedFit(args);
  if (cmd == "book") return runBook(args);
  if (cmd == "openings") return runOpenings(args);
  if (cmd == "wthor-labels") return runWthorLabels(args);
  if (cmd == "expert-book") return runExpertBook(args);
  if (cmd == "fit-probcut") return runFitProbCut(args);
  if (cmd == "book-follow") return runBookFollow(args);
  if (cmd == "expert-lines") return runExpertLines(args);
  return usage();
}
