// Reading a plain move list: the text is cut into moves, move numbers and
// passes (anything else refuses it), then the moves are played from the
// initial position, so that an illegal move, a pass that is not forced or a
// move after the end of the game refuses it too.
#include "records/move_list_text.h"

#include <algorithm>
#include <optional>

#include "records/record_common.h"

namespace vantel {

namespace {

constexpr int kMaxMoveNumber = 60;

struct Token {
  enum class Kind { Move, Pass } kind;
  int square = -1;
  int line = 1;
};

bool isSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';' || c == '\f' ||
         c == '\v';
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The word at `at` (up to the next separator, at most 12 characters) for a
// message, or a description when it is not plain printable text.
std::string wordAt(std::string_view text, size_t at) {
  std::string word;
  for (size_t i = at; i < text.size() && !isSeparator(text[i]) && word.size() < 12; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c >= 127) return "a character that is not part of a move list";
    word.push_back(text[i]);
  }
  return "\"" + word + "\"";
}

std::string lineText(int line) { return " in line " + std::to_string(line); }

// Case-insensitive: does `word` stand at `at`, followed by a separator or the
// end of the text?
bool wordStandsAt(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (lowerAscii(text[at + i]) != word[i]) return false;
  const size_t end = at + word.size();
  return end == text.size() || isSeparator(text[end]);
}

// Cuts the text into moves and passes; move numbers are checked and dropped.
std::optional<std::string> tokenize(std::string_view text, std::vector<Token>& tokens) {
  int line = 1;
  int lastNumber = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') ++line;
    if (isSeparator(c)) {
      ++i;
      continue;
    }
    const char letter = lowerAscii(c);
    if (letter >= 'a' && letter <= 'h' && i + 1 < text.size() && text[i + 1] >= '1' &&
        text[i + 1] <= '8') {
      tokens.push_back({Token::Kind::Move, (letter - 'a') + 8 * (text[i + 1] - '1'), line});
      i += 2;
      continue;
    }
    if (isDigit(c)) {
      const size_t start = i;
      int number = 0;
      while (i < text.size() && isDigit(text[i]) && number <= kMaxMoveNumber) {
        number = 10 * number + (text[i] - '0');
        ++i;
      }
      if (number < 1 || number > kMaxMoveNumber || (i < text.size() && isDigit(text[i])))
        return "not a move number: " + wordAt(text, start) + lineText(line);
      // "1. f5 1... d6": White's move may repeat the number with "...".
      const bool ellipsis = text.substr(i, 3) == "...";
      if (number < lastNumber || (number == lastNumber && !ellipsis))
        return "move number " + std::to_string(number) + " follows " + std::to_string(lastNumber) +
               lineText(line);
      lastNumber = number;
      if (ellipsis)
        i += 3;
      else if (i < text.size() && (text[i] == '.' || text[i] == ')' || text[i] == ':'))
        ++i;
      // A number stands apart or right before its move ("1.f5").
      if (i < text.size() && !isSeparator(text[i]) &&
          !(lowerAscii(text[i]) >= 'a' && lowerAscii(text[i]) <= 'h'))
        return "not a move number: " + wordAt(text, start) + lineText(line);
      continue;
    }
    bool pass = false;
    for (std::string_view word : {"pass", "pa", "--"}) {
      if (wordStandsAt(text, i, word)) {
        tokens.push_back({Token::Kind::Pass, -1, line});
        i += word.size();
        pass = true;
        break;
      }
    }
    if (!pass) return "unexpected " + wordAt(text, i) + lineText(line);
  }
  return std::nullopt;
}

}  // namespace

MoveListReading readMoveListText(std::string_view text) {
  MoveListReading reading;
  if (text.size() > kMoveListTextLimit) {
    reading.error = "the text is too long for a move list";
    return reading;
  }
  std::vector<Token> tokens;
  if (auto error = tokenize(text, tokens)) {
    reading.error = *error;
    return reading;
  }
  GameBoard board = initialBoard();
  bool passDue = false;  // the last move left the opponent without a move
  for (const Token& token : tokens) {
    const int side = board.sideToMove();
    const bool over = countLegalMoves(board, side) == 0;
    const int number = static_cast<int>(reading.squares.size()) + 1;
    if (token.kind == Token::Kind::Pass) {
      if (!passDue) {
        reading.error = "a pass where a move was possible" + lineText(token.line);
        return reading;
      }
      passDue = false;
      continue;
    }
    const std::string name = squareName(token.square);
    if (over) {
      reading.error = "move " + std::to_string(number) + " (" + name +
                      ") comes after the end of the game" + lineText(token.line);
      return reading;
    }
    const int column = token.square % 8, row = token.square / 8;
    if (isLegalMove(column, row, board, side) == 0) {
      reading.error =
          "move " + std::to_string(number) + " (" + name + ") is not legal" + lineText(token.line);
      return reading;
    }
    applyMove(column, row, board, nullptr);
    reading.squares.push_back(token.square);
    passDue = board.sideToMove() == side && countLegalMoves(board, side) > 0;
  }
  reading.ok = true;
  return reading;
}

MoveList moveListOfReading(const MoveListReading& reading) {
  MoveList moves;
  setRecordedSquares(moves, reading.squares);
  moves.setCurrent(static_cast<int>(std::min<size_t>(reading.squares.size(), kMaxGameMoves)));
  return moves;
}

}  // namespace vantel
