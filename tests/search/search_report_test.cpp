// Search reports: when they are written, the value forms (midgame discs,
// endgame margins with counts, verdicts and their marks, bounds of unfinished
// searches, book values), the node, speed and time lines, the move line, the
// marked square, and the two Develop-menu texts.
#include "engine/search/search_report.h"

#include <gtest/gtest.h>

#include <string>

#include "search_test_support.h"

namespace vantel {
namespace {

using searchtest::TestHost;

// Sets up a plain midgame report that the tests vary: White at the root, depth limit 10, and 999
// nodes, few enough to be printed in full. With White at the root, a score keeps its sign in the
// text.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardTables();
    host.host.settings.showSearchInfo = 1;
    host.host.redrawBoard = [this] { ++redraws; };
    attachHost(*ctx, host.host);
    // Four discs leave 60 empty squares, which is the cap the depth line reaches in the endgame
    // test.
    buildPosition(ctx->history[0], initialBoard());  // 4 discs
    SearchState& st = ctx->search;
    st.rootSide = kWhite;
    st.depthLimit = 10;
    st.nodeCount = 999;
    st.rootMoveSquare = kNoSquare;
    st.pathMoves.fill(kNoSquare);
    setSearchMode(*ctx, kModeMidgame);
  }
  // The defaults describe a finished search without a book value or a measured time, so no speed
  // or time line appears.
  std::string text(int move, int score, int bookCount = 0, int64_t ms = 0, int partial = 0) {
    return searchReportText(*ctx, move, score, bookCount, ms, partial);
  }
  std::unique_ptr<EngineContext> ctx = searchtest::makeContext();
  TestHost host;
  int redraws = 0;
};

// With the setting off, searchReport neither posts a text nor marks the square. Analysing a
// position overrides the setting, and the full text comes back.
TEST_F(ReportTest, NothingIsWrittenWithSearchInfoOffUnlessAnalysing) {
  host.host.settings.showSearchInfo = 0;
  EXPECT_EQ(text(kNoMoveSquare, 8), "");
  searchReport(*ctx, 19, 8, 0, 100, 0);
  EXPECT_FALSE(host.game->infoTextPending());
  EXPECT_EQ(host.game->markedSquare.load(), -1);
  host.game->thinkKind.store(ThinkKind::AnalyzePosition);
  EXPECT_EQ(text(kNoMoveSquare, 8), "Eval: +2.5 \r\nDepth: 10 \r\nNodes: 999 \r\n");
}

// Scores count for White at 3.2 points per disc, and the sign turns when Black is the root side.
// So 8 gives +2.5 for White, 16 gives -5.0 for Black, and -3 gives 0.94 for Black, printed as
// +0.9.
TEST_F(ReportTest, MidgameValuesInDiscsFromTheSideToMove) {
  EXPECT_EQ(text(kNoMoveSquare, 8), "Eval: +2.5 \r\nDepth: 10 \r\nNodes: 999 \r\n");
  EXPECT_EQ(text(kNoMoveSquare, 0), "Eval: 0.0 \r\nDepth: 10 \r\nNodes: 999 \r\n");
  ctx->search.rootSide = kBlack;
  EXPECT_EQ(text(kNoMoveSquare, 16), "Eval: -5.0 \r\nDepth: 10 \r\nNodes: 999 \r\n");
  EXPECT_EQ(text(kNoMoveSquare, -3), "Eval: +0.9 \r\nDepth: 10 \r\nNodes: 999 \r\n");
}

// An endgame score is three points per disc of margin: 30 is 10 discs, hence 27 - 37. The sign
// before the counts follows the root side, but the counts keep Black first, so Black's -48 reads
// +16 with 40 - 24. For a partial result the value's own sign picks the bound, and zero counts as
// >=.
TEST_F(ReportTest, EndgameMarginsWithFinalCounts) {
  setSearchMode(*ctx, kModeEndgame);
  struct Case {
    int side, score, partial;
    const char* value;
  };
  const Case cases[] = {
      {kWhite, 30, 0, "+10   ( 27 - 37 )"},
      {kWhite, -30, 0, "-10   ( 37 - 27 )"},
      {kBlack, 30, 0, "-10   ( 27 - 37 )"},
      {kBlack, -48, 0, "+16   ( 40 - 24 )"},
      {kWhite, 0, 0, "0   ( 32 - 32 )"},
      {kWhite, 9, 0, "+3   ( 30 - 33 )"},  // odd margins: one disc less for the loser
      {kWhite, -9, 0, "-3   ( 33 - 30 )"},
      {kWhite, -30, 1, " <= -10   ( 37 - 27 )"},
      {kWhite, 30, 1, " >= +10   ( 27 - 37 )"},
      {kWhite, 0, 1, " >= 0   ( 32 - 32 )"},
  };
  for (const Case& c : cases) {
    ctx->search.rootSide = c.side;
    EXPECT_EQ(text(kNoMoveSquare, c.score, 0, 0, c.partial),
              std::string("Final Eval: ") + c.value + " \r\nDepth: 10 \r\nNodes: 999 \r\n");
  }
  // The depth shown is at most the number of empty squares.
  ctx->search.depthLimit = 70;
  ctx->search.rootSide = kWhite;
  EXPECT_EQ(text(kNoMoveSquare, 0),
            "Final Eval: 0   ( 32 - 32 ) \r\nDepth: 60 \r\nNodes: 999 \r\n");
}

