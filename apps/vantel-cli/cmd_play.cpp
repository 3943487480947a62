// vantel-cli play [--level ID] [--computer black|white|both|none]
// [--eval classic|phased] [--eval-file FILE.vpe] [--selective on|off]: a
// game in the terminal through the program's game flow, moves typed as
// squares.
#include <cstdio>
#include <iostream>
#include <string>

#include "apps/vantel-cli/cli.h"
#include "apps/vantel-cli/eval_model_option.h"
#include "apps/vantel-cli/terminal_game.h"
#include "base/file_io.h"
#include "engine/book/openings.h"
#include "engine/engine.h"

namespace vantel::cli {
namespace {

// Level menu items by midgame depth; ID may be the item (51..60), a depth of
// the table, or "timed".
int levelItemFor(const std::string& text) {
  // Returns a menu item from 51 to 60, or 0 for text that names no level, which runPlay turns into
  // a usage error.
  if (text == "timed") return 60;
  int value = 0;
  try {
    size_t used = 0;
    value = std::stoi(text, &used);
    // The whole text must be a number: "12x" parses as 12 but uses only two of its three
    // characters, so it is refused.
    if (used != text.size()) return 0;
  } catch (...) {
    return 0;
  }
  // Items are tested before depths. The two cannot clash, since the largest depth in the table is
  // 16.
  if (value >= 51 && value <= 60) return value;
  static const int kDepths[] = {1, 2, 3, 4, 6, 8, 10, 12, 16};
  // The position in the table gives the item: depth 6 is at index 4 and becomes 55, depth 16 at
  // index 8 becomes 59. A depth between entries, such as 5, is not rounded and falls through to 0.
  for (int i = 0; i < 9; ++i)
    if (kDepths[i] == value) return 51 + i;
  return 0;
}

int runPlay(const std::vector<std::string>& args) {
  TerminalGameOptions options;
  EvalModelOptions evalOptions;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string optionError;
    // The two shared parsers see each argument first; only what both decline reaches the chain
    // below.
    const OptionParse eval = parseEvalModelOption(args, i, evalOptions, optionError);
    if (eval == OptionParse::Bad) return usageError("play", optionError);
    if (eval == OptionParse::Taken) continue;
    const OptionParse sel = parseSelectiveOption(args, i, options.selective, optionError);
    if (sel == OptionParse::Bad) return usageError("play", optionError);
    if (sel == OptionParse::Taken) continue;
    const std::string& a = args[i];
    // Tested for both options at once, before either branch reads args[++i], which would otherwise
    // run past the end when the option comes last.
    if ((a == "--level" || a == "--computer") && i + 1 >= args.size())
      return usageError("play", a + " needs a value");
    if (a == "--level") {
      options.levelItem = levelItemFor(args[++i]);
      if (options.levelItem == 0)
        return usageError("play", "unknown level '" + args[i] +
                                      "' (51..60, a depth 1 2 3 4 6 8 10 12 16, or timed)");
    } else if (a == "--computer") {
      const std::string& who = args[++i];
      if (who == "white")
        options.mode = PlayMode::ComputerWhite;
      else if (who == "black")
        options.mode = PlayMode::ComputerBlack;
      else if (who == "both")
        options.mode = PlayMode::SelfPlay;
      else if (who == "none")
        options.mode = PlayMode::ComputerOff;
      else
        return usageError("play", "--computer takes black, white, both or none");
    } else {
      return usageError("play", "unknown argument '" + a + "'");
    }
  }
  // Checked once all arguments are read, so the order of the options does not matter, and before
  // the engine is started.
  if (const std::string conflict = evalModelConflict(evalOptions); !conflict.empty())
    return usageError("play", conflict);
  EngineInitOptions initOptions;
  initOptions.phasedModelPath = defaultPhasedModelPath(evalOptions);
  EngineInitResult init = initEngine(initOptions);
  // Start-up errors are only reported and the game goes on. Failing to settle the evaluation model
  // is different: chooseEvalModel, which is also given the phased model's load error, ends the
  // command when it returns false.
  for (const std::string& message : init.errors)
    std::fprintf(stderr, "vantel-cli: %s (playing on without it)\n", message.c_str());
  if (!chooseEvalModel(evalOptions, init.phasedModelError, options.evalModel)) return kExitRuntime;
  loadOpenings(openingNames(), resolveDataFile(kOpeningsFileName));
  return runTerminalGame(options, std::cin, std::cout, std::cerr);
}

CliRegistration reg{{"play",
                     "play [--level ID] [--computer black|white|both|none] [--eval classic|phased] "
                     "[--eval-file FILE.vpe] [--selective on|off]   a game in the terminal; type "
                     "moves such as f5, quit to stop (level: 51..60 or a depth, default 59 = 16 "
                     "ply; computer: white)",
                     runPlay}};

}  // namespace
}  // namespace vantel::cli
