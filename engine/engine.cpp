// The engine initialisation in its fixed order.
#include "engine/engine.h"

#include "engine/search/probcut.h"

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
std::once_flag gBoardTablesOnce;
}

void initBoardTables() {
  std::call_once(gBoardTablesOnce, [] {
    buildLineMoveTables();
    buildPatternMaps();
    buildHashParts();
    buildSquareTables();
    buildMoveGenLines();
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
    averageDerivedStages();
  }
  if (!options.phasedModelPath.empty()) {
    const std::string path = resolveDataFile(options.phasedModelPath);
    // The model's selective search errors come with it; a broken file of
    // them stops the model rather than searching with unknown cuts.
    if (loadPhasedModel(path, result.phasedModelError) &&
        !loadProbCutBeside(path, result.phasedModelError)) {
      setPhasedModel(nullptr);
    }
  }
  return result;
}

}  // namespace vantel
