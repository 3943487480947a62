// Finding, checking and writing text transcripts.
//
// A diagram is found by its first grid row: a position k where a cell starts
// with '2'..'9' or '-' (the clipboard reader also takes '.'), the cell
// distance C measured to the next digit at k + 2 or later, and at least 6 of
// the 8 cells k, k + C, ..., k + 7C beginning with '1'..'9' and 4 of them
// having a second character '1'..'9'. The rows below are read at the same
// positions. Characters beyond a line's end read as 0, so no cell position,
// however far out, reads outside the text. A transcript file in the layout
// this program writes is recognised as a whole and gives the moves of its
// last line when the general rules would read something else.
#include "records/transcript.h"

#include <array>
#include <vector>

#include "base/file_io.h"
#include "engine/game/current_game.h"
#include "records/record_common.h"

namespace vantel {

const char* transcriptKindName(TranscriptKind kind) {
  switch (kind) {
    case TranscriptKind::Diagram:
      return "diagram";
    case TranscriptKind::MoveLine:
      return "move line";
    case TranscriptKind::ScatteredMoves:
      return "scattered moves";
    case TranscriptKind::None:
      break;
  }
  return "none";
}

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isDigit1to9(char c) { return c >= '1' && c <= '9'; }

char charAt(std::string_view line, size_t i) { return i < line.size() ? line[i] : '\0'; }

// Rules that differ between the file reader and the clipboard reader.
struct DiagramRules {
  bool dots = false;                  // '.' may start a row and ends the cell distance
  bool rowNeedsNonZeroDigit = false;  // a grid row must hold a digit '1'..'9'
};

// The first grid row found on one line: its first cell and the cell distance.
struct RowStart {
  size_t k = 0;
  size_t c = 0;
};

// For every position i, the first position j >= i holding a digit (or a '.'
// when `dots`), kNone when there is none; makes the cell distance O(1).
std::vector<size_t> nextMarks(std::string_view line, bool dots) {
  std::vector<size_t> next(line.size() + 1, kNone);
  for (size_t i = line.size(); i-- > 0;) {
    char ch = line[i];
    next[i] = (isDigit(ch) || (dots && ch == '.')) ? i : next[i + 1];
  }
  return next;
}

bool rowStartAt(std::string_view line, size_t k, const std::vector<size_t>& next, bool dots,
                RowStart& out) {
  char ch = line[k];
  if (!((ch >= '2' && ch <= '9') || ch == '-' || (dots && ch == '.'))) return false;
  if (k + 2 >= line.size()) return false;
  size_t j = next[k + 2];
  if (j == kNone) return false;
  size_t c = j - k;
  if (line.size() + 1 < k + 7 * c) return false;
  int firsts = 0;
  int seconds = 0;
  for (size_t i = 0; i < 8; ++i) {
    size_t p = k + i * c;
    if (isDigit1to9(charAt(line, p))) ++firsts;
    if (isDigit1to9(charAt(line, p + 1))) ++seconds;
  }
  if (firsts < 6 || seconds < 4) return false;
  out = RowStart{k, c};
  return true;
}

// The n-th row start on the line (counting from 1, skipping past the last
// cell of each row found), if the line has that many.
bool nthRowStart(std::string_view line, int n, bool dots, RowStart& out) {
  if (line.size() < 3) return false;
  std::vector<size_t> next = nextMarks(line, dots);
  int count = 0;
  size_t k = 0;
  while (k < line.size()) {
    RowStart found;
    if (rowStartAt(line, k, next, dots, found)) {
      if (++count == n) {
        out = found;
        return true;
      }
      k = found.k + 7 * found.c + 1;
    } else {
      ++k;
    }
  }
  return false;
}

int cellValue(std::string_view line, size_t p) {
  char a = charAt(line, p);
  char b = charAt(line, p + 1);
  int v = isDigit(a) ? a - '0' : 0;
  if (isDigit(b)) v = 10 * v + (b - '0');
  return v;
}

bool hasDigit1to9(std::string_view line) {
  for (char ch : line)
    if (isDigit1to9(ch)) return true;
  return false;
}

// Reads the 64 cells from line `first` on; false when the text ends first.
bool readDiagram(const std::vector<std::string_view>& lines, size_t first, RowStart start,
                 const DiagramRules& rules, MoveList& moves) {
  std::array<int, 64> cells{};
  int row = 0;
  size_t lastCell = start.k + 7 * start.c;
  for (size_t li = first; li < lines.size() && row < 8; ++li) {
    std::string_view line = lines[li];
    if (line.size() <= lastCell) continue;
    if (rules.rowNeedsNonZeroDigit && !hasDigit1to9(line)) continue;
    for (size_t i = 0; i < 8; ++i)
      cells[static_cast<size_t>(row * 8) + i] = cellValue(line, start.k + i * start.c);
    ++row;
  }
  if (row < 8) return false;
  // Move v is the square whose cell holds v; the first number no cell holds
  // ends the list. Numbers above 60 name no move.
  std::array<int, kMaxGameMoves + 1> squareOfMove;
  squareOfMove.fill(-1);
  for (int s = 0; s < 64; ++s) {
    int v = cells[static_cast<size_t>(s)];
    if (v >= 1 && v <= kMaxGameMoves) squareOfMove[static_cast<size_t>(v)] = s;
  }
  std::vector<int> squares;
  for (int v = 1; v <= kMaxGameMoves; ++v) {
    int s = squareOfMove[static_cast<size_t>(v)];
    if (s < 0) break;
    squares.push_back(s);
  }
  setRecordedSquares(moves, squares);
  return true;
}

bool isOpeningMove(char letter, char digit) {
  return (letter == 'f' && digit == '5') || (letter == 'e' && digit == '6') ||
         (letter == 'c' && digit == '4') || (letter == 'd' && digit == '3');
}

// Appends the letter-digit pairs of a line. Pairs are skipped until an
// opening move has been seen (`started`). `capitals` reads 'A'..'H' as
// 'a'..'h'. Counts every pair taken in `count`, keeps at most 60 squares.
void gatherPairs(std::string_view line, bool capitals, bool& started, std::vector<int>& squares,
                 int& count) {
  size_t i = 0;
  while (i + 1 < line.size()) {
    char l = line[i];
    if (capitals && l >= 'A' && l <= 'H') l = static_cast<char>(l - 'A' + 'a');
    char d = line[i + 1];
    if (l >= 'a' && l <= 'h' && d >= '1' && d <= '8') {
      if (!started && isOpeningMove(l, d)) started = true;
      if (started) {
        ++count;
        if (squares.size() < static_cast<size_t>(kMaxGameMoves))
          squares.push_back(squareOf(l - 'a', d - '1'));
      }
      i += 2;
    } else {
      ++i;
    }
  }
}

bool findMoveLine(const std::vector<std::string_view>& lines, MoveList& moves) {
  for (std::string_view line : lines) {
    bool started = false;
    std::vector<int> squares;
    int count = 0;
    gatherPairs(line, true, started, squares, count);
    if (count >= kMoveLineMinimumMoves) {
      setRecordedSquares(moves, squares);
      return true;
    }
  }
  return false;
}

bool findScatteredMoves(const std::vector<std::string_view>& lines, int minimum, MoveList& moves) {
  bool started = false;
  std::vector<int> squares;
  int count = 0;
  for (std::string_view line : lines) gatherPairs(line, false, started, squares, count);
  if (count <= minimum) return false;
  setRecordedSquares(moves, squares);
  return true;
}

// Lines as the file reader sees them: each with its "\n", at most 1000
// characters (the rest of a longer line is the next line).
std::vector<std::string_view> fileLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find('\n', i);
    end = end == std::string_view::npos ? text.size() : end + 1;
    if (end - i > kTranscriptFileLineLength) end = i + kTranscriptFileLineLength;
    lines.push_back(text.substr(i, end - i));
    i = end;
  }
  return lines;
}

