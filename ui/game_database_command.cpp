// File "Open Game Database...": the open dialog for a WTHOR (".wtb") or GGF
// (".ggf") file, its games in a list that filters by player or tournament as
// the person types, and the chosen game loaded as Load loads a saved game,
// with the move counter at its last move. Damage in the file is shown in the
// info box; the good games before it are still offered.

#include "engine/game/portable_io.h"
#include "records/game_database.h"
#include "ui/app.h"
#include "ui/ids.h"

namespace vantel {

namespace {

FileDialogRequest databaseRequest() {
  return {"Open Game Database", "Game Databases (*.wtb, *.ggf)", "*.wtb;*.WTB;*.ggf;*.GGF", "", ""};
}

ListChoiceRequest gameList(const GameDatabase& db, const std::string& path) {
  ListChoiceRequest request;
  request.title = "Open Game Database - " + portable::utf8Of(portable::pathOf(path).filename());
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
  auto path = platform_.openFileDialog(databaseRequest());
  if (!path) return;
  GameDatabase db = readGameDatabase(*path);
  if (!db.ok()) showInfoText(db.error);
  if (db.games.empty()) return;
  auto chosen = platform_.chooseFromList(gameList(db, *path));
  if (!chosen || *chosen >= db.games.size()) return;
  stopThinkingAndWait();
  loadDatabaseGame(game, db.games[*chosen], *path, recordUi());
  gameReplaced();
}

}  // namespace vantel
