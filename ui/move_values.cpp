// The record of the move values shown on the board, their texts and the
// passes that value them.
#include "ui/move_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vantel {

void MoveValuesShown::update(const MoveValue& value) {
  for (MoveValue& v : values) {
    if (v.move == value.move) {
      v = value;
      return;
    }
  }
  values.push_back(value);
}

const MoveValue* MoveValuesShown::find(int square) const {
  for (const MoveValue& v : values)
    if (v.move == square) return &v;
  return nullptr;
}

std::optional<double> MoveValuesShown::best() const {
  std::optional<double> best;
  for (const MoveValue& v : values)
    if (!best || v.value > *best) best = v.value;
  return best;
}

std::string moveValueText(double discs) {
  const long whole = std::lround(discs);
  char text[24];
  // "0", or the minus sign of a loss.
  std::snprintf(text, sizeof text, whole > 0 ? "+%ld" : "%ld", whole);
  return text;
}

MoveValuesPlan moveValuesPlan(int empties, int levelDepth, int endgameDepth, bool analysing,
                              int shownDepth) {
  MoveValuesPlan plan;
  const int level = std::max(1, levelDepth);
  if (empties <= endgameDepth) {
    // Within the solver's reach: a shallow look first when the solve may
    // take a while, then every move solved.
    plan.exact = true;
    plan.last = empties > 10 ? std::min(4, level) : 0;
  } else if (analysing) {
    // Analysis goes on until stopped: a move valued `empties` plies deep is
    // solved, so the last searched pass stops one short of it.
    plan.exact = true;
    plan.last = std::max(1, empties - 1);
  } else {
    plan.last = level;
  }
  plan.from = std::max(std::min(2, std::max(1, plan.last)), shownDepth + 1);
  return plan;
}

std::string moveValuesDepthText(const MoveValuesShown& shown) {
  if (shown.exact)
    return "Move values: exact (" + std::to_string(emptiesOf(shown.board)) + " empties)";
  if (shown.depth == 0) return "Move values: searching...";
  std::string text = "Move values: depth " + std::to_string(shown.depth);
  if (shown.selectivity < 100) {
    text += '@';
    text += std::to_string(shown.selectivity);
    text += '%';
  }
  return text;
}

}  // namespace vantel
