// Parsing and printing boards and move strings.
#include "engine/board/board_text.h"

#include <cctype>

namespace vantel {

namespace {

// Blank or empty text comes back empty: b climbs to e, the second loop stops at once, and
// substr(b, 0) is valid even at the end of s.
std::string trim(const std::string& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

bool isBlank(char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; }

// The colour of an OBF square's character; -1 for any other character.
int obfColour(char ch) {
  switch (ch) {
    case 'X':
    case 'x':
      return kBlack;
    case 'O':
    case 'o':
      return kWhite;
    case '-':
      return kEmpty;
    default:
      return -1;
  }
}

// A character of outside text for a message: quoted when printable, else its code.
std::string shownChar(char ch) {
  // Unsigned, so that a char above 0x7F is not negative and both hex digit indexes below stay
  // within 0..15.
  const auto code = static_cast<unsigned char>(ch);
  if (code >= 32 && code < 127) return std::string("'") + ch + "'";
  static const char kHex[] = "0123456789abcdef";
  return std::string("byte 0x") + kHex[code >> 4] + kHex[code & 15];
}

}  // namespace

std::optional<GameBoard> parseBoardText(const std::string& raw, std::string* error) {
  const std::string text = trim(raw);
  auto fail = [&](const std::string& why) -> std::optional<GameBoard> {
    if (error) *error = why;
    return std::nullopt;
  };
  GameBoard board;
  for (int sq = 0; sq < 64; ++sq) {
    // Checked square by square rather than once up front, so the first problem from the left is
    // the one reported: a bad character at b1 wins over the text being too short.
    if (static_cast<size_t>(sq) >= text.size())
      return fail("the position has only " + std::to_string(sq) +
                  " of 64 squares: it needs 64 squares (X, O or -) and the side to move (X or O)");
    const char ch = text[static_cast<size_t>(sq)];
    const int colour = obfColour(ch);
    if (colour < 0)
      return fail("square " + squareName(sq) + " is " + shownChar(ch) +
                  ": a square is X (black), O (white) or - (empty)");
    board[sq] = static_cast<uint8_t>(colour);
  }
  size_t i = 64;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // Squares followed only by blanks end here too, because trim has already removed those blanks.
  if (i == text.size()) return fail("the side to move (X or O) is missing after the 64 squares");
  const int side = obfColour(text[i]);
  // obfColour also accepts '-', as kEmpty, so testing for -1 alone would let an empty square
  // through as the side.
  if (side != kBlack && side != kWhite)
    return fail("the side to move is " + shownChar(text[i]) + ": it is X or O");
  ++i;
  // "X;" and "X 12" pass while "XO" is refused; what comes after the ';' or blank is not looked
  // at.
  if (i < text.size() && text[i] != ';' && !isBlank(text[i]))
    return fail(shownChar(text[i]) + " follows the side to move");
  board[64] = static_cast<uint8_t>(side);
  return board;
}

std::string boardToObf(const GameBoard& board) {
  std::string s(64, '-');
  for (int sq = 0; sq < 64; ++sq)
    s[static_cast<size_t>(sq)] = board[sq] == kBlack ? 'X' : board[sq] == kWhite ? 'O' : '-';
  s += board[64] == kWhite ? " O" : " X";
  return s;
}

std::optional<std::vector<int>> parseMoveString(const std::string& raw) {
  std::string text = trim(raw);
  std::vector<int> squares;
  // An even length guarantees that each substr(i, 2) below is a full pair. Empty text gives an
  // empty list, not a failure, and blanks between moves are not skipped, so "f5 d6" is refused.
  if (text.size() % 2 != 0) return std::nullopt;
  for (size_t i = 0; i < text.size(); i += 2) {
    int sq = parseSquare(text.substr(i, 2));
    if (sq < 0) return std::nullopt;
    squares.push_back(sq);
  }
  return squares;
}

bool playMoveString(GameBoard& board, const std::vector<int>& squares, MoveList* moves) {
  // Passes have no entry in the list: applyMove already gives the turn back when the opponent
  // cannot move, and the next square is played for whichever side board[64] then names.
  for (int sq : squares)
    if (applyMove(sq % 8, sq / 8, board, moves) == 0) return false;
  return true;
}

std::string boardDiagram(const GameBoard& board) {
  std::string s = "  a b c d e f g h\n";
  for (int r = 0; r < 8; ++r) {
    s += static_cast<char>('1' + r);
    for (int c = 0; c < 8; ++c) {
      int v = board[squareOf(c, r)];
      s += ' ';
      s += v == kBlack ? 'X' : v == kWhite ? 'O' : '-';
    }
    s += '\n';
  }
  DiscCount d = countDiscs(board);
  s += "Black (X) " + std::to_string(d.black) + "  White (O) " + std::to_string(d.white) + "  " +
       (board[64] == kBlack ? "Black" : "White") + " to move\n";
  return s;
}

}  // namespace vantel
