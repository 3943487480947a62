// Named openings: reading the list, exact-length matching in normalised
// orientation, the first 105 records, the panel text, and the shipped list.
#include "engine/book/openings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "book_test_util.h"
#include "engine/book/book_line.h"

namespace vantel {
namespace {

using booktest::rawMoves;

OpeningNames smallList() {
  OpeningNames names;
  EXPECT_TRUE(loadOpenings(names, VANTEL_FIXTURES_DIR "/book/openings_small.txt"));
  return names;
}

std::string record(const std::string& tag, const std::string& moves, const std::string& name) {
  std::string head = tag;
  head.resize(8, ' ');
  head += moves;
  head.resize(41, ' ');
  return head + name;
}

TEST(Openings, ReadsOneRecordPerLine) {
  OpeningNames names = smallList();
  EXPECT_EQ(names.count, 11);  // the line shorter than a head is skipped
  EXPECT_EQ(names.name(0), "Perpendicular");
  EXPECT_EQ(names.name(5), "Diagonal");  // CR LF line end dropped
  EXPECT_EQ(names.name(6), "A name that runs on well past the forty-nine char");
  EXPECT_EQ(names.name(6).size(), 49u);
  EXPECT_EQ(names.name(7), "Parallel");
  EXPECT_EQ(names.name(9), "Tab here");  // control characters become spaces
  EXPECT_EQ(names.name(10), "Last line without a line end");
  EXPECT_EQ(names.name(11), "");
}

TEST(Openings, FindsTheOpeningOfExactlyTheMovesPlayed) {
  OpeningNames names = smallList();
  struct Case {
    const char* game;
    int a;
    int index;
  } cases[] = {
      {"c4e3", 2, 0},
      {"c4e3f6", 3, 3},
      {"c4e3f6", 2, 0},      // the shorter opening at its own length
      {"c4e3f6e6f5", 5, 1},  // duplicates: the earlier record wins
      {"c4e3f6e6f5", 4, kNoOpening},
      {"c4e3f6e6f5c5", 6, kNoOpening},
      {"c4e3f6e6f5c5", 5, 1},  // only the first a moves count
      {"f5d6c3", 3, 3},        // half turn: d6 is e3, c3 is f6
      {"d3c5f6", 3, 3},        // transposition
      {"e6f4c3", 3, 3},        // the other diagonal
      {"c4c3", 2, 5},
      {"c4c5", 2, 7},
      {"c4c5d6c3", 4, 9},
      {"c4c5f6", 3, 10},
      {"c4e3f6e6f5c5f4g6f7d3f3g5g4e7d6h3", 16, 4},
      {"c4e3f6e6f5c5f4g6f7d3f3g5g4e7d6h3", 15, kNoOpening},
      {"c4e3f6e6f5c5f4g6f7d3f3g5g4e7d6h3c6", 17, kNoOpening},
      {"c4", 1, kNoOpening},
      {"", 0, 8},               // the first record without moves
      {"c4e3", 3, kNoOpening},  // more moves asked than played
      {"c4e3", -1, kNoOpening},
      {"a1b2", 2, kNoOpening},  // no standard first move
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findOpening(names, rawMoves(c.game), c.a), c.index) << c.game << " a=" << c.a;
  }
}

TEST(Openings, OnlyTheFirst105RecordsAreSearched) {
  std::stringstream text;
  for (int i = 0; i < 230; ++i) {
    // Records 104, 105 and 150 name games that no earlier record holds.
    std::string moves = i == 104 ? "c4c5" : i == 105 ? "c4c3" : i == 150 ? "c4e3f4" : "c4e3";
    std::string number = std::to_string(i);
    text << record(number, moves, "Opening " + number) << "\n";
  }
  OpeningNames names;
  readOpenings(text, names);
  EXPECT_EQ(names.count, kOpeningRecords);
  EXPECT_EQ(findOpening(names, rawMoves("c4c5"), 2), 104);
  EXPECT_EQ(findOpening(names, rawMoves("c4c3"), 2), kNoOpening);
  EXPECT_EQ(findOpening(names, rawMoves("c4e3f4"), 3), kNoOpening);
  EXPECT_EQ(findOpening(names, rawMoves("c4e3"), 2), 0);
}

TEST(Openings, MissingFileLeavesTheListEmpty) {
  OpeningNames names = smallList();
  EXPECT_FALSE(loadOpenings(names, VANTEL_FIXTURES_DIR "/book/no-such-file.txt"));
  EXPECT_EQ(names.count, 0);
  EXPECT_EQ(findOpening(names, rawMoves("c4e3"), 2), kNoOpening);
  EXPECT_EQ(findOpening(names, MoveList{}, 0), kNoOpening);
}

TEST(Openings, PanelTextKeepsAnEvaluationAndNamesTheOpeningOnce) {
  const std::string named = " \r\nOpening: \r\n Tiger";
  const std::string longReport = "Eval: +1.2 \r\n" + std::string(120, 'x');
  struct Case {
    std::string current;
    std::string shown;
  } cases[] = {
      {"", named},
      {"Eval: +1.2 \r\nDepth: 8 \r\n", "Eval: +1.2 \r\nDepth: 8 \r\n" + named},
      {"Final Eval: +4 \r\n", "Final Eval: +4 \r\n" + named},
      {"I suggest f5", named},
      {"Eval: +0.3 " + named, "Eval: +0.3 " + named},
      {"Opening: \r\n Cow", named},
      {longReport, longReport.substr(0, 100) + named},
  };
  for (const Case& c : cases) EXPECT_EQ(openingInfoText(c.current, "Tiger"), c.shown) << c.current;
}

// ---- The shipped list -------------------------------------------------------

struct ShippedOpening {
  std::string moves;
  std::string name;
};

std::vector<ShippedOpening> shippedOpenings() {
  std::ifstream in(VANTEL_DATA_DIR "/openings.txt");
  EXPECT_TRUE(in.good());
  std::vector<ShippedOpening> list;
  std::string line;
  while (std::getline(in, line)) {
    EXPECT_GT(line.size(), 41u) << line;
    if (line.size() <= 41) continue;
    std::string field = line.substr(8, 33);
    size_t end = field.find(' ');
    EXPECT_NE(end, std::string::npos) << "moves must end with a space: " << line;
    std::string moves = field.substr(0, end);
    EXPECT_EQ(field.find_first_not_of(' ', end), std::string::npos) << line;
    list.push_back({moves, line.substr(41)});
  }
  return list;
}

TEST(ShippedOpenings, EveryLineIsALegalNormalisedOpening) {
  std::vector<ShippedOpening> list = shippedOpenings();
  EXPECT_GE(list.size(), 60u);
  EXPECT_LE(list.size(), static_cast<size_t>(kOpeningsSearched));
  std::set<std::string> moveSets, names;
  for (const ShippedOpening& o : list) {
    SCOPED_TRACE(o.name);
    EXPECT_EQ(o.moves.size() % 2, 0u);
    EXPECT_GE(o.moves.size(), 4u);
    EXPECT_LE(o.moves.size(), 2u * kOpeningMaxMoves);
    EXPECT_FALSE(o.name.empty());
    EXPECT_LT(o.name.size(), static_cast<size_t>(kOpeningNameSize));
    EXPECT_TRUE(moveSets.insert(o.moves).second) << "duplicate moves " << o.moves;
    EXPECT_TRUE(names.insert(o.name).second) << "duplicate name";
    // Legal from the start position.
    auto squares = parseMoveString(o.moves);
    ASSERT_TRUE(squares.has_value()) << o.moves;
    GameBoard board = initialBoard();
    EXPECT_TRUE(playMoveString(board, *squares)) << o.moves;
    // Already in the normalised orientation.
    BookLine line;
    normalizeLine(rawMoves(o.moves), line);
    EXPECT_EQ(line.text(), o.moves);
    EXPECT_FALSE(line.transposed);
  }
  for (const char* family : {"Perpendicular Opening", "Diagonal Opening", "Parallel Opening",
                             "Tiger", "Rose", "Buffalo", "Heath", "Cow", "Snake"})
    EXPECT_EQ(names.count(family), 1u) << family;
}

TEST(ShippedOpenings, EveryOpeningIsFoundInEveryOrientation) {
  std::vector<ShippedOpening> list = shippedOpenings();
  OpeningNames names;
  ASSERT_TRUE(loadOpenings(names, VANTEL_DATA_DIR "/openings.txt"));
  ASSERT_EQ(names.count, static_cast<int>(list.size()));
  const LineSymmetry all[] = {LineSymmetry::Identity, LineSymmetry::Transpose,
                              LineSymmetry::AntiDiagonal, LineSymmetry::HalfTurn};
  for (int index = 0; index < names.count; ++index) {
    const ShippedOpening& o = list[static_cast<size_t>(index)];
    EXPECT_EQ(names.name(index), o.name);
    auto squares = *parseMoveString(o.moves);
    for (LineSymmetry s : all) {
      // Play the opening's image: a real game in that orientation.
      MoveList moves;
      GameBoard board = initialBoard();
      for (int sq : squares) {
        int c = sq % 8, r = sq / 8;
        applySymmetry(s, c, r);
        ASSERT_EQ(applyMove(c, r, board, &moves), 1) << o.name;
      }
      const int a = static_cast<int>(squares.size());
      EXPECT_EQ(findOpening(names, moves, a), index) << o.name;
      // One move fewer names the opening it extends, if any, never this one.
      moves.setCurrent(a - 1);
      EXPECT_NE(findOpening(names, moves, a - 1), index) << o.name;
    }
  }
}

}  // namespace
}  // namespace vantel
