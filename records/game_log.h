// The game log "gamelog.txt": finished games appended one entry each.
//
// An entry is: the computer's role ("W " white, "B " black, "S " self-play,
// nothing otherwise), the result from the computer's colour (" (draw) ",
// " (win) ", " (loss) " — loss also in every mode without a computer colour
// unless drawn), "<black> - <white> \n" with the disc counts of the board
// shown, a 120-byte field holding the moves as letter-digit pairs padded with
// zero bytes, and "\n\n". The zero bytes are part of the entry.
//
// The command that logs the current game (key 9 and the end of each game of
// the file-system game) is ui/game_log_commands.h.
#pragma once

#include <string>

#include "engine/game/current_game.h"

namespace vantel {

inline constexpr const char* kGameLogFileName = "gamelog.txt";
inline constexpr size_t kGameLogMoveField = 120;

std::string gameLogEntry(const GameBoard& board, const MoveList& moves, PlayMode mode);

// Appends the entry for the game to the log at `path`, whole or not at all.
// Returns whether the entry was written.
bool appendGameLogEntry(const CurrentGame& game, PlayMode mode, const std::string& path);

}  // namespace vantel
