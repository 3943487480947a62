// GGF game records: the text format of the Othello internet servers and of
// the NBoard interface.
//
// A game is written as "(;" tags ";)" with tags NAME[value] in any order:
// GM[Othello], PC place, DT date, PB/PW names, RB/RW ratings, TI time
// control, TY type, RE result, BO the start board ("8", 64 squares "*" black,
// "O" white, "-" empty, then the side to move "*" or "O"), and the moves as
// B[f5] / W[d6/-1.50/2.1] (square or PA for a pass, then an optional
// evaluation and time). A file may hold several games and text between them;
// tags this reader does not know are skipped.
//
// Every game is replayed by the rules while it is read: a move that is not
// legal, a pass while a move exists, a move after the end of the game or a
// malformed tag makes the game damaged, with one message naming the game and
// the move. A B or W tag given while the other side is to move is taken as
// that side's turn after a pass only when the side to move has no move (some
// writers leave such passes out); the pass is then recorded.
//
// Two readers share that work. readGgfGames reads a file of many games as a
// game database wants it: a damaged game is left out and reported, and the
// games after it are still read. readGgfText takes a text all or nothing, as
// the commands that take one game from it want: any damage refuses the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/board/game_board.h"

namespace vantel {

// Reading limits: a file is refused above kGgfFileLimit bytes, a game above
// kGgfGameLimit; a tag value above kGgfValueLimit characters is malformed.
inline constexpr size_t kGgfFileLimit = 32u << 20;
inline constexpr size_t kGgfGameLimit = 64u << 10;
inline constexpr size_t kGgfValueLimit = 4096;
inline constexpr size_t kGgfMaxGames = 100000;
// A game holds at most 60 disc moves and, with its passes, fewer than 125 moves.
inline constexpr size_t kGgfMaxMoves = 128;

inline constexpr int kGgfPass = -1;

struct GgfMove {
  int square = kGgfPass;  // 0..63, or kGgfPass
  int side = kBlack;      // kBlack or kWhite
  bool hasEval = false;
  bool hasTime = false;
  double eval = 0;  // the mover's evaluation in discs
  double time = 0;  // seconds used

  bool isPass() const { return square == kGgfPass; }
  bool operator==(const GgfMove&) const = default;
};

struct GgfGame {
  GameBoard start = initialBoard();  // squares and the side to move
  std::vector<GgfMove> moves;
  std::string blackName;
  std::string whiteName;
  std::string date;
  std::string place;
  std::string result;  // as written, e.g. "+12.000" (Black's margin) or "?"
  std::string blackRating;
  std::string whiteRating;
  std::string timeControl;

  bool startsFromStandardBoard() const { return start == initialBoard(); }
  bool operator==(const GgfGame&) const = default;
};

// The games of a text read one by one.
struct GgfGameList {
  std::vector<GgfGame> games;   // the good games, in text order
  std::vector<size_t> numbers;  // the number of each good game in the text (1 = the first game)
  // One line for each game left out: "GGF game N: what was wrong".
  std::vector<std::string> damagedGames;
  // One line on a fault of the text as a whole: a file that can't be read, a
  // text without any game, more games than allowed (those beyond the limit
  // are not read). Empty when there is none.
  std::string error;

  bool ok() const { return damagedGames.empty() && error.empty(); }
};

// Reads every game of a text; a damaged game is left out and reported, the
// games after it are still read. At most `maxGames` games are read.
GgfGameList readGgfGames(std::string_view text, size_t maxGames = kGgfMaxGames);

// Reads a file so (refusing one above kGgfFileLimit bytes).
GgfGameList readGgfGamesFile(const std::string& path);

struct GgfReading {
  std::vector<GgfGame> games;
  std::string error;  // one line; empty when every game was read

  bool ok() const { return error.empty(); }
};

// Reads all games of a text, all or nothing. On any damage `games` is empty
// and `error` says which game (the first damaged one) and what was wrong. A
// text without any game is an error too.
GgfReading readGgfText(std::string_view text, size_t maxGames = kGgfMaxGames);

// Reads a file so (refusing one above kGgfFileLimit bytes).
GgfReading readGgfFile(const std::string& path);

// Whether a text holds the opening of a GGF game ("(;" followed by a tag).
bool looksLikeGgf(std::string_view text);

// One move as GGF writes it: "f5", "PA", "d6/-1.5/2.1", case-insensitive on
// input. The side is not part of it and is left as kBlack.
std::optional<GgfMove> parseGgfMove(std::string_view text, std::string* error = nullptr);
std::string ggfMoveText(const GgfMove& move);

// Plays `move` on `board` (whose byte 64 is the side to move) by the rules:
// a pass only when the side to move has no move; the side to move becomes
// the opponent (even when the opponent must pass in turn). Returns false with
// a reason, board unchanged, when the move is not legal.
bool playGgfMove(GameBoard& board, const GgfMove& move, std::string* error = nullptr);

// The board after all moves of the game.
GameBoard ggfFinalBoard(const GgfGame& game);

// The text of one game, "(;GM[Othello]...;)" without a line end, and of a
// file: one game per line.
std::string ggfGameText(const GgfGame& game);
std::string ggfFileText(const std::vector<GgfGame>& games);

// Black's final margin as GGF writes results ("+12.00", "-4.00", "0.00"),
// empty squares counted for the winner, or "?" when the game is not over.
std::string ggfResultText(const GameBoard& finalBoard);

// The program's form of a game: a start board and the disc moves (passes are
// implied by the rules when the list is replayed).
struct GgfRecordGame {
  GameBoard start;
  MoveList moves;  // move number 0
};

// The start board and moves of a read game for the current game. A game
// that opens with a pass starts from the board after it.
GgfRecordGame ggfToRecord(const GgfGame& game);

// A game from the program's start board and recorded moves, with the passes
// written out. Replaying stops at the first recorded move that is not legal;
// `legalMoves` (when given) receives how many recorded moves were taken.
GgfGame ggfFromRecord(const GameBoard& start, const MoveList& moves, int* legalMoves = nullptr);

}  // namespace vantel
