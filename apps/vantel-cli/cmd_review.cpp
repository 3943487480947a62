// vantel-cli review FILE [--game N] [--exact-from E] [--depth D]
// [--threads N] [--eval classic|phased] [--eval-file FILE.vpe]
// [--selective on|off]: reviews every move of a game (FILE a transcript
// ".txt", a GGF file or a WTHOR ".wtb" with its name files beside it; --game
// picks game N of a file of many, 1 by default). One tab-separated line per
// move played, passes left out:
//   NUMBER COLOUR MOVE PLAYED BEST_MOVE BEST LOSS KIND
// then "TOTAL black LOSS white LOSS". Values in discs from the mover's view;
// positions with at most E empty squares (20 by default) are solved exactly,
// earlier ones searched D plies deep. Progress goes to stderr. A file that
// can't be read, a missing game or an illegal move: a message, exit 1.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/vantel-cli/analysis_engine.h"
#include "apps/vantel-cli/cli.h"
#include "base/file_io.h"
#include "engine/analysis/game_review.h"
#include "engine/search/parallel_search.h"
#include "records/game_database.h"
#include "records/record_common.h"
#include "records/transcript.h"

namespace vantel::cli {
namespace {

// Turns one recorded game into a table of what each move cost. runReview parses the arguments,
// then readReviewedGame fills a ReviewedGame with a start board and moves that have passed a
// legality check, and that pair goes to reviewGame together with the engine's analyzer. The game
// is read before the engine is started, so a bad file is reported without that start-up. Rows are
// gathered in one string and written at the end, so an error on the way leaves no half table on
// stdout. The CliRegistration at the bottom ties runReview to its command name.
constexpr const char* kReviewName = "review";

// Accepts plain decimal digits, so a sign, a space or an empty text fails. The nine-digit cap
// keeps the sum at 999,999,999 or less, which fits a 32-bit long, before the range test runs. On
// failure value keeps what it held.
bool parseInt(const std::string& text, int low, int high, int& value) {
  if (text.empty() || text.size() > 9) return false;
  long v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + (ch - '0');
  }
  if (v < low || v > high) return false;
  value = static_cast<int>(v);
  return true;
}

// The path's letters are folded to lower case but ext is not, so ext must be given in lower case:
// "GAME.TXT" matches ".txt". A path no longer than ext fails, which keeps the index below from
// wrapping and turns away a file named just ".txt".
bool endsWith(const std::string& path, const char* ext) {
  const std::string e = ext;
  if (path.size() <= e.size()) return false;
  for (size_t i = 0; i < e.size(); ++i) {
    char c = path[path.size() - e.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != e[i]) return false;
  }
  return true;
}

// The default start board serves transcripts, for which readReviewedGame sets moves alone; a
// database game replaces both fields.
struct ReviewedGame {
  GameBoard start = initialBoard();
  std::vector<int> moves;
};

// Reads game `number` of the file; on failure `error` says why.
bool readReviewedGame(const std::string& path, int number, ReviewedGame& game, std::string& error) {
  if (endsWith(path, ".txt")) {
    std::string text;
    if (readFilePrefix(path, kTranscriptFileReadLimit, text) != FileReadStatus::Ok) {
      error = "cannot open " + path;
      return false;
    }
    const TranscriptReading reading = findTranscriptInFileText(text);
    if (!reading.found()) {
      error = "no transcript found in " + path;
      return false;
    }
    if (number != 1) {
      error = path + " holds one game; there is no game " + std::to_string(number);
      return false;
    }
    game.moves = recordedSquares(reading.moves);
  } else {
    const GameDatabase db = readGameDatabase(path);
    // found points into db, which dies at the end of this block, so start and moves are copied
    // into game before then. The scan doesn't stop at a match: if two games carry the same number,
    // the later one is taken.
    const DatabaseGame* found = nullptr;
    for (const DatabaseGame& g : db.games)
      if (g.number == number) found = &g;
    if (found == nullptr) {
      for (const std::string& e : db.errors) std::fprintf(stderr, "vantel-cli: %s\n", e.c_str());
      error = db.games.empty() && !db.errors.empty()
                  ? path + " holds no readable game"
                  : path + " has no game " + std::to_string(number);
      return false;
    }
    game.start = found->start;
    game.moves = found->moves;
  }
  if (game.moves.empty()) {
    error = path + ": game " + std::to_string(number) + " has no move";
    return false;
  }
  // Both kinds of source pass through this check; an empty text means that the moves can be played
  // from start.
  const std::string illegal = checkGameMoves(game.start, game.moves);
  if (!illegal.empty()) {
    error = path + ": game " + std::to_string(number) + ": " + illegal;
    return false;
  }
  return true;
}

std::string totalText(double loss) {
  const double rounded = roundToTenth(loss);
  return formatLoss(rounded, std::fabs(rounded - std::round(rounded)) < 1e-9);
}

int runReview(const std::vector<std::string>& args) {
  ReviewOptions options;
  int gameNumber = 1;
  int threads = defaultSearchThreads();
  std::string path;
  EvalModelOptions evalOptions;
  bool selective = true;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string optionError;
    const OptionParse eval = parseEvalModelOption(args, i, evalOptions, optionError);
    if (eval == OptionParse::Bad) return usageError(kReviewName, optionError);
    if (eval == OptionParse::Taken) continue;
    const OptionParse sel = parseSelectiveOption(args, i, selective, optionError);
    if (sel == OptionParse::Bad) return usageError(kReviewName, optionError);
    if (sel == OptionParse::Taken) continue;
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--game") {
      if (!hasValue || !parseInt(args[i + 1], 1, 100000000, gameNumber))
        return usageError(kReviewName, "--game takes a game number from 1 up");
      ++i;
    } else if (a == "--exact-from") {
      if (!hasValue || !parseInt(args[i + 1], 0, 60, options.exactFrom))
        return usageError(kReviewName, "--exact-from takes a number of empty squares 0..60");
      ++i;
    } else if (a == "--depth") {
      if (!hasValue || !parseInt(args[i + 1], 1, 60, options.depth))
        return usageError(kReviewName, "--depth takes a depth 1..60");
      ++i;
    } else if (a == "--threads") {
      if (!hasValue || !parseThreadCount(args[i + 1], threads))
        return usageError(kReviewName, kThreadsError);
      ++i;
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" isn't caught here: it becomes the path and fails the extension test below,
      // since this command doesn't read standard input.
      return usageError(kReviewName, "unknown option '" + a + "'");
    } else if (path.empty()) {
      path = a;
    } else {
      return usageError(kReviewName, "review takes one FILE");
    }
  }
  if (path.empty()) return usageError(kReviewName, "FILE is missing");
  if (const std::string conflict = evalModelConflict(evalOptions); !conflict.empty())
    return usageError(kReviewName, conflict);
  // readReviewedGame hands whatever isn't .txt to the database reader, so other endings have to be
  // stopped here.
  if (!endsWith(path, ".txt") && !endsWith(path, ".ggf") && !endsWith(path, ".wtb"))
    return runtimeError("FILE must end in .txt, .ggf or .wtb: " + path);

  ReviewedGame game;
  std::string error;
  if (!readReviewedGame(path, gameNumber, game, error)) return runtimeError(error);

  std::optional<AnalysisEngine> engine = startAnalysisEngine(evalOptions, threads, selective);
  if (!engine) return kExitRuntime;
  const auto startTime = std::chrono::steady_clock::now();
  const std::optional<GameReview> review =
      reviewGame(*engine->analyzer, game.start, game.moves, options, [](int done, int total) {
        // The carriage return makes each count overwrite the last one on the same stderr line; the
        // final count adds the line break.
        std::fprintf(stderr, "\rreviewed %d of %d", done, total);
        if (done == total) std::fprintf(stderr, "\n");
      });
  if (!review) return runtimeError("the review was stopped");
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - startTime)
                      .count();

  std::string out;
  for (const ReviewRow& row : review->rows) {
    // row.exact picks the format of the three values as well as KIND, so one row doesn't mix exact
    // and searched figures.
    out += std::to_string(row.number) + '\t' + (row.colour == kBlack ? "black" : "white") + '\t' +
           squareName(row.move) + '\t' + formatValue(row.played, row.exact) + '\t' +
           squareName(row.bestMove) + '\t' + formatValue(row.best, row.exact) + '\t' +
           formatLoss(row.loss, row.exact) + '\t' + (row.exact ? "exact" : "search") + '\n';
  }
  out += "TOTAL\tblack\t" + totalText(review->black.totalLoss) + "\twhite\t" +
         totalText(review->white.totalLoss) + '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fprintf(stderr, "review: %lld ms, %llu nodes\n", static_cast<long long>(ms),
               static_cast<unsigned long long>(engine->analyzer->nodes()));
  return kExitOk;
}

CliRegistration reg{{kReviewName,
                     "review FILE [--game N] [--exact-from E] [--depth D] [--threads N] "
                     "[--eval classic|phased] [--eval-file FILE.vpe] [--selective on|off]   review "
                     "every move of a game (.txt, .ggf or .wtb): NUMBER COLOUR MOVE PLAYED "
                     "BEST_MOVE BEST LOSS KIND, then TOTAL",
                     runReview}};

}  // namespace
}  // namespace vantel::cli
