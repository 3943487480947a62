// Editing the book while playing through games: one key gives the position
// the game has reached a value (adding it when the book lacks it), another
// takes it out. Each change rewrites the book file at once; the outcome is
// one line for the side panel's information box.
#pragma once

#include <string>

#include "engine/board/game_board.h"
#include "engine/book/book.h"

namespace vantel {

// Positions after move 39 are never added or removed.
constexpr int kBookEditMoveLimit = 40;

struct BookEditResult {
  std::string message;   // the text for the information box ("" for none)
  bool changed = false;  // the table changed
  bool saved = false;    // ... and the book file was rewritten
};

// The messages the edits show.
inline constexpr const char* kEndingStageMessage = "Can't add positions in the ending stage.";
inline constexpr const char* kBookFullMessage =
    "The opening book has reached the defined Max Size, position cannot be added.";
inline constexpr const char* kNotFoundMessage = "Position not Found.";
inline constexpr const char* kNoMoveYetMessage =
    "The start position has no book entry: play a move first.";
inline constexpr const char* kNotBookLineMessage =
    "This game does not start with a standard first move; the book cannot hold it.";

// Gives the position after the game's current moves the value digit
// ('0'..'4' from the keys: -2..+2). `path` names the book file to rewrite;
// an empty path changes the table only.
BookEditResult setBookValue(OpeningBook& book, const MoveList& moves, char digit,
                            const std::string& path = kBookFileName);

// Removes every entry of the position after the game's current moves.
BookEditResult removeBookPosition(OpeningBook& book, const MoveList& moves,
                                  const std::string& path = kBookFileName);

}  // namespace vantel
