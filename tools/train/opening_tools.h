// Building the shipped opening data from deep searches: the opening book
// ("bookn3.vtl") and the list of balanced 12-move openings ("outBoards.txt").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/board/game_board.h"

namespace vantel::train {

// A midgame search of `board` (side to move from byte 64) to `depth` plies by
// the computer-move driver; returns the value in discs from White's side, and
// the move found in `move` when given (kNoMoveSquare when the side cannot move).
double searchValueDiscs(const GameBoard& board, int depth, int* move = nullptr);
// The evaluation model of those searches (kEvalModelClassic by default).
void setSearchEvalModel(int model);

// The exact final margin from White's side (empties to the winner) of
// `board` by the engine's endgame solver, as the Level menu's "&Perfect"
// solves it; a side to move without a move passes.
int exactWhiteMargin(const GameBoard& board);

struct BookBuildOptions {
  int depth = 8;           // search depth of every child position
  double margin = 2.0;     // children within this many discs of the best are kept
  int maxMoves = 14;       // longest line (moves from the start)
  int maxEntries = 15000;  // the book's capacity
  double maxSeconds = 3600;
};

// Breadth-first from the start position (normalised, opened with c4): every
// kept child of a position becomes an entry proposing that move, with the
// child's value mapped onto the book's digits. Writes the book to `path`.
bool buildOpeningBook(const BookBuildOptions& options, const std::string& path);

// The book digit for a value in discs from White's side: '2' + V with
// V = round(discs / 4) clamped to -2..7.
uint8_t bookDigitForDiscs(double whiteDiscs);

struct OpeningListOptions {
  int count = 1000;         // openings to produce
  int depth = 8;            // search depth of the final position
  double balance = 3.0;     // |value| allowed, in discs
  double moveMargin = 4.0;  // each move within this many discs of the best by a shallow search
  uint64_t seed = 1;
};

// Distinct (up to the eight board symmetries) 12-move openings, each close to
// balanced; written as 24-character records without separators.
bool buildOpeningList(const OpeningListOptions& options, const std::string& path);

// The canonical form of a board under the eight symmetries of the square.
std::string canonicalBoardKey(const GameBoard& board);

}  // namespace vantel::train
