// The opening explorer's index: building it from a folder of WTHOR files,
// writing and checking its file, and answering a position's moves and games.
// The games are replayed here on bitboards (a disc set per side) because the
// symmetries are a few shifts on them and a build enters millions of
// positions; the readers' own replay by the rules has already checked that
// every move is legal.
#include "records/opening_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "base/ascii_text.h"
#include "base/crc32.h"
#include "base/file_io.h"
#include "base/portable_io.h"
#include "engine/board/bitboard_moves.h"
#include "records/wthor.h"

namespace vantel {

namespace {

// ---------------------------------------------------------------------------
// Bitboards: bit (column + 8 * row) is that square; moves and flips are the
// engine's (engine/board/bitboard_moves.h).

using bits::movesOf;

// Zero means that the move turns no disc, which play reads as an illegal move.
uint64_t flipsOf(int square, uint64_t mover, uint64_t other) {
  return bits::flipsOfMove(mover, other, square);
}

// A position: Black's and White's discs and the side to move.
struct Discs {
  uint64_t black = 0;
  uint64_t white = 0;
  int side = kBlack;
  // The side to move counts in the comparison, so equal discs with the other side to move are a
  // different position.
  bool operator==(const Discs&) const = default;
};

// Bit 28 is column 4, row 3 (4 + 8 * 3), hence e4. enterPositions and find both replay from here,
// so they must share this start.
Discs startDiscs() {
  Discs d;
  d.black = (uint64_t{1} << 28) | (uint64_t{1} << 35);  // e4, d5
  d.white = (uint64_t{1} << 27) | (uint64_t{1} << 36);  // d4, e5
  return d;
}

// A square that holds neither colour stays clear in both sets, and a side to move other than White
// is taken as Black, so `side` has just two values when it enters the hash.
Discs discsOf(const GameBoard& board) {
  Discs d;
  for (int sq = 0; sq < 64; ++sq) {
    if (board[sq] == kBlack) d.black |= uint64_t{1} << sq;
    if (board[sq] == kWhite) d.white |= uint64_t{1} << sq;
  }
  d.side = board.sideToMove() == kWhite ? kWhite : kBlack;
  return d;
}

// Plays `square` for the side to move; false when it is not legal. The side
// to move afterwards is the opponent when it has a move, else the mover (the
// game's end included), as the rules' applyMove leaves it.
bool play(Discs& d, int square) {
  // References into `d`, so the updates below change the position in place. `square` must be 0 to
  // 63, since a larger shift is undefined.
  uint64_t& mover = d.side == kBlack ? d.black : d.white;
  uint64_t& other = d.side == kBlack ? d.white : d.black;
  const uint64_t bit = uint64_t{1} << square;
  if ((mover | other) & bit) return false;
  const uint64_t flips = flipsOf(square, mover, other);
  if (flips == 0) return false;
  mover |= bit | flips;
  other &= ~flips;
  // The arguments are swapped because the question is whether the opponent can answer, and the
  // sets already include this move. Passes thus happen by themselves, and a stored game needs no
  // mark for them.
  if (movesOf(other, mover) != 0) d.side = opponent(d.side);
  return true;
}

// The 8 symmetries. Symmetry k maps square (x, y) by first swapping x and y
// when k & 4, then x -> 7 - x when k & 1, then y -> 7 - y when k & 2.
uint64_t flipRows(uint64_t b) {
  // A byte is one row, so swapping neighbouring bytes, then pairs, then halves turns row y into 7
  // - y: bit 0 (a1) goes to 8, 24 and ends at 56 (a8).
  b = ((b >> 8) & 0x00FF00FF00FF00FFull) | ((b & 0x00FF00FF00FF00FFull) << 8);
  b = ((b >> 16) & 0x0000FFFF0000FFFFull) | ((b & 0x0000FFFF0000FFFFull) << 16);
  return (b >> 32) | (b << 32);
}

// The same halving inside each byte: single bits, pairs, then nibbles. Bit 0 (a1) goes to 1, 3 and
// ends at 7 (h1).
uint64_t flipColumns(uint64_t b) {
  b = ((b >> 1) & 0x5555555555555555ull) | ((b & 0x5555555555555555ull) << 1);
  b = ((b >> 2) & 0x3333333333333333ull) | ((b & 0x3333333333333333ull) << 2);
  return ((b >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((b & 0x0F0F0F0F0F0F0F0Full) << 4);
}

// Exchanges blocks across the a1-h8 diagonal by XOR, first 4x4, then 2x2, then single squares. Bit
// 1 (b1) is untouched by the first two steps, and the last one moves it by 7 to bit 8 (a2).
uint64_t transpose(uint64_t b) {
  uint64_t t = 0x0F0F0F0F00000000ull & (b ^ (b << 28));
  b ^= t ^ (t >> 28);
  t = 0x3333000033330000ull & (b ^ (b << 14));
  b ^= t ^ (t >> 14);
  t = 0x5500550055005500ull & (b ^ (b << 7));
  return b ^ t ^ (t >> 7);
}

// The swap must come first, as in symmetricSquare, because it does not commute with a single flip.
// With k = 5, b1 goes to a2 and then h2; flipping first would give g1 and then a7.
uint64_t symmetric(uint64_t b, int k) {
  if (k & 4) b = transpose(b);
  if (k & 1) b = flipColumns(b);
  if (k & 2) b = flipRows(b);
  return b;
}

// The same mapping as `symmetric` for one square. The two must agree, or moves would be turned
// differently from the discs they belong to.
int symmetricSquare(int square, int k) {
  int x = square % 8;
  int y = square / 8;
  if (k & 4) std::swap(x, y);
  if (k & 1) x = 7 - x;
  if (k & 2) y = 7 - y;
  return x + 8 * y;
}

// Finds by trial the symmetry that undoes each k. Squares 1 (b1) and 8 (a2) are enough as probes,
// since b1 has eight different images. Most symmetries undo themselves, but 5 and 6 undo each
// other: 5 sends 1 to 15, and 6 sends 15 back to 1.
const std::array<int, 8>& inverseSymmetries() {
  static const std::array<int, 8> inverse = [] {
    std::array<int, 8> inv{};
    for (int k = 0; k < 8; ++k)
      for (int j = 0; j < 8; ++j)
        if (symmetricSquare(symmetricSquare(1, k), j) == 1 &&
            symmetricSquare(symmetricSquare(8, k), j) == 8)
          inv[static_cast<size_t>(k)] = j;
    return inv;
  }();
  return inverse;
}

// One representative for the up to eight mirrored and turned forms of a position, so that games
// which differ only in orientation meet in the same entries.
struct Canonical {
  Discs discs;
  uint8_t symmetries = 0;  // bit k: symmetry k turns the position into `discs`
};

// Takes the image with the smallest Black set, then the smallest White set. A smaller image
// restarts the mask and an equal one adds its bit, so a symmetric position keeps several. The
// initial position is its own smallest image and is kept by symmetries 0, 3, 4 and 7, giving the
// mask 0x99.
Canonical canonicalOf(const Discs& d) {
  Canonical c;
  for (int k = 0; k < 8; ++k) {
    Discs s{symmetric(d.black, k), symmetric(d.white, k), d.side};
    if (k == 0 || s.black < c.discs.black ||
        (s.black == c.discs.black && s.white < c.discs.white)) {
      c.discs = s;
      c.symmetries = static_cast<uint8_t>(1u << k);
    } else if (s == c.discs) {
      c.symmetries = static_cast<uint8_t>(c.symmetries | (1u << k));
    }
  }
  return c;
}

// For a symmetric position several symmetries would serve; taking the lowest makes the posting
// reproducible. OpeningIndex::moves later folds the equivalent moves together, so the choice does
// not affect its counts.
int firstSymmetry(uint8_t symmetries) {
  for (int k = 0; k < 8; ++k)
    if (symmetries & (1u << k)) return k;
  return 0;
}

// The finishing step of SplitMix64. The shifts and the odd multipliers can each be undone, so
// different inputs give different outputs; multiplication wraps modulo 2^64.
uint64_t mix(uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Expects canonical discs. Chaining the mixes makes the colours and the side count separately. The
// keys are stored in the file, so changing this function without raising kVersion would make saved
// indexes miss their positions.
uint64_t keyOf(const Discs& d, uint64_t seed) {
  return mix(mix(mix(d.black ^ seed) ^ d.white) ^ static_cast<uint64_t>(d.side));
}

// A second hash, independent of the key, that tells positions apart when
// their keys collide.
uint32_t checkOf(const Discs& d, uint64_t seed) {
  // Combines the fields in another order and with other factors than keyOf, and keeps the upper
  // half. It serves the build alone and is not written to the file.
  const uint64_t h = mix(mix(d.white + 0x9E3779B97F4A7C15ull * (seed + 1)) + 3 * d.black +
                         static_cast<uint64_t>(d.side));
  return static_cast<uint32_t>(h >> 32);
}

// A move adds exactly one disc and a pass adds none, so this count less the initial 4 is the
// number of moves played.
int discCount(const Discs& d) { return std::popcount(d.black | d.white); }

// ---------------------------------------------------------------------------
// The file.

constexpr char kMagic[8] = {'V', 'N', 'T', 'L', 'X', 'I', 'D', 'X'};
// fromBytes refuses a different number, and openExplorerIndex then rebuilds. Raise it when the
// layout or the meaning of the stored bytes changes.
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderBytes = 24;  // magic, version, payload length (8), CRC-32
// 2 + 1 + 1 + 3 * 4 + 60 bytes. The fixed size lets a game be found by multiplication, without a
// table of offsets.
constexpr size_t kGameBytes = 76;    // year, discs, move count, 3 names, 60 moves
constexpr size_t kGameMovesAt = 16;
constexpr size_t kEntryBytes = 12;  // key, posting
// Lies above 63, so it cannot be mistaken for a square.
constexpr uint8_t kNoMove = 0xFF;
// Far beyond an index of every tournament game ever played.
constexpr size_t kMaxIndexBytes = size_t{1} << 30;
// Stands for an empty name. It is larger than a valid id, so the lookup in OpeningIndex::game
// turns it into an empty string.
constexpr uint32_t kNoName = 0xFFFFFFFFu;

// Lowest byte first: 0x0102 in 2 bytes is written as 02, 01. Bits above the n bytes are dropped,
// so the caller must choose n wide enough.
void putBytes(std::vector<uint8_t>& out, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A text takes at least the 2 bytes of its length, which fromBytes relies on to bound its counts.
// Bytes past 65535 are cut off so that the length fits.
void putText(std::vector<uint8_t>& out, const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), 0xFFFF);
  putBytes(out, n, 2);
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

// Reads what putBytes wrote; n may be at most 8. On a little-endian machine the copy fills the low
// bytes of a zeroed value, and memcpy allows any alignment, which the 12-byte entries need. The
// caller must make sure that n bytes are there.
uint64_t getBytes(const uint8_t* p, int n) {
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t v = 0;
    std::memcpy(&v, p, static_cast<size_t>(n));
    return v;
  }
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= uint64_t{p[i]} << (8 * i);
  return v;
}

// Reads the payload front to back; every read checks what is left.
class Reader {
 public:
  // Keeps a view, so the bytes must outlive the reader, and `at` must not lie past their end, or
  // left() would wrap around.
  Reader(std::span<const uint8_t> bytes, size_t at) : bytes_(bytes), at_(at) {}
  // On failure neither `v` nor the position changes.
  bool number(uint64_t& v, int n) {
    if (left() < static_cast<size_t>(n)) return fail();
    v = getBytes(bytes_.data() + at_, n);
    at_ += static_cast<size_t>(n);
    return true;
  }
  // A failure in the text itself leaves the position behind the length, so the caller has to give
  // up rather than read on.
  bool text(std::string& s) {
    uint64_t n = 0;
    if (!number(n, 2) || left() < n) return fail();
    s.assign(reinterpret_cast<const char*>(bytes_.data() + at_), n);
    at_ += n;
    return true;
  }
  // Skips `count` records of `size` bytes; false when they are not all there.
  bool records(uint64_t count, size_t size, size_t& start) {
    // Dividing instead of multiplying keeps a huge count from overflowing; once this test holds,
    // count * size fits in what is left. `size` must not be 0.
    if (count > left() / size) return fail();
    start = at_;
    at_ += count * size;
    return true;
  }
  size_t left() const { return bytes_.size() - at_; }

 private:
  // Nothing remembers the failure, so callers stop at the first false.
  bool fail() { return false; }
  std::span<const uint8_t> bytes_;
  size_t at_;
};

// The size test asks for at least one character before the extension, so a file called just ".wtb"
// is not taken.
bool endsWithWtb(const std::string& name) {
  return name.size() > 4 &&
         equalsIgnoringAsciiCase(std::string_view(name).substr(name.size() - 4), ".wtb");
}

// These hold no games, but they are stamped with the game files, so that a change in them also
// makes a saved index out of date.
bool isNameFile(const std::string& name) {
  return equalsIgnoringAsciiCase(name, "WTHOR.JOU") || equalsIgnoringAsciiCase(name, "WTHOR.TRN");
}

std::string joinPath(const std::string& folder, const std::string& name) {
  return portable::utf8Of(portable::pathOf(folder) / portable::pathOf(name));
}

// The game's moves of the index, `kNoMove` after the last.
struct StoredGame {
  uint16_t year = 0;
  uint8_t blackDiscs = 0;
  uint8_t moveCount = 0;
  uint32_t black = kNoName;
  uint32_t white = kNoName;
  uint32_t tournament = kNoName;
  // Zero would mean a1, so the build fills this with kNoMove before it copies the moves; fromBytes
  // refuses other padding.
  std::array<uint8_t, 60> moves{};
};

struct BuildEntry {
  uint64_t key;
  uint32_t check;
  // The game's index times 8 plus the symmetry that turns the game's position into the canonical
  // one.
  uint32_t posting;
  // The key comes first for the binary search in find. The check comes next so that colliding
  // positions form neighbouring runs, and the posting last so that a position's games stand in
  // ascending order.
  bool operator<(const BuildEntry& o) const {
    if (key != o.key) return key < o.key;
    if (check != o.check) return check < o.check;
    return posting < o.posting;
  }
};

// Every position of every game up to `depth` moves, keyed with `seed`;
// false when two positions' keys collide.
bool enterPositions(const std::vector<StoredGame>& games, int depth, uint64_t seed,
                    std::vector<BuildEntry>& entries, const ExplorerProgress& progress,
                    bool& cancelled) {
  // The build calls this again with a new seed after a collision, so entries of the failed attempt
  // must go.
  entries.clear();
  size_t done = 0;
  for (size_t g = 0; g < games.size(); ++g) {
    const StoredGame& game = games[g];
    Discs d = startDiscs();
    const int last = std::min<int>(depth, game.moveCount);
    // The position is entered before its move is played, so the initial position and the one after
    // the last move both count: a depth of 2 gives 3 entries for a longer game.
    for (int ply = 0;; ++ply) {
      const Canonical c = canonicalOf(d);
      // Game 5 with symmetry 3 is posted as 5 * 8 + 3 = 43. This needs game indexes below 2^29,
      // which the build checks beforehand.
      entries.push_back(
          {keyOf(c.discs, seed), checkOf(c.discs, seed),
           static_cast<uint32_t>(g << 3) | static_cast<uint32_t>(firstSymmetry(c.symmetries))});
      if (ply >= last || !play(d, game.moves[static_cast<size_t>(ply)])) break;
    }
    if (++done % 4096 == 0 && progress && !progress(done, games.size())) {
      // Cancelling also returns true, with the entries unsorted and incomplete, so the caller must
      // look at `cancelled` before using them.
      cancelled = true;
      return true;
    }
  }
  std::sort(entries.begin(), entries.end());
  // After the sort, two positions with one key must meet somewhere as neighbours, so comparing
  // adjacent entries finds the collision.
  for (size_t i = 1; i < entries.size(); ++i)
    if (entries[i].key == entries[i - 1].key && entries[i].check != entries[i - 1].check)
      return false;
  return true;
}

// The index file's bytes in one read (the file is tens of megabytes; a
// growing buffer would copy it several times). Nothing when it is missing
// (`missing` set), unreadable, or larger than any index.
std::optional<std::vector<uint8_t>> readIndexFile(const std::string& path, bool& missing,
                                                  std::string& why) {
  std::error_code ec;
  const auto p = portable::pathOf(path);
  missing = !std::filesystem::exists(p, ec);
  if (missing) {
    why = "none yet";
    return std::nullopt;
  }
  const uintmax_t size = std::filesystem::file_size(p, ec);
  if (ec || size > kMaxIndexBytes) {
    why = path + ": not a readable index file";
    return std::nullopt;
  }
  std::FILE* f = portable::openFile(path, "rb");
  if (f == nullptr) {
    why = path + ": cannot be opened";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // An empty vector may have a null data pointer, so fread is not called for it.
  const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
  // A file that grew since: the extra byte makes it fail its length check.
  const bool longer = std::fgetc(f) != EOF;
  std::fclose(f);
  // Fewer bytes than the size announced means that the file shrank or a read failed.
  if (got != bytes.size()) {
    why = path + ": cannot be read";
    return std::nullopt;
  }
  if (longer) bytes.push_back(0);
  return bytes;
}

}  // namespace

// ---------------------------------------------------------------------------

std::vector<ExplorerFileStamp> stampExplorerFolder(const std::string& folder, std::string* error) {
  namespace fs = std::filesystem;
  // `error` is written only on failure, so a caller that tests it for text must pass an empty
  // string.
  std::vector<ExplorerFileStamp> stamps;
  std::error_code ec;
  fs::directory_iterator it(portable::pathOf(folder), ec);
  if (ec) {
    if (error) *error = folder + ": cannot be listed (" + ec.message() + ")";
    return {};
  }
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = portable::utf8Of(it->path().filename());
    if (!endsWithWtb(name) && !isNameFile(name)) continue;
    // Separate codes for the file's own queries, so that they cannot overwrite the listing's error
    // in `ec`, which is tested after the loop.
    std::error_code e1;
    std::error_code e2;
    ExplorerFileStamp s;
    s.name = name;
    s.size = fs::file_size(it->path(), e1);
    s.modified =
        static_cast<int64_t>(fs::last_write_time(it->path(), e2).time_since_epoch().count());
    // A file whose size or time cannot be read is still listed, with a marker value, so its
    // presence counts in the comparison with a saved index.
    if (e1) s.size = ~uint64_t{0};
    if (e2) s.modified = -1;
    stamps.push_back(std::move(s));
  }
  // A listing that broke off is dropped as a whole; a partial one would look like a folder with
  // fewer files.
  if (ec) {
    if (error) *error = folder + ": cannot be listed (" + ec.message() + ")";
    return {};
  }
  // Directory order is unspecified. Sorting lets openExplorerIndex compare two lists directly and
  // gives the games a reproducible numbering.
  std::sort(stamps.begin(), stamps.end(),
            [](const ExplorerFileStamp& a, const ExplorerFileStamp& b) { return a.name < b.name; });
  return stamps;
}

// Reads the games, enters their positions and writes the bytes, each stage being a third of the
// 3000 progress steps. A progress callback that returns false cancels. `depth` must be 1 to 60, or
// fromBytes refuses the result.
std::optional<std::vector<uint8_t>> buildExplorerIndex(const std::string& folder,
                                                       const ExplorerProgress& progress,
                                                       std::string* error, int depth) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::optional<std::vector<uint8_t>>();
  };
  std::string listError;
  const std::vector<ExplorerFileStamp> stamps = stampExplorerFolder(folder, &listError);
  if (!listError.empty()) return fail(listError);
  std::vector<std::string> gameFiles;
  for (const ExplorerFileStamp& s : stamps)
    if (endsWithWtb(s.name)) gameFiles.push_back(s.name);
  if (gameFiles.empty()) return fail(folder + ": no .wtb game files");

