// The error model of Multi-ProbCut for the phased search: how far the value
// of a deep search may lie from the value of a shallow one, as a standard
// deviation in evaluation points.
//
//   midgame: sigma = a * empties + b * shallow + c * deep + k
//   endgame: sigma = a * empties + b * min(shallow, 8) + k   (deep = the exact margin)
//
// The endgame pairs are fitted for shallow depths up to 8 only; deeper
// shallow searches are taken to err as a search of 8 plies does (the fitted
// slope would otherwise run on below any error seen).
// The coefficients are fitted by `vantel-train fit-probcut` on the model's
// own searches of held-out positions; the fitted values are built in, and a
// text file beside the model ("phased.mpc", four and three numbers on the
// lines "midgame" and "endgame") replaces them.
#pragma once

#include <array>
#include <string>

namespace vantel {

struct ProbCutErrors {
  std::array<double, 4> midgame{};
  std::array<double, 3> endgame{};
};

// The built-in coefficients.
ProbCutErrors defaultProbCutErrors();
// The coefficients in force (the built-in ones until replaced); a copy, as
// another thread may replace them.
ProbCutErrors probCutErrors();
void setProbCutErrors(const ProbCutErrors& errors);

// The text form, and its reader: false with `error` set for a text that is
// not two lines of 4 and 3 finite numbers, or gives a non-positive error
// anywhere in the range searched (1..60 empties, depths 0..60).
std::string formatProbCutErrors(const ProbCutErrors& errors);
bool parseProbCutErrors(const std::string& text, ProbCutErrors& out, std::string& error);

// After the phased model of `modelPath` loaded: the errors of the file
// beside it (the same name ending in ".mpc" instead of ".vpe"), or the
// built-in ones when there is none. A file that is there but cannot be read
// or is not valid leaves the built-in errors in force and returns false,
// `error` naming the file and the reason.
bool loadProbCutBeside(const std::string& modelPath, std::string& error);
std::string probCutPathBeside(const std::string& modelPath);
// The phased model of `path` (loadPhasedModel) with the errors beside it. A
// broken file of errors leaves no model loaded rather than one searching
// with unknown cuts; `error` then names the file and the reason.
bool loadPhasedSearchModel(const std::string& path, std::string& error);

// The depth of the shallow search that predicts a search of `depth` plies:
// about a quarter of it, with the same parity (odd and even depths of
// Othello searches differ systematically).
int probCutShallowDepth(int depth);

// The standard errors of the prediction, at least one point.
double probCutSigmaMidgame(const ProbCutErrors& errors, int empties, int shallow, int deep);
double probCutSigmaEndgame(const ProbCutErrors& errors, int empties, int shallow);
constexpr int kEndgameFittedShallow = 8;

}  // namespace vantel
