// Reading the named openings and matching a game against them.
#include "engine/book/openings.h"

#include <algorithm>
#include <fstream>
#include <istream>
#include <utility>
#include <vector>

#include "base/portable_io.h"
#include "engine/book/book_line.h"

namespace vantel {

OpeningNames& openingNames() {
  static OpeningNames names;
  return names;
}

std::string OpeningNames::name(int index) const {
  if (index < 0 || index >= count) return {};
  const auto& chars = names[static_cast<size_t>(index)];
  size_t n = 0;
  while (n < chars.size() && chars[n] != '\0') ++n;
  return std::string(chars.data(), n);
}

void readOpenings(std::istream& in, OpeningNames& openings) {
  openings.clear();
  std::string text;
  while (openings.count < kOpeningRecords && std::getline(in, text)) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.size() < static_cast<size_t>(kOpeningHeadRead)) continue;
    auto& head = openings.heads[static_cast<size_t>(openings.count)];
    auto& name = openings.names[static_cast<size_t>(openings.count)];
    for (int i = 0; i < kOpeningHeadRead; ++i)
      head[static_cast<size_t>(i)] = text[static_cast<size_t>(i)];
    size_t length =
        std::min(text.size() - kOpeningHeadRead, static_cast<size_t>(kOpeningNameSize - 1));
    for (size_t i = 0; i < length; ++i) {
      char c = text[kOpeningHeadRead + i];
      // Control characters would garble the information box.
      name[i] = (static_cast<unsigned char>(c) < 32 || c == 127) ? ' ' : c;
    }
    ++openings.count;
  }
}

bool loadOpenings(OpeningNames& openings, const std::string& path) {
  std::ifstream in(portable::pathOf(path));
  if (!in) {
    openings.clear();
    return false;
  }
  readOpenings(in, openings);
  return true;
}

int findOpening(const OpeningNames& openings, const MoveList& moves, int a) {
  // An opening holds at most 16 moves; a longer game is never named.
  if (a < 0 || a > kOpeningMaxMoves) return kNoOpening;
  BookLine line;
  normalizeLine(moves, line);
  const int held = line.hasMoves ? line.count : 0;
  const int records = std::min(openings.count, kOpeningsSearched);
  for (int index = 0; index < records; ++index) {
    const auto& head = openings.heads[static_cast<size_t>(index)];
    auto at = [&](int i) { return head[static_cast<size_t>(kOpeningMovesColumn + 2 * (i - 1))]; };
    auto digitAt = [&](int i) {
      return head[static_cast<size_t>(kOpeningMovesColumn + 2 * (i - 1) + 1)];
    };
    bool fits = true;
    for (int i = 1; i <= a && fits; ++i) {
      if (at(i) == ' ' || i > held || at(i) != line.letter(i) || digitAt(i) != line.digit(i))
        fits = false;
    }
    if (fits && at(a + 1) == ' ') return index;
  }
  return kNoOpening;
}

namespace {

// A square written in a name: a lower-case letter a-h and a digit 1-8 that
// stand as a word of their own.
struct SquareWord {
  size_t at;
  int column;
  int row;
};

bool isWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::vector<SquareWord> squareWords(const std::string& name) {
  std::vector<SquareWord> words;
  for (size_t i = 0; i + 1 < name.size(); ++i) {
    const char letter = name[i], digit = name[i + 1];
    if (letter < 'a' || letter > 'h' || digit < '1' || digit > '8') continue;
    if (i > 0 && isWordCharacter(name[i - 1])) continue;
    if (i + 2 < name.size() && isWordCharacter(name[i + 2])) continue;
    words.push_back({i, letter - 'a', digit - '1'});
  }
  return words;
}

bool lineMoveIs(const BookLine& line, int i, const char* square) {
  return line.letter(i) == square[0] && line.digit(i) == square[1];
}

}  // namespace

std::string openingNameForGame(const std::string& name, const MoveList& moves, int a) {
  const std::vector<SquareWord> words = squareWords(name);
  const int k = static_cast<int>(words.size());
  if (k == 0 || a < k || a > kBookLineMoves) return name;
  MoveList played = moves;
  played.setCurrent(a);
  BookLine line;
  normalizeLine(played, line);
  if (!line.hasMoves || line.symmetry == LineSymmetry::None || line.count < a) return name;

  // The name may be written for any order the book merged into this line:
  // moves 4.. transposed (c4 c3 d3 c5 for c4 c3 d3 e3), or moves 3 and 5
  // swapped (f5 ... f6 for f6 ... f5); and in any of the four orientations
  // of the start position.
  const bool transposable = a >= 4 && lineMoveIs(line, 2, "c3") && lineMoveIs(line, 3, "d3");
  const bool swappable = a >= 5 && lineMoveIs(line, 3, "f6") && lineMoveIs(line, 5, "f5");
  // The stored move that the name's move i stands for.
  auto storedMove = [](int i, bool swapped) { return swapped && (i == 3 || i == 5) ? 8 - i : i; };
  constexpr LineSymmetry kOrientations[] = {LineSymmetry::HalfTurn, LineSymmetry::Identity,
                                            LineSymmetry::Transpose, LineSymmetry::AntiDiagonal};
  for (LineSymmetry orientation : kOrientations) {
    for (int transposed = 0; transposed <= (transposable ? 1 : 0); ++transposed) {
      for (int swapped = 0; swapped <= (swappable ? 1 : 0); ++swapped) {
        bool fits = true;
        for (int w = 0; w < k && fits; ++w) {
          const int j = storedMove(a - k + 1 + w, swapped != 0);
          int column = line.column(j), row = line.row(j);
          if (transposed != 0 && j >= 4) std::swap(column, row);
          applySymmetry(orientation, column, row);
          fits = column == words[static_cast<size_t>(w)].column &&
                 row == words[static_cast<size_t>(w)].row;
        }
        if (!fits) continue;
        // Each word becomes the square the game played for its move.
        std::string shown = name;
        for (int w = 0; w < k; ++w) {
          const int j = storedMove(a - k + 1 + w, swapped != 0);
          int column = line.column(j), row = line.row(j);
          if (line.transposed && j >= 4) std::swap(column, row);
          applySymmetry(line.symmetry, column, row);
          const size_t at = words[static_cast<size_t>(w)].at;
          shown[at] = static_cast<char>('a' + column);
          shown[at + 1] = static_cast<char>('1' + row);
        }
        return shown;
      }
    }
  }
  return name;
}

std::string openingInfoText(const std::string& currentText, const std::string& name) {
  std::string text = currentText.substr(0, 100);
  if (text.find("Eval") == std::string::npos) text.clear();
  if (text.find("Opening") == std::string::npos) text += " \r\nOpening: \r\n " + name;
  return text;
}

}  // namespace vantel
