// vantel-cli apply-learned [--archive FILE]: the apply command in the
// current directory. Loads the weights archive as the program does at
// start-up (refusing to go on without it), checks "gradienE.val", writes the learned weights of
// "gradienE.val" into stage 3, writes the coefficient image "newcoeff.dat" and, with --archive,
// also packs that image into a new weight archive FILE.
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "apps/vantel-cli/cli.h"
#include "base/file_io.h"
#include "engine/engine.h"
#include "engine/eval/pattern_weights.h"
#include "engine/eval/weight_archive.h"
#include "engine/eval/weight_archive_writer.h"
#include "tools/devtools/learned_weights.h"

namespace vantel::cli {
namespace {

int runApplyLearned(const std::vector<std::string>& args) {
  std::string archive;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--archive") {
      if (i + 1 >= args.size()) return usageError("apply-learned", "--archive needs a file name");
      archive = args[++i];
    } else {
      return usageError("apply-learned", "unknown argument '" + a + "'");
    }
  }
  // Everything is checked before anything is written: the weight archive
  // (stages 0..2 of the new image come from it) and gradienE.val.
  EngineInitOptions init;
  init.bookPath.clear();
  init.phasedModelPath.clear();
  setArchiveReportStream(nullptr);  // the one error line below says it
  EngineInitResult loaded = initEngine(init);
  if (!loaded.errors.empty())
    return runtimeError("cannot load the weights of Pattern.pwa; nothing written");
  LearnTables& tables = ensureLearnTables();
  const LearnedLoadStatus status = loadLearnedWeights(tables, kLearnedWeightsFileName);
  if (status == LearnedLoadStatus::TooShort)
    return runtimeError(std::string(kLearnedWeightsFileName) + " is too short; nothing written");
  if (status == LearnedLoadStatus::Missing)
    std::fprintf(stderr, "vantel-cli: no %s; stage 3 is all zero weights\n",
                 kLearnedWeightsFileName);

  ApplyLearnedResult r = applyLearnedWeights(tables, "");
  if (r.load == LearnedLoadStatus::TooShort)
    return runtimeError(std::string(kLearnedWeightsFileName) + " is too short");
  if (!r.coefficientsWritten) return runtimeError(r.error);
  std::printf("%s written\n", kCoefficientFileName);
  if (!archive.empty()) {
    std::vector<uint8_t> image(kCoefficientImageBytes);
    coefficientImage(std::span<uint8_t, kCoefficientImageBytes>(image.data(), image.size()));
    std::string error;
    auto packed = packCoefficientImage(image, &error);
    if (!packed) return runtimeError("cannot pack the archive: " + error);
    if (!writeFileAtomically(
            archive,
            std::string_view(reinterpret_cast<const char*>(packed->data()), packed->size()),
            &error))
      return runtimeError(error);
    std::printf("%s written\n", archive.c_str());
  }
  return kExitOk;
}

CliRegistration reg{
    {"apply-learned",
     "apply-learned [--archive FILE]   write the learned weights of gradienE.val into stage 3 and "
     "newcoeff.dat in the current directory (and pack a new weight archive FILE)",
     runApplyLearned}};

}  // namespace
}  // namespace vantel::cli
