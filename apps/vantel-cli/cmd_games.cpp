// vantel-cli games FILE [--grep TEXT]: the games of a game database (a WTHOR
// ".wtb" file with its name files beside it, or a GGF file), one per line:
//   NUMBER<TAB>YEAR<TAB>BLACK<TAB>WHITE<TAB>BLACK_DISCS<TAB>MOVES
// numbered from 1 in file order, "?" for an unknown name, year or count, the
// moves as "f5d6c3..." without passes. --grep keeps the games whose player
// or tournament names contain TEXT (letters in any case); the numbers stay
// those of the file. A damaged file lists its good games, reports each
// damage on a line of stderr (for a GGF file every damaged game by its
// number; the games after it are listed) and exits 1.
#include <cstdio>
#include <string>

#include "apps/vantel-cli/cli.h"
#include "records/game_database.h"

namespace vantel::cli {
namespace {

constexpr const char* kGamesName = "games";
constexpr const char* kGamesUsage =
    "games FILE [--grep TEXT]   list the games of a .wtb or .ggf file: number, year, black, "
    "white, black's discs, moves";

std::string numberOrUnknown(int value, bool known) { return known ? std::to_string(value) : "?"; }

int runGames(const std::vector<std::string>& args) {
  std::string path;
  std::string filter;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help") {
      std::printf("usage: vantel-cli %s\n", kGamesUsage);
      return kExitOk;
    }
    if (a == "--grep") {
      if (i + 1 >= args.size()) return usageError(kGamesName, "--grep needs a TEXT");
      filter = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return usageError(kGamesName, "unknown option '" + a + "'");
    } else if (path.empty()) {
      path = a;
    } else {
      return usageError(kGamesName, "games takes one FILE");
    }
  }
  if (path.empty()) return usageError(kGamesName, "games needs a FILE");
  if (databaseFormatOf(path) == DatabaseFormat::Unknown)
    return usageError(kGamesName, "FILE must end in .wtb or .ggf");

  GameDatabase db = readGameDatabase(path);
  std::string out;
  for (const DatabaseGame& g : db.games) {
    if (!databaseGameMatches(g, filter)) continue;
    out += std::to_string(g.number) + '\t' + numberOrUnknown(g.year, g.year > 0) + '\t' +
           nameOrUnknown(g.blackName) + '\t' + nameOrUnknown(g.whiteName) + '\t' +
           numberOrUnknown(g.blackDiscs, g.blackDiscs >= 0) + '\t' + databaseMovesText(g) + '\n';
    if (out.size() >= (1u << 16)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  if (!db.ok()) {
    for (const std::string& error : db.errors) runtimeError(error);
    return kExitRuntime;
  }
  return kExitOk;
}

CliRegistration reg{{kGamesName, kGamesUsage, runGames}};

}  // namespace
}  // namespace vantel::cli
