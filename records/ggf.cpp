// Reading and writing GGF games.
//
// The reader walks the text once: outside a game it looks for "(;", inside
// one it reads NAME[value] tags until ";)". Values may escape a character
// with a backslash (the writer escapes "\" and "]"). The board tag and the
// move tags are checked as they come; the moves are replayed by the rules
// once the whole game is read, because the board tag may follow them. A
// damaged game is read past to its end, so the games after it can be read;
// where its tags themselves stop making sense the next "(;" is looked for.
#include "records/ggf.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "base/ascii_text.h"
#include "base/portable_io.h"
#include "records/record_common.h"

namespace vantel {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isTagChar(char c) { return isUpper(c) || (c >= '0' && c <= '9'); }

// A short excerpt of outside text for messages.
std::string excerpt(std::string_view s, size_t limit = 24) { return printableExcerpt(s, limit); }

std::string sideName(int side) { return side == kWhite ? "White" : "Black"; }

// Evaluations and times beyond this are nonsense (and would need exponents).
constexpr double kNumberLimit = 1e9;

// A number of an annotation: optional sign, digits, optional fraction; at
// most 24 characters, at most kNumberLimit in size.
bool parseNumber(std::string_view s, double& out) {
  if (s.size() > 24) return false;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0 || i != s.size()) return false;
  // from_chars takes no leading '+'.
  std::string_view body = s[0] == '+' ? s.substr(1) : s;
  double v = 0;
  auto r = std::from_chars(body.data(), body.data() + body.size(), v);
  if (r.ec != std::errc() || r.ptr != body.data() + body.size() || !std::isfinite(v)) return false;
  if (v > kNumberLimit || v < -kNumberLimit) return false;
  out = v;
  return true;
}

std::string numberText(double v) {
  char buffer[64];
  // The shortest text that reads back as the same number, never with an exponent.
  auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
  if (r.ec != std::errc()) return "0";
  return std::string(buffer, r.ptr);
}

int squareColour(char c) {
  switch (c) {
    case '*':
    case 'X':
    case 'x':
    case '#':
      return kBlack;
    case 'O':
    case 'o':
    case '0':
      return kWhite;
    case '-':
    case '.':
    case '_':
      return kEmpty;
    default:
      return -1;
  }
}

// BO value: "8", then 64 squares (whitespace between them allowed), then the side to move.
bool parseBoard(std::string_view v, GameBoard& board, std::string& error) {
  size_t i = 0;
  while (i < v.size() && isSpace(v[i])) ++i;
  size_t sizeStart = i;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
  std::string_view size = v.substr(sizeStart, i - sizeStart);
  if (size != "8") {
    error = size.empty() ? "the board tag BO does not start with its size 8"
                         : "board size " + excerpt(size, 8) + " is not 8";
    return false;
  }
  GameBoard b{};
  int count = 0;
  int side = 0;
  for (; i < v.size(); ++i) {
    char c = v[i];
    if (isSpace(c)) continue;
    if (count < 64) {
      int colour = squareColour(c);
      if (colour < 0) {
        error = std::string("bad square '") + excerpt(std::string_view(&c, 1)) +
                "' in the board tag BO";
        return false;
      }
      b[count++] = static_cast<uint8_t>(colour);
    } else if (side == 0) {
      int colour = squareColour(c);
      if (c == 'B' || c == 'b') colour = kBlack;
      if (c == 'W' || c == 'w') colour = kWhite;
      if (colour != kBlack && colour != kWhite) {
        error = "bad side to move in the board tag BO";
        return false;
      }
      side = colour;
    } else {
      error = "extra text after the side to move in the board tag BO";
      return false;
    }
  }
  if (count < 64) {
    error = "the board tag BO has " + std::to_string(count) + " squares instead of 64";
    return false;
  }
  if (side == 0) {
    error = "the board tag BO has no side to move";
    return false;
  }
  b[64] = static_cast<uint8_t>(side);
  board = b;
  return true;
}

// The state of reading one game.
struct GameParse {
  GgfGame game;
  bool sawBoard = false;
};

}  // namespace

