// File "Open Game Database...": the open dialog for a WTHOR (".wtb") or GGF
// (".ggf") file, its games in a list that filters by player or tournament as
// the person types, and the chosen game loaded as Load loads a saved game,
// with the move counter at its last move. Damage in the file is shown in the
// info box, and how many games it cost in the list's title and again with the
// loaded game; the good games are still offered (for a GGF file also those
// after a damaged game), numbered as in the file. A file that offers no game
// changes nothing but the info box: the game and the window's title stay.
#include <filesystem>

#include "base/portable_io.h"
#include "records/game_database.h"
#include "ui/app.h"
#include "ui/game_database_commands.h"
#include "ui/ids.h"

namespace vantel {

namespace {

FileDialogRequest databaseRequest() {
  return {"Open Game Database", "Game Databases (*.wtb, *.ggf)", "*.wtb;*.WTB;*.ggf;*.GGF", "", ""};
}

std::string fileNameOf(const std::string& path) {
  return portable::utf8Of(portable::pathOf(path).filename());
}

ListChoiceRequest gameList(const GameDatabase& db, const std::string& path) {
  ListChoiceRequest request;
  request.title = "Open Game Database - " + fileNameOf(path);
  if (const std::string count = databaseDamageCount(db); !count.empty())
    request.title += " (" + count + ")";
  else if (!db.ok())
    request.title += " (damaged)";
  request.filterLabel = "Player or tournament:";
  request.columns = {"No.", "Year", "Black", "White", "Black's discs", "Tournament"};
  request.rows.reserve(db.games.size());
  request.searchTexts.reserve(db.games.size());
  for (const DatabaseGame& g : db.games) {
    request.rows.push_back({std::to_string(g.number), g.year > 0 ? std::to_string(g.year) : "?",
                            nameOrUnknown(g.blackName), nameOrUnknown(g.whiteName),
                            g.blackDiscs >= 0 ? std::to_string(g.blackDiscs) : "?", g.tournament});
    request.searchTexts.push_back(g.blackName + '\n' + g.whiteName + '\n' + g.tournament);
  }
  return request;
}

}  // namespace

void App::openGameDatabase() {
  ReplacementWatch watch(*this);
  auto path = openGameFileDialog(databaseRequest());
  if (!path) return;
  GameDatabase db = readGameDatabase(*path);
  const std::string count = databaseDamageCount(db);
  if (!db.ok())
    showInfoText(count.empty() ? databaseDamageText(db) : count + ": " + databaseDamageText(db));
  if (db.games.empty()) return;
  auto chosen = platform_.chooseFromList(gameList(db, *path));
  if (!chosen || *chosen >= db.games.size()) return;
  stopThinkingAndWait();
  loadDatabaseGame(game, db.games[*chosen], *path, recordUi());
  gameReplaced();
  // Said again with the game, which the panel's refresh would otherwise
  // leave as the last word.
  if (!count.empty())
    noticeLines_.push_back(fileNameOf(*path) + ": " + count + ", left out");
  else if (!db.ok())
    noticeLines_.push_back(databaseDamageText(db));
}

}  // namespace vantel
