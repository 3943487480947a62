// The opening book table, its file format and the choice of a book move.
#include "engine/book/book.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <iterator>

#include "base/file_io.h"
#include "base/portable_io.h"

namespace vantel {

OpeningBook& openingBook() {
  static OpeningBook book;
  return book;
}

// ---- Reading ---------------------------------------------------------------

namespace {

bool isValueDigit(int b) { return b >= '0' && b <= '9'; }

// Decodes the entries one byte at a time. The work record carries the line
// and value of the entry read before, which the next entry's prefix and
// missing value digit refer to.
class BookDecoder {
 public:
  explicit BookDecoder(OpeningBook& book) : book_(book) {}

  // Returns false once the table is full and the rest is to be ignored.
  bool feed(uint8_t b) {
    if (!started_) {
      // The first byte is the first entry's length byte, whatever it holds.
      startEntry(b);
      started_ = true;
      return true;
    }
    if (b >= kLengthByteBase) {
      finishEntry();
      if (book_.count() >= kBookCapacity) {
        report_.full = true;
        stopped_ = true;
        return false;
      }
      startEntry(b);
    } else if (isValueDigit(b)) {
      value_ = b;
    } else {
      if (suffixLength_ < kBookKeyMax) suffix_[static_cast<size_t>(suffixLength_)] = b;
      if (suffixLength_ <= kBookKeyMax) ++suffixLength_;  // more than 42 is damage enough
    }
    return true;
  }

  BookReadReport finish() {
    if (started_ && !stopped_) finishEntry();
    return report_;
  }

 private:
  void startEntry(uint8_t lengthByte) {
    lengthByte_ = lengthByte;
    suffixLength_ = 0;
  }

  void finishEntry() {
    int length = lengthByte_ - kLengthByteBase;
    int suffixKept = std::min(suffixLength_, kBookKeyMax);
    int prefix = std::clamp(length - suffixLength_, 0, workLength_);
    bool ok = lengthByte_ >= kLengthByteBase && length <= kBookKeyMax && suffixLength_ <= length &&
              length - suffixLength_ <= workLength_ && isValueDigit(value_);

    // The work record follows the entry even when it is damaged, so that the
    // entries after it keep their shared prefix where it can be known.
    int newLength = std::min(prefix + suffixKept, kBookKeyMax);
    for (int i = prefix; i < newLength; ++i)
      work_[static_cast<size_t>(i)] = suffix_[static_cast<size_t>(i - prefix)];
    workLength_ = newLength;

    if (ok) {
      for (int i = 0; i < length; ++i)
        if (!isMoveCode(work_[static_cast<size_t>(i)])) ok = false;
    }
    if (!ok) {
      ++report_.rejected;
      return;
    }
    BookEntry entry;
    entry.value = value_;
    entry.lengthCode = static_cast<uint8_t>(length + kLengthCodeBase);
    std::copy_n(work_.begin(), length, entry.line.begin());
    book_.entries.push_back(entry);
    ++report_.stored;
  }

  OpeningBook& book_;
  BookReadReport report_;
  bool started_ = false;
  bool stopped_ = false;
  int lengthByte_ = 0;
  std::array<uint8_t, kBookKeyMax> suffix_{};
  int suffixLength_ = 0;
  std::array<uint8_t, kBookKeyMax> work_{};
  int workLength_ = 0;
  uint8_t value_ = 0;  // no digit seen yet
};

}  // namespace

BookReadReport readBook(std::istream& in, OpeningBook& book) {
  book.clear();
  book.entries.reserve(kBookCapacity);
  BookDecoder decoder(book);
  std::istreambuf_iterator<char> it(in), end;
  for (; it != end; ++it)
    if (!decoder.feed(static_cast<uint8_t>(*it))) break;
  return decoder.finish();
}

BookReadReport readBook(std::string_view bytes, OpeningBook& book) {
  book.clear();
  book.entries.reserve(kBookCapacity);
  BookDecoder decoder(book);
  for (char c : bytes)
    if (!decoder.feed(static_cast<uint8_t>(c))) break;
  return decoder.finish();
}

bool loadBook(OpeningBook& book, const std::string& path, BookReadReport* report) {
  std::ifstream in(portable::pathOf(path), std::ios::binary);
  if (!in) {
    book.clear();
    if (report) *report = {};
    return false;
  }
  BookReadReport r = readBook(in, book);
  if (report) *report = r;
  return true;
}

std::string missingBookMessage(const std::string& fileName) {
  return "Can't find file '" + fileName + "', Vantel may not play properly";
}

// ---- Writing ---------------------------------------------------------------

std::vector<int> sortedBookOrder(const OpeningBook& book) {
  std::vector<int> order(book.entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    auto la = book.entries[static_cast<size_t>(a)].lineView();
    auto lb = book.entries[static_cast<size_t>(b)].lineView();
    return std::lexicographical_compare(la.begin(), la.end(), lb.begin(), lb.end());
  });
  return order;
}