  // Read every file; the names go into one table.
  std::vector<StoredGame> games;
  std::vector<std::string> damage;
  std::vector<std::string> names;
  std::unordered_map<std::string, uint32_t> nameIds;
  // The id is the name's place in `names`: the size before the push is the index the new name
  // gets. With two names stored, a third gets id 2, and a repeated name returns its old id.
  auto nameId = [&](const std::string& name) {
    if (name.empty()) return kNoName;
    auto [it, added] = nameIds.emplace(name, static_cast<uint32_t>(names.size()));
    if (added) names.push_back(name);
    return it->second;
  };
  // A complaint that several files share is listed once.
  auto addDamage = [&](const std::string& line) {
    if (!line.empty() && std::find(damage.begin(), damage.end(), line) == damage.end())
      damage.push_back(line);
  };
  for (size_t f = 0; f < gameFiles.size(); ++f) {
    WthorReading reading = readWthorFile(joinPath(folder, gameFiles[f]));
    // Damage is recorded in the index and does not stop the build; the games that the reading did
    // deliver are still entered.
    addDamage(reading.error);
    addDamage(reading.namesError);
    for (const WthorGame& w : reading.games) {
      StoredGame g;
      // Limits the year to what its 2 bytes can hold, since a plain cast would wrap it to another
      // year.
      g.year = static_cast<uint16_t>(std::clamp(w.year, 0, 0xFFFF));
      g.blackDiscs = static_cast<uint8_t>(w.blackDiscs);
      g.moveCount = static_cast<uint8_t>(std::min<size_t>(w.moves.size(), 60));
      g.black = nameId(w.blackName);
      g.white = nameId(w.whiteName);
      g.tournament = nameId(w.tournament);
      g.moves.fill(kNoMove);
      for (size_t i = 0; i < g.moveCount; ++i) g.moves[i] = static_cast<uint8_t>(w.moves[i]);
      games.push_back(g);
    }
    if (progress && !progress((f + 1) * 1000 / gameFiles.size(), 3000)) return fail("cancelled");
  }
  // A posting has 32 bits and gives 3 of them to the symmetry, which leaves 29 for the game.
  if (games.size() >= (size_t{1} << 29)) return fail(folder + ": too many games for the index");

