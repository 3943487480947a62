// The engine initialisation in its fixed order.
#include "engine/engine.h"

#include <mutex>

#include "engine/board/line_tables.h"

namespace vantel {

namespace {
std::once_flag gBoardTablesOnce;
}

void initBoardTables() {
  std::call_once(gBoardTablesOnce, [] {
    buildLineMoveTables();
    buildHashParts();
    buildSquareTables();
    buildMoveGenLines();
  });
}

EngineInitResult initEngine(const EngineInitOptions& options) {
  (void)options;
  EngineInitResult result;
  initBoardTables();
  return result;
}

}  // namespace vantel
