// Options "Show Move Values": the values of the legal moves of one position
// as the board shows them, and how they are written and placed. A plain
// record with no window or thread: the thinking thread fills one copy and
// hands it over, the window thread keeps another and draws it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/analyzer.h"
#include "engine/board/game_board.h"
#include "platform/platform.h"

namespace vantel {

struct MoveValuesShown {
  GameBoard board{};              // the position the values belong to
  std::vector<MoveValue> values;  // the latest value of each move valued so far
  int depth = 0;                  // the depth of the last pass over every move (0: none)
  bool exact = false;             // that pass solved every move exactly
  int selectivity = 100;          // that pass's least confidence in percent (100: full width)
  bool complete = false;          // no deeper pass follows
  bool empty() const { return values.empty(); }
  // Takes a move's new value in place of its old one.
  void update(const MoveValue& value);
  // The value of `square`, if it has one.
  const MoveValue* find(int square) const;
  // The largest value shown (nothing when there is none).
  std::optional<double> best() const;
};

// A value as the board writes it: whole discs with their sign ("+4", "-2",
// "0").
std::string moveValueText(double discs);

// The passes of the thinking thread for one position: searched depths from
// `from` up to `last`, then an exact pass when `exact` is set.
struct MoveValuesPlan {
  int from = 2;
  int last = 2;
  bool exact = false;
};
// The plan for a position with `empties` empty squares at a level searching
// `levelDepth` plies and solving exactly from `endgameDepth` empties;
// `analysing` (the window's analysis mode) goes on past the level's depth
// until the end of the game. `shownDepth`: the depth already on the board
// for this position (a pass that was stopped resumes there).
MoveValuesPlan moveValuesPlan(int empties, int levelDepth, int endgameDepth, bool analysing,
                              int shownDepth);

// The info box's line about the values shown ("Move values: depth 6", or
// "Move values: depth 6@87%" for a selective search).
std::string moveValuesDepthText(const MoveValuesShown& shown);

}  // namespace vantel