std::optional<GgfMove> parseGgfMove(std::string_view text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<GgfMove> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (text.size() > 64) return fail("move text too long");
  size_t slash = text.find('/');
  std::string_view moveText = text.substr(0, slash);
  while (!moveText.empty() && isSpace(moveText.front())) moveText.remove_prefix(1);
  while (!moveText.empty() && isSpace(moveText.back())) moveText.remove_suffix(1);
  GgfMove move;
  std::string m = asciiLower(moveText);
  if (m == "pa" || m == "pass") {
    move.square = kGgfPass;
  } else {
    int sq = parseSquare(m);
    if (sq < 0) return fail("'" + excerpt(moveText) + "' is not a move");
    move.square = sq;
  }
  if (slash != std::string_view::npos) {
    std::string_view rest = text.substr(slash + 1);
    size_t slash2 = rest.find('/');
    std::string_view evalText = rest.substr(0, slash2);
    if (!evalText.empty()) {
      if (!parseNumber(evalText, move.eval))
        return fail("bad evaluation '" + excerpt(evalText) + "'");
      move.hasEval = true;
    }
    if (slash2 != std::string_view::npos) {
      std::string_view timeText = rest.substr(slash2 + 1);
      if (timeText.find('/') != std::string_view::npos) return fail("too many '/' in a move");
      if (!timeText.empty()) {
        if (!parseNumber(timeText, move.time) || move.time < 0)
          return fail("bad time '" + excerpt(timeText) + "'");
        move.hasTime = true;
      }
    }
  }
  return move;
}

std::string ggfMoveText(const GgfMove& move) {
  std::string text = move.isPass() ? "PA" : squareName(move.square);
  if (move.hasEval || move.hasTime) {
    text += '/';
    if (move.hasEval) text += numberText(move.eval);
    if (move.hasTime) {
      text += '/';
      text += numberText(move.time);
    }
  }
  return text;
}

bool playGgfMove(GameBoard& board, const GgfMove& move, std::string* error) {
  int side = board.sideToMove();
  if (side != kBlack && side != kWhite) {
    if (error) *error = "no side to move";
    return false;
  }
  if (move.isPass()) {
    if (countLegalMoves(board, side) != 0) {
      if (error) *error = sideName(side) + " passes but has a move";
      return false;
    }
    if (countLegalMoves(board, opponent(side)) == 0) {
      if (error) *error = "pass after the end of the game";
      return false;
    }
    board[64] = static_cast<uint8_t>(opponent(side));
    return true;
  }
  int sq = move.square;
  if (sq < 0 || sq > 63 || !isLegalMove(sq % 8, sq / 8, board, side)) {
    if (error) {
      if (isGameOver(board))
        *error = squareName(sq) + " after the end of the game";
      else
        *error = squareName(sq) + " is not a legal move for " + sideName(side);
    }
    return false;
  }
  GameBoard b = board;
  applyMove(sq % 8, sq / 8, b, nullptr);
  b[64] = static_cast<uint8_t>(opponent(side));
  board = b;
  return true;
}

GameBoard ggfFinalBoard(const GgfGame& game) {
  GameBoard board = game.start;
  for (const GgfMove& m : game.moves)
    if (!playGgfMove(board, m)) break;
  return board;
}

