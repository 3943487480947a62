// The --eval and --eval-file options and the model they settle on; the
// --selective switch of the searching commands.
#include "apps/vantel-cli/eval_model_option.h"

#include <cstdio>

#include "engine/engine.h"
#include "engine/eval/phased_model.h"
#include "engine/search/probcut.h"
#include "engine/search/transposition_table.h"

namespace vantel::cli {

// Parses the evaluation and selective options and settles which model a command searches with. The
// parsers only record what was asked for; loading comes later, in two stages.
// defaultPhasedModelPath decides whether initEngine tries the default file, and chooseEvalModel
// then loads a named file or falls back, using the error initEngine reported. startSearchEngine
// runs that sequence and adds a context with its table.
OptionParse parseEvalModelOption(const std::vector<std::string>& args, size_t& i,
                                 EvalModelOptions& options, std::string& error) {
  const std::string& a = args[i];
  if (a != "--eval" && a != "--eval-file") return OptionParse::NotMine;
  if (i + 1 >= args.size()) {
    error = a + " needs a value";
    return OptionParse::Bad;
  }
  const std::string& value = args[++i];
  if (a == "--eval-file") {
    // An empty name is refused because an empty file field means that the option was not given.
    if (value.empty()) {
      error = "--eval-file needs a file name";
      return OptionParse::Bad;
    }
    options.file = value;
  } else if (value == "classic") {
    options.model = kEvalModelClassic;
  } else if (value == "phased") {
    options.model = kEvalModelPhased;
  } else {
    error = "--eval takes classic or phased";
    return OptionParse::Bad;
  }
  return OptionParse::Taken;
}

OptionParse parseSelectiveOption(const std::vector<std::string>& args, size_t& i, bool& selective,
                                 std::string& error) {
  if (args[i] != "--selective") return OptionParse::NotMine;
  if (i + 1 >= args.size()) {
    error = "--selective needs a value";
    return OptionParse::Bad;
  }
  const std::string& value = args[++i];
  // The match is exact, so "On" or "1" is an error and selective keeps its value.
  if (value != "on" && value != "off") {
    error = "--selective takes on or off";
    return OptionParse::Bad;
  }
  selective = value == "on";
  return OptionParse::Taken;
}

std::string evalModelConflict(const EvalModelOptions& options) {
  // A file with model still -1 is no conflict: the file alone implies phased.
  if (options.model == kEvalModelClassic && !options.file.empty())
    return "--eval-file loads a phased model: it does not go with --eval classic";
  return {};
}

std::string defaultPhasedModelPath(const EvalModelOptions& options) {
  if (options.model == kEvalModelClassic || !options.file.empty()) return {};
  return kPhasedModelFileName;
}

bool chooseEvalModel(const EvalModelOptions& options, const std::string& defaultLoadError,
                     int& model) {
  if (options.model == kEvalModelClassic) {
    model = kEvalModelClassic;
    return true;
  }
  // Starts from the default file's error; a failed load of a named file reports through the same
  // string.
  std::string error = defaultLoadError;
  if (!options.file.empty() && !loadPhasedSearchModel(options.file, error)) {
    std::fprintf(stderr, "vantel-cli: phased evaluation not loaded (%s)\n", error.c_str());
    return false;
  }
  // The loaded model decides, not the option: with model -1 and a model present, phased is chosen.
  if (phasedModel() != nullptr) {
    model = kEvalModelPhased;
    return true;
  }
  if (error.empty()) error = std::string(kPhasedModelFileName) + ": not loaded";
  // With the default file unloadable, "--eval phased" stops here, while model -1 goes on to the
  // warning and classic.
  if (options.model == kEvalModelPhased) {
    std::fprintf(stderr, "vantel-cli: phased evaluation not loaded (%s)\n", error.c_str());
    return false;
  }
  std::fprintf(stderr, "vantel-cli: phased evaluation not loaded (%s); using the classic tables\n",
               error.c_str());
  model = kEvalModelClassic;
  return true;
}

std::optional<SearchEngine> startSearchEngine(const EvalModelOptions& options, int sizeIndex) {
  EngineInitOptions init;
  init.bookPath.clear();
  init.phasedModelPath = defaultPhasedModelPath(options);
  const EngineInitResult result = initEngine(init);
  for (const std::string& e : result.errors) {
    std::fprintf(stderr, "vantel-cli: %s (searching with zero weights)\n", e.c_str());
  }
  SearchEngine engine;
  engine.model = kEvalModelClassic;
  // The model is settled before the context is made, so a command that must stop never allocates
  // the table.
  if (!chooseEvalModel(options, result.phasedModelError, engine.model)) return std::nullopt;
  engine.ctx = std::make_unique<EngineContext>();
  if (!engine.ctx->table.allocateTable(sizeIndex)) {
    std::fprintf(stderr, "vantel-cli: %s (using 4 MB)\n", kTableAllocationErrorText);
  }
  return engine;
}

}  // namespace vantel::cli