// Each doubt adds a question mark to the verdict. A move reported at root index 1 adds one; a
// selective search adds one at margin 53 and two at margin 35. Margin 53 together with index 1
// therefore gives two. Without a move the index does not count. The far negative scores stand for
// no verdict at all.
TEST_F(ReportTest, WinLossVerdictsAndTheirMarks) {
  setSearchMode(*ctx, kModeEndgame);
  SearchState& st = ctx->search;
  st.winLossRequested = 1;
  struct Case {
    int side, score, move, selective, margin, rootIndex;
    const char* value;
  };
  const Case cases[] = {
      {kWhite, 6, kNoMoveSquare, 0, 0, 3, "WIN "},
      {kBlack, 6, kNoMoveSquare, 0, 0, 3, "LOSS "},
      {kBlack, -8, kNoMoveSquare, 0, 0, 3, "WIN "},
      {kWhite, 0, kNoMoveSquare, 0, 0, 3, "DRAW "},
      {kWhite, 6, 19, 0, 0, 1, "WIN ?"},
      {kWhite, 6, 19, 0, 0, 2, "WIN "},
      {kWhite, 6, 19, 1, 35, 2, "WIN ??"},
      {kWhite, 6, 19, 1, 53, 2, "WIN ?"},
      {kWhite, 6, 19, 1, 53, 1, "WIN ??"},
      {kWhite, 6, kNoMoveSquare, 1, 53, 1, "WIN ?"},
      {kWhite, -1001, kNoMoveSquare, 0, 0, 1, "?? "},
      {kWhite, -99999, kNoMoveSquare, 0, 0, 1, "?? "},
  };
  for (const Case& c : cases) {
    st.rootSide = c.side;
    st.selectiveWinLoss = c.selective;
    st.winLossMargin = c.margin;
    st.rootMoveIndex = c.rootIndex;
    const std::string report = text(c.move, c.score);
    // Reports with a move start with a move line, so the comparison begins at the value.
    const size_t at = report.find("Final Eval: ");
    ASSERT_NE(at, std::string::npos) << report;
    EXPECT_EQ(report.substr(at),
              std::string("Final Eval: ") + c.value + " \r\nDepth: 10 \r\nNodes: 999 \r\n")
        << c.score << " " << c.selective << " " << c.margin << " " << c.rootIndex;
  }
  // Outside the endgame modes a win/loss request shows an ordinary value.
  setSearchMode(*ctx, kModePreparatory);
  st.rootSide = kWhite;
  EXPECT_EQ(text(kNoMoveSquare, 6), "Eval: +1.9 \r\nDepth: 10 \r\nNodes: 999 \r\n");
}

// The limits themselves still use the shorter unit: 1000 is printed in full and 1000000 as 1000 K.
// Speed and time appear at 5 ms but not at 4. The speed fits whole thousands of nodes: 12345 nodes
// count as 12 K, and 12 x 1000 / 5 gives 2400, not 2469.
TEST_F(ReportTest, NodeSpeedAndTimeLines) {
  struct Case {
    uint64_t nodes;
    int64_t ms;
    const char* lines;
  };
  const Case cases[] = {
      {999, 0, "Nodes: 999 \r\n"},
      {1000, 0, "Nodes: 1000 \r\n"},
      {5000, 0, "Nodes: 5 K \r\n"},
      {1000000, 0, "Nodes: 1000 K \r\n"},
      {2500000, 4, "Nodes: 2.50 M \r\n"},
      {5000000, 2000, "Nodes: 5.00 M \r\nSpeed: 2500 Kn/s \r\nTime: 2.0 s \r\n"},
      {12345, 5, "Nodes: 12 K \r\nSpeed: 2400 Kn/s \r\nTime: 0.0 s \r\n"},
  };
  for (const Case& c : cases) {
    ctx->search.nodeCount = c.nodes;
    EXPECT_EQ(text(kNoMoveSquare, 8, 0, c.ms),
              std::string("Eval: +2.5 \r\nDepth: 10 \r\n") + c.lines);
  }
}

// A book count above zero switches to the book form. The score is then already in discs and is not
// divided by 3.2, though it still turns for Black. Depth, nodes and the 50 ms are left out.
TEST_F(ReportTest, BookMoveShowsTheBookValueOnly) {
  EXPECT_EQ(text(kNoMoveSquare, 1, 3, 50), "Eval: +1 (book)  \r\n");
  ctx->search.rootSide = kBlack;
  EXPECT_EQ(text(kNoMoveSquare, 2, 1, 50), "Eval: -2 (book)  \r\n");
}

