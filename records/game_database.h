// Game databases: files of many games to pick one from — WTHOR game files
// (".wtb", with their name files beside them) and GGF files (".ggf") — seen
// as one numbered list of games with year, players, tournament (or place),
// Black's final discs and the moves. The `games` command of vantel-cli lists
// them, the window's "Open Game Database..." dialog offers them for loading.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/board/game_board.h"
#include "engine/game/current_game.h"

namespace vantel {

enum class DatabaseFormat { Unknown, Wthor, Ggf };

// By the file's extension, in any letter case.
DatabaseFormat databaseFormatOf(const std::string& path);

struct DatabaseGame {
  int number = 0;  // 1, 2, ... in file order, damaged games counted
  int year = 0;    // 0 when unknown
  // Empty when unknown.
  std::string blackName;
  std::string whiteName;
  std::string tournament;  // WTHOR tournament, GGF place
  int blackDiscs = -1;     // Black's discs at the end as recorded; -1 when unknown
  GameBoard start = initialBoard();
  std::vector<int> moves;  // disc moves as squares, passes left out
};

struct GameDatabase {
  std::vector<DatabaseGame> games;  // the good games
  // One line for each damage found, naming the file: every damaged game left
  // out, a damaged name file, what ended the reading early. Empty when none.
  std::vector<std::string> errors;
  // Games of the file that are not offered because they are damaged or
  // missing (a WTHOR file cut short loses the games its header counts past
  // the cut). Damage that loses no game (a name file, bytes after the last
  // game) counts none.
  size_t damagedGames = 0;

  bool ok() const { return errors.empty(); }
};

// Reads the file by its format. A file of another extension, or one that
// can't be read, gives no games and an error. A WTHOR file is read up to its
// first damaged record; a GGF file leaves out each damaged game and keeps the
// games after it, with their numbers in the file.
GameDatabase readGameDatabase(const std::string& path);

// The damage of a database in one line for the info box: the first fault in
// full, then the others while the line stays short, then how many more.
std::string databaseDamageText(const GameDatabase& db);

// "12 of 22 games damaged": how many of the file's games are not offered;
// empty when no game was lost.
std::string databaseDamageCount(const GameDatabase& db);

// Whether a player or the tournament contains `filter` (ASCII letters in any
// case); an empty filter takes every game.
bool databaseGameMatches(const DatabaseGame& game, std::string_view filter);

// "f5d6c3...": the moves as letter-digit pairs.
std::string databaseMovesText(const DatabaseGame& game);

// A name, or "?" when it is unknown.
std::string nameOrUnknown(const std::string& name);

}  // namespace vantel
