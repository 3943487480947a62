// What the record commands need from the window side.
//
// The commands in records/ (import and export of transcripts, the clipboard
// transcripts, saving and loading games, the game log, the o-x position and
// the opening records) change the current game and then ask the user
// interface to show the result. They never open dialogs, touch the clipboard
// or draw; the UI chooses the file or reads the clipboard, calls the command
// with the path or the text, and passes these callbacks for the rest. Any
// callback left empty is simply skipped, which is how the tests drive the
// commands without a window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantel {

// The program's title, shown alone or as "<title> - <path> " after a save or
// a load.
inline constexpr const char* kProgramTitle = "Vantel 3.5 Othello";

struct RecordUi {
  // New Game: empties the comments, sets board/startBoard/newGameBoard to the
  // initial position, resets the clock, empties the move list, names.
  std::function<void()> resetGame;
  // Rebuilds `board` from `startBoard` and the first n recorded moves.
  std::function<void()> replayToCurrentMove;
  // Draws the board of the current game again.
  std::function<void()> redrawBoard;
  // Replaces the text of the side panel's information box.
  std::function<void(const std::string&)> showInfoText;
  // Copies `blackName` and `whiteName` into the side panel's name fields.
  std::function<void()> showPlayerNames;
  // Keeps the game in a game-state slot (slot 1: last game loaded).
  std::function<void(int slot)> storeGameState;
  // Sets the main window's title.
  std::function<void(const std::string&)> setWindowTitle;
  // The reviewed value of each recorded move in order (discs, the mover's
  // view; nothing for a move without one), written by the GGF export as the
  // moves' evaluations. May be empty.
  std::function<std::vector<std::optional<double>>()> reviewedValues;

  void callResetGame() const {
    if (resetGame) resetGame();
  }
  void callReplayToCurrentMove() const {
    if (replayToCurrentMove) replayToCurrentMove();
  }
  void callRedrawBoard() const {
    if (redrawBoard) redrawBoard();
  }
  void callShowInfoText(const std::string& text) const {
    if (showInfoText) showInfoText(text);
  }
  void callShowPlayerNames() const {
    if (showPlayerNames) showPlayerNames();
  }
  void callStoreGameState(int slot) const {
    if (storeGameState) storeGameState(slot);
  }
  void callSetWindowTitle(const std::string& title) const {
    if (setWindowTitle) setWindowTitle(title);
  }
};

}  // namespace vantel
