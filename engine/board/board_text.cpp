// Parsing and printing boards and move strings.
#include "engine/board/board_text.h"

#include <cctype>

namespace vantel {

namespace {

std::string trim(const std::string& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

}  // namespace

std::optional<GameBoard> parseBoardText(const std::string& raw, std::string* error) {
  std::string text = trim(raw);
  auto fail = [&](const char* why) -> std::optional<GameBoard> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (text.size() < 65) return fail("a position needs 64 squares and the side to move");
  GameBoard board;
  bool obf = true;
  for (int i = 0; i < 64; ++i) {
    char ch = text[static_cast<size_t>(i)];
    if (ch != 'X' && ch != 'x' && ch != 'O' && ch != 'o' && ch != '-' && ch != '.') obf = false;
  }
  // OBF: squares, optional blanks, then X or O.
  if (obf) {
    size_t i = 64;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == 'X' || text[i] == 'x' || text[i] == 'O' || text[i] == 'o') &&
        (i + 1 == text.size() || !std::isalnum(static_cast<unsigned char>(text[i + 1])))) {
      for (int sq = 0; sq < 64; ++sq) {
        char ch = text[static_cast<size_t>(sq)];
        board[sq] = (ch == 'X' || ch == 'x') ? kBlack : (ch == 'O' || ch == 'o') ? kWhite : kEmpty;
      }
      board[64] = (text[i] == 'O' || text[i] == 'o') ? kWhite : kBlack;
      return board;
    }
  }
  // o-x text: 'O' white, 'X' black, anything else empty; character 65 'O'
  // means White to move.
  if (raw.size() >= 66) {
    for (int sq = 0; sq < 64; ++sq) {
      char ch = raw[static_cast<size_t>(sq)];
      board[sq] = ch == 'O' ? kWhite : ch == 'X' ? kBlack : kEmpty;
    }
    board[64] = raw[65] == 'O' ? kWhite : kBlack;
    return board;
  }
  return fail("not an OBF or o-x position");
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
  if (text.size() % 2 != 0) return std::nullopt;
  for (size_t i = 0; i < text.size(); i += 2) {
    int sq = parseSquare(text.substr(i, 2));
    if (sq < 0) return std::nullopt;
    squares.push_back(sq);
  }
  return squares;
}

bool playMoveString(GameBoard& board, const std::vector<int>& squares, MoveList* moves) {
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