namespace {

// Replays the moves of a read game, inserting the passes a writer left out.
bool replayGame(GgfGame& game, std::string& error) {
  GameBoard board = game.start;
  std::vector<GgfMove> moves;
  moves.reserve(game.moves.size());
  for (size_t i = 0; i < game.moves.size(); ++i) {
    GgfMove m = game.moves[i];
    if (m.side != board.sideToMove() && !m.isPass() &&
        countLegalMoves(board, board.sideToMove()) == 0 && !isGameOver(board)) {
      GgfMove pass;
      pass.side = board.sideToMove();
      playGgfMove(board, pass);
      moves.push_back(pass);
    }
    std::string why;
    std::string label = "move " + std::to_string(i + 1) + " (" + (m.side == kWhite ? "W" : "B") +
                        "[" + ggfMoveText(m) + "])";
    if (m.side != board.sideToMove()) {
      error = label + ": it is " + sideName(board.sideToMove()) + "'s turn";
      return false;
    }
    if (!playGgfMove(board, m, &why)) {
      error = label + ": " + why;
      return false;
    }
    moves.push_back(m);
    if (moves.size() > kGgfMaxMoves) {
      error = "too many moves";
      return false;
    }
  }
  game.moves = std::move(moves);
  return true;
}

// Reads one tag value from `pos` (just after '['), unescaping; `pos` ends
// after the closing ']'.
bool readValue(std::string_view text, size_t& pos, size_t limit, std::string& value,
               bool& tooLong) {
  value.clear();
  tooLong = false;
  while (pos < text.size()) {
    char c = text[pos++];
    if (c == ']') return true;
    if (c == '\\' && pos < text.size()) c = text[pos++];
    // Line ends and other control characters read as spaces, as they are written.
    if (static_cast<unsigned char>(c) < 32) c = ' ';
    if (value.size() >= limit) {
      tooLong = true;
      continue;  // keep scanning for the end, so the message can name the tag
    }
    value += c;
  }
  return false;
}

bool applyTag(GameParse& p, std::string_view name, const std::string& value, std::string& error) {
  GgfGame& g = p.game;
  if (name == "B" || name == "W") {
    std::string why;
    auto move = parseGgfMove(value, &why);
    if (!move) {
      error = std::string(name) + "[" + excerpt(value) + "]: " + why;
      return false;
    }
    move->side = name == "B" ? kBlack : kWhite;
    if (g.moves.size() >= kGgfMaxMoves) {
      error = "too many moves";
      return false;
    }
    g.moves.push_back(*move);
  } else if (name == "BO") {
    if (p.sawBoard) {
      error = "two board tags BO";
      return false;
    }
    if (!parseBoard(value, g.start, error)) return false;
    p.sawBoard = true;
  } else if (name == "GM") {
    std::string v = asciiLower(value);
    if (!v.empty() && v != "othello" && v != "reversi") {
      error = "the game GM[" + excerpt(value) + "] is not Othello";
      return false;
    }
  } else if (name == "PB") {
    g.blackName = value;
  } else if (name == "PW") {
    g.whiteName = value;
  } else if (name == "DT") {
    g.date = value;
  } else if (name == "PC") {
    g.place = value;
  } else if (name == "RE") {
    g.result = value;
  } else if (name == "RB") {
    g.blackRating = value;
  } else if (name == "RW") {
    g.whiteRating = value;
  } else if (name == "TI") {
    g.timeControl = value;
  }
  return true;
}

// How the reading of one game ended.
enum class GameEnd {
  Closed,     // at its ";)" (or ")"); the text goes on after it
  Broken,     // where its tags stopped making sense; the next game is looked for from there
  TextEnded,  // the text ended inside the game
};

bool isKnownTag(std::string_view name) {
  return name == "B" || name == "W" || name == "BO" || name == "GM" || name == "PB" ||
         name == "PW" || name == "DT" || name == "PC" || name == "RE" || name == "RB" ||
         name == "RW" || name == "TI";
}

// Reads the game whose "(;" is at `open`; `pos` ends after it. `error` gets
// the game's first fault, empty when the game is good. A fault in a tag's
// value (an illegal move, a bad board, a value too long) leaves the tags
// around it readable, so the reading goes on to the game's end; a fault in
// the tags themselves ends the game there.
GameEnd readOneGame(std::string_view text, size_t open, size_t& pos, GgfGame& game,
                    std::string& error) {
  GameParse p;
  error.clear();
  auto note = [&](const std::string& why) {
    if (error.empty()) error = why;
  };
  pos = open + 2;
  bool closed = false;
  while (pos < text.size()) {
    if (pos - open > kGgfGameLimit) {
      note("the game is longer than any real game");
      return GameEnd::Broken;
    }
    char c = text[pos];
    if (isSpace(c)) {
      ++pos;
      continue;
    }
    if (c == ';') {
      size_t k = pos + 1;
      while (k < text.size() && isSpace(text[k])) ++k;
      if (k < text.size() && text[k] == ')') {
        pos = k + 1;
        closed = true;
        break;
      }
      note("';' inside the game");
      return GameEnd::Broken;
    }
    if (c == ')') {
      // Some writers end a game with ")" alone.
      ++pos;
      closed = true;
      break;
    }
    if (text.substr(pos, 2) == "(;") {
      // The next game opens before this one was closed.
      note("the game is not closed with ';)'");
      return GameEnd::Broken;
    }
    if (!isUpper(c)) {
      note("unexpected '" + excerpt(text.substr(pos, 1)) + "' where a tag should be");
      return GameEnd::Broken;
    }
    size_t nameStart = pos;
    while (pos < text.size() && isTagChar(text[pos]) && pos - nameStart < 16) ++pos;
    std::string_view name = text.substr(nameStart, pos - nameStart);
    while (pos < text.size() && isSpace(text[pos])) ++pos;
    if (pos >= text.size()) break;
    if (text[pos] != '[') {
      note("tag " + excerpt(name) + " has no value in [ ]");
      return GameEnd::Broken;
    }
    ++pos;
    std::string value;
    bool tooLong = false;
    if (!readValue(text, pos, isKnownTag(name) ? kGgfValueLimit : kGgfGameLimit, value, tooLong))
      break;
    if (tooLong) note("the value of tag " + excerpt(name) + " is too long");
    // After a fault the game is lost; its remaining tags are only read past.
    if (!error.empty()) continue;
    std::string why;
    if (!applyTag(p, name, value, why)) note(why);
  }
  if (!closed) {
    note("the game is not closed with ';)' (truncated?)");
    return GameEnd::TextEnded;
  }
  if (error.empty()) {
    std::string why;
    if (!replayGame(p.game, why)) note(why);
  }
  if (error.empty()) game = std::move(p.game);
  return GameEnd::Closed;
}

std::string gameError(size_t number, const std::string& why) {
  return "GGF game " + std::to_string(number) + ": " + why;
}

std::string fileLimitText() {
  return "the file is larger than " + std::to_string(kGgfFileLimit >> 20) + " MB";
}

// A file's bytes, or the reason it can't be read.
bool readGgfBytes(const std::string& path, std::string& bytes, std::string& error) {
  // Refused by its size before a byte is read.
  std::error_code ec;
  const auto size = std::filesystem::file_size(portable::pathOf(path), ec);
  if (!ec && size > kGgfFileLimit) {
    error = fileLimitText();
    return false;
  }
  switch (readFileBounded(path, kGgfFileLimit, bytes)) {
    case FileReadStatus::CannotOpen:
      error = "cannot open the file";
      return false;
    case FileReadStatus::TooLarge:
      error = fileLimitText();
      return false;
    case FileReadStatus::Ok:
      break;
  }
  return true;
}

// The all-or-nothing view of a list: the first fault refuses every game.
GgfReading allOrNothing(GgfGameList list) {
  GgfReading out;
  if (!list.damagedGames.empty()) {
    out.error = std::move(list.damagedGames.front());
  } else if (!list.error.empty()) {
    out.error = std::move(list.error);
  } else {
    out.games = std::move(list.games);
  }
  return out;
}

}  // namespace