// Lines of a clipboard text: cut at each "\n" (not kept), at most 1100
// characters each.
std::vector<std::string_view> textLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t i = 0;
  while (i <= text.size()) {
    size_t end = text.find('\n', i);
    bool lineEnd = end != std::string_view::npos;
    if (!lineEnd) end = text.size();
    if (end - i > kTranscriptTextLineLength) {
      lines.push_back(text.substr(i, kTranscriptTextLineLength));
      i += kTranscriptTextLineLength;
      continue;
    }
    lines.push_back(text.substr(i, end - i));
    if (!lineEnd) break;
    i = end + 1;
  }
  return lines;
}

// Text-mode reading: CR LF becomes LF.
std::string withoutCarriageReturns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

constexpr std::string_view kTitleLine = "Vantel 3 Othello Transcript ";
constexpr std::string_view kMovesLine = "Moves : ";

// The eight diagram rows of the written file for these moves, without line
// ends: two spaces, then per column a space, the cell and a space. A cell is
// "W " or "B " on the four start squares, the number of the move that took
// the square as two digits, or "--".
std::array<std::string, 8> writtenDiagramRows(const std::vector<int>& squares) {
  std::array<int, 64> moveNumber{};
  for (size_t i = 0; i < squares.size(); ++i)
    moveNumber[static_cast<size_t>(squares[i])] = static_cast<int>(i) + 1;
  std::array<std::string, 8> rows;
  for (int row = 0; row < 8; ++row) {
    std::string& out = rows[static_cast<size_t>(row)];
    out = "  ";
    for (int column = 0; column < 8; ++column) {
      int sq = squareOf(column, row);
      std::string cell;
      if (sq == 27 || sq == 36) {
        cell = "W ";
      } else if (sq == 28 || sq == 35) {
        cell = "B ";
      } else if (int n = moveNumber[static_cast<size_t>(sq)]; n > 0) {
        cell = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
      } else {
        cell = "--";
      }
      out += ' ';
      out += cell;
      out += ' ';
    }
  }
  return rows;
}

