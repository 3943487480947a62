// Text transcripts: a game written as text, read from a file or from the
// clipboard and written to a file.
//
// The reader knows three kinds of transcript and takes the first it finds:
//   - a board diagram: 8 lines of 8 equally spaced cells, each holding the
//     number of the move played on that square (row 1 first, column a left);
//   - a move line: one line holding at least 17 letter-digit pairs in order
//     (capital letters allowed);
//   - scattered moves: the lower-case pairs of all lines gathered together.
// In the move kinds the game starts at the first of f5, e6, c4 or d3; pairs
// before it are not taken. A found transcript becomes the game's move list
// (move number 0, start board the initial position), and checkTranscript
// replays it to tell whether it is a complete game without illegal moves.
//
// The writer produces a diagram with the two players' names and disc counts
// followed by the moves as one string. The general diagram finder does not
// always read that diagram (a cell starting with '0' or '1' can't start a
// row, so a first row holding early moves is missed and the rows below are
// read from the wrong lines), so both readers also know the written layout:
// a text in exactly that layout, whose diagram agrees with its move line,
// reads back to the moves of that line, whatever its length.
//
// Everything here works on explicit inputs (text in, a move list out) so it
// can be used and tested without the user interface; the commands that use
// it are in transcript_commands.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/board/game_board.h"

namespace vantel {

struct CurrentGame;

enum class TranscriptKind { None, Diagram, MoveLine, ScatteredMoves };

const char* transcriptKindName(TranscriptKind kind);

inline constexpr size_t kTranscriptFileLineLength = 1000;  // file lines, line end included
inline constexpr size_t kTranscriptTextLineLength = 1100;  // clipboard lines
inline constexpr size_t kTranscriptTextLimit = 20000;      // clipboard characters used
inline constexpr int kMoveLineMinimumMoves = 17;
inline constexpr int kFileScatteredMinimum = 16;  // scattered moves need more than this
// The import reads at most this much of a file; any transcript is near the top.
inline constexpr size_t kTranscriptFileReadLimit = 16u << 20;

struct TranscriptReading {
  TranscriptKind kind = TranscriptKind::None;
  // The moves found: move number 0, at most 60 pairs, ended by an empty pair.
  MoveList moves{};

  bool found() const { return kind != TranscriptKind::None; }
};

// The file reader's rules: lines of up to 1000 characters (a longer line goes
// on as the next one), CR LF read as LF; a diagram, else a move line of at
// least 17 moves, else more than 16 scattered moves. A file in the layout
// the writer produces gives the moves of its last line (as a move line of
// any length) when these rules would read other moves or none.
TranscriptReading findTranscriptInFileText(std::string_view contents);

// The clipboard reader's rules: the first 20000 characters, lines cut at
// "\n" and at 1100 characters; the `transcriptNumber`-th diagram (several
// diagrams side by side count from left to right); for number 1 also a move
// line of at least 17 moves, then more than `scatteredMinimum` scattered
// moves; for number 1 a text in the writer's layout reads as the file does.
TranscriptReading findTranscriptInText(std::string_view text, int transcriptNumber,
                                       int scatteredMinimum);

struct TranscriptCheck {
  bool correct = false;    // complete and without errors
  int firstError = 0;      // entry (1-based) of the first bad entry; 0 when none
  bool listEnded = false;  // the first bad entry was the end of the list
  int movesPlayed = 0;     // entries played
  DiscCount discs{};       // after the replay
};

// Replays the list from the initial position with Black to move. A bad entry
// (end of list, malformed pair, occupied square, no flip) sets the error and
// leaves the same side to move; replaying goes on until the side to move has
// no legal move or 60 entries have been taken.
TranscriptCheck checkTranscriptDetailed(const MoveList& moves);
bool checkTranscript(const MoveList& moves);

struct TranscriptResult {
  bool opened = true;    // the file could be read
  bool found = false;    // a transcript was found (and taken into the game)
  bool correct = false;  // checkTranscript passed
  TranscriptKind kind = TranscriptKind::None;
};

// Takes a found transcript into the game: `startBoard` the initial position
// with Black to move, the list replaced, move number 0. Returns the check.
bool takeTranscript(const TranscriptReading& reading, GameBoard& startBoard, MoveList& moves);

// Reads the transcript file at `path` into the game's start board and moves
// (unchanged when nothing is found or the file can't be read).
TranscriptResult readTranscriptFile(const std::string& path, GameBoard& startBoard,
                                    MoveList& moves);
// The same for a clipboard text.
TranscriptResult readTranscriptText(std::string_view text, int transcriptNumber,
                                    int scatteredMinimum, GameBoard& startBoard, MoveList& moves);

// The bytes of the transcript file for the list: the diagram marks the
// squares taken by the recorded moves, the disc counts come from replaying
// all recorded moves from `startBoard`. An empty list gives the diagram of
// the start with no move numbers and an empty move string.
std::string transcriptFileText(const MoveList& moves, const GameBoard& startBoard,
                               std::string_view blackName, std::string_view whiteName);

// Writes the transcript of the game's moves and names to `path` (replacing
// it). Returns false with a one-line reason in `error` when it can't.
bool writeTranscriptFile(const std::string& path, const CurrentGame& game,
                         std::string* error = nullptr);

}  // namespace vantel