GgfGameList readGgfGames(std::string_view text, size_t maxGames) {
  GgfGameList out;
  size_t pos = 0;
  size_t number = 0;
  for (;;) {
    size_t open = text.find("(;", pos);
    if (open == std::string_view::npos) break;
    if (number >= maxGames) {
      out.error = maxGames == 1 ? std::string("more than one game in one text")
                                : "more than " + std::to_string(maxGames) +
                                      " games in one text; the games after game " +
                                      std::to_string(maxGames) + " are not read";
      break;
    }
    ++number;
    GgfGame game;
    std::string error;
    GameEnd end = readOneGame(text, open, pos, game, error);
    if (error.empty()) {
      out.games.push_back(std::move(game));
      out.numbers.push_back(number);
    } else {
      out.damagedGames.push_back(gameError(number, error));
    }
    if (end == GameEnd::TextEnded) break;
  }
  if (number == 0) out.error = "no GGF game found";
  return out;
}

GgfGameList readGgfGamesFile(const std::string& path) {
  std::string bytes;
  GgfGameList out;
  if (!readGgfBytes(path, bytes, out.error)) return out;
  return readGgfGames(bytes);
}

GgfReading readGgfText(std::string_view text, size_t maxGames) {
  return allOrNothing(readGgfGames(text, maxGames));
}

