// Rule operations on the GameBoard: the direction scan, legality, move counts,
// disc counts and the game move that flips, records and hands the turn over.
#include "engine/board/game_board.h"

namespace vantel {

GameBoard initialBoard() {
  GameBoard b;
  b[27] = kWhite;
  b[28] = kBlack;
  b[35] = kBlack;
  b[36] = kWhite;
  b[64] = kBlack;
  return b;
}

int MoveList::recordedLength() const {
  // The bound is tested before the letter is read: a full list has no ending zero, and pair 65
  // would start at byte 130, past the array.
  int k = 1;
  while (k <= 64 && letter(k) != 0) ++k;
  return k - 1;
}

int MoveList::squareAt(int k) const {
  if (k < 1 || k > 64) return -1;
  int c = letter(k) - 'a';
  int r = digit(k) - '1';
  if (c < 0 || c > 7 || r < 0 || r > 7) return -1;
  return squareOf(c, r);
}

static bool onBoard(int x, int y) { return x >= 0 && x < 8 && y >= 0 && y < 8; }

// Walks from the neighbour of (column, row) to the first disc of `side` and returns the discs
// passed plus one, as k counts that closing disc too: two opponent discs and then an own one give
// 3. An empty square or the board's edge met first gives 0.
int flipsInDirection(int column, int row, int dx, int dy, GameBoard& board, int side,
                     bool testOnly) {
  int x = column + dx;
  int y = row + dy;
  if (!onBoard(x, y) || board[squareOf(x, y)] != opponent(side)) return 0;
  int k = 0;
  bool success = false;
  while (onBoard(x, y)) {
    int v = board[squareOf(x, y)];
    if (v == kEmpty) return 0;
    ++k;
    if (v == side && k > 1) {
      success = true;
      break;
    }
    x += dx;
    y += dy;
  }
  if (!success) return 0;
  if (!testOnly) {
    // Goes back from the closing own disc, which is rewritten unchanged, and after k steps stops
    // short of (column, row): applyMove fills that square itself.
    for (int i = 0; i < k; ++i) {
      board[squareOf(x, y)] = static_cast<uint8_t>(side);
      x -= dx;
      y -= dy;
    }
  }
  return k;
}

// A nonzero result means legal, but it is not the number of flips: each flipping direction adds
// one extra. Black's f5 from the initial position flips only e5 and gives 2.
int isLegalMove(int column, int row, const GameBoard& board, int side) {
  if (!onBoard(column, row) || board[squareOf(column, row)] != kEmpty) return 0;
  GameBoard& b = const_cast<GameBoard&>(board);  // testOnly scans never write
  int sum = 0;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if (dx != 0 || dy != 0) sum += flipsInDirection(column, row, dx, dy, b, side, true);
  return sum;
}

int countLegalMoves(const GameBoard& board, int side) {
  GameBoard& b = const_cast<GameBoard&>(board);  // testOnly scans never write
  int count = 0;
  for (int sq = 0; sq < 64; ++sq) {
    if (board[sq] != kEmpty) continue;
    int c = sq % 8, r = sq / 8;
    bool legal = false;
    for (int dx = -1; dx <= 1 && !legal; ++dx)
      for (int dy = -1; dy <= 1 && !legal; ++dy)
        if ((dx != 0 || dy != 0) && flipsInDirection(c, r, dx, dy, b, side, true) != 0)
          legal = true;
    if (legal) ++count;
  }
  return count;
}

bool isGameOver(const GameBoard& board) {
  return countLegalMoves(board, kBlack) == 0 && countLegalMoves(board, kWhite) == 0;
}

DiscCount countDiscs(const GameBoard& board) {
  DiscCount d;
  for (int sq = 0; sq < 64; ++sq) {
    if (board[sq] == kWhite) ++d.white;
    if (board[sq] == kBlack) ++d.black;
  }
  return d;
}

int finalBlackMargin(const GameBoard& board) {
  const DiscCount d = countDiscs(board);
  return finalDiscMargin(d.black, d.white);
}

int applyMove(int column, int row, GameBoard& board, MoveList* moves, MoveAppliedHook hook) {
  int s = board[64];
  if (!onBoard(column, row) || board[squareOf(column, row)] != kEmpty) return 0;
  if (s != kWhite && s != kBlack) return 0;
  int sum = 0;
  // The scans flip at once, with no legality test first: a direction that flips nothing writes
  // nothing, so a sum of 0 leaves the board as it was.
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if (dx != 0 || dy != 0) sum += flipsInDirection(column, row, dx, dy, board, s, false);
  if (sum == 0) return 0;
  board[squareOf(column, row)] = static_cast<uint8_t>(s);
  if (moves != nullptr) {
    int n = moves->current();
    // A game has at most 60 moves; a corrupt counter must not write past the list.
    if (n >= 0 && n < 63) {
      moves->setCurrent(n + 1);
      moves->setMove(n + 1, static_cast<uint8_t>('a' + column), static_cast<uint8_t>('1' + row));
      // Ends the recorded line after this move, so recordedLength no longer counts older moves
      // beyond it. With n = 62, the largest accepted, this is byte 128 of 130.
      moves->bytes[static_cast<size_t>(2 * (n + 2))] = 0;
    }
  }
  // The hook runs with the discs in place but board[64] still naming the mover.
  if (hook.fn != nullptr) hook.fn(hook.context);
  board[64] = static_cast<uint8_t>(opponent(s));
  // A side without a move is passed over here. When neither side can move, the mover stays in
  // board[64], so the end of the game has to be asked of isGameOver.
  if (countLegalMoves(board, opponent(s)) == 0) board[64] = static_cast<uint8_t>(s);
  return 1;
}

std::string squareName(int square) {
  if (square < 0 || square > 63) return "--";
  return std::string{static_cast<char>('a' + square % 8), static_cast<char>('1' + square / 8)};
}

int parseSquare(const std::string& text) {
  if (text.size() != 2) return -1;
  char l = text[0];
  if (l >= 'A' && l <= 'H') l = static_cast<char>(l - 'A' + 'a');
  if (l < 'a' || l > 'h' || text[1] < '1' || text[1] > '8') return -1;
  return squareOf(l - 'a', text[1] - '1');
}

}  // namespace vantel
