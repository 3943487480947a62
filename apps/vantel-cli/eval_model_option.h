// The evaluation model of the commands that evaluate or search:
//
//   --eval classic|phased   the classic tables or the phased model
//   --eval-file FILE        the phased model of FILE (implies phased)
//
// Without either, the phased model of "phased.vpe" (from the current
// directory, else the shipped data) when it loads, otherwise the classic
// tables with a one-line warning on stderr. A phased model that was asked
// for and cannot be loaded stops the command (exit 1) with a message naming
// the file and the reason.
//
// The commands that search also take
//
//   --selective on|off      the phased model's selective search (default on);
//                           off searches full width. The classic tables
//                           always search full width.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/vantel-cli/cli.h"
#include "engine/engine_context.h"

namespace vantel::cli {

inline constexpr const char* kEvalOptionsUsage = "[--eval classic|phased] [--eval-file FILE.vpe]";

struct EvalModelOptions {
  int model = -1;    // kEvalModelClassic or kEvalModelPhased; -1 when not given
  std::string file;  // --eval-file
};

// Takes --eval MODEL or --eval-file FILE at args[i], moving i past its
// value. Bad: `error` says why (a usage error).
OptionParse parseEvalModelOption(const std::vector<std::string>& args, size_t& i,
                                 EvalModelOptions& options, std::string& error);

// Takes --selective on|off at args[i], moving i past its value. Bad:
// `error` says why (a usage error).
OptionParse parseSelectiveOption(const std::vector<std::string>& args, size_t& i, bool& selective,
                                 std::string& error);

// The phased model's file for EngineInitOptions::phasedModelPath: the
// default file when neither option decided, else none (the classic tables
// need none, and an --eval-file is loaded by chooseEvalModel as given).
std::string defaultPhasedModelPath(const EvalModelOptions& options);

// After initEngine, whose phased model load reported `defaultLoadError`:
// loads the --eval-file, settles the model and warns when the default falls
// back to the classic tables. False when the command must stop: the message
// is on stderr and the command exits with 1. A usage error (--eval classic
// with --eval-file) is found by evalModelConflict before.
bool chooseEvalModel(const EvalModelOptions& options, const std::string& defaultLoadError,
                     int& model);
// The usage error of contradicting options, or empty.
std::string evalModelConflict(const EvalModelOptions& options);

// The engine of a searching command, without the book: initEngine with the
// phased model the options ask for (load errors of the weights reported on
// stderr, the search then using zero weights), the model settled by
// chooseEvalModel, and a context whose table has size index `sizeIndex`
// (4 MB, with a message, when that much cannot be had). Nothing when the
// command must stop (the message is on stderr; exit 1).
struct SearchEngine {
  std::unique_ptr<EngineContext> ctx;
  int model = 0;
};
std::optional<SearchEngine> startSearchEngine(const EvalModelOptions& options, int sizeIndex);

}  // namespace vantel::cli
