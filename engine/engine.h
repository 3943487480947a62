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

namespace vantel {

struct EngineInitOptions {
  // Paths of the book and the weight archive; empty skips that step.
  std::string bookPath = "bookn3.vtl";
  std::string weightsPath = "Pattern.pwa";
};

struct EngineInitResult {
  // One message per failed optional step ("Error" message boxes at start-up).
  std::vector<std::string> errors;
};

// Builds all start-up tables in their fixed order: line move tables, pattern
// maps, hash parts, square tables, line values, opening book, weights.
// Building the tables is idempotent; call it once before any engine use.
EngineInitResult initEngine(const EngineInitOptions& options = {});

// Builds only the board tables (line tables, hash parts, square tables).
void initBoardTables();

}  // namespace vantel