std::string_view trimmedRight(std::string_view line) {
  while (!line.empty() &&
         (line.back() == ' ' || line.back() == '\t' || line.back() == '\r' || line.back() == '\n'))
    line.remove_suffix(1);
  return line;
}

// The squares of a line that holds nothing but 1..60 lower-case pairs.
bool packedMoves(std::string_view line, std::vector<int>& squares) {
  if (line.empty() || line.size() % 2 != 0 || line.size() > 2 * kMaxGameMoves) return false;
  squares.clear();
  for (size_t i = 0; i < line.size(); i += 2) {
    char l = line[i];
    char d = line[i + 1];
    if (l < 'a' || l > 'h' || d < '1' || d > '8') return false;
    squares.push_back(squareOf(l - 'a', d - '1'));
  }
  return true;
}

// Recognises a transcript file as this program writes it and returns the
// moves of its last line. The diagram finder cannot always read our own
// diagram: a first row with few moves, or an a1 cell starting with '0' or
// '1', fails the row-start test, and the rows below are then read from the
// wrong line. The written layout is unmistakable, though: the title line, a
// blank line, the eight diagram rows exactly as the writer draws them for
// the moves of the last line, and the "Moves : " line before that last line.
// Trailing blanks and line ends are ignored, so an editor that trims them
// does not matter. Names and disc counts are not looked at.
bool ownLayoutMoves(const std::vector<std::string_view>& lines, std::vector<int>& squares) {
  size_t last = lines.size();
  while (last > 0 && trimmedRight(lines[last - 1]).empty()) --last;
  if (last < 12) return false;  // title, blank, 8 rows, "Moves : ", moves
  if (trimmedRight(lines[0]) != trimmedRight(kTitleLine) || !trimmedRight(lines[1]).empty())
    return false;
  if (trimmedRight(lines[last - 2]) != trimmedRight(kMovesLine)) return false;
  if (!packedMoves(trimmedRight(lines[last - 1]), squares)) return false;
  std::array<std::string, 8> rows = writtenDiagramRows(squares);
  for (size_t r = 0; r < 8; ++r)
    if (trimmedRight(lines[2 + r]) != trimmedRight(rows[r])) return false;
  return true;
}

// A transcript file of our own layout reads back to the moves of its last
// line. Whatever the general rules found is kept when it already holds those
// moves; otherwise they misread the diagram (or found nothing), and the move
// line is taken instead.
void preferOwnLayout(const std::vector<std::string_view>& lines, TranscriptReading& reading) {
  std::vector<int> squares;
  if (!ownLayoutMoves(lines, squares)) return;
  if (reading.found() && recordedSquares(reading.moves) == squares) return;
  reading.kind = TranscriptKind::MoveLine;
  reading.moves = MoveList{};
  setRecordedSquares(reading.moves, squares);
}

TranscriptReading findInFileLines(const std::vector<std::string_view>& lines) {
  TranscriptReading result;
  DiagramRules rules;
  for (size_t li = 0; li < lines.size(); ++li) {
    RowStart start;
    if (!nthRowStart(lines[li], 1, rules.dots, start)) continue;
    if (readDiagram(lines, li, start, rules, result.moves)) {
      result.kind = TranscriptKind::Diagram;
      return result;
    }
    break;  // only the first line with a row start is tried
  }
  if (findMoveLine(lines, result.moves)) {
    result.kind = TranscriptKind::MoveLine;
  } else if (findScatteredMoves(lines, kFileScatteredMinimum, result.moves)) {
    result.kind = TranscriptKind::ScatteredMoves;
  } else {
    result.moves = MoveList{};
  }
  return result;
}

