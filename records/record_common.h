// Small pieces shared by the game records: the recorded moves of a MoveList
// as squares and as text, a replay of the recorded line, and a size-bounded
// file read for the readers (a file that is far larger than any record it
// could hold is refused instead of being read into memory).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/board/game_board.h"

namespace vantel {

// A game never has more than 60 moves; every list the records build or read
// is cut to this length, so it always ends with an empty pair inside the
// MoveList and fits the saved-game format, the game-state slots, the
// clipboard block and the game log's move field.
inline constexpr int kMaxGameMoves = 60;

// The squares of the recorded line: pairs 1, 2, ... up to the first empty or
// malformed pair, at most `limit` of them.
std::vector<int> recordedSquares(const MoveList& moves, int limit = kMaxGameMoves);

// The recorded line as one string of letter-digit pairs ("f5d6c3...").
std::string moveListText(const MoveList& moves, int limit = kMaxGameMoves);

// Clears the whole list and records `squares` (at most kMaxGameMoves of them)
// as pairs 1..k; the move number becomes 0.
void setRecordedSquares(MoveList& moves, const std::vector<int>& squares);

// The board after playing the first `count` recorded moves (all of them when
// `count` is negative) from `start`, skipping moves that are not legal there,
// as the replay of the game does.
GameBoard replayRecordedMoves(const GameBoard& start, const MoveList& moves, int count = -1);

// CannotOpen covers a missing file, a folder and a read error alike: the
// readers tell the user the file cannot be read.
enum class FileReadStatus { Ok, CannotOpen, TooLarge };

// Reads the whole file into `bytes` unless it is larger than `maxBytes`.
FileReadStatus readFileBounded(const std::string& path, size_t maxBytes, std::string& bytes);

// The first `maxBytes` bytes of the file (all of it when shorter).
FileReadStatus readFilePrefix(const std::string& path, size_t maxBytes, std::string& bytes);

}  // namespace vantel
