// The opening book: up to 15000 entries, each a normalised game line from the
// start position with a one-digit value of the position it reaches. The
// computer answers a known position at once with a move that a matching entry
// proposes, chosen at random among the best (small randomness) or among all
// acceptable ones (medium randomness).
//
// File "bookn3.vtl" holds the entries sorted by line, prefix-compressed: a
// length byte (L + 132), a value digit only where it changes, then the line
// bytes after the part shared with the entry before. The three kinds of byte
// never overlap (length >= 132, digits '0'..'9', move codes 65..128), so the
// reader tells them apart by value alone.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/board/game_board.h"
#include "engine/board/random.h"
#include "engine/book/book_line.h"

namespace vantel {

inline constexpr const char* kBookFileName = "bookn3.vtl";
constexpr int kBookCapacity = 15000;
constexpr int kLengthCodeBase = 102;  // lengthCode = L + 102
constexpr int kLengthByteBase = 132;  // file length byte = L + 132
constexpr int kNoBookMove = -5;       // probeBook: the book has no move

struct BookEntry {
  uint8_t value = '2';                      // '0'..'9'; the book value is value - '2'
  uint8_t lengthCode = kLengthCodeBase;     // L + 102
  std::array<uint8_t, kBookKeyMax> line{};  // move codes of moves 2..L + 1

  int length() const { return lengthCode - kLengthCodeBase; }
  int bookValue() const { return value - '2'; }
  // The line bytes in use (none when the length code is out of range).
  std::span<const uint8_t> lineView() const {
    int n = length();
    return {line.data(), n < 0 || n > kBookKeyMax ? 0u : static_cast<size_t>(n)};
  }
  bool operator==(const BookEntry&) const = default;
};

// The table in the order the entries were loaded or appended.
struct OpeningBook {
  std::vector<BookEntry> entries;

  int count() const { return static_cast<int>(entries.size()); }
  void clear() { entries.clear(); }
};

// The program's book, loaded at engine start-up and edited by the book keys.
OpeningBook& openingBook();

// ---- File format -----------------------------------------------------------

struct BookReadReport {
  int stored = 0;     // entries put in the table
  int rejected = 0;   // damaged entries left out
  bool full = false;  // the table filled up; the rest of the input was ignored
};

// Reads book file bytes into `book` (cleared first). Entries whose line is
// longer than 42 bytes, whose suffix is longer than their line, which have no
// value digit yet, or which hold a byte that is no move code are left out;
// the entries after them still load where their shared prefix is known.
BookReadReport readBook(std::istream& in, OpeningBook& book);
BookReadReport readBook(std::string_view bytes, OpeningBook& book);

// Loads the book from `path`. Returns false, with an empty book, when the
// file cannot be opened.
bool loadBook(OpeningBook& book, const std::string& path, BookReadReport* report = nullptr);

// The start-up message when the book file is missing.
std::string missingBookMessage(const std::string& fileName = kBookFileName);

// The indices of the entries in file order: sorted by line (bytes unsigned,
// a proper prefix first), equal lines in table order.
std::vector<int> sortedBookOrder(const OpeningBook& book);

// The file image of the book.
std::string serializeBook(const OpeningBook& book);

// Writes the book to `path` through a temporary file renamed over it, so a
// failed write leaves the old file whole. Returns false when it failed.
bool saveBook(const OpeningBook& book, const std::string& path = kBookFileName);

// ---- Choosing a book move --------------------------------------------------

// The randomness a probe asks for.
constexpr int kSmallRandomness = 0;
constexpr int kMediumRandomness = 1;

struct BookCandidate {
  int column = 0;  // normalised orientation
  int row = 0;
  int value = 0;
};

// The moves a probe draws from, for the side to move (1 or 2) of the game
// whose moves are `moves`, and the best value among them. Before the first
// move these are d3, c4, e6 and f5, each worth 0.
struct BookCandidates {
  BookLine line;
  std::vector<BookCandidate> moves;
  int best = 0;
};
void collectBookCandidates(const OpeningBook& book, const MoveList& moves, int side, int randomness,
                           BookCandidates& out);

// The randomness in force for a BookMode (Brain > Openings): 1 small, 2 and 3
// medium, 0 the caller's. Any other stored mode is reset to 0.
int randomnessForMode(int32_t& bookMode, int callerRandomness);

struct BookChoice {
  int column = 0;  // game orientation
  int row = 0;
  int candidates = 0;  // 0 when the book has no move
  int value = kNoBookMove;
};

// The milliseconds of the process clock, which seeds the book's draws.
uint32_t processClockMs();

// Chooses a book move for `side` after the game's moves. Returns the book
// value of the chosen move, or -5 when the book has none. The generator is
// seeded from the process clock, or with `seed` when given (tests).
int probeBook(const OpeningBook& book, const MoveList& moves, int side, int randomness,
              int32_t& bookMode, Random& random, BookChoice& choice,
              std::optional<uint32_t> seed = std::nullopt);

}  // namespace vantel
