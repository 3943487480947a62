// Copying games into the in-memory slots, pasting them back, and undoing a
// paste once.
#include "ui/game_state_slots.h"

#include <algorithm>

#include "ui/app.h"

namespace vantel {

// A slot holds only the start board and the move bytes, so a game taken from one isn't complete
// until replayToCurrentMove has rebuilt the shown board. Paste and undo therefore both stop the
// thinking, overwrite the live game, replay and redraw, in that order.
GameState captureGameState(const GameBoard& startBoard, const MoveList& moves) {
  GameState s;
  s.board = startBoard;
  std::copy_n(moves.bytes.begin(), kGameStateMoveBytes, s.moveBytes.begin());
  return s;
}

void restoreGameState(const GameState& state, GameBoard& startBoard, MoveList& moves) {
  startBoard = state.board;
  std::copy_n(state.moveBytes.begin(), kGameStateMoveBytes, moves.bytes.begin());
}

void App::storeGameState(int slot) {
  if (slot < 0 || slot >= kGameStateSlotCount) return;
  slots.slots[static_cast<size_t>(slot)] = captureGameState(game.startBoard, game.moves);
}

void App::pasteGameState(int slot) {
  // The undo copy is the way back from a paste.
  replacementHandled_ = true;
  // The range test comes first, so a bad slot number never indexes the array.
  if (slot < 0 || slot >= kGameStateSlotCount || slots.slots[static_cast<size_t>(slot)].isEmpty()) {
    showInfoText("No Game State to Paste.");
    return;
  }
  stopThinkingAndWait();
  // Must precede the restore, which overwrites the game being saved. Each successful paste
  // replaces the copy; a refused one leaves it alone.
  slots.undo = captureGameState(game.startBoard, game.moves);
  restoreGameState(slots.slots[static_cast<size_t>(slot)], game.startBoard, game.moves);
  replayToCurrentMove();
  redrawBoard(game.board);
}

void App::undoPasteGameState() {
  replacementHandled_ = true;
  if (slots.undo.isEmpty()) {
    showInfoText("No Paste to Undo.");
    return;
  }
  stopThinkingAndWait();
  restoreGameState(slots.undo, game.startBoard, game.moves);
  replayToCurrentMove();
  redrawBoard(game.board);
}

}  // namespace vantel