std::string serializeBook(const OpeningBook& book) {
  std::string out;
  out.reserve(book.entries.size() * 4);
  uint8_t previousValue = 0;
  std::span<const uint8_t> previousLine;
  for (int index : sortedBookOrder(book)) {
    const BookEntry& entry = book.entries[static_cast<size_t>(index)];
    int length = entry.length();
    // Entries the format cannot hold (no line, or not a value digit) are
    // never made by this program; they are left out rather than corrupting
    // the file.
    if (length < 0 || length > kBookKeyMax || !isValueDigit(entry.value)) continue;
    std::span<const uint8_t> line = entry.lineView();
    out.push_back(static_cast<char>(length + kLengthByteBase));
    if (entry.value != previousValue) {
      out.push_back(static_cast<char>(entry.value));
      previousValue = entry.value;
    }
    size_t shared = 0;
    while (shared < line.size() && shared < previousLine.size() &&
           line[shared] == previousLine[shared])
      ++shared;
    for (size_t i = shared; i < line.size(); ++i) out.push_back(static_cast<char>(line[i]));
    previousLine = line;
  }
  return out;
}

bool saveBook(const OpeningBook& book, const std::string& path) {
  return writeFileAtomically(path, serializeBook(book));
}

// ---- Choosing a book move --------------------------------------------------

int randomnessForMode(int32_t& bookMode, int callerRandomness) {
  switch (bookMode) {
    case 0:
      return callerRandomness;
    case 1:
      return kSmallRandomness;
    case 2:
    case 3:
      return kMediumRandomness;
    default:
      bookMode = 0;
      return callerRandomness;
  }
}

void collectBookCandidates(const OpeningBook& book, const MoveList& moves, int side, int randomness,
                           BookCandidates& out) {
  normalizeLine(moves, out.line);
  out.moves.clear();
  out.best = side == kWhite ? -1 : 1;
  const int n = out.line.count;
  if (n == 0) {
    // The first move always comes from the four openings.
    out.moves = {{3, 2, 0}, {2, 3, 0}, {4, 5, 0}, {5, 4, 0}};
    return;
  }
  if (!out.line.hasMoves || n > kBookKeyMax || (side != kWhite && side != kBlack)) return;

  std::array<uint8_t, kBookKeyMax> key{};
  const int keyLength = lineKey(out.line, n, key);  // n - 1 bytes
  const bool medium = randomness != kSmallRandomness;
  for (const BookEntry& entry : book.entries) {
    if (entry.lengthCode != n + kLengthCodeBase) continue;
    if (!std::equal(key.begin(), key.begin() + keyLength, entry.line.begin())) continue;
    const int value = entry.bookValue();
    bool take;
    if (side == kWhite) {
      take = medium ? value >= -1 : value >= out.best;
      if (take && !medium && value > out.best) out.moves.clear();
      if (take) out.best = std::max(out.best, value);
    } else {
      take = medium ? value <= 1 : value <= out.best;
      if (take && !medium && value < out.best) out.moves.clear();
      if (take) out.best = std::min(out.best, value);
    }
    if (take) {
      uint8_t code = entry.line[static_cast<size_t>(n - 1)];
      out.moves.push_back({codeColumn(code), codeRow(code), value});
    }
  }
}

uint32_t processClockMs() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int probeBook(const OpeningBook& book, const MoveList& moves, int side, int randomness,
              int32_t& bookMode, Random& random, BookChoice& choice, std::optional<uint32_t> seed) {
  randomness = randomnessForMode(bookMode, randomness);
  random.seedRandom(seed ? *seed : processClockMs());
  BookCandidates candidates;
  collectBookCandidates(book, moves, side, randomness, candidates);
  choice = BookChoice{};
  const int count = static_cast<int>(candidates.moves.size());
  if (count == 0) return kNoBookMove;

  // Redraw a few times to land within one point of the best value.
  int k = random.nextRandom() % count;
  for (int draw = 0;
       draw < 40 && std::abs(candidates.moves[static_cast<size_t>(k)].value - candidates.best) > 1;
       ++draw)
    k = random.nextRandom() % count;

  const BookCandidate& chosen = candidates.moves[static_cast<size_t>(k)];
  choice.column = chosen.column;
  choice.row = chosen.row;
  mapToGame(candidates.line, choice.column, choice.row);
  choice.candidates = count;
  choice.value = chosen.value;
  return chosen.value;
}

}  // namespace vantel
