// Engine start-up and the engine context. The tables built at start-up are
// global and read-only afterwards; everything the search changes lives in one
// EngineContext. The program has one; tests, benchmarks and training tools
// may create their own.
#pragma once

#include <string>
#include <vector>

#include "engine/board/move_gen.h"
#include "engine/board/position.h"
#include "engine/board/random.h"
#include "engine/eval/phased_model.h"

namespace vantel {

struct EngineInitOptions {
  // Paths of the book, the weight archive and the phased model's file
  // (found like the weight archive: the working directory, else the shipped
  // data); empty skips that step.
  std::string bookPath = "bookn3.vtl";
  std::string weightsPath = "Pattern.pwa";
  std::string phasedModelPath = kPhasedModelFileName;
};

struct EngineInitResult {
  // One message per failed optional step ("Error" message boxes at start-up).
  std::vector<std::string> errors;
  // Why the phased model's file was not loaded ("<path>: <reason>"); empty
  // when it was, or when no file was named. Not an error of the described
  // start-up: the classic tables serve instead, and the caller says so.
  std::string phasedModelError;
};

// Builds all start-up tables in their fixed order: line move tables, pattern
// maps, hash parts, square tables, line values, opening book, weights; then
// loads the phased model.
// Building the tables is idempotent; call it once before any engine use.
EngineInitResult initEngine(const EngineInitOptions& options = {});

// Builds only the board tables (line tables, hash parts, square tables).
void initBoardTables();

}  // namespace vantel