TranscriptReading findInTextLines(const std::vector<std::string_view>& lines, int transcriptNumber,
                                  int scatteredMinimum) {
  TranscriptReading result;
  DiagramRules rules;
  rules.dots = true;
  rules.rowNeedsNonZeroDigit = true;
  for (size_t li = 0; li < lines.size(); ++li) {
    RowStart start;
    if (!nthRowStart(lines[li], transcriptNumber, rules.dots, start)) continue;
    if (readDiagram(lines, li, start, rules, result.moves)) {
      result.kind = TranscriptKind::Diagram;
      return result;
    }
    break;
  }
  result.moves = MoveList{};
  if (transcriptNumber != 1) return result;
  if (findMoveLine(lines, result.moves)) {
    result.kind = TranscriptKind::MoveLine;
  } else if (findScatteredMoves(lines, scatteredMinimum, result.moves)) {
    result.kind = TranscriptKind::ScatteredMoves;
  } else {
    result.moves = MoveList{};
  }
  return result;
}

}  // namespace

TranscriptReading findTranscriptInFileText(std::string_view contents) {
  std::string text = withoutCarriageReturns(contents);
  std::vector<std::string_view> lines = fileLines(text);
  TranscriptReading result = findInFileLines(lines);
  preferOwnLayout(lines, result);
  return result;
}

TranscriptReading findTranscriptInText(std::string_view text, int transcriptNumber,
                                       int scatteredMinimum) {
  if (transcriptNumber < 1) return {};
  if (text.size() > kTranscriptTextLimit) text = text.substr(0, kTranscriptTextLimit);
  std::vector<std::string_view> lines = textLines(text);
  TranscriptReading result = findInTextLines(lines, transcriptNumber, scatteredMinimum);
  // Further transcripts are diagrams side by side; our own file holds one.
  if (transcriptNumber == 1) preferOwnLayout(lines, result);
  return result;
}

TranscriptCheck checkTranscriptDetailed(const MoveList& moves) {
  TranscriptCheck check;
  GameBoard board = initialBoard();
  bool error = false;
  bool ended = false;
  int taken = 0;
  while (countLegalMoves(board, board.sideToMove()) > 0 && taken < kMaxGameMoves) {
    ++taken;
    if (!ended && moves.letter(taken) == 0) ended = true;
    int sq = ended ? -1 : moves.squareAt(taken);
    bool played = sq >= 0 && applyMove(sq % 8, sq / 8, board, nullptr) == 1;
    if (played) {
      ++check.movesPlayed;
    } else if (!error) {
      error = true;
      check.firstError = taken;
      check.listEnded = ended;
    }
  }
  check.correct = !error;
  check.discs = countDiscs(board);
  return check;
}

bool checkTranscript(const MoveList& moves) { return checkTranscriptDetailed(moves).correct; }

bool takeTranscript(const TranscriptReading& reading, GameBoard& startBoard, MoveList& moves) {
  startBoard = initialBoard();
  moves = reading.moves;
  moves.setCurrent(0);
  return checkTranscript(moves);
}

TranscriptResult readTranscriptFile(const std::string& path, GameBoard& startBoard,
                                    MoveList& moves) {
  TranscriptResult result;
  std::string contents;
  if (readFilePrefix(path, kTranscriptFileReadLimit, contents) != FileReadStatus::Ok) {
    result.opened = false;
    return result;
  }
  TranscriptReading reading = findTranscriptInFileText(contents);
  result.kind = reading.kind;
  if (!reading.found()) return result;
  result.found = true;
  result.correct = takeTranscript(reading, startBoard, moves);
  return result;
}

TranscriptResult readTranscriptText(std::string_view text, int transcriptNumber,
                                    int scatteredMinimum, GameBoard& startBoard, MoveList& moves) {
  TranscriptResult result;
  TranscriptReading reading = findTranscriptInText(text, transcriptNumber, scatteredMinimum);
  result.kind = reading.kind;
  if (!reading.found()) return result;
  result.found = true;
  result.correct = takeTranscript(reading, startBoard, moves);
  return result;
}

std::string transcriptFileText(const MoveList& moves, const GameBoard& startBoard,
                               std::string_view blackName, std::string_view whiteName) {
  std::string out(kTitleLine);
  out += "\n\n";
  for (const std::string& row : writtenDiagramRows(recordedSquares(moves))) {
    out += row;
    out += '\n';
  }
  DiscCount discs = countDiscs(replayRecordedMoves(startBoard, moves));
  out += "\n\n Black: ";
  out += blackName;
  out += ' ';
  out += std::to_string(discs.black);
  out += "\n White: ";
  out += whiteName;
  out += ' ';
  out += std::to_string(discs.white);
  out += "\n ";
  out += "\nMoves : \n";
  out += moveListText(moves);
  return out;
}

bool writeTranscriptFile(const std::string& path, const CurrentGame& game, std::string* error) {
  std::string text =
      transcriptFileText(game.moves, game.startBoard, game.blackName.str(), game.whiteName.str());
  return writeFileAtomically(path, text, error);
}

}  // namespace vantel
