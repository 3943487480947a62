// Randomized robustness check of every record reader: thousands of mutated
// versions of valid inputs (bytes changed, inserted, deleted, duplicated,
// cut, fields set to extreme values, pure garbage) must give well-formed
// results and never read out of bounds (the suite runs under ASan/UBSan).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "records/position_inputs.h"
#include "records/saved_game.h"
#include "records/settings_file.h"
#include "records/transcript.h"
#include "tests/records/records_test_util.h"

namespace vantel {
namespace {

using testing_records::moveListOf;
using testing_records::movesText;
using testing_records::randomGame;

// Mutator damages a valid string with one to four random edits; each test builds valid seeds,
// picks one, damages it and hands it to a reader. What the damage does to the content cannot be
// predicted, so the tests mainly check limits that an accepted result must keep, and for saved
// games that a refusal leaves the target as it was. One generator with a fixed start supplies the
// edits and the choice of seed, so adding or removing a draw changes the inputs that follow. A
// test stops at its first failing input and reports its index.
class Mutator {
 public:
  explicit Mutator(uint32_t seed) : rng_(seed) {}

  // Gives 0 to n - 1, and 0 for n = 0 to avoid a remainder by zero. That 0 is no valid index into
  // an empty string, so callers that index must check for one.
  size_t below(size_t n) { return n == 0 ? 0 : rng_() % n; }

  // One character in three is any byte, NUL and high bytes included. The others come from
  // characters the formats use, such as digits, line ends and column letters, so that damaged text
  // often still looks plausible.
  char randomChar() {
    static const std::string kAlphabet = "0123456789-. \n\r\tabcdefghABCDEFGHWBxo";
    if (rng_() % 3 == 0) return static_cast<char>(rng_() & 0xff);
    return kAlphabet[below(kAlphabet.size())];
  }

  // Works on a copy, so the seed stays valid for later rounds. The edits add up: each works on the
  // result of the one before, which may already be empty.
  std::string mutate(std::string s) {
    int ops = 1 + static_cast<int>(below(4));
    for (int i = 0; i < ops; ++i) {
      switch (below(8)) {
        case 0:  // change bytes
          // An earlier cut can leave an empty string, which has no character to overwrite.
          for (size_t k = 0, n = 1 + below(8); k < n && !s.empty(); ++k)
            s[below(s.size())] = randomChar();
          break;
        case 1: {  // insert
          std::string add;
          for (size_t k = 0, n = 1 + below(30); k < n; ++k) add += randomChar();
          // The + 1 lets the new text also go at the very end.
          s.insert(below(s.size() + 1), add);
          break;
        }
        case 2: {  // delete a range
          size_t at = below(s.size() + 1);
          // The start may equal the length, which erase accepts, and a count past the end is
          // shortened to what is left.
          s.erase(at, below(40));
          break;
        }
        case 3:  // cut
          s.resize(below(s.size() + 1));
          break;
        case 4: {  // duplicate a range
          size_t at = below(s.size() + 1);
          // The part is copied before the insert, so it may land inside its own source range.
          std::string part = s.substr(at, below(200));
          s.insert(below(s.size() + 1), part);
          break;
        }
        case 5: {  // extreme 16- or 32-bit value
          // Holds values on both sides of limits the saved-game test checks, such as 62 and 63 for
          // comment numbers, 199 and 200 for names, 999 and 1000 for comments, and the ends of the
          // signed and unsigned ranges.
          static const uint32_t kValues[] = {0,      1,          62,         63,         999, 1000,
                                             0xffff, 0x7fffffff, 0x80000000, 0xffffffff, 200, 199};
          uint32_t v = kValues[below(std::size(kValues))];
          size_t width = below(2) == 0 ? 2 : 4;
          if (s.size() >= width) {
            // Keeps the whole value inside the string: with 5 bytes and width 4 it starts at 0 or
            // 1.
            size_t at = below(s.size() - width + 1);
            // Writes the low byte first, so 1000 in two bytes is 0xe8 0x03. In two bytes
            // 0x80000000 becomes 0.
            for (size_t b = 0; b < width; ++b) s[at + b] = static_cast<char>((v >> (8 * b)) & 0xff);
          }
          break;
        }
        case 6: {  // a long line
          // One character repeated 900 to 1299 times, which falls on both sides of the 999 limit
          // for comments.
          s.insert(below(s.size() + 1), std::string(900 + below(400), randomChar()));
          break;
        }
        default: {  // garbage
          std::string g;
          for (size_t k = 0, n = below(600); k < n; ++k) g += static_cast<char>(rng_() & 0xff);
          // Half the time the garbage replaces the input, otherwise it follows a beginning that
          // may still be valid.
          s = below(2) == 0 ? g : s + g;
          break;
        }
      }
    }
    return s;
  }

