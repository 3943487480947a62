// vantel-cli eval [--engine main|greedy|random] [--weights FILE.pwa]
// [--eval classic|phased] [--eval-file FILE.vpe] POSITION: the static
// evaluation of a position as the Develop menu's "Evaluate Board" shows it
// ("Evaluation: %.2f", White's view, score x 0.3125 discs), by the classic
// tables or the phased model (eval_model_option.h).
//
// Without --weights the classic weights come from "Pattern.pwa" in the
// working directory (or the shipped data folder), like the program at
// start-up. An archive that cannot be loaded is reported on stderr and the
// evaluation goes on with zero weights, as the program does.
#include <cstdio>

#include "apps/vantel-cli/cli.h"
#include "apps/vantel-cli/eval_model_option.h"
#include "base/file_io.h"
#include "engine/board/board_text.h"
#include "engine/engine.h"
#include "engine/eval/evaluate.h"
#include "engine/eval/pattern_weights.h"
#include "engine/eval/phased_model.h"
#include "engine/eval/weight_archive.h"

namespace vantel::cli {
namespace {

constexpr const char* kName = "eval";

int runEval(const std::vector<std::string>& args) {
  int engine = kEngineVantel;
  std::string weightsFile;
  bool weightsGiven = false;
  std::string positionText;
  EvalModelOptions evalOptions;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string optionError;
    const OptionParse eval = parseEvalModelOption(args, i, evalOptions, optionError);
    if (eval == OptionParse::Bad) return usageError(kName, optionError);
    if (eval == OptionParse::Taken) continue;
    const std::string& a = args[i];
    if (a == "--engine" || a == "--weights") {
      if (i + 1 >= args.size()) return usageError(kName, a + " needs a value");
      const std::string& value = args[++i];
      if (a == "--weights") {
        weightsFile = value;
        weightsGiven = true;
      } else if (value == "main" || value == "vantel") {
        engine = kEngineVantel;
      } else if (value == "greedy") {
        engine = kEngineGreedy;
      } else if (value == "random") {
        engine = kEngineRandomMax;
      } else {
        return usageError(kName, "unknown engine '" + value + "' (main, greedy or random)");
      }
    } else if (a.size() > 2 && a.size() < 32 && a.rfind("--", 0) == 0) {
      // Positions start with "--" too (empty squares) but are 64+ characters.
      return usageError(kName, "unknown option " + a);
    } else {
      // An unquoted OBF position arrives as two words: squares and side.
      if (!positionText.empty()) positionText += ' ';
      positionText += a;
    }
  }
  if (positionText.empty()) return usageError(kName, "POSITION is missing");
  if (const std::string conflict = evalModelConflict(evalOptions); !conflict.empty())
    return usageError(kName, conflict);
  std::string error;
  const auto board = parseBoardText(positionText, &error);
  if (!board) return usageError(kName, "bad POSITION: " + error);

  // The archive reader's own messages go to stderr; stdout carries the result.
  setArchiveReportStream(stderr);
  EngineInitOptions options;
  options.bookPath.clear();
  options.weightsPath.clear();
  options.phasedModelPath = defaultPhasedModelPath(evalOptions);
  const EngineInitResult init = initEngine(options);
  int model = kEvalModelClassic;
  if (!chooseEvalModel(evalOptions, init.phasedModelError, model)) return kExitRuntime;
  const std::string archive = weightsGiven ? weightsFile : resolveDataFile("Pattern.pwa");
  if (loadPatternWeights(archive) != 1) {
    std::fprintf(stderr,
                 "vantel-cli eval: cannot load pattern weights from %s; evaluating with zero "
                 "weights\n",
                 archive.c_str());
  }
  averageDerivedStages();

  Position position;
  buildPosition(position, *board);
  EvalContext context;
  context.engineKind = engine;
  context.evalModel = model;
  context.random.seedRandom(1);
  const int score = evaluate(position, context);
  std::printf("Evaluation: %.2f\n", score * 0.3125);
  return kExitOk;
}

CliRegistration reg{{kName,
                     "eval [--engine main|greedy|random] [--weights FILE.pwa] "
                     "[--eval classic|phased] [--eval-file FILE.vpe] POSITION\n"
                     "    static evaluation of an OBF POSITION (discs, White's view)",
                     runEval}};

}  // namespace
}  // namespace vantel::cli
