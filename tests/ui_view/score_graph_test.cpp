// The score graph's model: values per move and which one wins, values kept
// for the common beginning of a changed line and dropped after it, the move
// under a point of the graph, and the quick look's exact results near the
// end of a game.
#include "ui/score_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/board/board_text.h"
#include "engine/engine.h"
#include "engine/eval/phased_model.h"
#include "tests/eval/phased_test_model.h"

namespace vantel {
namespace {

// Plays a text such as "f5d6" from the initial board, two characters a move, and returns the
// recorded list. Going through applyMove gives the graph the same kind of list that real play
// produces, and an illegal move in a test's text shows up as a failure here. An empty text gives
// an empty list.
MoveList line(const std::string& text) {
  MoveList moves{};
  GameBoard board = initialBoard();
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    // Squares are numbered along the rows from a1 = 0, so f5 is 5 + 8 * 4 = 37, and s % 8 is the
    // column and s / 8 the row.
    const int s = parseSquare(text.substr(i, 2));
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns one.
    EXPECT_EQ(applyMove(s % 8, s / 8, board, &moves), 1) << text.substr(i, 2);
  }
  return moves;
}

// The kinds rank Quick, Searched, Exact, and set() refuses a value of a lower kind than the one
// held; its result tells whether the value was taken. Moves count from 1, and firstMissing() gives
// the lowest move without a value, or 0 when there is none.
TEST(ScoreGraph, ValuesArriveAndTheBetterFoundedOneStays) {
  ScoreGraph graph;
  EXPECT_TRUE(graph.sync(initialBoard(), line("f5d6c3d3")));
  EXPECT_EQ(graph.moveCount(), 4);
  EXPECT_EQ(graph.firstMissing(), 1);

  EXPECT_TRUE(graph.set(1, 1.5, ScoreKind::Quick));
  EXPECT_TRUE(graph.set(1, 2.0, ScoreKind::Searched));  // a search replaces a quick look
  EXPECT_FALSE(graph.set(1, 9.0, ScoreKind::Quick));    // never the other way round
  EXPECT_DOUBLE_EQ(graph.at(1).discs, 2.0);
  EXPECT_EQ(graph.at(1).kind, ScoreKind::Searched);
  EXPECT_TRUE(graph.set(1, -4.0, ScoreKind::Exact));
  EXPECT_FALSE(graph.set(1, 3.0, ScoreKind::Searched));
  EXPECT_EQ(graph.at(1).kind, ScoreKind::Exact);
  EXPECT_DOUBLE_EQ(graph.at(1).discs, -4.0);
  EXPECT_EQ(graph.firstMissing(), 2);

  // Outside the line, or without a kind, nothing is taken.
  EXPECT_FALSE(graph.set(0, 1.0, ScoreKind::Quick));
  EXPECT_FALSE(graph.set(5, 1.0, ScoreKind::Quick));
  EXPECT_FALSE(graph.set(2, 1.0, ScoreKind::None));
  // Reading past the end of the line gives an empty point and does not fail.
  EXPECT_EQ(graph.at(5).kind, ScoreKind::None);

  // The revision grows when values are taken and stands still when sync() is given the line it
  // already has, so comparing two revisions shows whether the graph changed.
  const uint64_t before = graph.revision();
  for (int k = 2; k <= 4; ++k) graph.set(k, k, ScoreKind::Quick);
  EXPECT_GT(graph.revision(), before);
  EXPECT_EQ(graph.firstMissing(), 0);
  // The same line again changes nothing.
  const uint64_t same = graph.revision();
  EXPECT_FALSE(graph.sync(initialBoard(), line("f5d6c3d3")));
  EXPECT_EQ(graph.revision(), same);
  EXPECT_EQ(graph.at(4).kind, ScoreKind::Quick);
}

// Each case starts from the same five valued moves and syncs to another line. Values survive up to
// the first move that differs: "f5d6c5f4" shares f5 and d6 with the old line, so moves 1 and 2
// keep their values and move 3 is the first one missing. A different start board keeps nothing,
// even where the moves are the same.
TEST(ScoreGraph, AChangedLineKeepsOnlyTheCommonBeginning) {
  GameBoard setUp = initialBoard();
  setUp[0] = kBlack;  // a set-up board: another start
  struct Case {
    const char* name;
    GameBoard start;
    std::string moves;
    int keptThrough;  // moves whose values survive
  };
  const std::vector<Case> cases = {
      {"the same line, longer", initialBoard(), "f5d6c3d3c4f4", 5},
      {"taken back", initialBoard(), "f5d6c3", 3},
      {"another third move", initialBoard(), "f5d6c5f4", 2},
      {"new game", initialBoard(), "", 0},
      {"another first move", initialBoard(), "d3c5", 0},
      {"another start board", setUp, "f5d6", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScoreGraph graph;
    graph.sync(initialBoard(), line("f5d6c3d3c4"));
    // The value is the move's own number, so the check below also notices a value that survived
    // under the wrong move.
    for (int k = 1; k <= 5; ++k) ASSERT_TRUE(graph.set(k, k, ScoreKind::Searched));
    // line() can only start from the initial board, so the moves of the set-up board are played
    // separately below.
    MoveList moves = c.start == initialBoard() ? line(c.moves) : MoveList{};
    if (!(c.start == initialBoard())) {
      GameBoard b = c.start;
      for (size_t i = 0; i + 1 < c.moves.size(); i += 2) {
        const int s = parseSquare(c.moves.substr(i, 2));
        applyMove(s % 8, s / 8, b, &moves);
      }
    }
    EXPECT_TRUE(graph.sync(c.start, moves));
    EXPECT_EQ(graph.moveCount(), static_cast<int>(c.moves.size() / 2));
    for (int k = 1; k <= graph.moveCount(); ++k) {
      EXPECT_EQ(graph.at(k).kind, k <= c.keptThrough ? ScoreKind::Searched : ScoreKind::None)
          << "move " << k;
      if (k <= c.keptThrough) {
        EXPECT_DOUBLE_EQ(graph.at(k).discs, k);
      }
    }
    // With 5 of 6 moves kept the first missing one is 6; with 3 of 3 kept, or an empty line, the
    // answer is 0.
    EXPECT_EQ(graph.firstMissing(), c.keptThrough < graph.moveCount() ? c.keptThrough + 1 : 0);
  }
}

// Shortening the line erases the values behind its end rather than hiding them. Moves 2 and 3 come
// back without a value, even though they are the same moves and their values had been exact.
TEST(ScoreGraph, ADroppedMoveStaysDroppedWhenTheLineComesBack) {
  ScoreGraph graph;
  graph.sync(initialBoard(), line("f5d6c3"));
  for (int k = 1; k <= 3; ++k) graph.set(k, 1, ScoreKind::Exact);
  graph.sync(initialBoard(), line("f5"));
  graph.sync(initialBoard(), line("f5d6c3"));
  EXPECT_EQ(graph.at(1).kind, ScoreKind::Exact);
  EXPECT_EQ(graph.at(2).kind, ScoreKind::None);
  EXPECT_EQ(graph.at(3).kind, ScoreKind::None);
}

// Both inputs are positive when White is ahead, so the sign turns round, but their units differ:
// an evaluation has 3.2 to the disc (32 / 3.2 = 10) and a result has 3 (192 / 3 = 64). Mixing the
// two up gives margins that look plausible and are wrong.
TEST(ScoreGraph, ConversionsGiveBlacksMarginInDiscs) {
  EXPECT_DOUBLE_EQ(ScoreGraph::discsFromEvaluation(32), -10.0);  // White 10 discs ahead
  EXPECT_DOUBLE_EQ(ScoreGraph::discsFromEvaluation(-16), 5.0);
  EXPECT_DOUBLE_EQ(ScoreGraph::discsFromResult(-12), 4.0);  // Black wins by 4
  EXPECT_DOUBLE_EQ(ScoreGraph::discsFromResult(192), -64.0);
}

// A slot includes its left pixel and excludes slotRight(), which already belongs to the next move.
// A line of 20 moves still gets 60 slots, so a point can lie inside the graph and yet past the
// last move, which gives -1.
TEST(ScoreGraphGeometry, APointBelongsToTheMoveWhoseBarItIsOn) {
  const ScoreGraphGeometry g{{22, 356, 362, 546}, 20};
  const PixelRect in = g.inner();
  ASSERT_GT(in.width(), 0);
  EXPECT_EQ(g.slots(), 60);
  struct Case {
    int x, y, move;
  };
  const std::vector<Case> cases = {
      {in.left, 400, 1},                    // the first pixel of the first bar
      {g.slotRight(1) - 1, 400, 1},         // its last pixel
      {g.slotRight(1), 400, 2},             // the next bar
      {g.slotLeft(20), in.top, 20},         // the last move, at the top
      {g.slotLeft(21), 400, -1},            // past the last move
      {in.left - 1, 400, -1},               // in the frame
      {in.right, 400, -1},                  // right of the bars
      {g.slotLeft(5), g.area.top - 1, -1},  // above the graph
      {g.slotLeft(5), g.area.bottom, -1},   // below it
  };
  for (const Case& c : cases) EXPECT_EQ(g.moveAt(c.x, c.y), c.move) << c.x << "," << c.y;

  // Every pixel of every slot maps back to its own move, at several sizes
  // and line lengths (longer lines get narrower slots).
  std::mt19937 random(7);
  for (int trial = 0; trial < 40; ++trial) {
    // Widths run from 60 to 859 pixels and lines from 1 to 64 moves, so the division into slots
    // rarely comes out even. The generator's fixed seed repeats the same trials on every run.
    const int width = 60 + static_cast<int>(random() % 800);
    const int moves = 1 + static_cast<int>(random() % 64);
    const ScoreGraphGeometry h{{10, 10, 10 + width, 200}, moves};
    for (int k = 1; k <= moves && k <= h.slots(); ++k)
      for (int x = h.slotLeft(k); x < h.slotRight(k); ++x)
        ASSERT_EQ(h.moveAt(x, 100), k) << "width " << width << " moves " << moves;
  }
}

// The sign of the margin is ignored. The range is the next multiple of 8 that covers it, at least
// 8 and at most 64: 8.1 gives 16, and -20 gives 24. Lines are drawn at multiples of the step, not
// at the range itself, so a margin of 33 has range 40 and step 16 with its top line at 32.
TEST(ScoreAxis, TheRangeCoversTheLargestMarginInLabelledSteps) {
  struct Case {
    double largest;
    int range, step;
    std::vector<int> lines;
  };
  const std::vector<Case> cases = {
      {0, 8, 4, {8, 4, 0, -4, -8}},
      {7.9, 8, 4, {8, 4, 0, -4, -8}},
      {8.1, 16, 8, {16, 8, 0, -8, -16}},
      {-20, 24, 8, {24, 16, 8, 0, -8, -16, -24}},
      {33, 40, 16, {32, 16, 0, -16, -32}},
      {64, 64, 16, {64, 48, 32, 16, 0, -16, -32, -48, -64}},
      {500, 64, 16, {64, 48, 32, 16, 0, -16, -32, -48, -64}},
  };
  for (const Case& c : cases) {
    const ScoreAxis axis = scoreAxisFor(c.largest);
    EXPECT_EQ(axis.range, c.range) << c.largest;
    EXPECT_EQ(axis.step, c.step) << c.largest;
    EXPECT_EQ(axis.lines(), c.lines) << c.largest;
  }
}

TEST(ScoreGraphGeometry, AValuesRowIsRoundedAndTheAxisLabelsLieLeftOfTheBars) {
  for (int percent : {100, 150, 200, 250}) {
    const auto sized = [percent](int v) { return (v * percent + 50) / 100; };
    const ScoreGraphGeometry g{{sized(22), sized(356), sized(362), sized(546)}, 60};
    const PixelRect in = g.inner();
    // The caption above the bars and the labels left of them, inside the
    // frame's padding.
    EXPECT_EQ(g.caption().bottom, in.top) << percent;
    EXPECT_EQ(g.caption().left, in.left) << percent;
    // Padding, labels and bars follow each other from the left without a gap, so a change to one
    // width moves the bars.
    EXPECT_EQ(in.left - g.labelWidth(), g.area.left + g.padding()) << percent;
    EXPECT_GE(g.labelWidth(), 3 * g.captionHeight() / 2) << percent;
    EXPECT_EQ(g.slotLeft(1), in.left);
    // Keeps the test from passing for nothing: at least one value must round differently than it
    // truncates, such as 2.6 to 3 and not 2. Otherwise a rowOf() that cuts off the fraction would
    // pass too.
    bool roundingMattered = false;
    for (int range : {8, 16, 24, 64}) {
      EXPECT_EQ(g.rowOf(0, range), g.zeroRow());
      EXPECT_EQ(g.rowOf(range, range), g.zeroRow() - g.halfHeight());
      EXPECT_EQ(g.rowOf(-range, range), g.zeroRow() + g.halfHeight());
      EXPECT_EQ(g.rowOf(2.0 * range, range), g.rowOf(range, range));  // clamped
      // Goes through the range in tenths of a disc, for range 8 from -80 to 80.
      for (int tenths = -10 * range; tenths <= 10 * range; ++tenths) {
        const double exact = tenths / 10.0 / range * g.halfHeight();
        // Rows grow downwards, so Black's positive margins are subtracted to lie above the zero
        // row. lround rounds halves away from zero, which keeps equal margins of both sides
        // equally far from it.
        EXPECT_EQ(g.rowOf(tenths / 10.0, range), g.zeroRow() - std::lround(exact))
            << percent << " " << tenths;
        roundingMattered = roundingMattered || std::lround(exact) != static_cast<long>(exact);
      }
    }
    EXPECT_TRUE(roundingMattered);
  }
}

// A review row holds its values from the side of the player who moved, while a mark is always from
// Black's side: White's 6 becomes -6 and Black's -8 stays. A loss of 3.9 is no mistake yet, and 4
// is one.
TEST(ReviewMarks, ValuesFromBlacksSideAndMistakesFromFourDiscs) {
  GameReview review;
  const auto row = [](int number, int colour, double played, double loss, bool exact) {
    ReviewRow r;
    r.number = number;
    r.colour = colour;
    r.played = played;
    // Derived from the other two so that best, played and loss of a row agree.
    r.best = played + loss;
    r.loss = loss;
    r.exact = exact;
    return r;
  };
  review.rows = {row(1, kBlack, 2.5, 0, false), row(2, kWhite, 6, 3.9, false),
                 row(3, kBlack, -8, 4, true), row(4, kWhite, 10, 12, true)};
  const std::vector<ReviewMark> marks = reviewMarks(review);
  // Must stop the test on failure, since the loop below indexes the expected lists by the marks'
  // count.
  ASSERT_EQ(marks.size(), 4u);
  const std::vector<double> discs{2.5, -6, -8, -10};
  const std::vector<bool> exact{false, false, true, true};
  const std::vector<bool> mistake{false, false, true, true};
  for (size_t i = 0; i < marks.size(); ++i) {
    EXPECT_EQ(marks[i].move, static_cast<int>(i) + 1);
    EXPECT_DOUBLE_EQ(marks[i].discs, discs[i]) << i;
    EXPECT_EQ(marks[i].exact, exact[i]) << i;
    EXPECT_EQ(marks[i].mistake, mistake[i]) << i;
  }
}

// The sign of the value turns into the name of the side ahead, so -2.5 reads "White +2.5". A
// margin of 0.04 is zero to one decimal and reads "even". A loss is named only if there is one,
// with the word "mistake" from 4 discs on; without a move (0 or -1) the general caption stands.
TEST(ScoreCaption, TheMoveUnderThePointerWithItsValue) {
  ReviewRow mistake;
  mistake.loss = 4;
  ReviewRow inaccuracy;
  inaccuracy.loss = 1.5;
  ReviewRow best;
  struct Case {
    int k, square;
    ScorePoint point;
    const ReviewRow* row;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0, -1, {}, nullptr, kScoreSidesCaption},
      {-1, -1, {}, nullptr, kScoreSidesCaption},
      {23,
       parseSquare("f4"),
       {6, ScoreKind::Exact},
       &mistake,
       "23. f4: Black +6, exact, mistake: lost 4"},
      {7,
       parseSquare("c3"),
       {-2.5, ScoreKind::Searched},
       &inaccuracy,
       "7. c3: White +2.5, searched, lost 1.5"},
      {1, parseSquare("f5"), {0.04, ScoreKind::Quick}, nullptr, "1. f5: even, quick look"},
      {2, parseSquare("d6"), {-64, ScoreKind::Exact}, &best, "2. d6: White +64, exact"},
      {3, parseSquare("c3"), {}, nullptr, "3. c3: no value yet"},
  };
  for (const Case& c : cases) EXPECT_EQ(scoreCaption(c.k, c.square, c.point, c.row), c.text) << c.k;
}

class QuickScore : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so the tests share one engine. A test that loads another model
  // has to take it away again before it ends, or the later tests would evaluate with it.
  static void SetUpTestSuite() {
    EngineInitOptions options;
    options.bookPath.clear();
    options.weightsPath.clear();
    options.phasedModelPath.clear();
    initEngine(options);
  }
};