// How much of the path is shown depends on mode and depth limit. The move at ply 2 joins at 12 in
// the midgame and at 23 in the endgame, and the move at ply 3 at 25 in the endgame.
TEST_F(ReportTest, MoveLineShowsTheRootMoveAndThePath) {
  SearchState& st = ctx->search;
  const int d3 = parseSquare("d3");
  st.rootMoveSquare = parseSquare("c4");
  st.pathMoves[2] = parseSquare("e6");
  st.pathMoves[3] = parseSquare("f5");
  struct Case {
    int mode, depth;
    const char* line;
  };
  const Case cases[] = {
      {kModeMidgame, 11, "Move: d3 (c4)\r\n"},        {kModeMidgame, 12, "Move: d3 (c4e6...)\r\n"},
      {kModeEndgame, 22, "Move: d3 (c4)\r\n"},        {kModeEndgame, 23, "Move: d3 (c4e6...)\r\n"},
      {kModeEndgame, 25, "Move: d3 (c4e6f5...)\r\n"},
  };
  for (const Case& c : cases) {
    setSearchMode(*ctx, c.mode);
    st.depthLimit = static_cast<uint32_t>(c.depth);
    const std::string report = text(d3, 8);
    // Cuts after the first line end, because the value lines below differ between the modes.
    EXPECT_EQ(report.substr(0, report.find("\r\n") + 2), c.line) << c.depth;
  }
}

// The calls build on each other: the mark left by one decides whether the next redraws. The order
// must therefore stay as it is.
TEST_F(ReportTest, ReportMarksTheMoveAndRedrawsWhenNoAnimationRuns) {
  searchReport(*ctx, 19, 8, 0, 0, 1);
  EXPECT_EQ(host.game->markedSquare.load(), 19);
  EXPECT_EQ(redraws, 1);
  std::string posted;
  ASSERT_TRUE(host.game->takeInfoText(posted));
  // The report was posted as partial and the expected text is built as complete; in the midgame
  // the two read the same.
  EXPECT_EQ(posted, text(19, 8));
  searchReport(*ctx, 19, 8, 0, 0, 1);  // same square: no redraw
  EXPECT_EQ(redraws, 1);
  host.game->animationFrame.store(2);
  searchReport(*ctx, 20, 8, 0, 0, 1);  // animation running: marked, not redrawn
  EXPECT_EQ(host.game->markedSquare.load(), 20);
  EXPECT_EQ(redraws, 1);
  searchReport(*ctx, kNoMoveSquare, 8, 0, 0, 1);  // no move: the mark stays
  EXPECT_EQ(host.game->markedSquare.load(), 20);
}

// The window passed to storeTable decides the sign in the text. A score of 8 that reaches beta 8
// is a lower bound, shown as >; -8 at alpha -8 is an upper bound, shown as <; a score inside the
// window gets a space.
TEST_F(ReportTest, TableReportShowsTheStoredEntry) {
  const GameBoard board = initialBoard();
  Position p;
  buildPosition(p, board);
  struct Case {
    int score, alpha, beta, move;
    const char* text;
  };
  const int c4 = parseSquare("c4");
  const Case cases[] = {
      {8, -100, 8, c4, "Evaluation: >2.50\r\nMove: c4\r\nDepth: 7\r\n"},
      {-8, -8, 100, c4, "Evaluation: <-2.50\r\nMove: c4\r\nDepth: 7\r\n"},
      {8, -100, 100, c4, "Evaluation:  2.50\r\nMove: c4\r\nDepth: 7\r\n"},
      // An entry without a best move names no square.
      {-8, -8, 100, kNoMoveSquare, "Evaluation: <-2.50\r\nMove: --\r\nDepth: 7\r\n"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, because all of them store under the same key and depth.
    ctx->table.clearTable();
    ctx->table.storeTable(positionKey(p), 7, c.score, c.alpha, c.beta, c.move);
    EXPECT_EQ(tableReportText(*ctx, board), c.text);
  }
  // Another position: nothing to show, nothing posted.
  GameBoard other = board;
  // Element 64 is the side to move. The squares stay the same, so this also shows that the side is
  // part of what the lookup matches.
  other[64] = kWhite;
  EXPECT_EQ(tableReportText(*ctx, other), "");
  tableReport(*ctx, *host.game, other);
  EXPECT_FALSE(host.game->infoTextPending());
}

// Flat weights give the same static value, -8, whatever the board, so the text depends on the
// conversion alone: -8 / 3.2 = -2.50. Unlike the search report, this text has no line end.
TEST_F(ReportTest, EvaluationReportShowsTheStaticValueInDiscs) {
  searchtest::loadFlatWeights(-8);
  setSearchMode(*ctx, kModeMidgame);
  evaluationReport(*ctx, *host.game, initialBoard());
  std::string posted;
  ASSERT_TRUE(host.game->takeInfoText(posted));
  EXPECT_EQ(posted, "Evaluation: -2.50");
}

}  // namespace
}  // namespace vantel
