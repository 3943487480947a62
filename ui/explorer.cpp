// Game "Explorer": what the tournament games of a folder of WTHOR files
// played from the position on the board, in a modeless window that stays
// open while the game goes on.
//
// The window shows the moves played from the position (move, games, Black's
// share of wins, draws, White's share, Black's average discs), most played
// first as the index gives them, and the games that reached the position
// (number, year, players, tournament, result). Activating a move plays it as
// a click on its square would; activating a game loads it as File "Open Game
// Database..." loads one, at the move where it reached the position, turned
// so that the board looks as it did. Moves are named as the board's
// coordinates name them, in every orientation.
//
// The index (records/opening_index.h) is loaded or built on a thread of its
// own, with a progress gauge and Cancel in the window; each tick takes over
// its progress and, once it has finished, its result (ui/explorer.h). Each
// tick also compares the position on the board with the one shown, so the
// window follows moves, navigation, set-up, pasted, loaded and new games.
#include "ui/explorer.h"

#include <cstdio>

#include "base/portable_io.h"
#include "records/game_database.h"
#include "records/preferences.h"
#include "ui/app.h"
#include "ui/game_database_commands.h"
#include "ui/ids.h"

namespace vantel {

namespace {

constexpr const char* kNoFolderText =
    "No tournament database folder: choose the folder of the .wtb files with Folder...";

// Symmetry k of a square: swap column and row when k & 4, then mirror the
// column when k & 1, then the row when k & 2.
int symmetricSquare(int sq, int k) {
  int x = sq % 8;
  int y = sq / 8;
  if (k & 4) std::swap(x, y);
  if (k & 1) x = 7 - x;
  if (k & 2) y = 7 - y;
  return x + 8 * y;
}

// The symmetries that keep the start position: a game turned by one of them
// is still a game from the start.
constexpr int kStartSymmetries[] = {0, 3, 4, 7};

int discsOn(const GameBoard& board) {
  int n = 0;
  for (int sq = 0; sq < 64; ++sq) n += board[sq] != kEmpty;
  return n;
}

std::string percent(uint32_t part, uint32_t whole) {
  char text[16];
  std::snprintf(text, sizeof text, "%.0f%%", whole == 0 ? 0.0 : 100.0 * part / whole);
  return text;
}

std::string moveCell(const ExplorerMove& m, size_t column) {
  char text[16];
  switch (column) {
    case 0:
      return squareName(m.square);
    case 1:
      return std::to_string(m.games);
    case 2:
      return percent(m.blackWins, m.games);
    case 3:
      return std::to_string(m.draws);
    case 4:
      return percent(m.whiteWins, m.games);
    case 5:
      std::snprintf(text, sizeof text, "%.1f", m.averageBlackDiscs());
      return text;
    default:
      return {};
  }
}

std::string gameCell(const ExplorerGame& g, size_t column) {
  switch (column) {
    case 0:
      return std::to_string(g.number);
    case 1:
      return g.year > 0 ? std::to_string(g.year) : "?";
    case 2:
      return nameOrUnknown(g.blackName);
    case 3:
      return nameOrUnknown(g.whiteName);
    case 4:
      return g.tournament;
    case 5:
      return std::to_string(g.blackDiscs) + "-" + std::to_string(64 - g.blackDiscs);
    default:
      return {};
  }
}

std::string folderName(const std::string& folder) {
  std::string name = portable::utf8Of(portable::pathOf(folder).filename());
  if (name.empty()) name = portable::utf8Of(portable::pathOf(folder).parent_path().filename());
  return name.empty() ? folder : name;
}

}  // namespace

bool App::explorerOpen() const { return explorer_->open; }
const OpeningIndex* App::explorerIndex() const { return explorer_->index.get(); }
bool App::explorerBuilding() const { return explorer_->build != nullptr; }

void App::toggleExplorer() {
  ExplorerState& x = *explorer_;
  if (x.open) {
    // A build in progress is cancelled; the tick collects its thread.
    x.open = false;
    if (x.build) x.build->cancel = true;
    platform_.closeExplorer();
    checkMenuItem(ids::kExplorer, false);
    return;
  }
  x.open = true;
  x.shownValid = false;
  checkMenuItem(ids::kExplorer, true);
  if (x.folder.empty()) x.folder = preferences.get(kExplorerFolderKey);
  showExplorer(true);
  if (x.folder.empty()) {
    chooseExplorerFolder();
  } else if (x.index == nullptr || x.indexFolder != x.folder) {
    startExplorerBuild();
  }
  showExplorer(true);
}

void App::chooseExplorerFolder() {
  ExplorerState& x = *explorer_;
  auto chosen = platform_.chooseFolder("Explorer: Tournament Database Folder",
                                       x.folder.empty() ? gameFolder() : x.folder);
  if (!chosen || chosen->empty()) return;
  x.folder = *chosen;
  preferences.set(kExplorerFolderKey, x.folder);
  savePreferences();
  startExplorerBuild();
}

void App::startExplorerBuild() {
  ExplorerState& x = *explorer_;
  x.stopBuild();
  x.index.reset();
  x.indexFolder.clear();
  x.indexWord.clear();
  x.shownValid = false;
  x.shownPercent = -1;
  if (x.folder.empty()) return;
  auto build = std::make_shared<ExplorerBuild>();
  x.build = build;
  x.buildFolder = x.folder;
  const std::string folder = x.folder;
  const std::string cache = explorerCacheFolder;
  x.thread = platform_.startThread([build, folder, cache] {
    const ExplorerProgress progress = [build](size_t done, size_t total) {
      build->done.store(done);
      build->total.store(total);
      return !build->cancel.load();
    };
    ExplorerOpening opened;
    if (cache.empty()) {
      // Nowhere to keep it: built for this session only.
      auto bytes = buildExplorerIndex(folder, progress, &opened.error);
      if (bytes) opened.index = OpeningIndex::fromBytes(std::move(*bytes), &opened.error);
    } else {
      opened = openExplorerIndex(folder, explorerIndexPath(cache, folder), progress);
    }
    build->result = std::move(opened);
    build->finished.store(true);
  });
}

void App::takeExplorerBuild() {
  ExplorerState& x = *explorer_;
  if (!x.build || !x.build->finished.load()) return;
  if (x.thread.joinable()) x.thread.join();
  const std::shared_ptr<ExplorerBuild> build = std::move(x.build);
  x.build.reset();
  x.shownValid = false;
  ExplorerOpening& result = build->result;
  if (build->cancel.load() && !result.index) {
    x.indexWord = "The index was not built (cancelled). Choose Folder... to build it.";
    return;
  }
  if (!result.index) {
    x.indexWord = "No index: " + (result.error.empty() ? x.buildFolder : result.error);
    showInfoText("Explorer: " + x.indexWord);
    return;
  }
  x.index = std::make_shared<const OpeningIndex>(std::move(*result.index));
  x.indexFolder = x.buildFolder;
  std::string info;
  if (!x.index->damage().empty()) {
    x.indexWord = std::to_string(x.index->damage().size()) +
                  " damaged file(s): their good games are used (see the information box).";
    info = "Explorer: damage in the database folder, the good games are used:";
    for (const std::string& line : x.index->damage()) info += "\r\n" + line;
  }
  if (!result.saveError.empty()) {
    if (!info.empty()) info += "\r\n";
    info += "Explorer: the index is not kept: " + result.saveError;
  }
  if (!info.empty()) showInfoText(info);
}

void App::explorerStep() {
  ExplorerState& x = *explorer_;
  takeExplorerBuild();
  if (!x.open) return;
  if (x.build) {
    const size_t total = x.build->total.load();
    const int pc = total == 0 ? 0 : static_cast<int>(x.build->done.load() * 100 / total);
    if (pc != x.shownPercent) {
      x.shownPercent = pc;
      x.shownValid = false;
    }
  }
  showExplorer(false);
}

void App::showExplorer(bool always) {
  ExplorerState& x = *explorer_;
  if (!x.open) return;
  if (!always && x.shownValid && x.shownBoard == game.board && x.shownSetup == game.setupState &&
      x.shownIndex == x.index.get())
    return;
  x.shownValid = true;
  x.shownBoard = game.board;
  x.shownSetup = game.setupState;
  x.shownIndex = x.index.get();

  auto shown = std::make_shared<ExplorerShown>();
  ExplorerView view;
  view.title = x.folder.empty() ? "Explorer" : "Explorer - " + folderName(x.folder);
  std::string status;
  if (x.build) {
    view.progressPercent = std::max(0, x.shownPercent);
    status = "Building the index of " + x.folder + "...";
  } else if (x.folder.empty()) {
    status = kNoFolderText;
  } else if (x.index != nullptr) {
    shown->index = x.index;
    const OpeningIndex& index = *x.index;
    if (game.setupState != 0) {
      status = "The board is being set up.";
    } else if (index.beyondDepth(game.board)) {
      status = "Beyond the index: it holds the positions up to move " +
               std::to_string(index.depth()) + ".";
    } else {
      shown->moves = index.moves(game.board);
      shown->games = index.games(game.board);
      shown->ply = discsOn(game.board) - 4;
      status = std::to_string(shown->games.size()) + " of " + std::to_string(index.gameCount()) +
               " games reached this position.";
    }
  }
  if (!x.indexWord.empty()) status += (status.empty() ? "" : " ") + x.indexWord;
  view.status = status;

  view.moves.columns = {"Move", "Games", "Black %", "Draws", "White %", "Avg. Black discs"};
  view.moves.columnChars = {7, 8, 9, 8, 9, 16};
  view.moves.rows = shown->moves.size();
  view.moves.cell = [shown](size_t row, size_t column) {
    return row < shown->moves.size() ? moveCell(shown->moves[row], column) : std::string();
  };
  view.games.columns = {"No.", "Year", "Black", "White", "Tournament", "Result"};
  view.games.columnChars = {7, 6, 17, 17, 17, 7};
  view.games.rows = shown->games.size();
  view.games.cell = [shown](size_t row, size_t column) {
    if (row >= shown->games.size() || !shown->index) return std::string();
    return gameCell(shown->index->game(shown->games[row]), column);
  };
  x.shown = shown;
  platform_.showExplorer(view);
}

void App::onExplorer(ExplorerAction action, size_t row) {
  eventFoundComputerMoving_ = computerIsMoving();
  collectThreadResults();
  ExplorerState& x = *explorer_;
  switch (action) {
    case ExplorerAction::PlayMove:
      playExplorerMove(row);
      break;
    case ExplorerAction::OpenGame:
      openExplorerGame(row);
      break;
    case ExplorerAction::CancelBuild:
      if (x.build) x.build->cancel = true;
      break;
    case ExplorerAction::ChooseFolder:
      if (x.open) chooseExplorerFolder();
      break;
    case ExplorerAction::Closed:
      x.open = false;
      if (x.build) x.build->cancel = true;
      checkMenuItem(ids::kExplorer, false);
      break;
  }
  eventFoundComputerMoving_ = false;
  if (x.open) {
    takeExplorerBuild();
    showExplorer(false);
  }
}

void App::playExplorerMove(size_t row) {
  const ExplorerState& x = *explorer_;
  if (!x.shown || row >= x.shown->moves.size()) return;
  // As a click on the move's square.
  ReplacementWatch watch(*this);
  const int sq = x.shown->moves[row].square;
  if (game.setupState == 0 && game.board == x.shownBoard && !refuseBoardInput())
    playHumanMove(sq % 8, sq / 8);
}

void App::openExplorerGame(size_t row) {
  const ExplorerState& x = *explorer_;
  if (!x.shown || !x.shown->index || row >= x.shown->games.size()) return;
  const std::shared_ptr<const ExplorerShown> shown = x.shown;
  const ExplorerGame chosen = shown->index->game(shown->games[row]);
  // The game turned, where it can be, so that at the move where it reached
  // the position the board is the one shown.
  const int ply = shown->ply;
  GameBoard reached = initialBoard();
  for (int i = 0; i < ply && i < static_cast<int>(chosen.moves.size()); ++i) {
    const int sq = chosen.moves[static_cast<size_t>(i)];
    applyMove(sq % 8, sq / 8, reached, nullptr);
  }
  int turn = 0;
  for (int k : kStartSymmetries) {
    GameBoard turned = reached;
    for (int sq = 0; sq < 64; ++sq) turned[symmetricSquare(sq, k)] = reached[sq];
    if (turned == x.shownBoard) {
      turn = k;
      break;
    }
  }
  DatabaseGame game_;
  game_.number = chosen.number;
  game_.year = chosen.year;
  game_.blackName = chosen.blackName;
  game_.whiteName = chosen.whiteName;
  game_.tournament = chosen.tournament;
  game_.blackDiscs = chosen.blackDiscs;
  for (int sq : chosen.moves) game_.moves.push_back(symmetricSquare(sq, turn));

  ReplacementWatch watch(*this);
  stopThinkingAndWait();
  loadDatabaseGame(game, game_, x.folder, recordUi());
  gameReplaced();
  game.moves.setCurrent(std::min(ply, game.moves.recordedLength()));
  replayToCurrentMove();
  game.animationFrame = -1;
  redrawBoard(game.board);
  refreshPanel();
}

}  // namespace vantel
