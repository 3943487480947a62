// vantel-cli gtp: the engine as a GTP engine for Othello on standard input
// and output, playing through the computer-move driver with the opening book.
//
// The board is kept explicitly: "play COLOUR MOVE" sets the side to move to
// COLOUR before checking the move, and passes are explicit ("play COLOUR
// pass", or "pass" from genmove when COLOUR has no legal move). Malformed or
// illegal commands get a GTP error ("? message") and change nothing.
#include <cctype>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/vantel-cli/cli.h"
#include "apps/vantel-cli/engine_player.h"
#include "apps/vantel-cli/line_reader.h"
#include "base/ascii_text.h"
#include "engine/board/board_text.h"
#include "engine/eval/evaluate.h"
#include "engine/search/driver.h"
#include "vantel_version.h"

namespace vantel::cli {
namespace {

// Reads commands line by line from standard input and answers them on standard output until quit
// or end of input. runGtp parses the options, starts the player, resets the game and feeds lines
// to handleGtpLine, which splits them into words and calls GtpEngine. The game inside the player
// is the shared state: the play and genmove commands both make their moves through
// GtpEngine::play, which saves the earlier position on undoStack first.
constexpr const char* kGtpName = "gtp";

// Serves known_command and list_commands only; the if chain in handleGtpLine does the dispatch, so
// a new command needs an entry in both places.
const char* const kCommands[] = {
    "protocol_version", "name",      "version",     "known_command", "list_commands", "boardsize",
    "clear_board",      "komi",      "play",        "genmove",       "undo",          "showboard",
    "time_settings",    "time_left", "final_score", "quit"};

struct GtpEngine {
  EnginePlayer player;
  std::unique_ptr<CurrentGame>& game = player.game;
  Settings& settings = player.settings;
  // Positions before each move or pass, for undo.
  std::vector<std::pair<GameBoard, MoveList>> undoStack;
  // Seconds left per side from time_left (-1 unknown) and the main time.
  int mainTimeSeconds = -1;

  // Works through game, so the player must already hold one. Boards, moves, clocks and undo
  // history are reset, while the level and the time limit stay.
  void clear() {
    game->board = initialBoard();
    game->startBoard = game->board;
    game->newGameBoard = game->board;
    game->previousBoard = game->board;
    game->moves = MoveList{};
    resetClock();
    undoStack.clear();
  }

  void resetClock() {
    game->clock.whiteUsedSeconds.store(0);
    game->clock.blackUsedSeconds.store(0);
    game->clock.clockReferenceMs.store(0);
    game->clock.lostOnTime.store(0);
  }

  static bool parseColour(const std::string& colour, int& side) {
    const std::string c = asciiLower(colour);
    if (c == "b" || c == "black")
      side = kBlack;
    else if (c == "w" || c == "white")
      side = kWhite;
    else
      return false;
    return true;
  }

  // Works on a copy of the board and commits it at the end, so a rejected move returns with the
  // game and undoStack as they were.
  bool play(int side, const std::string& moveText, std::string& error) {
    const std::string m = asciiLower(moveText);
    GameBoard b = game->board;
    // Element 64, after the 64 squares, holds the side to move; setting it lets a colour move out
    // of turn.
    b[64] = static_cast<uint8_t>(side);
    if (m == "pass") {
      if (countLegalMoves(b, side) != 0) {
        error = "illegal move";
        return false;
      }
      undoStack.push_back({game->board, game->moves});
      // A pass changes only the side to move; nothing is added to game->moves.
      game->board = b;
      game->board[64] = static_cast<uint8_t>(opponent(side));
      return true;
    }
    int sq = parseSquare(m);
    if (sq < 0) {
      error = "invalid coordinate";
      return false;
    }
    if (!isLegalMove(sq % 8, sq / 8, b, side)) {
      error = "illegal move";
      return false;
    }
    // Saved before applyMove, which is given game->moves itself; a later copy would already hold
    // the new move and undo would keep it.
    undoStack.push_back({game->board, game->moves});
    game->previousBoard = game->board;
    applyMove(sq % 8, sq / 8, b, &game->moves);
    // Hands the turn over even if the other side has no legal move, since its pass must come as a
    // command of its own.
    b[64] = static_cast<uint8_t>(opponent(side));
    game->board = b;
    return true;
  }

