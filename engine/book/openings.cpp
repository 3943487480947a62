// Reading the named openings and matching a game against them.
#include "engine/book/openings.h"

#include <algorithm>
#include <fstream>
#include <istream>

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

std::string openingInfoText(const std::string& currentText, const std::string& name) {
  std::string text = currentText.substr(0, 100);
  if (text.find("Eval") == std::string::npos) text.clear();
  if (text.find("Opening") == std::string::npos) text += " \r\nOpening: \r\n " + name;
  return text;
}

}  // namespace vantel
