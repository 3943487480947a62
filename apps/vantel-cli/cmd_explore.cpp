// vantel-cli explore DIR [MOVES] [--games]: what the tournament games of a
// folder of WTHOR files played from the position after MOVES ("f5d6c3";
// none for the start), one tab-separated line per move:
//   MOVE<TAB>GAMES<TAB>BLACK_WINS<TAB>DRAWS<TAB>WHITE_WINS<TAB>AVG_BLACK_DISCS
// most played first, ties by square a1..h8, the moves in the orientation of
// MOVES (moves that the position's own symmetries make equivalent are one
// line, under the first of them in a1..h8 order). --games lists the games
// that reached the position instead:
//   NUMBER<TAB>YEAR<TAB>BLACK<TAB>WHITE<TAB>BLACK_DISCS
// numbered over the folder's .wtb files in name order. The index is kept in
// the cache folder and built again, with progress on stderr, whenever the
// folder's files have changed or the stored index is damaged. Unreadable or
// illegal MOVES: exit 2. A damaged file: its good games are used, the damage
// is reported on stderr, exit 1.
#include <cstdio>
#include <memory>
#include <string>

#include "apps/vantel-cli/cli.h"
#include "base/portable_io.h"
#include "engine/board/board_text.h"
#include "records/game_database.h"
#include "records/opening_index.h"

namespace vantel::cli {
namespace {

constexpr const char* kExploreName = "explore";
constexpr const char* kExploreUsage =
    "explore DIR [MOVES] [--games]   the moves the games of a folder of .wtb files played after "
    "MOVES (e.g. f5d6c3): move, games, Black wins, draws, White wins, Black's average discs; "
    "--games lists the games";

// "vantel-cli: building the explorer index: 40%" at every tenth.
ExplorerProgress terminalProgress(const std::string& folder) {
  auto shown = std::make_shared<int>(-1);
  return [shown, folder](size_t done, size_t total) {
    const int tenth = total == 0 ? 10 : static_cast<int>(done * 10 / total);
    if (tenth != *shown) {
      *shown = tenth;
      std::fprintf(stderr, "vantel-cli: building the explorer index of %s: %d%%\n", folder.c_str(),
                   10 * tenth);
    }
    return true;
  };
}

std::string movesError(const std::string& text) {
  auto squares = parseMoveString(text);
  if (!squares) return "MOVES '" + text + "' is not a list of moves like f5d6c3";
  GameBoard board = initialBoard();
  for (size_t i = 0; i < squares->size(); ++i) {
    const int sq = (*squares)[i];
    if (applyMove(sq % 8, sq / 8, board, nullptr) != 1)
      return "MOVES: move " + std::to_string(i + 1) + " (" + squareName(sq) + ") is not legal";
  }
  return {};
}

int runExplore(const std::vector<std::string>& args) {
  std::string folder;
  std::string movesText;
  bool haveMoves = false;
  bool listGames = false;
  for (const std::string& a : args) {
    if (a == "--games") {
      listGames = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return usageError(kExploreName, "unknown option '" + a + "'");
    } else if (folder.empty()) {
      folder = a;
    } else if (!haveMoves) {
      movesText = a;
      haveMoves = true;
    } else {
      return usageError(kExploreName, "explore takes a DIR and one MOVES");
    }
  }
  if (folder.empty()) return usageError(kExploreName, "explore needs a DIR");
  if (const std::string why = movesError(movesText); !why.empty())
    return usageError(kExploreName, why);
  const GameBoard position = *explorerPositionAfter(*parseMoveString(movesText));

  const std::string cache = portable::cacheFolder();
  ExplorerOpening opened;
  if (cache.empty()) {
    // Nowhere to keep it: build it for this run only.
    std::fprintf(stderr, "vantel-cli: no cache folder (HOME is not set); the index is not kept\n");
    std::string error;
    auto bytes = buildExplorerIndex(folder, terminalProgress(folder), &error);
    if (bytes) opened.index = OpeningIndex::fromBytes(std::move(*bytes), &error);
    opened.error = error;
  } else {
    opened = openExplorerIndex(folder, explorerIndexPath(cache, folder), terminalProgress(folder));
  }
  if (!opened.index)
    return runtimeError(opened.error.empty() ? folder + ": no index" : opened.error);
  if (!opened.saveError.empty()) runtimeError("the index is not kept: " + opened.saveError);
  const OpeningIndex& index = *opened.index;

  std::string out;
  if (index.beyondDepth(position))
    std::fprintf(stderr, "vantel-cli: the index holds positions up to move %d\n", index.depth());
  if (listGames) {
    for (size_t g : index.games(position)) {
      const ExplorerGame game = index.game(g);
      out += std::to_string(game.number) + '\t' +
             (game.year > 0 ? std::to_string(game.year) : std::string("?")) + '\t' +
             nameOrUnknown(game.blackName) + '\t' + nameOrUnknown(game.whiteName) + '\t' +
             std::to_string(game.blackDiscs) + '\n';
    }
  } else {
    for (const ExplorerMove& m : index.moves(position)) {
      char average[32];
      std::snprintf(average, sizeof average, "%.2f", m.averageBlackDiscs());
      out += squareName(m.square) + '\t' + std::to_string(m.games) + '\t' +
             std::to_string(m.blackWins) + '\t' + std::to_string(m.draws) + '\t' +
             std::to_string(m.whiteWins) + '\t' + average + '\n';
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  if (!index.damage().empty()) {
    for (const std::string& line : index.damage()) runtimeError(line);
    return kExitRuntime;
  }
  return kExitOk;
}

CliRegistration reg{{kExploreName, kExploreUsage, runExplore}};

}  // namespace
}  // namespace vantel::cli