  // Answers "pass" when side has no legal move. Otherwise it asks the player, checks the answer
  // and makes the move through play, so a single undo takes it back.
  std::string genmove(int side) {
    GameBoard b = game->board;
    b[64] = static_cast<uint8_t>(side);
    if (countLegalMoves(b, side) == 0) {
      std::string unused;
      play(side, "pass", unused);
      return "pass";
    }
    // play saves this board for undo, so undoing a generated move leaves side to move, whichever
    // colour was set before.
    game->board = b;
    std::string report;
    ComputerMoveResult r = player.think(side, b, &report);
    if (!report.empty()) std::fprintf(stderr, "%s\n", report.c_str());
    int sq = r.move;
    // The range test must come before the legality test, which needs a real square. The search
    // below stops short of 64 because side is known to have a legal move.
    if (sq < 0 || sq > 63 || !isLegalMove(sq % 8, sq / 8, b, side)) {
      // A driver without an answer (stopped or out of time): the first legal move.
      for (sq = 0; sq < 64 && !isLegalMove(sq % 8, sq / 8, b, side); ++sq) {
      }
    }
    std::string error;
    play(side, squareName(sq), error);
    return squareName(sq);
  }

  // A GTP answer ends at its first empty line, so the diagram's own final
  // newline must go.
  std::string showboard() const {
    std::string diagram = boardDiagram(game->board);
    while (!diagram.empty() && diagram.back() == '\n') diagram.pop_back();
    return "\n" + diagram;
  }

