// The engine behind the protocol commands (GTP, NBoard): one engine context
// and game record, the level, weights and opening book chosen on the command
// line, and one call that asks the computer-move driver for a move, with the
// book step wired in as the window program does it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "apps/vantel-cli/cli.h"
#include "apps/vantel-cli/eval_model_option.h"
#include "engine/engine_context.h"
#include "engine/game/current_game.h"
#include "engine/search/driver.h"

namespace vantel::cli {

struct EngineOptions {
  int level = 59;  // a Level menu item, 51..60
  std::string weights;
  std::string book = "bookn3.vtl";
  bool useBook = true;
  int threads = 0;  // search threads; 0: all cores up to eight
  EvalModelOptions eval;
  bool selective = true;  // --selective
};

// The usage text of the options below.
inline constexpr const char* kEngineOptionsUsage =
    "[--level ID] [--weights FILE.pwa] [--book FILE|--no-book] [--threads N] "
    "[--eval classic|phased] [--eval-file FILE.vpe] [--selective on|off]";

// Takes the engine option at args[i] (--level ID, --weights FILE, --book
// FILE, --no-book, --threads N, --eval MODEL, --eval-file FILE, --selective
// on|off), moving i past its value. Bad: `error` says why.
OptionParse parseEngineOption(const std::vector<std::string>& args, size_t& i,
                              EngineOptions& options, std::string& error);

// Parses a whole number in [low, high] (an optional minus sign, at most 9 digits).
bool parseBoundedInt(const std::string& text, int low, int high, int& out);

struct EnginePlayer {
  std::unique_ptr<EngineContext> ctx = std::make_unique<EngineContext>();
  std::unique_ptr<CurrentGame> game = std::make_unique<CurrentGame>();
  Settings settings;
  bool useBook = true;
  int engineKind = 0;
  int threads = 1;
  int evalModel = 0;  // kEvalModelClassic or kEvalModelPhased
  bool selective = true;

  // Builds the engine's tables, loads the weights, the book and the phased
  // model (problems go to stderr), settles the evaluation model, applies the
  // level and allocates the transposition table. False when the phased
  // model asked for cannot be loaded (the message is on stderr): the command
  // then ends with exit code 1.
  bool start(const EngineOptions& options);

  // Searches `board` for `side` (which must have a legal move) through the
  // computer-move driver. The book is asked when the game record (start board
  // and moves in `game`) comes from the New Game board. The final report, if
  // any, goes to `report`.
  ComputerMoveResult think(int side, const GameBoard& board, std::string* report = nullptr);
};

}  // namespace vantel::cli
