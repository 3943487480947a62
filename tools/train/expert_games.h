// Expert games as training data: the tournament games of a folder of WTHOR
// files, chosen by year of play, turned into labelled positions.
//
// Every WTHOR game carries its theoretical score, the exact result of perfect
// play from the position with as many empty squares as the file's header
// says (24 in the files of the federation), so each game gives one exact
// label for free. The label goes to the 24-empty position only when the
// header's depth is 24; a file computed at another depth gives no free label,
// and its 24-empty positions are labelled like any other unsolved position.
// Positions with at most `solveEmpties` empties are solved exactly by
// the tool's own solver; every other position takes the exact value of the
// nearest exactly valued position later on the game's line (the 24-empty
// value for the opening and middle game). These propagated labels assume the
// players kept the value between the two positions; they are not marked
// exact. Games that end before 24 empties give no positions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/wthor.h"
#include "tools/train/records.h"

namespace vantel::train {

// Years of play as a list of ranges ("1977-2014", "2015-2017,2019").
struct YearSet {
  std::vector<std::pair<int, int>> ranges;  // empty: every year
  bool contains(int year) const;
  // Parses the text; false when it is not a list of years and ranges.
  static bool parse(const std::string& text, YearSet& out);
};

// The number of empties at which a theoretical score is an exact label.
inline constexpr int kTheoreticalEmpties = 24;

struct ExpertGame {
  int year = 0;
  int index = 0;             // number of the game in its year's file
  int theoreticalScore = 0;  // Black's discs with perfect play from `scoreEmpties` empties
  int scoreEmpties = kTheoreticalEmpties;  // the file header's depth of the theoretical score
  std::vector<int> moves;                  // squares 0..63, passes left out

  // Whether the theoretical score is the exact value of the 24-empty position.
  bool exactAt24() const {
    return scoreEmpties == kTheoreticalEmpties && theoreticalScore >= 0 && theoreticalScore <= 64;
  }
};

// Reads every "WTH_YYYY.wtb" (any letter case) of `dir` whose year is in
// `years`, in order of year; a damaged file is an error (`error` names it).
bool readExpertGames(const std::string& dir, const YearSet& years, std::vector<ExpertGame>& games,
                     std::string& error);

struct ExpertLabelOptions {
  int solveEmpties = 16;  // positions with at most this many empties are solved exactly
  int minDiscs = 10;      // positions with fewer discs are left out
  int maxDiscs = 64;      // ... and those with more
  // The engine's endgame solver, the fast bitboard solver (the quickest from
  // about 14 empties up) or the tool's own plain solver (slow, independent
  // of the engine); all are exact.
  enum class Solver { Engine, Fast, Tool };
  Solver solver = Solver::Engine;
  // Further numbers of empties solved exactly (e.g. 20 for a held-out
  // measurement, without paying for every position below it).
  std::vector<int> solveAt;
};

// The labelled positions of one game; the game id is year * 10000 + index.
void labelExpertGame(const ExpertGame& game, const ExpertLabelOptions& options,
                     std::vector<TrainRecord>& out);

// Games first .. first + count - 1 of `games` labelled on `jobs` threads,
// appended in game order (the same records for any number of jobs).
void labelExpertGames(const std::vector<ExpertGame>& games, const ExpertLabelOptions& options,
                      long first, long count, int jobs, std::vector<TrainRecord>& out);

// White's exact disc margin at the 24-empty position of a WTHOR game.
inline int theoreticalWhiteMargin(int blackDiscs) { return 64 - 2 * blackDiscs; }

}  // namespace vantel::train
