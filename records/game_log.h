// The game log "gamelog.txt": finished games appended one entry each.
//
// An entry is: the computer's role ("W " white, "B " black, "S " self-play,
// nothing otherwise), the result from the computer's colour (" (draw) ",
// " (win) ", " (loss) " — loss also in every mode without a computer colour
// unless drawn), "<black> - <white> \n" with the disc counts of the board
// shown, a 120-byte field holding the moves as letter-digit pairs padded with
// zero bytes, and "\n\n". The zero bytes are part of the entry.
//
// Entry point: logGame(game, playMode, ui) for key 9 and at the end of each
// game of the file-system game. "gamelog.txt" that can't be opened or
// written: no entry and no message.
#pragma once

#include <string>

#include "engine/game/current_game.h"
#include "records/record_ui.h"

namespace vantel {

inline constexpr const char* kGameLogFileName = "gamelog.txt";
inline constexpr size_t kGameLogMoveField = 120;

std::string gameLogEntry(const GameBoard& board, const MoveList& moves, PlayMode mode);

// Appends the entry for the game and shows "Added Game to gamelog.txt".
// Returns whether the entry was written.
bool logGame(const CurrentGame& game, PlayMode mode, const RecordUi& ui,
             const std::string& path = kGameLogFileName);

}  // namespace vantel
