// The engine of the analysis commands.
#include "apps/vantel-cli/analysis_engine.h"

#include <cstdio>

#include "engine/engine.h"
#include "engine/eval/phased_model.h"
#include "engine/search/transposition_table.h"

namespace vantel::cli {

std::optional<AnalysisEngine> startAnalysisEngine(const EvalModelOptions& evalOptions,
                                                  int threads) {
  EngineInitOptions options;
  options.bookPath.clear();
  options.phasedModelPath = defaultPhasedModelPath(evalOptions);
  const EngineInitResult init = initEngine(options);
  for (const std::string& e : init.errors) {
    std::fprintf(stderr, "vantel-cli: %s (searching with zero weights)\n", e.c_str());
  }
  int model = kEvalModelClassic;
  if (!chooseEvalModel(evalOptions, init.phasedModelError, model)) return std::nullopt;
  AnalysisEngine engine;
  engine.ctx = std::make_unique<EngineContext>();
  const Settings settings;
  if (!engine.ctx->table.allocateTable(settings.ttSizeIndex)) {
    std::fprintf(stderr, "vantel-cli: %s (using 4 MB)\n", kTableAllocationErrorText);
  }
  engine.analyzer = std::make_unique<Analyzer>(*engine.ctx, settings, model, threads);
  return engine;
}

}  // namespace vantel::cli