  std::vector<BuildEntry> entries;
  // A fixed first seed makes the build repeatable. The seed finally used is stored, because
  // lookups must hash with the same one.
  uint64_t seed = 0x5EED0F0DE11ull;
  for (int attempt = 0;; ++attempt) {
    bool cancelled = false;
    // Progress counts thousandths: reading, entering, writing.
    ExplorerProgress scaled;
    // Without a callback `scaled` stays empty, and enterPositions then skips its reports.
    if (progress)
      scaled = [&](size_t done, size_t total) {
        return progress(1000 + done * 1000 / std::max<size_t>(total, 1), 3000);
      };
    if (enterPositions(games, depth, seed, entries, scaled, cancelled)) {
      if (cancelled) return fail("cancelled");
      break;
    }
    // Attempts count from 0, so this gives up after the ninth seed.
    if (attempt == 8) return fail("the index's keys collide");
    seed = mix(seed + 1);
  }
  if (progress && !progress(2000, 3000)) return fail("cancelled");

  // Room for the header, which is filled in last because the length and checksum depend on the
  // finished payload.
  std::vector<uint8_t> out(kHeaderBytes, 0);
  out.reserve(kHeaderBytes + 4096 + games.size() * kGameBytes + entries.size() * kEntryBytes);
  // From here on the order and widths of the fields must match what fromBytes reads.
  putBytes(out, static_cast<uint64_t>(depth), 4);
  putBytes(out, seed, 8);
  putBytes(out, stamps.size(), 4);
  for (const ExplorerFileStamp& s : stamps) {
    putText(out, s.name);
    putBytes(out, s.size, 8);
    putBytes(out, static_cast<uint64_t>(s.modified), 8);
  }
  putBytes(out, damage.size(), 4);
  for (const std::string& d : damage) putText(out, d);
  putBytes(out, names.size(), 4);
  for (const std::string& n : names) putText(out, n);
  putBytes(out, games.size(), 4);
  for (const StoredGame& g : games) {
    putBytes(out, g.year, 2);
    putBytes(out, g.blackDiscs, 1);
    putBytes(out, g.moveCount, 1);
    putBytes(out, g.black, 4);
    putBytes(out, g.white, 4);
    putBytes(out, g.tournament, 4);
    out.insert(out.end(), g.moves.begin(), g.moves.end());
  }
  // The count takes 8 bytes, unlike the 4 of the other lists, since a game contributes many
  // positions.
  putBytes(out, entries.size(), 8);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i % 65536 == 0 && progress && !progress(2000 + i * 1000 / entries.size(), 3000))
      return fail("cancelled");
    putBytes(out, entries[i].key, 8);
    putBytes(out, entries[i].posting, 4);
  }
  std::memcpy(out.data(), kMagic, 8);
  const uint64_t payload = out.size() - kHeaderBytes;
  std::vector<uint8_t> head;
  putBytes(head, kVersion, 4);
  putBytes(head, payload, 8);
  // The checksum covers the payload alone; the header's magic, version and length are compared one
  // by one in fromBytes.
  putBytes(head, crc32(std::span<const uint8_t>(out).subspan(kHeaderBytes)), 4);
  // The 4 + 8 + 4 bytes fill the header from offset 8 to 24, right behind the magic.
  std::copy(head.begin(), head.end(), out.begin() + 8);
  if (progress) progress(3000, 3000);
  return out;
}