// The margin is Black's whoever is to move, and the winner also gets the squares left empty. The
// two rows that differ only in the side to move both give 64, because White has no move there and
// passes.
TEST_F(QuickScore, TheEndOfAGameIsExact) {
  struct Case {
    const char* obf;
    double blackMargin;
  };
  const std::vector<Case> cases = {
      // A full board, 40 black and 24 white.
      {"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXOOOOOOOOOOOOOOOOOOOOOOOO X", 16},
      // White wiped out with 59 squares empty: the empties go to Black.
      {"XXXXX----------------------------------------------------------- O", 64},
      // One empty square that Black takes with a1: 62 - 1 after flipping b1.
      {"-OXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX X", 64},
      // The same square with White to move: White cannot take it, Black can.
      {"-OXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX O", 64},
      // Nobody can take a1 (no line to flip): Black 56 - 7, the empty to Black.
      {"-OOOOOOOXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX X", 50},
  };
  for (const Case& c : cases) {
    auto board = parseBoardText(c.obf);
    // Stops before the board is read: an unreadable text gives no board.
    ASSERT_TRUE(board.has_value()) << c.obf;
    const ScorePoint p = quickScore(*board, kEvalModelClassic);
    EXPECT_EQ(p.kind, ScoreKind::Exact) << c.obf;
    EXPECT_DOUBLE_EQ(p.discs, c.blackMargin) << c.obf;
  }
}

