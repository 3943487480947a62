// The error model of Multi-ProbCut (see probcut.h).
#include "engine/search/probcut.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <sstream>

#include "base/file_io.h"
#include "engine/eval/phased_model.h"

namespace vantel {

namespace {

std::mutex& errorsMutex() {
  static std::mutex m;
  return m;
}

// Replaced only between searches (start-up, tools); each search copies it.
ProbCutErrors& errorsInForce() {
  // Starts as the built-in coefficients on the first call. The returned reference is unguarded, so
  // a caller must hold errorsMutex() for as long as it uses it.
  static ProbCutErrors errors = defaultProbCutErrors();
  return errors;
}

}  // namespace

ProbCutErrors defaultProbCutErrors() {
  ProbCutErrors e;
  // Fitted by vantel-train fit-probcut (tools/train/README.md).
  e.midgame = {-0.1795, -1.3836, 0.6199, 16.4268};
  // In order: the weights of the empties and of the capped shallow depth, then the constant. At 20
  // empties and shallow depth 4 this gives 1.888 - 5.2968 + 23.7154, about 20.3 points.
  e.endgame = {0.0944, -1.3242, 23.7154};
  return e;
}

ProbCutErrors probCutErrors() {
  std::lock_guard lock(errorsMutex());
  // The copy is made before the lock is released, so a caller cannot get a half-replaced set.
  return errorsInForce();
}

void setProbCutErrors(const ProbCutErrors& errors) {
  std::lock_guard lock(errorsMutex());
  errorsInForce() = errors;
}

std::string formatProbCutErrors(const ProbCutErrors& errors) {
  char text[256];
  std::snprintf(text, sizeof text, "midgame %.4f %.4f %.4f %.4f\nendgame %.4f %.4f %.4f\n",
                errors.midgame[0], errors.midgame[1], errors.midgame[2], errors.midgame[3],
                errors.endgame[0], errors.endgame[1], errors.endgame[2]);
  return text;
}

// The numbers go into the local e, and out is assigned only once all checks have passed, so a
// failed read leaves out as it was. The two lines may come in either order, and a repeated one
// overwrites the earlier.
bool parseProbCutErrors(const std::string& text, ProbCutErrors& out, std::string& error) {
  std::istringstream in(text);
  std::string line;
  bool haveMid = false;
  bool haveEnd = false;
  ProbCutErrors e;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    if (!(words >> name) || name[0] == '#') continue;
    double* values = nullptr;
    size_t n = 0;
    if (name == "midgame") {
      values = e.midgame.data();
      n = e.midgame.size();
      haveMid = true;
    } else if (name == "endgame") {
      values = e.endgame.data();
      n = e.endgame.size();
      haveEnd = true;
    } else {
      error = "unknown line \"" + name + "\"";
      return false;
    }
    for (size_t i = 0; i < n; ++i) {
      if (!(words >> values[i]) || !std::isfinite(values[i])) {
        error = "the " + name + " line needs " + std::to_string(n) + " numbers";
        return false;
      }
    }
    std::string extra;
    // Anything after the last number is refused, even a trailing # remark; # only works at the
    // start of a line.
    if (words >> extra) {
      error = "the " + name + " line has more than " + std::to_string(n) + " numbers";
      return false;
    }
  }
  if (!haveMid || !haveEnd) {
    error = "a midgame and an endgame line are needed";
    return false;
  }
  // The raw formulas must stay positive wherever they are used: a negative
  // error would invert the cuts.
  for (int empties = 1; empties <= 60; ++empties) {
    for (int deep = 0; deep <= 60; ++deep) {
      const int shallow = probCutShallowDepth(deep);
      const double m = e.midgame[0] * empties + e.midgame[1] * shallow + e.midgame[2] * deep +
                       e.midgame[3];
      // The deep side of an endgame pair is the exact margin, so the shallow depth is derived from
      // the empties and this value does not vary with deep.
      const double x = e.endgame[0] * empties +
                       e.endgame[1] * std::min(probCutShallowDepth(empties), kEndgameFittedShallow) +
                       e.endgame[2];
      if (m <= 0 || x <= 0) {
        error = "the errors are not positive at " + std::to_string(empties) + " empties";
        return false;
      }
    }
  }
  out = e;
  return true;
}

std::string probCutPathBeside(const std::string& modelPath) {
  const std::string suffix = ".vpe";
  // The size test keeps the subtraction from wrapping on a short path. "phased.vpe" becomes
  // "phased.mpc", while "model.bin" becomes "model.bin.mpc".
  if (modelPath.size() >= suffix.size() &&
      modelPath.compare(modelPath.size() - suffix.size(), suffix.size(), suffix) == 0) {
    return modelPath.substr(0, modelPath.size() - suffix.size()) + ".mpc";
  }
  return modelPath + ".mpc";
}

bool loadProbCutBeside(const std::string& modelPath, std::string& error) {
  // Reset first, so that errors loaded for an earlier model cannot stay in force for this one,
  // whichever return below is taken.
  setProbCutErrors(defaultProbCutErrors());
  const std::string path = probCutPathBeside(modelPath);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return true;
  FileReadError readError;
  constexpr size_t kMaxBytes = 4096;
  const auto bytes = readWholeFile(path, kMaxBytes, &readError);
  if (!bytes) {
    error = readError.message.empty() ? path + ": cannot be read" : readError.message;
    return false;
  }
  ProbCutErrors errors;
  std::string reason;
  if (!parseProbCutErrors(std::string(bytes->begin(), bytes->end()), errors, reason)) {
    error = path + ": " + reason;
    return false;
  }
  setProbCutErrors(errors);
  return true;
}

bool loadPhasedSearchModel(const std::string& path, std::string& error) {
  if (!loadPhasedModel(path, error)) return false;
  if (loadProbCutBeside(path, error)) return true;
  // The errors are read only after the model has loaded, so a bad file means taking the model out
  // again.
  setPhasedModel(nullptr);
  return false;
}

int probCutShallowDepth(int depth) {
  // 2 * (depth / 4) is even, so adding the low bit keeps the parity of depth: 10 gives 4, 11 gives
  // 5, 12 gives 6. Depths 0 and 2 give d == 0 and end up as 0.
  const int d = 2 * (depth / 4) + (depth & 1);
  return d == 0 ? std::max(0, depth - 2) : d;
}

double probCutSigmaMidgame(const ProbCutErrors& e, int empties, int shallow, int deep) {
  const double s =
      e.midgame[0] * empties + e.midgame[1] * shallow + e.midgame[2] * deep + e.midgame[3];
  // The parser only demands values above zero, and setProbCutErrors() checks nothing, so the floor
  // of one point is applied here.
  return std::max(1.0, s);
}

double probCutSigmaEndgame(const ProbCutErrors& e, int empties, int shallow) {
  // A shallow depth of 12 counts as 8: with the built-in numbers and 24 empties, 2.2656 - 10.5936
  // + 23.7154 is about 15.4.
  return std::max(1.0, e.endgame[0] * empties + e.endgame[1] * std::min(shallow, kEndgameFittedShallow) +
                           e.endgame[2]);
}

}  // namespace vantel
