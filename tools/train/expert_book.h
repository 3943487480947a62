// The opening book from expert play: the lines strong players actually use,
// taken from tournament games, each move valued by search and by the results
// of the games that played it.
//
// Every prefix of every game becomes a candidate line in the book's
// normalised form, counted over the games. Lines are taken most played
// first (a line is never taken before the line it extends, so the book
// stays a tree the prober can walk), until the entry budget is spent. A move
// that a search rates more than `margin` discs below the best move of its
// position is left out with everything after it. A taken line shorter than
// `minLeafMoves` with no taken continuation is carried on by the search's
// best moves up to that length, so no line of the book stops after a few
// moves. The entry's value mixes the search value of the position reached
// with the mean exact 24-empty result of the games through it, each game
// counting as much as the search does when the line has `gameWeight` games.
#pragma once

#include <string>
#include <vector>

#include "engine/book/book.h"
#include "tools/train/expert_games.h"

namespace vantel::train {

struct ExpertBookOptions {
  int depth = 10;          // search depth of every position valued
  double margin = 4.0;     // moves losing more than this (discs) are pruned
  int maxEntries = 13000;  // the entries shipped; the rest of the capacity is the user's
  int maxMoves = 30;       // longest line taken from the games
  int minGames = 2;        // lines played fewer times are not taken
  int minLeafMoves = 12;   // shorter lines are carried on by search
  double gameWeight = 20;  // games through a line whose results weigh as much as its search
};

struct ExpertBookReport {
  int entries = 0;
  int fromGames = 0;  // entries of lines taken from the games
  int extended = 0;   // entries that carry short lines on
  int pruned = 0;     // candidate moves left out by the margin
  long searches = 0;
};

// Builds the book from `games` into `book` (cleared first).
ExpertBookReport buildExpertBook(const std::vector<ExpertGame>& games,
                                 const ExpertBookOptions& options, OpeningBook& book);

// How far the book follows games: the number of a game's first moves whose
// line (the moves up to and including it) the book holds, the first move
// always counting, until the first move it does not hold.
struct BookFollow {
  long games = 0;
  double meanMoves = 0;
  double shareTenOrMore = 0;  // of the games followed for 10 moves or more
};
int movesInBook(const OpeningBook& book, const std::vector<int>& moves);
BookFollow measureBookFollow(const OpeningBook& book, const std::vector<ExpertGame>& games);

// The `count` most played lines of exactly `moves` moves, most played first:
// the line as text in the book's orientation ("c4e3f6...") and its games.
std::vector<std::pair<std::string, long>> mostPlayedLines(const std::vector<ExpertGame>& games,
                                                          int moves, int count);

}  // namespace vantel::train
