// Game-log entries and appending them to the log.
#include "records/game_log.h"

#include <cstdio>

#include "base/file_io.h"
#include "records/record_common.h"

namespace vantel {

std::string gameLogEntry(const GameBoard& board, const MoveList& moves, PlayMode mode) {
  std::string out;
  switch (mode) {
    case PlayMode::ComputerWhite:
      out += "W ";
      break;
    case PlayMode::ComputerBlack:
      out += "B ";
      break;
    case PlayMode::SelfPlay:
      out += "S ";
      break;
    default:
      break;
  }
  DiscCount discs = countDiscs(board);
  bool computerWins = (mode == PlayMode::ComputerWhite && discs.white > discs.black) ||
                      (mode == PlayMode::ComputerBlack && discs.black > discs.white);
  if (discs.white == discs.black)
    out += " (draw) ";
  else if (computerWins)
    out += " (win) ";
  else
    out += " (loss) ";
  out += std::to_string(discs.black) + " - " + std::to_string(discs.white) + " \n";
  std::string field = moveListText(moves);
  field.resize(kGameLogMoveField, '\0');
  out += field;
  out += "\n\n";
  return out;
}

bool appendGameLogEntry(const CurrentGame& game, PlayMode mode, const std::string& path) {
  // The entry goes in whole or not at all, so the log stays a sequence of
  // whole entries after a full disk or a crash.
  return appendWhole(path, gameLogEntry(game.board, game.moves, mode));
}

}  // namespace vantel
