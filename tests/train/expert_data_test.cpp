// Expert games as training data and as the opening book's source, on the
// WTHOR sample of the fixtures: years chosen by file name, labels that are
// exact where they claim to be and propagated elsewhere, and a book that is
// a tree of the games' lines within its entry budget.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/board/game_board.h"
#include "engine/book/book_line.h"
#include "engine/engine.h"
#include "tools/train/bitboard.h"
#include "tools/train/expert_book.h"
#include "tools/train/expert_games.h"

namespace vantel::train {
namespace {

const std::string kSample = std::string(VANTEL_FIXTURES_DIR) + "/wthor/sample_2017.wtb";

// A folder holding the sample under two years' file names (letter case mixed,
// as on other systems) and a file that is no game file.
class ExpertData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EngineInitOptions init;
    init.bookPath = "";
    init.weightsPath = "";
    init.phasedModelPath.clear();
    initEngine(init);
  }
  void SetUp() override {
    dir_ = std::filesystem::path(VANTEL_BINARY_DIR) / "test-scratch" / "train" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::copy_file(kSample, dir_ / "WTH_2017.wtb");
    std::filesystem::copy_file(kSample, dir_ / "wth_2016.WTB");
    std::filesystem::copy_file(kSample, dir_ / "WTH_2016.wtb.bak");
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::vector<ExpertGame> games(const std::string& years) {
    YearSet set;
    EXPECT_TRUE(YearSet::parse(years, set));
    std::vector<ExpertGame> out;
    std::string error;
    EXPECT_TRUE(readExpertGames(dir_.string(), set, out, error)) << error;
    return out;
  }
  std::filesystem::path dir_;
};

TEST(ExpertYears, ParsesListsOfYearsAndRanges) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<int> in, out;
  };
  const Case cases[] = {
      {"1977-2014", true, {1977, 2000, 2014}, {1976, 2015, 2017}},
      {"2015-2017", true, {2015, 2016, 2017}, {2014, 2018}},
      {"1990,2001-2002", true, {1990, 2001, 2002}, {1991, 2000, 2003}},
      {"2017", true, {2017}, {2016}},
      {"", false, {}, {}},
      {"2017-2015", false, {}, {}},
      {"20x7", false, {}, {}},
      {"2015-", false, {}, {}},
      {"12345", false, {}, {}},
      {"2015,,2016", false, {}, {}},
  };
  for (const Case& c : cases) {
    YearSet set;
    EXPECT_EQ(YearSet::parse(c.text, set), c.ok) << c.text;
    for (int y : c.in) EXPECT_TRUE(set.contains(y)) << c.text << " " << y;
    for (int y : c.out) EXPECT_FALSE(set.contains(y)) << c.text << " " << y;
  }
}

TEST_F(ExpertData, ReadsTheYearsAskedForByFileName) {
  const auto both = games("2016-2017");
  const auto one = games("2016");
  const auto none = games("2018");
  ASSERT_EQ(one.size(), 49u);
  EXPECT_EQ(both.size(), 98u);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(both.front().year, 2016);
  EXPECT_EQ(both.back().year, 2017);
  EXPECT_EQ(both.back().index, 48);
  std::vector<ExpertGame> out;
  std::string error;
  EXPECT_FALSE(readExpertGames((dir_ / "missing").string(), YearSet{}, out, error));
  EXPECT_FALSE(error.empty());
}

TEST_F(ExpertData, LabelsAreExactWhereMarkedAndPropagatedElsewhere) {
  const auto sample = games("2017");
  ExpertLabelOptions options;
  options.solveEmpties = 10;
  options.minDiscs = 10;
  int labelled = 0;
  // Every solver gives the same exact labels.
  for (const auto solver : {ExpertLabelOptions::Solver::Engine, ExpertLabelOptions::Solver::Fast,
                            ExpertLabelOptions::Solver::Tool})
  for (const ExpertGame& g : sample) {
    options.solver = solver;
    std::vector<TrainRecord> records;
    labelExpertGame(g, options, records);
    if (g.moves.size() < 36) {
      EXPECT_TRUE(records.empty());
      continue;
    }
    ++labelled;
    // Positions before moves 7 .. last (the final position is left out).
    ASSERT_EQ(records.size(), g.moves.size() - 6);
    const TrainRecord* at24 = nullptr;
    for (const TrainRecord& r : records) {
      EXPECT_EQ(r.gameId, static_cast<uint32_t>(2017 * 10000 + g.index));
      const int empties = 64 - std::popcount(r.black | r.white);
      if (empties == 24) at24 = &r;
      EXPECT_EQ(r.exact != 0, empties == 24 || empties <= options.solveEmpties) << empties;
      if (empties <= options.solveEmpties) {
        // An exact label is the solver's value of that very position.
        Bits b{r.sideToMove == kWhite ? r.white : r.black,
               r.sideToMove == kWhite ? r.black : r.white};
        uint64_t nodes = 0;
        const int mover = solveExact(b.own, b.opp, nodes);
        EXPECT_EQ(r.margin, r.sideToMove == kWhite ? mover : -mover);
      }
    }
    ASSERT_NE(at24, nullptr);
    EXPECT_EQ(at24->margin, 64 - 2 * g.theoreticalScore);
    // Everything before the 24-empty position carries its value.
    for (const TrainRecord& r : records) {
      if (64 - std::popcount(r.black | r.white) > 24) {
        EXPECT_EQ(r.margin, at24->margin);
      }
    }
  }
  EXPECT_GT(labelled, 40);
}

