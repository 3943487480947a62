// The game layer's model of an Othello game: the 65-byte GameBoard (squares
// plus side to move), the recorded MoveList, and the rule operations used by
// the user interface, the records and the tools. The engine never searches on
// this representation; it builds its own Position from a GameBoard.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vantel {

// Square contents and sides.
constexpr int kEmpty = 0;
constexpr int kWhite = 1;
constexpr int kBlack = 2;
inline constexpr int opponent(int side) { return 3 - side; }

// Square = column + 8 * row; a1 = 0, h8 = 63.
constexpr int kNoMoveSquare = 127;  // "no move" at the engine's interface
constexpr int kNoSquare = 66;       // "no square" inside engine records

inline constexpr int squareOf(int column, int row) { return column + 8 * row; }

struct GameBoard {
  std::array<uint8_t, 65> bytes{};  // 0..63 squares, 64 side to move

  uint8_t& operator[](int i) { return bytes[static_cast<size_t>(i)]; }
  uint8_t operator[](int i) const { return bytes[static_cast<size_t>(i)]; }
  int sideToMove() const { return bytes[64]; }
  bool operator==(const GameBoard&) const = default;
};
static_assert(sizeof(GameBoard) == 65);

// The initial position: d4, e5 White; e4, d5 Black; Black to move.
GameBoard initialBoard();

// The recorded moves of a game: byte 0 the current move number n (signed),
// byte 1 reserved, then letter/digit pairs at offsets 2k, 2k + 1 (k = 1..64).
// The recorded line ends at the first pair whose letter is 0.
struct MoveList {
  std::array<uint8_t, 130> bytes{};

  int current() const { return static_cast<int8_t>(bytes[0]); }
  void setCurrent(int n) { bytes[0] = static_cast<uint8_t>(static_cast<int8_t>(n)); }
  // Letter and digit of recorded move k (1..64).
  uint8_t letter(int k) const { return bytes[static_cast<size_t>(2 * k)]; }
  uint8_t digit(int k) const { return bytes[static_cast<size_t>(2 * k + 1)]; }
  void setMove(int k, uint8_t letterByte, uint8_t digitByte) {
    bytes[static_cast<size_t>(2 * k)] = letterByte;
    bytes[static_cast<size_t>(2 * k + 1)] = digitByte;
  }
  // Number of recorded moves (pairs before the first empty letter).
  int recordedLength() const;
  // Square of recorded move k, or -1 when the pair is not a valid square.
  int squareAt(int k) const;
  bool operator==(const MoveList&) const = default;
};
static_assert(sizeof(MoveList) == 130);

// Called by applyMove after a legal move has been placed.
struct MoveAppliedHook {
  void (*fn)(void* context) = nullptr;
  void* context = nullptr;
};

int flipsInDirection(int column, int row, int dx, int dy, GameBoard& board, int side,
                     bool testOnly);
int isLegalMove(int column, int row, const GameBoard& board, int side);
int countLegalMoves(const GameBoard& board, int side);
// Whether neither side has a legal move: the game is over.
bool isGameOver(const GameBoard& board);

struct DiscCount {
  int white = 0;
  int black = 0;
};
DiscCount countDiscs(const GameBoard& board);

// The final disc margin of a finished game for the side holding `own` discs
// against `opp`: the difference, with the empty squares going to the winner
// (none to either side in a draw). The one rule every score of a game's end
// follows: the engine's final scores, the records' results and the tools'
// labels.
constexpr int finalDiscMargin(int own, int opp) {
  const int empties = 64 - own - opp;
  if (own > opp) return own - opp + empties;
  if (own < opp) return own - opp - empties;
  return 0;
}
// Black's final margin on `board` (negative when White is ahead).
int finalBlackMargin(const GameBoard& board);

// Plays (column, row) for the side to move; returns 1 when applied, 0 when
// illegal (and then nothing changed). Records the move in `moves` when given.
int applyMove(int column, int row, GameBoard& board, MoveList* moves, MoveAppliedHook hook = {});

// "f5" style text of a square (lower case); "--" for anything else.
std::string squareName(int square);
// Parses "f5" / "F5"; returns -1 when the text is not a square.
int parseSquare(const std::string& text);

}  // namespace vantel
