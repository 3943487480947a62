// vantel-cli nboard: the engine as an NBoard engine on standard input and
// output, playing through the computer-move driver with the opening book.
//
// One command per line, carried out in order; the next line is read only
// when the previous command is done, so "ping N" is answered "pong N" after
// everything sent before it. Commands:
//   nboard 1|2              start of the session
//   set depth N             1..60, mapped to the deepest level not above N;
//                           answered "set myname VantelN"
//   set game GGF            the game so far (a set-up start board too)
//   set contempt N          accepted
//   move M[/eval[/time]]    one move of the side to move, PA for a pass
//   go                      "=== M/eval/time": the engine's move for the side
//                           to move, eval in discs from the mover's side
//   hint N                  up to N best moves, "search M EVAL 0 DEPTH [NOTE]"
//   ping N                  "pong N"
//   learn                   "learned"
//   quit
// The board changes only through "set game" and "move": after "=== M" the
// interface sends "move M" back. Thinking is announced with "status" lines
// and followed by "nodestats NODES SECONDS". A malformed line gets a "status"
// line saying what was wrong and changes nothing. Nothing else is printed on
// standard output.
//
// An eval says what the search knows: the exact margin of an exact solve
// (depth "100%" in hints), a midgame search's estimate, and for a win/loss
// solve, which proves no margin, the estimate kept on the proven side of zero
// (depth "100%W" and the note "win", "loss" or "draw" in hints; after "===",
// which has no place for it, a "status" line names the verdict). A search
// stopped before any result gives no eval.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "apps/vantel-cli/cli.h"
#include "apps/vantel-cli/engine_player.h"
#include "apps/vantel-cli/line_reader.h"
#include "base/ascii_text.h"
#include "records/ggf.h"