TEST_F(QuickScore, ExactSolvesAgreeWithAPlainMinimaxNearTheEnd) {
  // Random games stopped with few empty squares: the quick look's exact
  // value equals a straightforward minimax over the final disc counts.
  std::function<int(const GameBoard&)> minimax = [&](const GameBoard& b) -> int {
    const int side = b.sideToMove();
    // Neither side able to move ends the game. The empties then count for the winner: 40 black, 20
    // white and 4 empty make 24, while equal counts stay 0.
    if (countLegalMoves(b, side) == 0) {
      if (countLegalMoves(b, opponent(side)) == 0) {
        const DiscCount d = countDiscs(b);
        int m = d.black - d.white;
        const int e = 64 - d.black - d.white;
        return m > 0 ? m + e : m < 0 ? m - e : 0;
      }
      GameBoard passed = b;
      // Entry 64 of the board is the side to move, so a pass changes nothing else. A pass is made
      // only when the other side can move, so two passes cannot follow each other without end.
      passed[64] = static_cast<uint8_t>(opponent(side));
      return minimax(passed);
    }
    // Outside the possible margins of -64 to 64, so the first legal move always replaces it.
    int best = side == kBlack ? -100 : 100;
    for (int s = 0; s < 64; ++s) {
      if (b[s] != kEmpty || isLegalMove(s % 8, s / 8, b, side) == 0) continue;
      GameBoard next = b;
      applyMove(s % 8, s / 8, next, nullptr);
      const int v = minimax(next);
      // Values are Black's margin at every depth, so Black takes the largest and White the
      // smallest, with no change of sign between levels.
      best = side == kBlack ? std::max(best, v) : std::min(best, v);
    }
    return best;
  };
  std::mt19937 random(11);
  int checked = 0;
  for (int game = 0; game < 30; ++game) {
    GameBoard b = initialBoard();
    for (;;) {
      const DiscCount d = countDiscs(b);
      if (64 - d.black - d.white <= kQuickExactEmpties) break;
      std::vector<int> legal;
      for (int s = 0; s < 64; ++s)
        if (b[s] == kEmpty && isLegalMove(s % 8, s / 8, b, b.sideToMove())) legal.push_back(s);
      // No choice is left for the side to move; going on would take a remainder by zero below.
      if (legal.empty()) break;
      const int s = legal[random() % legal.size()];
      applyMove(s % 8, s / 8, b, nullptr);
    }
    const ScorePoint p = quickScore(b, kEvalModelClassic);
    ASSERT_EQ(p.kind, ScoreKind::Exact);
    // Both values are whole disc counts, so an exact comparison is right.
    EXPECT_DOUBLE_EQ(p.discs, minimax(b)) << boardToObf(b);
    ++checked;
  }
  EXPECT_EQ(checked, 30);
}