GgfReading readGgfFile(const std::string& path) { return allOrNothing(readGgfGamesFile(path)); }

bool looksLikeGgf(std::string_view text) {
  for (size_t pos = text.find("(;"); pos != std::string_view::npos;
       pos = text.find("(;", pos + 1)) {
    size_t k = pos + 2;
    while (k < text.size() && isSpace(text[k])) ++k;
    size_t nameStart = k;
    while (k < text.size() && isTagChar(text[k])) ++k;
    while (k < text.size() && isSpace(text[k])) ++k;
    if (k > nameStart && k < text.size() && text[k] == '[') return true;
  }
  return false;
}

namespace {

std::string escapeValue(std::string_view v) {
  std::string out;
  for (char c : v) {
    if (c == '\\' || c == ']') out += '\\';
    // Line ends and other control characters would break the one-line form.
    out += (static_cast<unsigned char>(c) < 32) ? ' ' : c;
  }
  return out;
}

void addTag(std::string& out, const char* name, std::string_view value, bool always) {
  if (value.empty() && !always) return;
  out += name;
  out += '[';
  out += escapeValue(value);
  out += ']';
}

}  // namespace

std::string ggfGameText(const GgfGame& game) {
  std::string out = "(;GM[Othello]";
  addTag(out, "PC", game.place, false);
  addTag(out, "DT", game.date, false);
  addTag(out, "PB", game.blackName, true);
  addTag(out, "PW", game.whiteName, true);
  addTag(out, "RB", game.blackRating, false);
  addTag(out, "RW", game.whiteRating, false);
  addTag(out, "TI", game.timeControl, false);
  out += "TY[8]";
  addTag(out, "RE", game.result, false);
  out += "BO[8 ";
  for (int sq = 0; sq < 64; ++sq)
    out += game.start[sq] == kBlack ? '*' : game.start[sq] == kWhite ? 'O' : '-';
  out += game.start.sideToMove() == kWhite ? " O]" : " *]";
  for (const GgfMove& m : game.moves) {
    out += m.side == kWhite ? "W[" : "B[";
    out += ggfMoveText(m);
    out += ']';
  }
  out += ";)";
  return out;
}

std::string ggfFileText(const std::vector<GgfGame>& games) {
  std::string out;
  for (const GgfGame& g : games) out += ggfGameText(g) + "\n";
  return out;
}

std::string ggfResultText(const GameBoard& finalBoard) {
  if (!isGameOver(finalBoard)) return "?";
  const int margin = finalBlackMargin(finalBoard);
  char text[32];
  std::snprintf(text, sizeof text, margin > 0 ? "+%d.00" : "%d.00", margin);
  return text;
}

GgfRecordGame ggfToRecord(const GgfGame& game) {
  GgfRecordGame out;
  out.start = game.start;
  size_t first = 0;
  // A leading pass: the recorded game starts with the other side to move.
  while (first < game.moves.size() && game.moves[first].isPass()) {
    out.start[64] = static_cast<uint8_t>(opponent(game.moves[first].side));
    ++first;
  }
  std::vector<int> squares;
  for (size_t i = first; i < game.moves.size(); ++i)
    if (!game.moves[i].isPass()) squares.push_back(game.moves[i].square);
  setRecordedSquares(out.moves, squares);
  return out;
}

GgfGame ggfFromRecord(const GameBoard& start, const MoveList& moves, int* legalMoves) {
  GgfGame game;
  game.start = start;
  if (game.start[64] != kWhite && game.start[64] != kBlack) game.start[64] = kBlack;
  GameBoard board = game.start;
  int taken = 0;
  for (int sq : recordedSquares(moves)) {
    int side = board.sideToMove();
    if (countLegalMoves(board, side) == 0 && !isGameOver(board)) {
      GgfMove pass;
      pass.side = side;
      playGgfMove(board, pass);
      game.moves.push_back(pass);
      side = board.sideToMove();
    }
    GgfMove m;
    m.square = sq;
    m.side = side;
    if (!playGgfMove(board, m)) break;
    game.moves.push_back(m);
    ++taken;
  }
  game.result = ggfResultText(board);
  if (legalMoves) *legalMoves = taken;
  return game;
}

}  // namespace vantel