std::optional<OpeningIndex> OpeningIndex::fromBytes(std::vector<uint8_t> bytes,
                                                    std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::optional<OpeningIndex>();
  };
  // The size test must come first: the comparisons below read the 24 header bytes without further
  // checks, and the payload subtraction would wrap on a shorter input.
  if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, 8) != 0)
    return fail("not an explorer index");
  const uint64_t version = getBytes(bytes.data() + 8, 4);
  if (version != kVersion) return fail("index version " + std::to_string(version));
  const uint64_t payload = getBytes(bytes.data() + 12, 8);
  if (payload != bytes.size() - kHeaderBytes) return fail("cut short or too long");
  const std::span<const uint8_t> all(bytes);
  if (crc32(all.subspan(kHeaderBytes)) != getBytes(bytes.data() + 20, 4))
    return fail("damaged (checksum)");

  OpeningIndex index;
  Reader r(all, kHeaderBytes);
  uint64_t depth = 0;
  uint64_t count = 0;
  if (!r.number(depth, 4) || depth < 1 || depth > 60 || !r.number(index.seed_, 8))
    return fail("damaged (depth)");
  index.depth_ = static_cast<int>(depth);
  // A stamp takes at least 2 + 8 + 8 = 18 bytes, so a count that cannot fit is refused before the
  // loop starts.
  if (!r.number(count, 4) || count > r.left() / 18) return fail("damaged (files)");
  for (uint64_t i = 0; i < count; ++i) {
    ExplorerFileStamp s;
    uint64_t modified = 0;
    if (!r.text(s.name) || !r.number(s.size, 8) || !r.number(modified, 8))
      return fail("damaged (files)");
    s.modified = static_cast<int64_t>(modified);
    index.files_.push_back(std::move(s));
  }
  // With at least 2 bytes a text, this bounds the resize below by the size of the file.
  if (!r.number(count, 4) || count > r.left() / 2) return fail("damaged (damage list)");
  index.damage_.resize(count);
  for (std::string& d : index.damage_)
    if (!r.text(d)) return fail("damaged (damage list)");
  if (!r.number(count, 4) || count > r.left() / 2) return fail("damaged (names)");
  index.names_.resize(count);
  for (std::string& n : index.names_)
    if (!r.text(n)) return fail("damaged (names)");
  // Games and positions stay in the file's bytes; only their offsets are kept, and the accessors
  // decode a record when it is asked for.
  if (!r.number(count, 4) || !r.records(count, kGameBytes, index.gamesAt_))
    return fail("damaged (games)");
  index.gameCount_ = count;
  // Checking the game records once here lets gameMoveAt, gameBlackDiscs and game read them later
  // without repeating the range tests.
  for (size_t g = 0; g < index.gameCount_; ++g) {
    const uint8_t* p = bytes.data() + index.gamesAt_ + g * kGameBytes;
    const unsigned moveCount = p[3];
    if (p[2] > 64 || moveCount > 60) return fail("damaged (game " + std::to_string(g + 1) + ")");
    for (int k = 0; k < 3; ++k) {
      const uint64_t id = getBytes(p + 4 + 4 * k, 4);
      if (id != kNoName && id >= index.names_.size())
        return fail("damaged (game " + std::to_string(g + 1) + ")");
    }
    for (unsigned m = 0; m < 60; ++m) {
      const uint8_t sq = p[kGameMovesAt + m];
      // Slots before the move count must hold squares 0 to 63, and the slots after it kNoMove.
      if (m < moveCount ? sq > 63 : sq != kNoMove)
        return fail("damaged (game " + std::to_string(g + 1) + ")");
    }
  }
  if (!r.number(count, 8) || !r.records(count, kEntryBytes, index.entriesAt_))
    return fail("damaged (positions)");
  index.entryCount_ = count;
  if (r.left() != 0) return fail("damaged (bytes after the positions)");
  // The order of the positions is not checked here (the checksum vouches
  // for it, and a wrong order could only hide positions); every posting's
  // game is checked where it is read.
  index.bytes_ = std::move(bytes);
  return index;
}

