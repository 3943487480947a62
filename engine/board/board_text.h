// Text forms of boards and move lines used by the command line and tests:
// OBF (64 squares a1..h8 with X black, O white, - empty, then the side to
// move) and the 66-character o-x text; move strings like "f5d6c3".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/board/game_board.h"

namespace vantel {

// Parses OBF ("<64 squares> X|O", anything after the side ignored) or o-x
// text (66+ characters, character 65 'O' for White to move). Returns nothing
// when the text is neither.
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