 private:
  std::mt19937 rng_;
};

// Gives four layouts for each of six games: a written transcript file, squares run together,
// squares spread over lines, and two diagrams next to each other.
std::vector<std::string> transcriptSeeds() {
  std::vector<std::string> seeds;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    std::vector<int> game = randomGame(seed);
    std::string written = transcriptFileText(moveListOf(game), initialBoard(), "Black", "White");
    seeds.push_back(written);
    seeds.push_back(movesText(game));
    std::string scattered;
    for (size_t i = 0; i < game.size(); ++i) {
      // Breaks the line after every fifth square.
      scattered += squareName(game[i]) + (i % 5 == 4 ? "\n" : " ");
    }
    seeds.push_back(scattered);
    // Two written diagrams side by side.
    std::string other =
        transcriptFileText(moveListOf(randomGame(seed + 100)), initialBoard(), "b", "w");
    std::string both;
    size_t p = 0, q = 0;
    while (p < written.size() || q < other.size()) {
      size_t pe = written.find('\n', p), qe = other.find('\n', q);
      if (pe == std::string::npos) pe = written.size();
      if (qe == std::string::npos) qe = other.size();
      both += written.substr(p, pe - p) + "    " + other.substr(q, qe - q) + "\n";
      p = pe + 1;
      q = qe + 1;
    }
    seeds.push_back(both);
  }
  return seeds;
}

// Well formed does not mean legal, so the moves also go through checkTranscriptDetailed, whose
// counts must stay within the move limit and the 64 squares whatever it is given. A reading that
// found nothing must carry an empty list.
void checkReading(const TranscriptReading& r) {
  testing_records::expectWellFormed(r.moves);
  EXPECT_EQ(r.moves.current(), 0);
  if (!r.found()) {
    EXPECT_EQ(r.moves, MoveList{});
  }
  TranscriptCheck check = checkTranscriptDetailed(r.moves);
  EXPECT_LE(check.movesPlayed, kMaxGameMoves);
  EXPECT_LE(check.discs.white + check.discs.black, 64);
}

TEST(ReaderFuzz, TranscriptReaders) {
  Mutator m(20240601);
  std::vector<std::string> seeds = transcriptSeeds();
  for (int i = 0; i < 2500; ++i) {
    std::string text = m.mutate(seeds[m.below(seeds.size())]);
    checkReading(findTranscriptInFileText(text));
    int number = 1 + static_cast<int>(m.below(3));
    checkReading(findTranscriptInText(text, number, number == 1 ? 6 : 10));
    // The EXPECT checks inside checkReading do not end the test, so the loop has to stop here or
    // one fault could be reported thousands of times.
    if (HasFailure()) {
      ADD_FAILURE() << "input " << i;
      return;
    }
  }
}

TEST(ReaderFuzz, SavedGameReader) {
  Mutator m(777);
  std::vector<std::string> seeds;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    SavedGame g;
    g.moves = moveListOf(randomGame(seed), static_cast<int>(seed * 7));
    g.blackName = "Black " + std::to_string(seed);
    g.whiteName = "White";
    // Fills every third slot for seed 1 up to every sixth for seed 4, and stops at 62 because slot
    // 63 is not stored.
    for (int n = 0; n < 63; n += static_cast<int>(seed) + 2)
      g.comments[static_cast<size_t>(n)] = std::string(seed * 40, 'c');
    seeds.push_back(encodeSavedGame(g));
  }
  // Holds non-empty values so that a decode which fails after writing part of its result is
  // noticed.
  SavedGame previous;
  previous.blackName = "prev";
  previous.comments[9] = "prev comment";
  for (int i = 0; i < 4000; ++i) {
    std::string bytes = m.mutate(seeds[m.below(seeds.size())]);
    // A fresh copy for each input keeps one result from leaking into the next check.
    SavedGame g = previous;
    SavedGameDecode d = decodeSavedGame(bytes, g);
    if (!d.ok) {
      EXPECT_EQ(g.blackName, previous.blackName);
      EXPECT_EQ(g.comments, previous.comments);
      EXPECT_EQ(g.moves, previous.moves);
      continue;
    }
    for (int sq = 0; sq < 64; ++sq) EXPECT_LE(g.startBoard[sq], 2);
    EXPECT_TRUE(g.startBoard.sideToMove() == kWhite || g.startBoard.sideToMove() == kBlack);
    testing_records::expectWellFormed(g.moves);
    EXPECT_LE(g.blackName.size(), 199u);
    EXPECT_LE(g.whiteName.size(), 199u);
    for (const std::string& c : g.comments) EXPECT_LE(c.size(), 999u);
    // The target starts with this slot empty, so text here would mean a record number above 62 was
    // stored.
    EXPECT_TRUE(g.comments[63].empty());
    if (HasFailure()) {
      ADD_FAILURE() << "input " << i;
      return;
    }
  }
}

