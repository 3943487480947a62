// The engine of the protocol commands: start-up from the command line's
// options and moves through the computer-move driver and the opening book.
#include "apps/vantel-cli/engine_player.h"

#include <cctype>
#include <cstdio>

#include "apps/vantel-cli/cli.h"
#include "engine/book/book.h"
#include "engine/book/book_use.h"
#include "engine/engine.h"
#include "engine/search/parallel_search.h"

namespace vantel::cli {

// Turns command-line options into a configured engine and asks it for moves. parseEngineOption
// fills an EngineOptions one argument at a time, offering the argument to the evaluation and
// selective parsers first. EnginePlayer::start has to run before think: it stores the choices in
// the player, initialises the engine, settles the model and allocates the table. think then copies
// those choices into a SearchHost for a single computer move.
bool parseThreadCount(const std::string& text, int& threads) {
  return parseBoundedInt(text, 1, kMaxSearchThreads, threads);
}

bool parseBoundedInt(const std::string& s, int low, int high, int& out) {
  if (s.empty() || s.size() > 10) return false;
  size_t i = 0;
  bool negative = false;
  if (s[0] == '-') {
    negative = true;
    i = 1;
  }
  // After the sign, one to nine digits must remain, so a lone "-" fails here, as do ten digits
  // without a sign. The largest value, 999999999, fits a 32-bit long, so the loop cannot overflow.
  if (i >= s.size() || s.size() - i > 9) return false;
  long v = 0;
  for (; i < s.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    v = v * 10 + (s[i] - '0');
  }
  if (negative) v = -v;
  // out is written only on success: "61" against 51..60 leaves the caller's old value.
  if (v < low || v > high) return false;
  out = static_cast<int>(v);
  return true;
}

OptionParse parseEngineOption(const std::vector<std::string>& args, size_t& i,
                              EngineOptions& options, std::string& error) {
  // NotMine leaves i where it was, so the next parser can try the same argument.
  if (OptionParse eval = parseEvalModelOption(args, i, options.eval, error);
      eval != OptionParse::NotMine)
    return eval;
  if (OptionParse selective = parseSelectiveOption(args, i, options.selective, error);
      selective != OptionParse::NotMine)
    return selective;
  const std::string& a = args[i];
  const bool hasValue = i + 1 < args.size();
  if (a == "--no-book") {
    options.useBook = false;
    return OptionParse::Taken;
  }
  if (a != "--level" && a != "--weights" && a != "--book" && a != "--threads")
    return OptionParse::NotMine;
  if (!hasValue) {
    error = a + " needs a value";
    return OptionParse::Bad;
  }
  // i stops on the value itself, so a caller's loop still has to step over it. A value that starts
  // with dashes is taken as it is.
  const std::string& value = args[++i];
  if (a == "--level") {
    if (!parseBoundedInt(value, kFirstLevelId, kLastLevelId, options.level)) {
      error = "--level takes a Level menu item 51..60";
      return OptionParse::Bad;
    }
  } else if (a == "--threads") {
    if (!parseThreadCount(value, options.threads)) {
      error = kThreadsError;
      return OptionParse::Bad;
    }
  } else if (a == "--weights") {
    options.weights = value;
  } else {
    options.book = value;
  }
  return OptionParse::Taken;
}

bool EnginePlayer::start(const EngineOptions& options) {
  useBook = options.useBook;
  selective = options.selective;
  threads = options.threads > 0 ? options.threads : defaultSearchThreads();
  EngineInitOptions init;
  if (!options.weights.empty()) init.weightsPath = options.weights;
  init.bookPath = useBook ? options.book : std::string();
  init.phasedModelPath = defaultPhasedModelPath(options.eval);
  const EngineInitResult result = initEngine(init);
  for (const std::string& e : result.errors) std::fprintf(stderr, "vantel-cli: %s\n", e.c_str());
  // Needs the phased model error from initEngine, so it has to follow that call. On false, the
  // level is not applied and no table is allocated here.
  if (!chooseEvalModel(options.eval, result.phasedModelError, evalModel)) return false;
  applyLevel(settings, options.level);
  if (!ctx->table.allocateTable(settings.ttSizeIndex))
    std::fprintf(stderr, "vantel-cli: %s\n", kTableAllocationErrorText);
  return true;
}

ComputerMoveResult EnginePlayer::think(int side, const GameBoard& root, std::string* report) {
  GameBoard board = root;
  // Element 64 holds the side to move, which is why the const root was copied.
  board[64] = static_cast<uint8_t>(side);
  game->thinkKind.store(ThinkKind::PlayMove);
  // Clears a stop left from an earlier move before the search begins.
  game->stopRequest.store(0);
  SearchHost host;
  host.game = game.get();
  host.settings = settings;
  host.settings.EngineKind = engineKind;
  host.searchThreads = threads;
  host.evalModel = evalModel;
  host.selective = selective;
  ctx->eval.engineKind = engineKind;
  if (useBook) {
    host.bookStep = [this](int colour, const GameBoard& bookRoot, int depthLimit) {
      Settings copy = settings;
      copy.EngineKind = engineKind;
      return toBookStep(
          consultBook(openingBook(), *game, copy, colour, bookRoot, depthLimit, ctx->eval.random));
    };
  }
  ComputerMoveResult r = computerMove(*ctx, host, side, board, 0);
  std::string text;
  // The text is taken even when report is null; with no text, *report keeps its old content.
  if (game->takeInfoText(text) && report != nullptr) *report = text;
  return r;
}

}  // namespace vantel::cli
