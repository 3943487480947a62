// WTHOR game databases: the binary tournament-game files of the French
// Othello federation.
//
// A ".wtb" file is a 16-byte header (creation date, number of games, year of
// play, board size, game type, the depth of the theoretical score) followed
// by 68-byte game records: tournament, Black and White as numbers into the
// name files, Black's final disc count, the theoretical score, and 60 move
// bytes (10 * row + column, rows and columns from 1; 0 after the last move).
// Player and tournament names live in "WTHOR.JOU" (20-byte names) and
// "WTHOR.TRN" (26-byte names) beside the game files; all numbers are
// little-endian.
//
// Reading is defensive. Header counts are checked against the file size
// before anything is allocated, every game is replayed by the rules (passes
// are not stored: a move of the side that has to pass is played by the
// other side), and the first damaged record ends the reading with a message
// naming the file and the record; the good games before it are kept. Name
// files are optional: without them, or for a number beyond them, a name is
// unknown (empty).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantel {

inline constexpr size_t kWthorHeaderBytes = 16;
inline constexpr size_t kWthorGameBytes = 68;
inline constexpr size_t kWthorPlayerNameBytes = 20;
inline constexpr size_t kWthorTournamentNameBytes = 26;
inline constexpr int kWthorMoveBytes = 60;
// Far more than any file holds (a year of play has a few thousand games, the
// name files a few thousand names); larger files are refused unread.
inline constexpr size_t kWthorFileLimit = 16u << 20;

struct WthorHeader {
  int createdYear = 0;  // century * 100 + year within it
  int createdMonth = 0;
  int createdDay = 0;
  uint32_t gameCount = 0;  // game files
  uint16_t nameCount = 0;  // name files
  int year = 0;            // year the games were played; 0 when unknown
  int boardSize = 8;
  int gameType = 0;
  int depth = 0;  // empty squares from which the theoretical score was computed
};

struct WthorGame {
  int year = 0;  // from the file's header; 0 when unknown
  int tournamentId = 0;
  int blackId = 0;
  int whiteId = 0;
  // Names from the name files; empty when unknown.
  std::string tournament;
  std::string blackName;
  std::string whiteName;
  int blackDiscs = 0;        // Black's discs at the end of the game as played
  int theoreticalScore = 0;  // Black's discs with perfect play from `depth` empties
  std::vector<int> moves;    // squares 0..63 (column + 8 * row), passes left out
};

struct WthorReading {
  WthorHeader header;
  std::vector<WthorGame> games;  // the good games, in file order
  // The first damage in the game file ("FILE: record N: what"); empty when
  // every record was read. Games after the damage are not read.
  std::string error;
  // Damage found in a name file; names past it are unknown.
  std::string namesError;
  // Games the header counts that were not read: the damaged record and all
  // after it, or the records missing from a file cut short.
  size_t damagedGames = 0;

  bool ok() const { return error.empty() && namesError.empty(); }
};

// The games of a game file's bytes, without names; `fileName` goes into the
// messages.
WthorReading parseWthorGames(std::string_view bytes, std::string_view fileName);

struct WthorNames {
  std::vector<std::string> names;  // UTF-8, by number
  std::string error;               // first damage; names before it are kept
};

// The names of a name file's bytes (`recordBytes` 20 for players, 26 for
// tournaments). Names are zero-terminated, trailing blanks dropped, bytes
// above 127 read as Latin-1.
WthorNames parseWthorNames(std::string_view bytes, size_t recordBytes, std::string_view fileName);

// Fills in the names of every game from the name lists.
void attachWthorNames(std::vector<WthorGame>& games, const std::vector<std::string>& players,
                      const std::vector<std::string>& tournaments);

// The file beside `gamePath` whose name is `name` in any letter case
// ("WTHOR.JOU", "wthor.jou", ...); empty when there is none.
std::string wthorFileBeside(const std::string& gamePath, std::string_view name);

// Reads a game file with the names from WTHOR.JOU and WTHOR.TRN beside it
// (found in any letter case). A file that can't be read is an error.
WthorReading readWthorFile(const std::string& path);

}  // namespace vantel
