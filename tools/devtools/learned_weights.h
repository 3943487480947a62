// The learned weights on disk and in the engine.
//
// "gradienE.val" holds only the learned weights (no sums or counts): the ten
// learned tables in their order, then parity and tempo, as little-endian
// IEEE single floats, 219,682 of them. exportLearnedWeights turns the floats
// into the byte tables of stage 3 (the last game stage): byte =
// trunc(weight x scale + 128.5) limited to 0..255, scale 16 for the line and
// diagonal tables and 4 for the edge and corner tables. The apply command
// loads the file, exports it, writes the coefficient image "newcoeff.dat"
// and derives the averaged stages again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/devtools/learn_tables.h"

namespace vantel {

inline constexpr const char* kLearnedWeightsFileName = "gradienE.val";
inline constexpr const char* kCoefficientFileName = "newcoeff.dat";
constexpr size_t kLearnedWeightCount = 219682;
constexpr size_t kLearnedWeightsBytes = 4 * kLearnedWeightCount;  // 878,728

// The file image of the learned weights.
std::string learnedWeightsImage(const LearnTables& tables);

// Writes "gradienE.val" (replacing it atomically). Returns false with a
// one-line reason in `error` on failure.
bool saveLearnedWeights(const LearnTables& tables, const std::string& path, std::string* error);

// Weights outside -31..+31 are limited to it (not a number gives -31), as the
// learning keeps them.
enum class LearnedLoadStatus {
  Loaded,    // every weight read (a file ending before the tempo weight sets tempo to 0)
  Missing,   // the file cannot be opened; nothing changed
  TooShort,  // the file ends before the parity weight; nothing changed
};
LearnedLoadStatus loadLearnedWeights(LearnTables& tables, const std::string& path);

// The stage-3 byte of a learned weight at `scale` (16 or 4), computed in
// single precision: trunc(weight x scale + 128.5) limited to 0..255 (not a
// number gives 0).
uint8_t exportedByte(float weight, float scale);

// Writes the learned weights into stage 3 of the pattern weights: the ten
// tables over their learned entry counts, parity and tempo. Stages 0..2 and
// diag4Table are not touched.
void exportLearnedWeights(const LearnTables& tables);

struct ApplyLearnedResult {
  LearnedLoadStatus load = LearnedLoadStatus::Missing;
  bool coefficientsWritten = false;
  std::string error;  // why "newcoeff.dat" was not written
};

// The apply command: load "gradienE.val" from `directory` (empty: the working
// directory) when it can, export the learned weights in memory to stage 3,
// write "newcoeff.dat" there and average stages 4, 5 and 6 again.
ApplyLearnedResult applyLearnedWeights(LearnTables& tables, const std::string& directory);

// `name` inside `directory` (empty: the bare name, in the working directory).
std::string toolFilePath(const std::string& directory, const std::string& name);

}  // namespace vantel