TEST(ReaderFuzz, SettingsReader) {
  Mutator m(4242);
  Settings s;
  s.levelDepth = 10;
  s.pauseTenths = 10;
  std::vector<std::string> seeds = {encodeSettingsFile(Settings{}, "Human"),
                                    encodeSettingsFile(s, "A Much Longer Default Name Here")};
  for (int i = 0; i < 4000; ++i) {
    std::string bytes = m.mutate(seeds[m.below(seeds.size())]);
    // Starts from the defaults each time, so fields the damaged input does not supply must still
    // pass the range checks below.
    Settings loaded;
    std::string name = "previous";
    int fields = decodeSettingsFile(bytes, loaded, name);
    EXPECT_GE(fields, 0);
    EXPECT_LE(fields, 12);
    EXPECT_GE(loaded.levelDepth, 1);
    EXPECT_LE(loaded.levelDepth, 18);
    EXPECT_LE(loaded.showAvailableMoves, 1);
    EXPECT_LE(loaded.showSearchInfo, 1);
    EXPECT_LE(loaded.animationSpeed, 2);
    EXPECT_TRUE(loaded.ttSizeIndex >= 0 && loaded.ttSizeIndex <= 8);
    EXPECT_TRUE(loaded.BookMode >= 0 && loaded.BookMode <= 3);
    EXPECT_TRUE(loaded.EngineKind >= 0 && loaded.EngineKind <= 2);
    EXPECT_TRUE(loaded.pauseTenths >= 0 && loaded.pauseTenths <= kMaxPauseTenths);
    EXPECT_TRUE(loaded.pauseOnlyOnPass == 0 || loaded.pauseOnlyOnPass == 1);
    EXPECT_LE(name.size(), kDefaultNameLimit);
    EXPECT_EQ(name.find('\0'), std::string::npos);
    if (HasFailure()) {
      ADD_FAILURE() << "input " << i;
      return;
    }
  }
}

TEST(ReaderFuzz, PositionInputs) {
  Mutator m(99);
  // Exactly 66 characters, so losing a single one makes the text too short.
  std::string ox = std::string(64, '-') + " X";
  ox[3] = 'O';
  ox[20] = 'X';
  std::string list;
  // Line ends follow records 1, 3 and 5, while 2 and 4 run straight into the next, so both layouts
  // occur in one text.
  for (uint32_t seed = 1; seed <= 5; ++seed)
    list += movesText(randomGame(seed, 12)) + (seed % 2 ? "\n" : "");
  for (int i = 0; i < 3000; ++i) {
    std::string text = m.mutate(ox);
    auto board = parseOxPosition(text);
    // Length alone decides whether a text is taken; odd characters do not cause a refusal.
    EXPECT_EQ(board.has_value(), text.size() >= 66);
    if (board) {
      for (int sq = 0; sq < 64; ++sq) EXPECT_LE((*board)[sq], 2);
      EXPECT_TRUE(board->sideToMove() == kWhite || board->sideToMove() == kBlack);
    }
    std::string contents = m.mutate(list);
    // Runs from -1 to 6, which covers numbers below the first record and beyond the five in the
    // seed.
    int k = static_cast<int>(m.below(8)) - 1;
    OpeningRecord r = findOpeningRecord(contents, k);
    if (r.status == OpeningRecordStatus::Loaded) {
      GameBoard b = initialBoard();
      // The board carries over from move to move, so each square must be legal in the position the
      // earlier ones left.
      for (int sq : r.squares) EXPECT_EQ(applyMove(sq % 8, sq / 8, b, nullptr), 1);
    }
    if (HasFailure()) {
      ADD_FAILURE() << "input " << i;
      return;
    }
  }
}

}  // namespace
}  // namespace vantel