// `i` must be below entryCount_; neither this nor `posting` checks it.
uint64_t OpeningIndex::entryKey(size_t i) const {
  return getBytes(bytes_.data() + entriesAt_ + i * kEntryBytes, 8);
}

uint32_t OpeningIndex::posting(size_t i) const {
  return static_cast<uint32_t>(getBytes(bytes_.data() + entriesAt_ + i * kEntryBytes + 8, 4));
}

// The -1 tells callers that the game has no move at that ply, because it ended earlier or exactly
// there.
int OpeningIndex::gameMoveAt(size_t gameIndex, int ply) const {
  const uint8_t* p = bytes_.data() + gamesAt_ + gameIndex * kGameBytes;
  if (ply < 0 || ply >= p[3]) return -1;
  return p[kGameMovesAt + static_cast<size_t>(ply)];
}

int OpeningIndex::gameBlackDiscs(size_t gameIndex) const {
  return bytes_[gamesAt_ + gameIndex * kGameBytes + 2];
}

// An index past the end gives a default game. The number shown is the index plus 1.
ExplorerGame OpeningIndex::game(size_t index) const {
  ExplorerGame g;
  if (index >= gameCount_) return g;
  const uint8_t* p = bytes_.data() + gamesAt_ + index * kGameBytes;
  auto name = [&](int k) {
    const uint64_t id = getBytes(p + 4 + 4 * k, 4);
    return id < names_.size() ? names_[id] : std::string();
  };
  g.number = static_cast<int>(index + 1);
  g.year = static_cast<int>(getBytes(p, 2));
  g.blackDiscs = p[2];
  g.blackName = name(0);
  g.whiteName = name(1);
  g.tournament = name(2);
  for (unsigned m = 0; m < p[3]; ++m) g.moves.push_back(p[kGameMovesAt + m]);
  return g;
}

