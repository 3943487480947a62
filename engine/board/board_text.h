// Text forms of boards and move lines used by the command line and tests:
// OBF (64 squares a1..h8 with X black, O white, - empty, then the side to
// move) and move strings like "f5d6c3". The window's lenient o-x text lives
// with the Develop menu's reader (records/position_inputs.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/board/game_board.h"

namespace vantel {

// Parses OBF strictly: blanks around it are skipped; 64 squares a1..h8,
// each 'X' or 'x' (black), 'O' or 'o' (white) or '-' (empty); optional
// blanks; the side to move, 'X'/'x' or 'O'/'o'. After the side only the end,
// or a blank or ';' and then anything (an OBF file's annotations). Any other
// text gives nothing, with `error` saying what is wrong and where: a damaged
// square is never read as an empty one.
std::optional<GameBoard> parseBoardText(const std::string& text, std::string* error = nullptr);

// The OBF text of a board ("...64 squares... X").
std::string boardToObf(const GameBoard& board);

// Splits "f5d6C3" into squares; returns nothing on any malformed pair.
std::optional<std::vector<int>> parseMoveString(const std::string& text);

// Plays a move string from `board` with applyMove; returns false (board
// partly played) when a move is illegal.
bool playMoveString(GameBoard& board, const std::vector<int>& squares, MoveList* moves = nullptr);

// An 8x8 diagram with coordinates, for terminals.
std::string boardDiagram(const GameBoard& board);

}  // namespace vantel
