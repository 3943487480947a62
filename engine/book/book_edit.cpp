// Book editing: setting a position's value and removing a position.
//
// A game of n moves is the entry with lengthCode n + 101 whose line holds the
// codes of moves 2..n of its normalised line; it is the entry that the book
// offers as move n when the game stands at move n - 1. Before the first move
// there is no such entry (the file format cannot hold it, and every entry
// would match its empty key), so both edits refuse it.
#include "engine/book/book_edit.h"

#include <algorithm>
#include <cstdio>

namespace vantel {

namespace {

struct EditKey {
  int lengthCode = 0;
  int length = 0;  // n - 1 key bytes
  std::array<uint8_t, kBookKeyMax> bytes{};
};

// Builds the entry image of the game's position; returns a refusal message
// when the position cannot be a book entry.
const char* buildEditKey(const MoveList& moves, EditKey& key) {
  BookLine line;
  normalizeLine(moves, line);
  if (line.count == 0) return kNoMoveYetMessage;
  if (!line.hasMoves) return kNotBookLineMessage;
  key.lengthCode = line.count + kLengthCodeBase - 1;
  key.length = lineKey(line, line.count, key.bytes);
  return nullptr;
}

bool matches(const BookEntry& entry, const EditKey& key) {
  return entry.lengthCode == key.lengthCode &&
         std::equal(key.bytes.begin(), key.bytes.begin() + key.length, entry.line.begin());
}

std::string format(const char* pattern, int a, int b = 0, int c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, a, b, c);
  return text;
}

bool saveIfNamed(const OpeningBook& book, const std::string& path) {
  return !path.empty() && saveBook(book, path);
}

}  // namespace

BookEditResult setBookValue(OpeningBook& book, const MoveList& moves, char digit,
                            const std::string& path) {
  BookEditResult result;
  if (digit < '0' || digit > '9') return result;
  const int n = moves.current();
  if (n >= kBookEditMoveLimit) {
    result.message = kEndingStageMessage;
    return result;
  }
  if (book.count() >= kBookCapacity - 1) {
    result.message = kBookFullMessage;
    return result;
  }
  EditKey key;
  if (const char* refusal = buildEditKey(moves, key)) {
    result.message = refusal;
    return result;
  }

  auto found = std::find_if(book.entries.begin(), book.entries.end(),
                            [&](const BookEntry& e) { return matches(e, key); });
  if (found != book.entries.end()) {
    int position = static_cast<int>(found - book.entries.begin()) + 1;
    result.message =
        format(" Position %d was %d, now %d", position, found->value - '2', digit - '2');
    found->value = static_cast<uint8_t>(digit);
  } else {
    BookEntry entry;
    entry.value = static_cast<uint8_t>(digit);
    entry.lengthCode = static_cast<uint8_t>(key.lengthCode);
    std::copy_n(key.bytes.begin(), key.length, entry.line.begin());
    book.entries.push_back(entry);
    result.message = format(" # %d added at %d", book.count(), digit - '2');
  }
  result.changed = true;
  result.saved = saveIfNamed(book, path);
  return result;
}

BookEditResult removeBookPosition(OpeningBook& book, const MoveList& moves,
                                  const std::string& path) {
  BookEditResult result;
  if (moves.current() >= kBookEditMoveLimit) return result;
  EditKey key;
  if (const char* refusal = buildEditKey(moves, key)) {
    result.message = refusal;
    return result;
  }
  // Every matching entry goes; later entries move down and keep their order.
  // Each removal replaces the message, so the last one is what stays shown.
  size_t i = 0;
  while (i < book.entries.size()) {
    if (matches(book.entries[i], key)) {
      result.message = format(" Position %d removed.", static_cast<int>(i) + 1);
      book.entries.erase(book.entries.begin() + static_cast<std::ptrdiff_t>(i));
      result.changed = true;
    } else {
      ++i;
    }
  }
  if (result.changed)
    result.saved = saveIfNamed(book, path);
  else
    result.message = kNotFoundMessage;
  return result;
}

}  // namespace vantel
