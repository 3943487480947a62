// The engine initialisation in its fixed order.
#include "engine/engine.h"

#include <mutex>

#include "base/file_io.h"
#include "engine/board/line_tables.h"
#include "engine/book/book.h"
#include "engine/eval/pattern_tables.h"
#include "engine/eval/pattern_weights.h"
#include "engine/eval/phased_model.h"
#include "engine/search/probcut.h"

namespace vantel {

namespace {
// The tables are global and shared by every engine context, so concurrent first callers build them
// once and the others wait until the build is done.
std::once_flag gBoardTablesOnce;
}

void initBoardTables() {
  std::call_once(gBoardTablesOnce, [] {
    buildLineMoveTables();
    buildPatternMaps();
    buildHashParts();
    buildSquareTables();
    buildMoveGenLines();
    // Must stay behind buildLineMoveTables, because it reads MoveSlots.
    buildLineValues();
  });
}

EngineInitResult initEngine(const EngineInitOptions& options) {
  EngineInitResult result;
  initBoardTables();
  if (!options.bookPath.empty()) {
    if (!loadBook(openingBook(), resolveDataFile(options.bookPath)))
      result.errors.push_back(missingBookMessage(options.bookPath));
  }
  if (!options.weightsPath.empty()) {
    if (loadPatternWeights(resolveDataFile(options.weightsPath)) != 1) {
      result.errors.push_back(kWeightLoadErrorText);
    }
    // Loading clears stages 4 to 6, so averaging has to follow it. After a failed load it averages
    // zeros, which leaves the derived stages zero as well.
    averageDerivedStages();
  }
  if (!options.phasedModelPath.empty())
    loadPhasedSearchModel(resolveDataFile(options.phasedModelPath), result.phasedModelError);
  return result;
}

}  // namespace vantel
