// Named openings: reading the list, exact-length matching in normalised
// orientation, the first 105 records, the panel text, and the shipped list.
#include "engine/book/openings.h"

#include <gtest/gtest.h>

#include <cctype>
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

// ---- Names in the game's orientation ----------------------------------------

// The squares written in a name, in order.
std::vector<std::string> squareWordsOf(const std::string& name) {
  std::vector<std::string> words;
  std::istringstream in(name);
  std::string word;
  while (in >> word)
    if (word.size() == 2 && word[0] >= 'a' && word[0] <= 'h' && word[1] >= '1' && word[1] <= '8')
      words.push_back(word);
  return words;
}

// The name with each square word replaced by "##".
std::string blankSquares(std::string name) {
  for (size_t i = 0; i + 1 < name.size(); ++i) {
    const bool square =
        name[i] >= 'a' && name[i] <= 'h' && name[i + 1] >= '1' && name[i + 1] <= '8' &&
        (i == 0 || !std::isalnum(static_cast<unsigned char>(name[i - 1]))) &&
        (i + 2 == name.size() || !std::isalnum(static_cast<unsigned char>(name[i + 2])));
    if (square) name[i] = name[i + 1] = '#';
  }
  return name;
}

TEST(OpeningNamesShown, SquaresFollowTheOrientationOfTheGame) {
  OpeningNames names;
  ASSERT_TRUE(loadOpenings(names, VANTEL_DATA_DIR "/openings.txt"));
  struct Case {
    const char* game;
    const char* shown;
  } cases[] = {
      // The list writes the diagonal line as f5 f6 e6 f4; f5 f6 e6 d6 is the
      // same opening seen in the mirror through the a1-h8 diagonal.
      {"f5f6e6d6", "Diagonal: e6 d6"},
      {"f5f6e6f4", "Diagonal: e6 f4"},
      {"c4c3d3c5", "Diagonal: d3 c5"},
      {"c4c3d3e3", "Diagonal: d3 e3"},
      {"d3c3c4e3", "Diagonal: c4 e3"},
      {"e6f6f5d6", "Diagonal: f5 d6"},
      {"f5f6e6f4e3", "Snake"},
      {"f5f6e6d6c5", "Snake"},
      {"f5f6e6d6c5e3", "Snake: e3"},  // the list's f5 f6 e6 f4 e3 c5, mirrored
      {"f5d6c3d3c4f4", "Tiger: f4"},
      {"c4e3f6e6f5c5", "Tiger: c5"},
      {"f5d6c3d3c4f4c5b3", "Tiger: f4 c5 b3"},
      {"d3c5f6f5e6e3c3", "Tiger: e3 c3"},
      {"f5d6c5", "Perpendicular: c5"},
      {"f5f4", "Parallel Opening"},
  };
  for (const Case& c : cases) {
    MoveList moves = rawMoves(c.game);
    const int a = moves.current();
    const int index = findOpening(names, moves, a);
    ASSERT_NE(index, kNoOpening) << c.game;
    EXPECT_EQ(openingNameForGame(names.name(index), moves, a), c.shown) << c.game;
  }
}

TEST(OpeningNamesShown, NamesOfOtherShapesAreLeftAsTheyAre) {
  const MoveList moves = rawMoves("f5f6e6d6");
  // Square words that are not the last moves of the line in any
  // orientation, words that only hold a square, and too many squares.
  for (const char* name : {"Diagonal: a1 h8", "Diagonal: e6 f4 g6", "Diagonal: E6 F4",
                           "Ends on e6f4", "No squares here", ""})
    EXPECT_EQ(openingNameForGame(name, moves, 4), name);
  EXPECT_EQ(openingNameForGame("Diagonal: e6 f4", moves, 3), "Diagonal: e6 f4");
  EXPECT_EQ(openingNameForGame("Diagonal: e6 f4", rawMoves("a1b2c3d4"), 4), "Diagonal: e6 f4");
  // Words that stand as squares of their own are turned, with the rest kept.
  EXPECT_EQ(openingNameForGame("(e6, f4) line", moves, 4), "(e6, d6) line");
  EXPECT_EQ(openingNameForGame("Diagonal: e6x f4", moves, 4), "Diagonal: e6x d6");
}

TEST(ShippedOpenings, EveryNameShowsTheMovesOfTheGameInEveryOrientationAndOrder) {
  std::vector<ShippedOpening> list = shippedOpenings();
  OpeningNames names;
  ASSERT_TRUE(loadOpenings(names, VANTEL_DATA_DIR "/openings.txt"));
  const LineSymmetry all[] = {LineSymmetry::Identity, LineSymmetry::Transpose,
                              LineSymmetry::AntiDiagonal, LineSymmetry::HalfTurn};
  int turned = 0;
  for (int index = 0; index < names.count; ++index) {
    const ShippedOpening& o = list[static_cast<size_t>(index)];
    std::vector<int> stored = *parseMoveString(o.moves);
    const int a = static_cast<int>(stored.size());
    const std::vector<std::string> words = squareWordsOf(o.name);
    // The move orders the book merges into this record: as stored, c5 for
    // e3 after c4 c3 d3 (and the rest transposed), f5 ... f6 for f6 ... f5.
    std::vector<std::vector<int>> orders = {stored};
    if (o.moves.rfind("c4c3d3", 0) == 0 && a >= 4) {
      std::vector<int> other = stored;
      for (int i = 3; i < a; ++i) other[i] = (other[i] % 8) * 8 + other[i] / 8;
      orders.push_back(other);
    }
    if (a >= 5 && o.moves.substr(4, 2) == "f6" && o.moves.substr(8, 2) == "f5") {
      std::vector<int> other = stored;
      std::swap(other[2], other[4]);
      orders.push_back(other);
    }
    for (const std::vector<int>& order : orders) {
      for (LineSymmetry s : all) {
        MoveList moves;
        GameBoard board = initialBoard();
        std::vector<std::string> played;
        for (int sq : order) {
          int c = sq % 8, r = sq / 8;
          applySymmetry(s, c, r);
          ASSERT_EQ(applyMove(c, r, board, &moves), 1) << o.name;
          played.push_back(squareName(c + 8 * r));
        }
        ASSERT_EQ(findOpening(names, moves, a), index) << o.name;
        const std::string shown = openingNameForGame(o.name, moves, a);
        // The words are the game's last moves, in the order the name gives
        // them (f5 and f6 of a swapped order keep the name's places).
        std::vector<std::string> expected;
        const bool swapped = order != stored && o.moves.rfind("c4c3d3", 0) != 0;
        for (size_t w = 0; w < words.size(); ++w) {
          int i = a - static_cast<int>(words.size()) + static_cast<int>(w);
          if (swapped && (i == 2 || i == 4)) i = 6 - i;
          expected.push_back(played[static_cast<size_t>(i)]);
        }
        EXPECT_EQ(squareWordsOf(shown), expected) << o.name << " as " << moves.current();
        if (shown != o.name) ++turned;
        // Apart from the squares the name is the same.
        EXPECT_EQ(blankSquares(shown), blankSquares(o.name));
      }
    }
  }
  EXPECT_GT(turned, 100);
}

}  // namespace
}  // namespace vantel
