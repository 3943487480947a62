// The opening book's view of a game: its recorded moves, turned into one
// normalised orientation so that the four symmetric first moves, and two
// common transpositions, share their book entries and opening names.
//
// The first move picks the symmetry that maps it onto c4. Two further rules
// merge transposed move orders: moves 3 and 5 read f5 ... f6 are stored as
// f6 ... f5, and after c4 c3 d3 (a position symmetric in the a1-h8 diagonal)
// a fourth move c5 and everything after it are transposed, so the line reads
// c4 c3 d3 e3 ... and remembers that it was turned. Each of these maps is its
// own inverse, so the same maps carry a book move back to the game.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/board/game_board.h"

namespace vantel {

// One byte per move: 128 - (8 * column + row), so a1 = 128, h8 = 65. No code
// is an ASCII digit and none reaches 132, which the book file relies on.
constexpr int kLowestMoveCode = 65;
constexpr int kHighestMoveCode = 128;
inline constexpr uint8_t moveCode(int column, int row) {
  return static_cast<uint8_t>(128 - (8 * column + row));
}
inline constexpr bool isMoveCode(int code) {
  return code >= kLowestMoveCode && code <= kHighestMoveCode;
}
inline constexpr int codeColumn(uint8_t code) { return (128 - code) / 8; }
inline constexpr int codeRow(uint8_t code) { return (128 - code) % 8; }

// The symmetry chosen by the first move's column letter.
enum class LineSymmetry : uint8_t {
  Identity,      // c4
  Transpose,     // d3: (c, r) -> (r, c)
  AntiDiagonal,  // e6: (c, r) -> (7 - r, 7 - c)
  HalfTurn,      // f5: (c, r) -> (7 - c, 7 - r)
  None,          // any other first move: the line holds no moves
};

// Applies a symmetry to (column, row); None leaves the square as it is.
void applySymmetry(LineSymmetry symmetry, int& column, int& row);

constexpr int kBookLineMoves = 60;

// A game's moves in normalised orientation.
struct BookLine {
  int count = 0;          // the game's move number n (0..60)
  bool hasMoves = false;  // false when the first move chose no symmetry
  LineSymmetry symmetry = LineSymmetry::None;
  bool transposed = false;  // moves 4.. were transposed (c4 c3 d3 c5 rule)
  // Letter and digit of moves 1..count at 2(i - 1), 2(i - 1) + 1.
  std::array<char, 2 * kBookLineMoves> moves{};

  // Column and row (0..7) of move i (1-based); only for i <= count when
  // hasMoves is set.
  int column(int i) const { return moves[static_cast<size_t>(2 * (i - 1))] - 'a'; }
  int row(int i) const { return moves[static_cast<size_t>(2 * (i - 1) + 1)] - '1'; }
  char letter(int i) const { return moves[static_cast<size_t>(2 * (i - 1))]; }
  char digit(int i) const { return moves[static_cast<size_t>(2 * (i - 1) + 1)]; }
  // "c4e3f6..." for the moves held ("" when none).
  std::string text() const;
};

// Builds the normalised line of the first n moves of `moves` (n its current
// move number, clamped to 0..60). A first move outside columns c..f, or any
// pair that is not a square, leaves a line that holds only the count.
void normalizeLine(const MoveList& moves, BookLine& line);

// Writes the move codes of moves 2..lastMove of the line into `key` and
// returns their number (0 when the line holds no moves). lastMove is clamped
// to the line's count and to 43, the longest key the book ever builds.
constexpr int kBookKeyMax = 42;
int lineKey(const BookLine& line, int lastMove, std::array<uint8_t, kBookKeyMax>& key);

// Carries a square of the normalised orientation back to the game's own:
// the first move's symmetry, then the transposition when the line was turned.
void mapToGame(const BookLine& line, int& column, int& row);

}  // namespace vantel
