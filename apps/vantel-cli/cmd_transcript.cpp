// vantel-cli transcript read|write: the text transcripts of the Import,
// Paste and Export commands on the command line.
//
//   transcript read [--paste N] FILE|-
//     Finds the transcript in the text (the Import rules, or with --paste the
//     clipboard rules for transcript number N) and prints
//       transcript <diagram|move line|scattered moves>
//       moves <pairs>
//       check <correct|incomplete|error K>
//       discs <black> <white>
//   transcript write [--black NAME] [--white NAME] MOVES
//     Prints the transcript file for the move string (e.g. f5d6c3).
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "apps/vantel-cli/cli.h"
#include "engine/board/board_text.h"
#include "records/record_common.h"
#include "records/transcript.h"
#include "ui/transcript_commands.h"

namespace vantel::cli {
namespace {

// Converts between transcript text and move strings in two directions, picked by the first
// argument in runTranscript. runRead loads text from a file or standard input, looks for a
// transcript in it and prints the moves with the outcome of a check. runWrite goes the other way:
// it parses the moves, plays them on a scratch board to prove them legal, then formats a file from
// them. parsePositive guards the --paste number, turning the exceptions of stoi into a plain
// false. The two directions share no state.
bool parsePositive(const std::string& text, int& value) {
  try {
    size_t used = 0;
    value = std::stoi(text, &used);
    return used == text.size() && value >= 1;
  } catch (...) {
    return false;
  }
}

int runRead(const std::vector<std::string>& args) {
  int number = 0;  // 0: the Import rules
  std::string source;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--paste") {
      // On a failed parse number may already hold the rejected value, so the return has to follow
      // at once.
      if (i + 1 >= args.size() || !parsePositive(args[i + 1], number))
        return usageError("transcript", "--paste needs a transcript number from 1 up");
      ++i;
    } else if (source.empty()) {
      source = args[i];
    } else {
      return usageError("transcript", "read takes one FILE");
    }
  }
  if (source.empty()) return usageError("transcript", "read needs a FILE or -");

  std::string text;
  if (source == "-") {
    std::string chunk(65536, '\0');
    // A short last block makes read fail, yet gcount still tells how much arrived: 70,000 bytes
    // come as 65,536 and then 4,464, and the next try yields 0 and ends the loop.
    while (std::cin.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) ||
           std::cin.gcount() > 0) {
      text.append(chunk.data(), static_cast<size_t>(std::cin.gcount()));
      if (text.size() > kTranscriptFileReadLimit) break;
    }
  } else if (readFilePrefix(source, kTranscriptFileReadLimit, text) != FileReadStatus::Ok) {
    return runtimeError("cannot read " + source);
  }

  TranscriptReading reading =
      number == 0 ? findTranscriptInFileText(text)
                  : findTranscriptInText(
                        text, number, number == 1 ? kPasteScatteredMinimum : kNextScatteredMinimum);
  if (!reading.found()) return runtimeError("no transcript found");
  TranscriptCheck check = checkTranscriptDetailed(reading.moves);
  std::printf("transcript %s\n", transcriptKindName(reading.kind));
  std::printf("moves %s\n", moveListText(reading.moves).c_str());
  // firstError is printed just when the check is neither correct nor cut short by the end of the
  // list. All three outcomes lead to kExitOk, since a transcript was found and reported.
  if (check.correct)
    std::printf("check correct\n");
  else if (check.listEnded)
    std::printf("check incomplete\n");
  else
    std::printf("check error %d\n", check.firstError);
  std::printf("discs %d %d\n", check.discs.black, check.discs.white);
  return kExitOk;
}

int runWrite(const std::vector<std::string>& args) {
  std::string black;
  std::string white;
  std::string movesText;
  // Kept apart from movesText so that an empty MOVES argument counts as given and a second one is
  // refused.
  bool haveMoves = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--black" || args[i] == "--white") {
      if (i + 1 >= args.size()) return usageError("transcript", args[i] + " needs a NAME");
      (args[i] == "--black" ? black : white) = args[i + 1];
      ++i;
    } else if (!haveMoves) {
      movesText = args[i];
      haveMoves = true;
    } else {
      return usageError("transcript", "write takes one MOVES string");
    }
  }
  if (!haveMoves) return usageError("transcript", "write needs MOVES");
  auto squares = parseMoveString(movesText);
  if (!squares) return usageError("transcript", "MOVES must be letter-digit pairs like f5d6c3");
  if (squares->size() > static_cast<size_t>(kMaxGameMoves))
    return usageError("transcript", "a game has at most 60 moves");
  GameBoard board = initialBoard();
  for (size_t i = 0; i < squares->size(); ++i) {
    int sq = (*squares)[i];
    // Squares are numbered from 0 with eight to a row, so 37 splits into 5 and 4. The board
    // carries the state from move to move, which is why each move has to be applied, not just
    // tested, before the next.
    if (applyMove(sq % 8, sq / 8, board, nullptr) != 1)
      return runtimeError("move " + std::to_string(i + 1) + " (" + squareName(sq) +
                          ") is not legal");
  }
  MoveList moves;
  setRecordedSquares(moves, *squares);
  std::string text = transcriptFileText(moves, initialBoard(), black, white);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return kExitOk;
}

int runTranscript(const std::vector<std::string>& args) {
  // Has to come before begin() + 1, which is undefined for an empty vector.
  if (args.empty()) return usageError("transcript");
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "read") return runRead(rest);
  if (args[0] == "write") return runWrite(rest);
  return usageError("transcript", "unknown action " + args[0]);
}

// One registration covers both actions, so the help text carries its own line break and program
// name for the second.
CliRegistration reg{{"transcript",
                     "transcript read [--paste N] FILE|-   moves and check of a transcript text\n"
                     "  vantel-cli transcript write [--black NAME] [--white NAME] MOVES   "
                     "transcript file for a move string",
                     runTranscript}};

}  // namespace
}  // namespace vantel::cli
