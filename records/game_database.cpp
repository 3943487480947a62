// Game databases as one list, whichever format holds them.
#include "records/game_database.h"

#include "base/ascii_text.h"
#include "records/ggf.h"
#include "records/record_common.h"
#include "records/saved_game.h"
#include "records/wthor.h"

namespace vantel {

namespace {

// Tries each start position in turn, folding case with asciiLower on both sides. An empty part is
// found in any text, so an empty filter matches every game.
bool containsIgnoringCase(std::string_view text, std::string_view part) {
  if (part.empty()) return true;
  if (part.size() > text.size()) return false;
  for (size_t i = 0; i + part.size() <= text.size(); ++i) {
    size_t j = 0;
    while (j < part.size() && asciiLower(text[i + j]) == asciiLower(part[j])) ++j;
    if (j == part.size()) return true;
  }
  return false;
}

// The length test has to come first: with a shorter text the subtraction would wrap round and
// substr would throw. The tail cut off is exactly as long as the ending, so containing it means
// equalling it.
bool endsWithIgnoringCase(const std::string& text, std::string_view end) {
  return text.size() >= end.size() &&
         containsIgnoringCase(std::string_view(text).substr(text.size() - end.size()), end);
}

GameDatabase fromWthor(const std::string& path) {
  WthorReading reading = readWthorFile(path);
  GameDatabase db;
  db.games.reserve(reading.games.size());
  int number = 0;
  // Not const, so that the names and moves can be moved out of the local reading instead of
  // copied.
  for (WthorGame& g : reading.games) {
    DatabaseGame d;
    d.number = ++number;
    d.year = g.year;
    d.blackName = std::move(g.blackName);
    d.whiteName = std::move(g.whiteName);
    d.tournament = std::move(g.tournament);
    d.blackDiscs = g.blackDiscs;
    d.moves = std::move(g.moves);
    db.games.push_back(std::move(d));
  }
  // The two messages are independent: one, both or neither may be added, and the games read stay
  // in the list either way.
  for (std::string* error : {&reading.error, &reading.namesError})
    if (!error->empty()) db.errors.push_back(std::move(*error));
  db.damagedGames = reading.damagedGames;
  return db;
}

// The year of a GGF date ("2003.05.12_..."): its first four digits, when
// they are one.
int ggfYear(const std::string& date) {
  if (date.size() < 4) return 0;
  int year = 0;
  for (size_t i = 0; i < 4; ++i) {
    if (date[i] < '0' || date[i] > '9') return 0;
    year = 10 * year + (date[i] - '0');
  }
  // Zero stands for an unknown year. "2003.05.12" builds up 2, 20, 200, 2003 and is kept; "0203"
  // gives 203, falls outside the range and becomes 0.
  return year >= 1900 && year <= 2999 ? year : 0;
}

GameDatabase fromGgf(const std::string& path) {
  GgfGameList reading = readGgfGamesFile(path);
  GameDatabase db;
  for (const std::string& damage : reading.damagedGames) db.errors.push_back(path + ": " + damage);
  if (!reading.error.empty()) db.errors.push_back(path + ": " + reading.error);
  db.damagedGames = reading.damagedGames.size();
  db.games.reserve(reading.games.size());
  for (size_t i = 0; i < reading.games.size(); ++i) {
    const GgfGame& g = reading.games[i];
    DatabaseGame d;
    // The numbers come from a list parallel to the games, so both must be indexed by the same i;
    // the WTHOR path counts from 1 itself.
    d.number = static_cast<int>(reading.numbers[i]);
    d.year = ggfYear(g.date);
    d.blackName = g.blackName;
    d.whiteName = g.whiteName;
    d.tournament = g.place;
    d.blackDiscs = countDiscs(ggfFinalBoard(g)).black;
    GgfRecordGame record = ggfToRecord(g);
    d.start = record.start;
    d.moves = recordedSquares(record.moves);
    db.games.push_back(std::move(d));
  }
  return db;
}

}  // namespace

// Goes by the ending of the name alone, in either case, without opening the file.
DatabaseFormat databaseFormatOf(const std::string& path) {
  if (endsWithIgnoringCase(path, ".wtb")) return DatabaseFormat::Wthor;
  if (endsWithIgnoringCase(path, ".ggf")) return DatabaseFormat::Ggf;
  return DatabaseFormat::Unknown;
}

GameDatabase readGameDatabase(const std::string& path) {
  switch (databaseFormatOf(path)) {
    case DatabaseFormat::Wthor:
      return fromWthor(path);
    case DatabaseFormat::Ggf:
      return fromGgf(path);
    case DatabaseFormat::Unknown:
      break;
  }
  GameDatabase db;
  db.errors.push_back(path + ": not a game database (.wtb or .ggf)");
  return db;
}

std::string databaseDamageText(const GameDatabase& db) {
  // Beyond this the info box shows no more anyway.
  constexpr size_t kShortLine = 240;
  std::string text;
  size_t shown = 0;
  for (const std::string& error : db.errors) {
    // The first error is taken however long it is. With three errors of 100 bytes the second fits
    // (200), the third does not (202 + 100), and the text ends in "; and 1 more".
    if (shown > 0 && text.size() + error.size() > kShortLine) break;
    if (shown > 0) text += "; ";
    text += error;
    ++shown;
  }
  if (shown < db.errors.size())
    text += "; and " + std::to_string(db.errors.size() - shown) + " more";
  return text;
}

// The total adds the damaged games to those in the list: 97 listed and 3 damaged give "3 of 100
// games damaged".
std::string databaseDamageCount(const GameDatabase& db) {
  if (db.damagedGames == 0) return {};
  return std::to_string(db.damagedGames) + " of " +
         std::to_string(db.games.size() + db.damagedGames) + " games damaged";
}

bool databaseGameMatches(const DatabaseGame& game, std::string_view filter) {
  return containsIgnoringCase(game.blackName, filter) ||
         containsIgnoringCase(game.whiteName, filter) ||
         containsIgnoringCase(game.tournament, filter);
}

// Joins the square names in playing order with no separator, reserving two characters a move.
std::string databaseMovesText(const DatabaseGame& game) {
  std::string text;
  text.reserve(2 * game.moves.size());
  for (int sq : game.moves) text += squareName(sq);
  return text;
}

std::string nameOrUnknown(const std::string& name) { return name.empty() ? "?" : name; }

}  // namespace vantel
