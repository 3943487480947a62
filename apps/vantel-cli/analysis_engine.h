// The engine of the analysis commands (hints, review): starts the engine
// with the chosen evaluation model, makes a context with its table and an
// analyser on it that searches with `threads` threads and the --selective
// switch.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "apps/vantel-cli/eval_model_option.h"
#include "engine/analysis/analyzer.h"
#include "engine/engine_context.h"

namespace vantel::cli {

struct AnalysisEngine {
  std::unique_ptr<EngineContext> ctx;
  std::unique_ptr<Analyzer> analyzer;
};

// Nothing when the command must stop (the message is on stderr; exit 1).
std::optional<AnalysisEngine> startAnalysisEngine(const EvalModelOptions& evalOptions, int threads,
                                                  bool selective);

}  // namespace vantel::cli
