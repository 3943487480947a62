// Whole games kept in memory: the slot filled by "&Copy Game State", the last
// game loaded, the game as it stood before a move cut its recorded line, and
// the undo copy of the last paste. A slot holds the start board and the first
// 122 bytes of the move list (move number, reserved byte, 60 pairs); the
// board shown follows from them by replaying.
#pragma once

#include <array>
#include <cstdint>

#include "engine/board/game_board.h"

namespace vantel {

constexpr int kGameStateMoveBytes = 122;
constexpr uint8_t kEmptySlotMarker = 100;  // 'd' in the move-number byte
constexpr int kGameStateSlotCount = 5;

enum GameStateSlot : int {
  kSlotCopied = 0,       // "&Copy Game State" / "&Paste Game State"
  kSlotLastLoaded = 1,   // filled by a successful load
  kSlotLastChanged = 2,  // filled before a move cuts the recorded line
};

struct GameState {
  GameBoard board{};
  std::array<uint8_t, kGameStateMoveBytes> moveBytes{};

  bool isEmpty() const { return moveBytes[0] == kEmptySlotMarker; }
  void markEmpty() { moveBytes[0] = kEmptySlotMarker; }
};

struct GameStateSlots {
  std::array<GameState, kGameStateSlotCount> slots{};
  GameState undo{};

  // Slots 0, 1, 2 and the undo copy start empty.
  GameStateSlots() {
    for (GameState& s : slots) s.markEmpty();
    undo.markEmpty();
  }
};

// The game's start board and move bytes as a slot holds them, and back.
GameState captureGameState(const GameBoard& startBoard, const MoveList& moves);
void restoreGameState(const GameState& state, GameBoard& startBoard, MoveList& moves);

}  // namespace vantel
