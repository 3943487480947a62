// vantel-cli book: look into the opening book and the named openings.
//   book probe [--book FILE] [--randomness small|medium] MOVES
//       the moves the book offers the side to move after MOVES, one
//       "move value" line each, in the game's own orientation
//   book opening [--openings FILE] MOVES
//       the name of the opening that MOVES are, if any
// MOVES is a move string such as "f5d6c3"; "-" stands for no move.
#include <cstdio>

#include "apps/vantel-cli/cli.h"
#include "base/file_io.h"
#include "engine/board/board_text.h"
#include "engine/book/book.h"
#include "engine/book/openings.h"
#include "engine/engine.h"

namespace vantel::cli {
namespace {

// Answers two questions about a move string: which moves the book offers next, and which named
// opening it is. runBook picks the sub-command and hands the remaining arguments to runProbe or
// runOpening, which check them, replay the moves through parseGame and only then load their data
// file. Results go to stdout, remarks and errors to stderr.
constexpr const char* kUsage =
    "book probe [--book FILE] [--randomness small|medium] MOVES\n"
    "    the book moves for the side to move after MOVES (\"f5d6c3\", \"-\" for none),\n"
    "    one \"move value\" line each\n"
    "  vantel-cli book opening [--openings FILE] MOVES\n"
    "    the named opening that MOVES are, if any";

struct GameText {
  GameBoard board = initialBoard();
  MoveList moves;
};

// Leaves the start position untouched for "-". Other text must first parse into squares and then
// play out legally, so bad notation and an illegal move both give false.
bool parseGame(const std::string& text, GameText& game) {
  if (text == "-") return true;
  auto squares = parseMoveString(text);
  return squares && playMoveString(game.board, *squares, &game.moves);
}

int runProbe(const std::vector<std::string>& args) {
  std::string bookPath = resolveDataFile(kBookFileName);
  int randomness = kMediumRandomness;
  std::string movesText;
  // A separate flag, because an empty argument also counts as MOVES and movesText alone could not
  // tell it from a missing one.
  bool haveMoves = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // An option in last place has no value, so it falls through to the unexpected-argument error.
    if (args[i] == "--book" && i + 1 < args.size()) {
      bookPath = args[++i];
    } else if (args[i] == "--randomness" && i + 1 < args.size()) {
      const std::string& r = args[++i];
      if (r == "small") {
        randomness = kSmallRandomness;
      } else if (r == "medium") {
        randomness = kMediumRandomness;
      } else {
        return usageError("book", "--randomness is small or medium");
      }
    } else if (!haveMoves && (args[i].empty() || args[i][0] != '-' || args[i] == "-")) {
      movesText = args[i];
      haveMoves = true;
    } else {
      return usageError("book", "unexpected argument '" + args[i] + "'");
    }
  }
  if (!haveMoves) return usageError("book", "MOVES missing");
  GameText game;
  if (!parseGame(movesText, game))
    return usageError("book", "MOVES is not a legal game: " + movesText);

  initBoardTables();
  OpeningBook book;
  BookReadReport report;
  if (!loadBook(book, bookPath, &report)) return runtimeError(missingBookMessage(bookPath));
  // Damaged entries only cause a warning; the probe goes on with those that loaded.
  if (report.rejected > 0)
    std::fprintf(stderr, "%d damaged book entries left out\n", report.rejected);

  const int side = game.board.sideToMove();
  BookCandidates candidates;
  collectBookCandidates(book, game.moves, side, randomness, candidates);
  for (const BookCandidate& c : candidates.moves) {
    // Copies, since the candidate is const and mapToGame turns column and row in place into the
    // game's orientation.
    int column = c.column;
    int row = c.row;
    mapToGame(candidates.line, column, row);
    std::printf("%s %d\n", squareName(squareOf(column, row)).c_str(), c.value);
  }
  std::fprintf(stderr, "%d entries in the book; %s to move; %zu candidate%s\n", book.count(),
               side == kBlack ? "black" : "white", candidates.moves.size(),
               candidates.moves.size() == 1 ? "" : "s");
  return kExitOk;
}

int runOpening(const std::vector<std::string>& args) {
  std::string path = resolveDataFile(kOpeningsFileName);
  std::string movesText;
  bool haveMoves = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--openings" && i + 1 < args.size()) {
      path = args[++i];
    } else if (!haveMoves && (args[i].empty() || args[i][0] != '-' || args[i] == "-")) {
      movesText = args[i];
      haveMoves = true;
    } else {
      return usageError("book", "unexpected argument '" + args[i] + "'");
    }
  }
  if (!haveMoves) return usageError("book", "MOVES missing");
  GameText game;
  if (!parseGame(movesText, game))
    return usageError("book", "MOVES is not a legal game: " + movesText);
  OpeningNames names;
  if (!loadOpenings(names, path)) return runtimeError("cannot read " + path);
  int index = findOpening(names, game.moves, game.moves.current());
  // A line without a name is a valid answer, not an error: stdout stays empty and the exit code is
  // 0.
  if (index == kNoOpening) {
    std::fprintf(stderr, "no named opening\n");
    return kExitOk;
  }
  std::printf("%s\n", names.name(index).c_str());
  return kExitOk;
}

int runBook(const std::vector<std::string>& args) {
  if (args.empty()) return usageError("book");
  // Dropping the sub-command lets both parsers start at index 0; the empty check above keeps
  // begin() + 1 in range.
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "probe") return runProbe(rest);
  if (args[0] == "opening") return runOpening(rest);
  return usageError("book", "unknown sub-command '" + args[0] + "'");
}

// usageError prints "usage: vantel-cli " before kUsage, so only the second form in that text
// spells out the program name.
CliRegistration reg{{"book", kUsage, runBook}};

}  // namespace
}  // namespace vantel::cli
