// Normalising a game's move list for the opening book and the named openings.
#include "engine/book/book_line.h"

#include <algorithm>

namespace vantel {

namespace {

// Testing the column letter alone is enough to tell the four standard first moves apart, because
// each lies in a different column.
LineSymmetry symmetryOfFirstMove(char letter) {
  switch (letter) {
    case 'c':
      return LineSymmetry::Identity;
    case 'd':
      return LineSymmetry::Transpose;
    case 'e':
      return LineSymmetry::AntiDiagonal;
    case 'f':
      return LineSymmetry::HalfTurn;
    default:
      return LineSymmetry::None;
  }
}

void setMove(BookLine& line, int i, int column, int row) {
  line.moves[static_cast<size_t>(2 * (i - 1))] = static_cast<char>('a' + column);
  line.moves[static_cast<size_t>(2 * (i - 1) + 1)] = static_cast<char>('1' + row);
}

bool isMove(const BookLine& line, int i, const char* square) {
  return line.letter(i) == square[0] && line.digit(i) == square[1];
}

}  // namespace

// Works in place, so both inputs are copied before either is overwritten. AntiDiagonal, for
// example, takes e6 (4, 5) to (7 - 5, 7 - 4) = (2, 3), which is c4.
void applySymmetry(LineSymmetry symmetry, int& column, int& row) {
  int c = column;
  int r = row;
  switch (symmetry) {
    case LineSymmetry::Identity:
    case LineSymmetry::None:
      return;
    case LineSymmetry::Transpose:
      column = r;
      row = c;
      return;
    case LineSymmetry::AntiDiagonal:
      column = 7 - r;
      row = 7 - c;
      return;
    case LineSymmetry::HalfTurn:
      column = 7 - c;
      row = 7 - r;
      return;
  }
}

std::string BookLine::text() const {
  if (!hasMoves) return {};
  return std::string(moves.data(), static_cast<size_t>(2 * count));
}

void normalizeLine(const MoveList& moves, BookLine& line) {
  line = BookLine{};
  line.count = std::clamp(moves.current(), 0, kBookLineMoves);
  if (line.count == 0) {
    line.hasMoves = true;
    return;
  }
  line.symmetry = symmetryOfFirstMove(static_cast<char>(moves.letter(1)));
  if (line.symmetry == LineSymmetry::None) return;
  for (int i = 1; i <= line.count; ++i) {
    int square = moves.squareAt(i);
    // Pairs already written stay in the array, but hasMoves is still false, so text() and
    // lineKey() return nothing.
    if (square < 0) {
      line.symmetry = LineSymmetry::None;
      return;
    }
    int column = square % 8;
    int row = square / 8;
    applySymmetry(line.symmetry, column, row);
    setMove(line, i, column, row);
  }
  line.hasMoves = true;

  // f5 at move 3 and f6 at move 5 reach the same position as f6 ... f5.
  if (line.count >= 5 && isMove(line, 3, "f5") && isMove(line, 5, "f6")) {
    setMove(line, 3, 5, 5);
    setMove(line, 5, 5, 4);
  }
  // After c4 c3 d3 the position is symmetric in the a1-h8 diagonal: c5 and
  // e3 are the same move, and the line continues transposed.
  if (line.count >= 4 && isMove(line, 2, "c3") && isMove(line, 3, "d3") && isMove(line, 4, "c5")) {
    // c5 (2, 4) becomes e3 (4, 2). A game that played e3 itself skips this loop, so both orders
    // end in the same line.
    for (int i = 4; i <= line.count; ++i) {
      int column = line.column(i);
      int row = line.row(i);
      setMove(line, i, row, column);
    }
    line.transposed = true;
  }
}

int lineKey(const BookLine& line, int lastMove, std::array<uint8_t, kBookKeyMax>& key) {
  if (!line.hasMoves) return 0;
  // Stopping at move 43 keeps the key within its 42 bytes, since move 1 is left out. For c4 e3 the
  // key is one byte, 128 - (8 * 4 + 2) = 94.
  int last = std::min({lastMove, line.count, kBookKeyMax + 1});
  int length = 0;
  for (int i = 2; i <= last; ++i)
    key[static_cast<size_t>(length++)] = moveCode(line.column(i), line.row(i));
  return length;
}

// Applies the maps in the same order as normalizeLine, not reversed; this still inverts them
// because swapping column and row commutes with every symmetry here. On a transposed line the
// square must belong to move 4 or later, as earlier moves were not turned.
void mapToGame(const BookLine& line, int& column, int& row) {
  applySymmetry(line.symmetry, column, row);
  if (line.transposed) std::swap(column, row);
}

}  // namespace vantel