// A position with 4 discs is at ply 0; one at exactly the index's depth is still covered.
bool OpeningIndex::beyondDepth(const GameBoard& position) const {
  return discCount(discsOf(position)) - 4 > depth_;
}

// An empty range, first equal to end, is the answer for a position that is not found, and callers
// test for that. The ply is set in either case.
OpeningIndex::Hit OpeningIndex::find(const GameBoard& position) const {
  Hit hit;
  const Discs q = discsOf(position);
  hit.ply = discCount(q) - 4;
  // Fewer than 4 discs cannot come from the initial position, and past the depth nothing was
  // entered.
  if (hit.ply < 0 || hit.ply > depth_) return hit;
  const Canonical c = canonicalOf(q);
  const uint64_t key = keyOf(c.discs, seed_);
  // Binary search for the first entry whose key is not below `key`; the scan after it takes in the
  // equal ones.
  size_t lo = 0;
  size_t hi = entryCount_;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (entryKey(mid) < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  size_t end = lo;
  while (end < entryCount_ && entryKey(end) == key) ++end;
  if (lo == end) return hit;
  // The key names one position of the index; make sure it is this one by
  // replaying the first game that reached it.
  const size_t g = posting(lo) >> 3;
  // Postings are not checked on loading, so the game index is tested before its record is read.
  if (g >= gameCount_) return hit;
  Discs d = startDiscs();
  for (int ply = 0; ply < hit.ply; ++ply) {
    const int m = gameMoveAt(g, ply);
    if (m < 0 || !play(d, m)) return hit;
  }
  // Compared in canonical form, since that game may have reached the position in another
  // orientation.
  if (canonicalOf(d).discs != c.discs) return hit;
  hit.first = lo;
  hit.end = end;
  return hit;
}

std::vector<ExplorerMove> OpeningIndex::moves(const GameBoard& position) const {
  const Hit hit = find(position);
  if (hit.first == hit.end) return {};
  // A canonical move in the query's orientation: the first in a1..h8 order
  // of its images under the symmetries that turn the query into the
  // canonical position.
  const uint8_t toCanonical = canonicalOf(discsOf(position)).symmetries;
  // For the initial position f5 (37) has the images 37, 26, 44 and 19 under symmetries 0, 3, 4 and
  // 7, so it is counted under d3 (19) with its three equivalents instead of in four rows.
  std::array<int, 64> shown{};
  for (int sq = 0; sq < 64; ++sq) {
    int best = 64;
    for (int k = 0; k < 8; ++k)
      if (toCanonical & (1u << k))
        best = std::min(best, symmetricSquare(sq, inverseSymmetries()[static_cast<size_t>(k)]));
    shown[static_cast<size_t>(sq)] = best;
  }
  std::array<ExplorerMove, 64> table{};
  for (size_t i = hit.first; i < hit.end; ++i) {
    const uint32_t p = posting(i);
    const size_t g = p >> 3;
    if (g >= gameCount_) continue;
    // A game that ended in this position has no next move. It is left out of the rows, though
    // `games` still lists it.
    const int m = gameMoveAt(g, hit.ply);
    if (m < 0) continue;
    // Two turns: the posting's low 3 bits bring the game's move into the canonical orientation,
    // and `shown` brings it into the query's.
    const int square = shown[static_cast<size_t>(symmetricSquare(m, static_cast<int>(p & 7)))];
    ExplorerMove& row = table[static_cast<size_t>(square)];
    const int discs = gameBlackDiscs(g);
    ++row.games;
    // The result is read from Black's final count alone: 32 is half the board, so 33 is a win and
    // 31 a loss.
    if (discs > 32)
      ++row.blackWins;
    else if (discs == 32)
      ++row.draws;
    else
      ++row.whiteWins;
    row.blackDiscSum += static_cast<uint64_t>(discs);
  }
  std::vector<ExplorerMove> rows;
  for (int sq = 0; sq < 64; ++sq) {
    ExplorerMove row = table[static_cast<size_t>(sq)];
    if (row.games == 0) continue;
    row.square = sq;
    rows.push_back(row);
  }
  // The rows come in a1 to h8 order, and the stable sort keeps that order among moves with equally
  // many games.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const ExplorerMove& a, const ExplorerMove& b) { return a.games > b.games; });
  return rows;
}

// A game appears at most once, because the disc count grows with each move and it cannot return to
// a position. The indexes ascend, as the postings were sorted.
std::vector<size_t> OpeningIndex::games(const GameBoard& position) const {
  const Hit hit = find(position);
  std::vector<size_t> list;
  list.reserve(hit.end - hit.first);
  for (size_t i = hit.first; i < hit.end; ++i)
    if ((posting(i) >> 3) < gameCount_) list.push_back(posting(i) >> 3);
  return list;
}

std::string explorerIndexPath(const std::string& cacheDir, const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Different spellings of one folder, such as a relative path or one through a link, should lead
  // to the same index file, so the path is resolved before it is hashed.
  fs::path p = fs::weakly_canonical(fs::absolute(portable::pathOf(folder), ec), ec);
  std::string text = portable::utf8Of(p.lexically_normal());
  while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
  // FNV-1a of the folder's path.
  uint64_t h = 0xCBF29CE484222325ull;
  // The product wraps modulo 2^64, as this hash intends.
  for (unsigned char c : text) h = (h ^ c) * 0x100000001B3ull;
  static const char* kHex = "0123456789abcdef";
  std::string name = "explorer-";
  // Writes 16 hex digits from the highest nibble down, leading zeros included, so the names have
  // equal length.
  for (int i = 15; i >= 0; --i) name += kHex[(h >> (4 * i)) & 15];
  return joinPath(cacheDir, name + ".idx");
}

// Uses the saved index when it still fits the folder, else builds a new one and saves it. `why`
// keeps the reason for the rebuild, while `error` tells that no index could be had.
ExplorerOpening openExplorerIndex(const std::string& folder, const std::string& indexPath,
                                  const ExplorerProgress& progress) {
  ExplorerOpening result;
  std::string listError;
  const std::vector<ExplorerFileStamp> stamps = stampExplorerFolder(folder, &listError);
  if (!listError.empty()) {
    result.error = listError;
    return result;
  }
  bool missing = false;
  std::string readWhy;
  if (auto bytes = readIndexFile(indexPath, missing, readWhy)) {
    std::string why;
    if (auto index = OpeningIndex::fromBytes(std::move(*bytes), &why)) {
      // Names, sizes and times must all agree, and the depth too, since an intact file made with
      // another depth would answer differently.
      if (index->files() == stamps && index->depth() == kExplorerDepth) {
        result.index = std::move(index);
        return result;
      }
      result.why = "made from other files";
    } else {
      result.why = why;
    }
  } else {
    result.why = readWhy;
  }
  result.rebuilt = true;
  auto bytes = buildExplorerIndex(folder, progress, &result.error);
  if (!bytes) return result;
  std::error_code ec;
  // A failure here is not reported by itself; it shows when the write below fails.
  std::filesystem::create_directories(portable::pathOf(indexPath).parent_path(), ec);
  // A failed save is only noted in saveError. The index in memory is still returned, and the next
  // opening has to build again.
  if (!writeFileAtomically(
          indexPath, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
          &result.saveError) &&
      result.saveError.empty())
    result.saveError = indexPath + ": cannot be written";
  std::string why;
  // The new bytes pass through the same checks as a saved file. They are moved, so this must come
  // after the write.
  result.index = OpeningIndex::fromBytes(std::move(*bytes), &why);
  if (!result.index) result.error = "the new index does not read back: " + why;
  return result;
}

// An empty list gives the initial position. Passes are not listed, and a number outside 0 to 63 is
// refused before it is split into column and row.
std::optional<GameBoard> explorerPositionAfter(const std::vector<int>& moves) {
  GameBoard board = initialBoard();
  for (int sq : moves)
    if (sq < 0 || sq > 63 || applyMove(sq % 8, sq / 8, board, nullptr) != 1) return std::nullopt;
  return board;
}

}  // namespace vantel