namespace vantel::cli {
namespace {

constexpr const char* kNboardName = "nboard";
// A line longer than this (a "set game" of any real game is far shorter) is
// dropped with a message.
constexpr size_t kLineLimit = 1u << 16;

void say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The deepest level (51..59) whose midgame depth is at most `depth`.
int levelForDepth(int depth) {
  int level = kFirstLevelId;
  for (const LevelInfo& info : kLevels)
    if (!info.timeDependent && info.levelDepth <= depth) level = info.id;
  return level;
}

std::string formatNumber(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// The final margin of a finished game from `side`'s view.
int finalMargin(const GameBoard& board, int side) {
  const int margin = finalBlackMargin(board);
  return side == kBlack ? margin : -margin;
}

// A win, draw or loss for `side` by the sign of a verdict (White's view).
const char* verdictWord(const ComputerMoveResult& result, int side) {
  const int own = side == kWhite ? result.score : -result.score;
  return own > 0 ? "win" : own < 0 ? "loss" : "draw";
}

// The depth field of a hint: NBoard reads "100%" as an exact solve and
// "100%W" as a win/loss solve whose eval has the verdict's sign.
std::string hintDepth(const ComputerMoveResult& result, int depth) {
  if (result.kind == ResultKind::Exact) return "100%";
  if (result.kind == ResultKind::WinLoss) return "100%W";
  if (result.selectivity < 100)
    return std::to_string(depth) + "@" + std::to_string(result.selectivity) + "%";
  return std::to_string(depth);
}

// The free text after a hint's depth: what a verdict or a bound says.
std::string hintNote(const ComputerMoveResult& result, int side) {
  switch (result.kind) {
    case ResultKind::WinLoss:
      return verdictWord(result, side);
    case ResultKind::Probable:
      return std::string("probable ") + verdictWord(result, side);
    case ResultKind::Bound:
      // Positive bounds (White's view) are lower bounds, the others upper.
      return (result.score > 0) == (side == kWhite) ? "at least" : "at most";
    default:
      return {};
  }
}

class NboardSession {
 public:
  // Starts the engine; false when it cannot play as asked (the phased model
  // named on the command line did not load).
  bool start(const EngineOptions& options) {
    if (!player_.start(options)) return false;
    setGame(GgfGame{});
    return true;
  }

  // Carries out one line; returns false on "quit".
  bool handle(const std::string& line) {
    std::vector<std::string> words = splitWords(line);
    if (words.empty()) return true;
    const std::string& cmd = words[0];
    if (cmd == "quit") return false;
    if (cmd == "nboard") {
      int version = 0;
      if (words.size() != 2 || !parseBoundedInt(words[1], 1, 2, version))
        status("nboard takes the protocol version 1 or 2");
    } else if (cmd == "set") {
      handleSet(line, words);
    } else if (cmd == "move") {
      handleMove(words);
    } else if (cmd == "go") {
      go();
    } else if (cmd == "hint") {
      int count = 0;
      if (words.size() != 2 || !parseBoundedInt(words[1], 1, 64, count))
        status("hint takes a number of moves 1..64");
      else
        hint(count);
    } else if (cmd == "ping") {
      if (words.size() != 2 || words[1].size() > 20)
        status("ping takes one number");
      else
        say("pong " + words[1]);
    } else if (cmd == "learn") {
      say("learned");
    } else {
      status("unknown command '" + printable(cmd) + "'");
    }
    return true;
  }

  static void status(const std::string& text) { say("status " + text); }

 private:
  EnginePlayer player_;
  GgfGame game_;
  GameBoard board_{};  // after all moves of game_; byte 64 the side to move
  int depth_ = 0;      // the depth of the last "set depth", 0 none

  static std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
      if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
  }

  static std::string printable(const std::string& s) { return printableExcerpt(s, 32); }

  void setGame(const GgfGame& game) {
    game_ = game;
    board_ = ggfFinalBoard(game_);
    syncRecord();
  }

  // The driver's game record: start board and disc moves, so the book is
  // asked for games from the standard start.
  void syncRecord() {
    GgfRecordGame record = ggfToRecord(game_);
    CurrentGame& g = *player_.game;
    g.startBoard = record.start;
    g.newGameBoard = initialBoard();
    g.moves = record.moves;
    g.moves.setCurrent(g.moves.recordedLength());
    g.board = board_;
  }

  void handleSet(const std::string& line, const std::vector<std::string>& words) {
    const std::string what = words.size() > 1 ? words[1] : "";
    if (what == "depth") {
      int depth = 0;
      if (words.size() != 3 || !parseBoundedInt(words[2], 1, 60, depth)) {
        status("set depth takes a depth 1..60");
        return;
      }
      depth_ = depth;
      applyLevel(player_.settings, levelForDepth(depth));
      say("set myname Vantel" + std::to_string(depth));
    } else if (what == "game") {
      size_t at = line.find("game");
      GgfReading reading = readGgfText(std::string_view(line).substr(at + 4), 1);
      if (!reading.ok()) {
        status("set game: " + reading.error);
        return;
      }
      setGame(reading.games[0]);
    } else if (what == "contempt") {
      int contempt = 0;
      if (words.size() != 3 || !parseBoundedInt(words[2], -100000, 100000, contempt))
        status("set contempt takes a whole number");
    } else {
      status("unknown setting '" + printable(what) + "'");
    }
  }

  void handleMove(const std::vector<std::string>& words) {
    if (words.size() != 2) {
      status("move takes one move, e.g. move f5 or move PA");
      return;
    }
    std::string error;
    auto move = parseGgfMove(words[1], &error);
    if (!move) {
      status("move: " + error);
      return;
    }
    move->side = board_.sideToMove();
    GameBoard next = board_;
    if (!playGgfMove(next, *move, &error)) {
      status("move: " + error);
      return;
    }
    game_.moves.push_back(*move);
    board_ = next;
    syncRecord();
  }

  std::vector<int> legalMoves() const {
    std::vector<int> legal;
    for (int sq = 0; sq < 64; ++sq)
      if (isLegalMove(sq % 8, sq / 8, board_, board_.sideToMove())) legal.push_back(sq);
    return legal;
  }

  static double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  void go() {
    const int side = board_.sideToMove();
    std::vector<int> legal = legalMoves();
    if (legal.empty()) {
      status(isGameOver(board_) ? "the game is over" : "no legal move: pass");
      say("=== PA");
      return;
    }
    status("Vantel is thinking");
    auto start = std::chrono::steady_clock::now();
    ComputerMoveResult r = player_.think(side, board_);
    double seconds = secondsSince(start);
    say("nodestats " +
        std::to_string(player_.ctx->search.nodeCount + player_.ctx->helperNodeCount) + " " +
        formatNumber("%.2f", seconds));
    int sq = r.move;
    // A move the search did not choose has no value of its own.
    std::optional<double> eval = resultInDiscs(r, side);
    if (std::find(legal.begin(), legal.end(), sq) == legal.end()) {
      sq = legal.front();
      eval.reset();
    }
    say("=== " + squareName(sq) + "/" + (eval ? formatNumber("%.2f", *eval) : "") + "/" +
        formatNumber("%.2f", seconds));
    // A verdict's eval is an estimate on the proven side: the status line
    // (which NBoard keeps when it follows "===" at once) says what is proven.
    if (eval && (r.kind == ResultKind::WinLoss || r.kind == ResultKind::Probable)) {
      const std::string verdict =
          r.score == 0 ? std::string("a draw")
                       : std::string("a ") + verdictWord(r, side) + " for " +
                             (side == kBlack ? "Black" : "White") + ", margin not searched";
      status((r.kind == ResultKind::WinLoss ? "solved: " : "probably ") + verdict);
    }
  }

  struct Hint {
    int square;
    double eval;
    std::string depth;
    std::string note;
  };

  // Every legal move is searched on its own (without the book, whose lines
  // follow the game's moves, not the searched child); the best `count` are
  // given, best first.
  void hint(int count) {
    const int side = board_.sideToMove();
    std::vector<int> legal = legalMoves();
    if (legal.empty()) {
      status("no legal move to hint");
      return;
    }
    status("Vantel is thinking");
    auto start = std::chrono::steady_clock::now();
    uint64_t nodes = 0;
    const bool book = player_.useBook;
    player_.useBook = false;
    std::vector<Hint> hints;
    for (int sq : legal) {
      GgfMove m;
      m.square = sq;
      GameBoard child = board_;
      playGgfMove(child, m);
      Hint h{sq, 0, "100%", {}};
      if (isGameOver(child)) {
        h.eval = finalMargin(child, side);
      } else {
        // The mover moves again when the opponent must pass.
        int next = countLegalMoves(child, opponent(side)) != 0 ? opponent(side) : side;
        ComputerMoveResult r = player_.think(next, child);
        nodes += player_.ctx->search.nodeCount + player_.ctx->helperNodeCount;
        // Results are kept from White's side, so the child's value is read
        // for the mover directly; one stopped before any result tells nothing.
        const std::optional<double> value = resultInDiscs(r, side);
        if (!value) continue;
        h.eval = *value;
        h.depth = hintDepth(r, r.depth + 1);
        h.note = hintNote(r, side);
      }
      hints.push_back(h);
    }
    player_.useBook = book;
    std::stable_sort(hints.begin(), hints.end(),
                     [](const Hint& a, const Hint& b) { return a.eval > b.eval; });
    say("nodestats " + std::to_string(nodes) + " " + formatNumber("%.2f", secondsSince(start)));
    for (size_t i = 0; i < hints.size() && i < static_cast<size_t>(count); ++i) {
      say("search " + squareName(hints[i].square) + " " + formatNumber("%.2f", hints[i].eval) +
          " 0 " + hints[i].depth + (hints[i].note.empty() ? "" : " " + hints[i].note));
    }
  }
};

int runNboard(const std::vector<std::string>& args) {
  EngineOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help") {
      std::printf("usage: vantel-cli nboard %s\n", kEngineOptionsUsage);
      std::printf("plays as an NBoard engine on standard input and output\n");
      return kExitOk;
    }
    std::string error;
    OptionParse taken = parseEngineOption(args, i, options, error);
    if (taken == OptionParse::Bad) return usageError(kNboardName, error);
    if (taken == OptionParse::NotMine)
      return usageError(kNboardName, "unknown argument '" + args[i] + "'");
  }
  if (const std::string conflict = evalModelConflict(options.eval); !conflict.empty())
    return usageError(kNboardName, conflict);
  NboardSession session;
  if (!session.start(options)) return kExitRuntime;
  std::string line;
  for (LineRead read; (read = readBoundedLine(std::cin, line, kLineLimit)) != LineRead::End;) {
    if (read == LineRead::TooLong) {
      NboardSession::status("line too long: ignored");
      continue;
    }
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    if (!session.handle(line)) break;
  }
  return kExitOk;
}

CliRegistration reg{{kNboardName,
                     std::string("nboard ") + kEngineOptionsUsage + "   play as an NBoard engine",
                     runNboard}};

}  // namespace
}  // namespace vantel::cli