  // The margin is counted from Black's side, so -6 becomes "W+6" and a level score gives "0".
  std::string finalScore() const {
    const int margin = finalBlackMargin(game->board);
    if (margin > 0) return "B+" + std::to_string(margin);
    if (margin < 0) return "W+" + std::to_string(-margin);
    return "0";
  }
};

// Carries out one command line and prints its answer; false after "quit".
bool handleGtpLine(GtpEngine& engine, const std::string& line) {
  // Strip comments and control characters; skip empty lines.
  std::string clean;
  for (char ch : line) {
    if (ch == '#') break;
    // Tabs must become spaces before the control-character test, or two words parted by a tab
    // would run together.
    if (ch == '\t') ch = ' ';
    if (static_cast<unsigned char>(ch) >= 32 && ch != 127) clean += ch;
  }
  std::istringstream in(clean);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  if (words.empty()) return true;
  std::string id;
  // A first word starting with a digit is the optional id, echoed in the answer: "7 name" gives
  // "=7 Vantel". An id alone gets no answer.
  if (std::isdigit(static_cast<unsigned char>(words[0][0]))) {
    id = words[0];
    words.erase(words.begin());
    if (words.empty()) return true;
  }
  const std::string& cmd = words[0];
  bool ok = true;
  std::string answer;
  auto fail = [&](const std::string& why) {
    ok = false;
    answer = why;
  };
  if (cmd == "protocol_version") {
    answer = "2";
  } else if (cmd == "name") {
    answer = "Vantel";
  } else if (cmd == "version") {
    answer = kVantelVersion;
  } else if (cmd == "known_command") {
    answer = "false";
    if (words.size() > 1)
      for (const char* c : kCommands)
        if (words[1] == c) answer = "true";
  } else if (cmd == "list_commands") {
    for (const char* c : kCommands) answer += std::string(answer.empty() ? "" : "\n") + c;
  } else if (cmd == "boardsize") {
    if (words.size() < 2 || words[1] != "8") fail("unacceptable size");
  } else if (cmd == "clear_board") {
    engine.clear();
  } else if (cmd == "komi") {
  } else if (cmd == "play") {
    int side = 0;
    std::string error;
    if (words.size() < 3 || !GtpEngine::parseColour(words[1], side))
      fail("syntax error");
    else if (!engine.play(side, words[2], error))
      fail(error);
  } else if (cmd == "genmove") {
    int side = 0;
    if (words.size() < 2 || !GtpEngine::parseColour(words[1], side))
      fail("syntax error");
    else
      answer = engine.genmove(side);
  } else if (cmd == "undo") {
    if (engine.undoStack.empty()) {
      fail("cannot undo");
    } else {
      engine.game->board = engine.undoStack.back().first;
      engine.game->moves = engine.undoStack.back().second;
      engine.undoStack.pop_back();
    }
  } else if (cmd == "showboard") {
    answer = engine.showboard();
  } else if (cmd == "time_settings") {
    int mainTime = 0;
    if (words.size() < 2 || !parseBoundedInt(words[1], 0, 1000000, mainTime))
      fail("syntax error");
    else {
      engine.mainTimeSeconds = mainTime;
      // The setting holds whole minutes, so seconds round up: 61 gives (61 + 59) / 60 = 2. Results
      // above 255 are capped to fit uint8_t.
      int m = (mainTime + 59) / 60;
      engine.settings.timeLimitMinutes = static_cast<uint8_t>(m > 255 ? 255 : m);
      engine.resetClock();
    }
  } else if (cmd == "time_left") {
    int side = 0, seconds = 0;
    if (words.size() < 3 || !GtpEngine::parseColour(words[1], side) ||
        !parseBoundedInt(words[2], 0, 1000000, seconds)) {
      fail("syntax error");
    } else if (engine.settings.timeLimitMinutes > 0) {
      // The clock stores time used, not time left: with a limit of 5 minutes and 120 seconds left,
      // 300 - 120 = 180. More time left than the limit counts as none used. Without a limit the
      // command succeeds and changes nothing.
      int used = engine.settings.timeLimitMinutes * 60 - seconds;
      if (used < 0) used = 0;
      if (side == kWhite)
        engine.game->clock.whiteUsedSeconds.store(used);
      else
        engine.game->clock.blackUsedSeconds.store(used);
    }
  } else if (cmd == "final_score") {
    answer = engine.finalScore();
  } else if (cmd == "quit") {
    // Answered here because returning false skips the common answer below.
    std::printf("=%s\n\n", id.c_str());
    std::fflush(stdout);
    return false;
  } else {
    fail("unknown command");
  }
  std::printf("%c%s%s%s\n\n", ok ? '=' : '?', id.c_str(), answer.empty() ? "" : " ",
              answer.c_str());
  // A controller on a pipe waits for this answer, so it must not stay in the buffer.
  std::fflush(stdout);
  return true;
}

int runGtp(const std::vector<std::string>& args) {
  GtpEngine engine;
  EngineOptions options;
  // -1 keeps the limit found in the settings after start, as 0 is itself a valid value.
  int minutes = -1;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool hasValue = i + 1 < args.size();
    std::string error;
    OptionParse taken = parseEngineOption(args, i, options, error);
    if (taken == OptionParse::Bad) return usageError(kGtpName, error);
    if (taken == OptionParse::Taken) continue;
    if (a == "--time-limit" && hasValue) {
      if (!parseBoundedInt(args[++i], 0, 255, minutes))
        return usageError(kGtpName, "--time-limit takes minutes 0..255");
    } else if (a == "--engine" && hasValue) {
      const std::string& e = args[++i];
      if (e == "main")
        engine.player.engineKind = kEngineVantel;
      else if (e == "greedy")
        engine.player.engineKind = kEngineGreedy;
      else if (e == "random")
        engine.player.engineKind = kEngineRandomMax;
      else
        return usageError(kGtpName, "--engine takes main, greedy or random");
    } else {
      return usageError(kGtpName, "unknown argument '" + a + "'");
    }
  }
  if (const std::string conflict = evalModelConflict(options.eval); !conflict.empty())
    return usageError(kGtpName, conflict);
  if (!engine.player.start(options)) return kExitRuntime;
  if (minutes >= 0) engine.settings.timeLimitMinutes = static_cast<uint8_t>(minutes);
  engine.clear();

  std::string line;
  for (LineRead read; (read = readBoundedLine(std::cin, line)) != LineRead::End;) {
    if (read == LineRead::TooLong) {
      // An overlong line gets an error without an id, and the session goes on.
      std::printf("? line too long\n\n");
      std::fflush(stdout);
      continue;
    }
    if (!handleGtpLine(engine, line)) return kExitOk;
  }
  return kExitOk;
}

CliRegistration reg{
    {kGtpName,
     "gtp [--level ID] [--time-limit MIN] [--engine main|greedy|random] "
     "[--weights FILE.pwa] [--book FILE|--no-book] [--threads N] [--eval classic|phased] "
     "[--eval-file FILE.vpe] [--selective on|off]   play as a GTP engine",
     runGtp}};

}  // namespace
}  // namespace vantel::cli
