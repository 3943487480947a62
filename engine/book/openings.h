// Named openings: while a game follows a known opening, the side panel names
// it. "openings.txt" holds one opening a line: 41 columns of head (columns
// 1..8 free, then the moves in the book's normalised orientation as
// letter-digit pairs, at most 16, ended by a space), then the name. A game is
// named by the first of the first 105 openings whose moves are exactly the
// moves played so far.
#pragma once

#include <array>
#include <iosfwd>
#include <string>

#include "engine/board/game_board.h"

namespace vantel {

inline constexpr const char* kOpeningsFileName = "openings.txt";
constexpr int kOpeningRecords = 200;
constexpr int kOpeningsSearched = 105;  // only these records are ever matched
constexpr int kOpeningHeadSize = 50;
constexpr int kOpeningHeadRead = 41;    // head columns taken from a line
constexpr int kOpeningNameSize = 50;    // 49 characters and the terminator
constexpr int kOpeningMovesColumn = 8;  // 0-based column of the first move
constexpr int kOpeningMaxMoves = 16;
constexpr int kNoOpening = 500;

struct OpeningNames {
  std::array<std::array<char, kOpeningHeadSize>, kOpeningRecords> heads{};
  std::array<std::array<char, kOpeningNameSize>, kOpeningRecords> names{};
  int count = 0;

  std::string name(int index) const;
  void clear() { *this = OpeningNames{}; }
};

// The program's list, read at start-up.
OpeningNames& openingNames();

// Reads the list (cleared first), one record per line. Lines shorter than the
// 41-column head are skipped, names are cut to 49 characters, line ends (LF
// or CR LF) are dropped, and lines after the 200th are ignored.
void readOpenings(std::istream& in, OpeningNames& openings);

// Reads `path`; a file that cannot be opened leaves the list empty (silent).
bool loadOpenings(OpeningNames& openings, const std::string& path);

// The index of the opening whose moves are exactly the game's first `a`
// normalised moves, or 500 when there is none.
int findOpening(const OpeningNames& openings, const MoveList& moves, int a);

// The opening's name as the panel shows it for the game's first `a` moves.
// The names spell out some of the opening's moves ("Diagonal: e6 f4", the
// last moves of the line) as they are played in one orientation, while the
// game may be played in any of the orientations that share the record: the
// four symmetries of the start position and the transposed move orders the
// book merges. Those square words are turned into the squares the game
// played for them; a name whose square words are not the opening's last
// moves in some orientation is shown as it is.
std::string openingNameForGame(const std::string& name, const MoveList& moves, int a);

// The information-box text once an opening is found: the current text (at
// most 100 characters) is kept only when it holds an evaluation report, and
// the name is appended below it unless an opening is already shown.
std::string openingInfoText(const std::string& currentText, const std::string& name);

}  // namespace vantel
