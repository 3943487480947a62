// vantel-cli convert IN OUT [--game N]: converts game records by their file
// extensions.
//
//   in:  .wtb (the games of a WTHOR database, with the player and tournament
//        names of WTHOR.JOU and WTHOR.TRN beside it), .ggf (all its games),
//        .txt (the transcript, read by the Import rules)
//   out: .ggf (all games, or game N alone with --game), .txt (the transcript
//        of the first game, or of game N)
//
// Every game is checked by replaying it; a file that can't be read, holds no
// game or holds an illegal move is reported in one line (exit 1) and nothing
// is written. A transcript holds only games from the standard start, so a
// game from a set-up board can't be written as one.
#include <cstdio>
#include <string>
#include <vector>

#include "apps/vantel-cli/cli.h"
#include "base/file_io.h"
#include "engine/game/current_game.h"
#include "records/ggf.h"
#include "records/record_common.h"
#include "records/transcript.h"
#include "records/wthor.h"

namespace vantel::cli {
namespace {

constexpr const char* kConvertName = "convert";
constexpr const char* kConvertUsage =
    "convert IN OUT [--game N]   convert games: IN .wtb, .ggf or .txt, OUT .ggf or .txt "
    "(by extension; --game N picks one game)";

enum class Format { Unknown, Ggf, Transcript, Wthor };

Format formatOf(const std::string& path) {
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return Format::Unknown;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (ext == "ggf") return Format::Ggf;
  if (ext == "txt") return Format::Transcript;
  if (ext == "wtb") return Format::Wthor;
  return Format::Unknown;
}

bool parseGameNumber(const std::string& text, size_t& value) {
  if (text.empty() || text.size() > 9) return false;
  size_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<size_t>(c - '0');
  }
  if (v == 0) return false;
  value = v;
  return true;
}

// The games of a transcript file: its one game, checked move by move.
bool readTranscriptGames(const std::string& path, std::vector<GgfGame>& games, std::string& error) {
  std::string text;
  if (readFilePrefix(path, kTranscriptFileReadLimit, text) != FileReadStatus::Ok) {
    error = "cannot open " + path;
    return false;
  }
  TranscriptReading reading = findTranscriptInFileText(text);
  if (!reading.found()) {
    error = "no transcript found in " + path;
    return false;
  }
  int legal = 0;
  GgfGame game = ggfFromRecord(initialBoard(), reading.moves, &legal);
  int recorded = static_cast<int>(recordedSquares(reading.moves).size());
  if (legal < recorded) {
    error = path + ": move " + std::to_string(legal + 1) + " (" +
            squareName(recordedSquares(reading.moves)[static_cast<size_t>(legal)]) +
            ") of the transcript is not legal";
    return false;
  }
  games.push_back(std::move(game));
  return true;
}

// The games of a WTHOR file as GGF games: names, tournament as the place,
// the year as the date.
bool readWthorGames(const std::string& path, std::vector<GgfGame>& games, std::string& error) {
  WthorReading reading = readWthorFile(path);
  if (!reading.error.empty()) {
    error = reading.error;
    return false;
  }
  // Damaged name files leave names unknown; the games themselves are sound.
  if (!reading.namesError.empty())
    std::fprintf(stderr, "vantel-cli: %s\n", reading.namesError.c_str());
  if (reading.games.empty()) {
    error = path + " holds no game";
    return false;
  }
  for (const WthorGame& w : reading.games) {
    MoveList moves;
    setRecordedSquares(moves, w.moves);
    GgfGame game = ggfFromRecord(initialBoard(), moves);
    game.blackName = w.blackName;
    game.whiteName = w.whiteName;
    game.place = w.tournament;
    if (w.year != 0) game.date = std::to_string(w.year);
    games.push_back(std::move(game));
  }
  return true;
}

int runConvert(const std::vector<std::string>& args) {
  std::vector<std::string> paths;
  size_t gameNumber = 0;  // 0: all games (.ggf) or the first (.txt)
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help") {
      std::printf("usage: vantel-cli %s\n", kConvertUsage);
      return kExitOk;
    }
    if (a == "--game") {
      if (i + 1 >= args.size() || !parseGameNumber(args[i + 1], gameNumber))
        return usageError(kConvertName, "--game takes a game number from 1 up");
      ++i;
    } else if (a.size() > 1 && a[0] == '-') {
      return usageError(kConvertName, "unknown option '" + a + "'");
    } else {
      paths.push_back(a);
    }
  }
  if (paths.size() != 2) return usageError(kConvertName, "give IN and OUT");
  const std::string& in = paths[0];
  const std::string& out = paths[1];
  Format inFormat = formatOf(in);
  Format outFormat = formatOf(out);
  if (inFormat == Format::Unknown)
    return usageError(kConvertName, "IN must end in .wtb, .ggf or .txt: " + in);
  if (outFormat == Format::Unknown || outFormat == Format::Wthor)
    return usageError(kConvertName, "OUT must end in .ggf or .txt: " + out);

  std::vector<GgfGame> games;
  std::string error;
  if (inFormat == Format::Ggf) {
    GgfReading reading = readGgfFile(in);
    if (!reading.ok()) return runtimeError(in + ": " + reading.error);
    games = std::move(reading.games);
  } else if (inFormat == Format::Wthor) {
    if (!readWthorGames(in, games, error)) return runtimeError(error);
  } else if (!readTranscriptGames(in, games, error)) {
    return runtimeError(error);
  }

  if (gameNumber > games.size()) {
    return runtimeError(in + " holds " + std::to_string(games.size()) +
                        (games.size() == 1 ? " game" : " games") + "; there is no game " +
                        std::to_string(gameNumber));
  }
  if (gameNumber != 0) games = {games[gameNumber - 1]};

  std::string bytes;
  if (outFormat == Format::Ggf) {
    bytes = ggfFileText(games);
  } else {
    const GgfGame& game = games.front();
    if (!game.startsFromStandardBoard()) {
      return runtimeError("game " + std::to_string(gameNumber == 0 ? 1 : gameNumber) +
                          " starts from a set-up board, which a transcript cannot hold");
    }
    GgfRecordGame record = ggfToRecord(game);
    // Names as the program keeps them.
    auto name = [](const std::string& s) { return s.substr(0, kPlayerNameSize - 1); };
    bytes =
        transcriptFileText(record.moves, record.start, name(game.blackName), name(game.whiteName));
  }
  if (!writeFileAtomically(out, bytes, &error)) return runtimeError(error);
  return kExitOk;
}

CliRegistration reg{{kConvertName, kConvertUsage, runConvert}};

}  // namespace
}  // namespace vantel::cli
