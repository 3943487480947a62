// The engine of the analysis commands.
#include "apps/vantel-cli/analysis_engine.h"

namespace vantel::cli {

// Starts the shared engine and puts its context and a new Analyzer into one result, or returns
// nothing if the start fails.
std::optional<AnalysisEngine> startAnalysisEngine(const EvalModelOptions& evalOptions, int threads,
                                                  bool selective) {
  const Settings settings;
  std::optional<SearchEngine> started = startSearchEngine(evalOptions, settings.ttSizeIndex);
  if (!started) return std::nullopt;
  AnalysisEngine engine;
  engine.ctx = std::move(started->ctx);
  // Dereferences engine.ctx, so the context must have been moved in first.
  engine.analyzer = std::make_unique<Analyzer>(*engine.ctx, settings, started->model, threads,
                                               nullptr, selective);
  return engine;
}

}  // namespace vantel::cli