// The quick look evaluates with the model it is given; the phased model
// while none is loaded is the classic tables.
TEST_F(QuickScore, TheQuickLookUsesTheChosenModel) {
  // The positions after each of ten moves. At least 50 squares are still empty in them, far from
  // the exact range, so the model decides the value.
  std::vector<GameBoard> boards;
  GameBoard b = initialBoard();
  for (const char* move : {"f5", "d6", "c3", "d3", "c4", "f4", "f6", "f3", "e6", "e7"}) {
    const int s = parseSquare(move);
    ASSERT_EQ(applyMove(s % 8, s / 8, b, nullptr), 1) << move;
    boards.push_back(b);
  }
  // Taken before the test model is loaded, as the values that everything below is compared with.
  std::vector<double> classic;
  for (const GameBoard& board : boards) {
    const ScorePoint p = quickScore(board, kEvalModelClassic);
    ASSERT_EQ(p.kind, ScoreKind::Quick);
    classic.push_back(p.discs);
  }
  int differ = 0;
  {
    // The test model is in place only until the end of this block; the last loop depends on its
    // being gone.
    const evaltest::ScopedPhasedModel model(3);
    for (size_t i = 0; i < boards.size(); ++i) {
      EXPECT_EQ(quickScore(boards[i], kEvalModelClassic).discs, classic[i]);
      // Two models may agree on a position by chance, so only more than half of the ten have to
      // differ.
      if (quickScore(boards[i], kEvalModelPhased).discs != classic[i]) ++differ;
    }
  }
  EXPECT_GT(differ, 5);
  for (size_t i = 0; i < boards.size(); ++i)
    EXPECT_EQ(quickScore(boards[i], kEvalModelPhased).discs, classic[i]);
}

TEST_F(QuickScore, TheMiddleGameGetsAQuickLook) {
  GameBoard b = initialBoard();
  const ScorePoint p = quickScore(b, kEvalModelClassic);
  EXPECT_EQ(p.kind, ScoreKind::Quick);
  EXPECT_GE(p.discs, -64);
  EXPECT_LE(p.discs, 64);
}

}  // namespace
}  // namespace vantel