// The theoretical score is an exact label only where the file's header says
// it was computed at 24 empties; a file computed at another depth labels its
// 24-empty positions as any unsolved position: with the value of the next
// exactly valued position of the game, not marked exact.
TEST_F(ExpertData, TheoreticalScoreLabelsOnlyAtTheHeadersDepth) {
  const std::vector<ExpertGame> at24 = games("2017");
  std::string bytes;
  {
    std::ifstream in(kSample, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(bytes.size(), 16u);
  ASSERT_EQ(bytes[14], 24);  // the header's depth
  for (int depth : {22, 0}) {
    SCOPED_TRACE(depth);
    bytes[14] = static_cast<char>(depth);
    std::ofstream(dir_ / "WTH_2017.wtb", std::ios::binary | std::ios::trunc) << bytes;
    const std::vector<ExpertGame> other = games("2017");
    ASSERT_EQ(other.size(), at24.size());
    ExpertLabelOptions options;
    options.solveEmpties = 10;
    int checked = 0;
    for (size_t g = 0; g < other.size(); ++g) {
      EXPECT_EQ(at24[g].scoreEmpties, 24);
      EXPECT_EQ(other[g].scoreEmpties, depth);
      std::vector<TrainRecord> exact, propagated;
      labelExpertGame(at24[g], options, exact);
      labelExpertGame(other[g], options, propagated);
      ASSERT_EQ(exact.size(), propagated.size());
      // White's margin at the end, empty squares to the winner: the value a
      // line carries when nothing after it is solved.
      GameBoard end = initialBoard();
      for (int sq : at24[g].moves) applyMove(sq % 8, sq / 8, end, nullptr);
      const DiscCount d = countDiscs(end);
      const int lead = d.white - d.black;
      const int left = 64 - d.white - d.black;
      const int finalMargin = lead > 0 ? lead + left : lead < 0 ? lead - left : 0;
      for (size_t i = 0; i < propagated.size(); ++i) {
        const int empties = 64 - std::popcount(propagated[i].black | propagated[i].white);
        if (empties <= options.solveEmpties) {
          // What the solver labels does not depend on the header.
          EXPECT_EQ(0, std::memcmp(&exact[i], &propagated[i], sizeof(TrainRecord)));
          continue;
        }
        EXPECT_FALSE(propagated[i].exact) << empties;
        // The value of the first exactly labelled position later on the line.
        size_t next = i + 1;
        while (next < propagated.size() && !propagated[next].exact) ++next;
        const int carried = next < propagated.size() ? propagated[next].margin : finalMargin;
        EXPECT_EQ(propagated[i].margin, carried) << empties;
        if (empties == 24) {
          ++checked;
          EXPECT_TRUE(exact[i].exact);
          EXPECT_EQ(exact[i].margin, 64 - 2 * at24[g].theoreticalScore);
        }
      }
    }
    EXPECT_GT(checked, 40);
  }
}

TEST_F(ExpertData, LabellingIsTheSameOnAnyNumberOfThreads) {
  const auto sample = games("2017");
  ExpertLabelOptions options;
  options.solveEmpties = 8;
  std::vector<TrainRecord> one, three, range;
  labelExpertGames(sample, options, 0, 49, 1, one);
  labelExpertGames(sample, options, 0, 49, 3, three);
  // Split into two ranges, as a job per machine would.
  labelExpertGames(sample, options, 0, 20, 2, range);
  labelExpertGames(sample, options, 20, 100, 2, range);
  ASSERT_FALSE(one.empty());
  ASSERT_EQ(one.size(), three.size());
  ASSERT_EQ(one.size(), range.size());
  for (size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(0, std::memcmp(&one[i], &three[i], sizeof(TrainRecord))) << i;
    EXPECT_EQ(0, std::memcmp(&one[i], &range[i], sizeof(TrainRecord))) << i;
  }
}

// The key of a line's first `count` moves as the book stores it.
std::string keyAfter(const std::vector<int>& moves, int count) {
  GameBoard board = initialBoard();
  MoveList list;
  for (int i = 0; i < count; ++i) applyMove(moves[i] % 8, moves[i] / 8, board, &list);
  BookLine line;
  normalizeLine(list, line);
  std::array<uint8_t, kBookKeyMax> key{};
  int n = lineKey(line, count, key);
  return std::string(key.begin(), key.begin() + n);
}

// Whether a book key is the normalised form of its own line (c4 first).
bool isCanonical(const std::string& k) {
  std::vector<int> moves{parseSquare("c4")};
  for (char ch : k) {
    const uint8_t code = static_cast<uint8_t>(ch);
    moves.push_back(squareOf(codeColumn(code), codeRow(code)));
  }
  GameBoard board = initialBoard();
  for (int sq : moves)
    if (applyMove(sq % 8, sq / 8, board, nullptr) == 0) return false;
  return keyAfter(moves, static_cast<int>(moves.size())) == k;
}

TEST_F(ExpertData, BookIsATreeOfTheGamesLinesWithinItsBudget) {
  const auto sample = games("2016-2017");  // every line played at least twice
  struct Case {
    int maxEntries, maxMoves, minLeafMoves;
  };
  for (const Case c : {Case{5000, 20, 0}, Case{300, 20, 0}, Case{200, 8, 14}}) {
    ExpertBookOptions o;
    o.depth = 2;
    o.margin = 1000;  // keep every move the games played
    o.maxEntries = c.maxEntries;
    o.maxMoves = c.maxMoves;
    o.minLeafMoves = c.minLeafMoves;
    OpeningBook book;
    ExpertBookReport report = buildExpertBook(sample, o, book);
    SCOPED_TRACE(testing::Message() << c.maxEntries << " " << c.maxMoves << " " << c.minLeafMoves);
    EXPECT_LE(book.count(), c.maxEntries);
    EXPECT_EQ(report.entries, book.count());
    EXPECT_EQ(report.fromGames + report.extended, book.count());
    EXPECT_EQ(report.pruned, 0);
    std::set<std::string> keys;
    for (const BookEntry& e : book.entries) {
      ASSERT_GE(e.value, '0');
      ASSERT_LE(e.value, '9');
      EXPECT_TRUE(keys.insert(std::string(e.lineView().begin(), e.lineView().end())).second);
    }
    // Every entry extends an entry (or the first move), so the prober reaches
    // it; only a line that the book's move-order rule turned may hang off
    // elsewhere, and then its parent holds the move as played.
    std::set<std::string> parents;
    for (const std::string& k : keys) {
      if (k.size() > 1 && !keys.count(k.substr(0, k.size() - 1))) {
        EXPECT_TRUE(k.size() == 4 && !isCanonical(k)) << k.size();
        // f5 ... f6 is stored as f6 ... f5 (codes of the book's orientation).
        std::string played = k;
        std::swap(played[1], played[3]);
        EXPECT_TRUE(keys.count(played));
      }
      if (!k.empty()) parents.insert(k.substr(0, k.size() - 1));
    }
    // No line stops before minLeafMoves moves (a move as played before the
    // book turned its line goes on from the turned line).
    for (const std::string& k : keys) {
      if (!parents.count(k) && isCanonical(k)) {
        EXPECT_GE(static_cast<int>(k.size()) + 1, c.minLeafMoves);
      }
    }
    const BookFollow follow = measureBookFollow(book, sample);
    EXPECT_EQ(follow.games, 98);
    if (c.maxEntries == 5000) {
      // Room for everything: each game is followed to the longest line taken.
      EXPECT_EQ(report.extended, 0);
      for (const ExpertGame& g : sample)
        EXPECT_EQ(movesInBook(book, g.moves), std::min<int>(20, static_cast<int>(g.moves.size())));
    } else {
      // The lines taken are the most played ones: the book follows more than
      // a few moves, but not all twenty.
      EXPECT_LT(follow.meanMoves, 20.0);
      EXPECT_GT(follow.meanMoves, 2.0);
    }
  }
}

TEST(ExpertBookFollow, CountsMovesUntilTheFirstLineTheBookLacks) {
  // f5 d6 c3 d3 c4: the book holds the first three moves' lines only.
  std::vector<int> moves;
  for (const char* s : {"f5", "d6", "c3", "d3", "c4"}) moves.push_back(parseSquare(s));
  OpeningBook book;
  for (int n : {2, 3, 5}) {  // the line of 4 moves is missing
    const std::string k = keyAfter(moves, n);
    BookEntry e;
    e.lengthCode = static_cast<uint8_t>(kLengthCodeBase + k.size());
    std::copy(k.begin(), k.end(), e.line.begin());
    book.entries.push_back(e);
  }
  EXPECT_EQ(movesInBook(book, moves), 3);
  EXPECT_EQ(movesInBook(OpeningBook{}, moves), 1);
  EXPECT_EQ(movesInBook(book, {}), 0);
}

}  // namespace
}  // namespace vantel::train
