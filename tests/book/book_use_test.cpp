// The computer-move driver's book step: when the book is asked, which
// randomness it gets, and when its answer is dropped for a search.
#include "engine/book/book_use.h"

#include <gtest/gtest.h>

#include "book_test_util.h"
#include "engine/book/book_edit.h"

namespace vantel {
namespace {

// Feeds consultBook hand-built games and books, and checks whether the book was asked and which
// square, value and candidate count came back. BookedLine supplies a book that follows one random
// game, so a position inside that game has a single book reply. The first test replays part of
// that game under many settings. The other two use small books after f5, one to count candidates
// by search depth and one to offer an occupied square.
struct BookedLine {
  OpeningBook book;
  MoveList line;  // a 14-move game whose every position is in the book

  BookedLine() {
    Random random;
    random.seedRandom(8080);
    line = booktest::randomGame(random, 14);
    EXPECT_EQ(line.current(), 14);
    MoveList prefix = line;
    // Each prefix of 1 to 14 moves gets its own entry, and the entry for n+1 moves is what makes
    // move n+1 a reply after n moves. After 13 moves there is still a reply; after 14 there is
    // none, which one row of the table relies on.
    for (int n = 1; n <= 14; ++n) {
      prefix.setCurrent(n);
      setBookValue(book, prefix, '2', "");
    }
  }
};

struct UseCase {
  const char* what;
  int moves;  // the game stands after this many moves of the line
  int32_t bookMode = 0;
  int32_t engineKind = 0;
  uint8_t levelDepth = 16;
  int depthLimit = 16;
  ThinkKind kind = ThinkKind::PlayMove;
  bool setUpStart = false;    // the game started from a set-up board
  bool otherNewGame = false;  // New Game last set up another board
  // asked without played means the book was consulted but no move of it is used, because it had
  // none or because a limit dropped it.
  bool asked;
  bool played;
};

TEST(BookUse, ConditionsOfTheBookStep) {
  BookedLine f;
  // Rows come in pairs on either side of a limit, counted in discs: 8 moves make 12 discs and the
  // move is played, 9 make 13 and it is dropped. Modes 1 and 2 lift these limits, even for the
  // random engine at depth 1.
  const UseCase setups[] = {
      {"plain computer move", 5, 0, 0, 16, 16, ThinkKind::PlayMove, false, false, true, true},
      {"suggestion", 5, 0, 0, 16, 16, ThinkKind::SuggestMove, false, false, true, true},
      {"analysis", 5, 0, 0, 16, 16, ThinkKind::AnalyzePosition, false, false, true, true},
      {"perfect solve", 5, 0, 0, 16, 16, ThinkKind::SolvePerfect, false, false, false, false},
      {"win/loss solve", 5, 0, 0, 16, 16, ThinkKind::SolveWinLoss, false, false, false, false},
      {"set-up start board", 5, 0, 0, 16, 16, ThinkKind::PlayMove, true, false, false, false},
      {"start board not the new game's", 5, 0, 0, 16, 16, ThinkKind::PlayMove, false, true, false,
       false},
      {"no entry after the line", 14, 0, 0, 16, 16, ThinkKind::PlayMove, false, false, true, false},
      {"book off after 4 moves, 12 discs", 8, 3, 0, 16, 16, ThinkKind::PlayMove, false, false, true,
       true},
      {"book off after 4 moves, 13 discs", 9, 3, 0, 16, 16, ThinkKind::PlayMove, false, false, true,
       false},
      {"greedy engine, 12 discs", 8, 0, 1, 16, 16, ThinkKind::PlayMove, false, false, true, true},
      {"greedy engine, 13 discs", 9, 0, 1, 16, 16, ThinkKind::PlayMove, false, false, true, false},
      {"random engine, first reply", 1, 0, 2, 16, 16, ThinkKind::PlayMove, false, false, true,
       false},
      {"2 ply, 8 discs", 4, 0, 0, 2, 2, ThinkKind::PlayMove, false, false, true, true},
      {"2 ply, 9 discs", 5, 0, 0, 2, 2, ThinkKind::PlayMove, false, false, true, false},
      {"3 ply, 9 discs", 5, 0, 0, 3, 3, ThinkKind::PlayMove, false, false, true, true},
      {"small randomness always: no limits", 9, 1, 2, 1, 1, ThinkKind::PlayMove, false, false, true,
       true},
      {"medium randomness always: no limits", 13, 2, 2, 1, 1, ThinkKind::PlayMove, false, false,
       true, true},
  };
  for (const UseCase& s : setups) {
    CurrentGame game;
    game.moves = f.line;
    game.moves.setCurrent(s.moves);
    GameBoard board = initialBoard();
    for (int k = 1; k <= s.moves; ++k) {
      int sq = f.line.squareAt(k);
      applyMove(sq % 8, sq / 8, board, nullptr);
    }
    DiscCount discs = countDiscs(board);
    // The disc counts named in the table hold only if each move adds one disc to the four at the
    // start.
    ASSERT_EQ(discs.white + discs.black, s.moves + 4) << "the line has no pass";
    game.board = board;
    game.thinkKind = s.kind;
    // Both boards get the same extra disc on d3, so they still agree with each other and the
    // refusal must come from the start not being the standard one.
    if (s.setUpStart) {
      game.startBoard[19] = kBlack;
      game.newGameBoard = game.startBoard;
    }
    // Entry 64 lies past the 64 squares, so the boards differ here although their discs are the
    // same.
    if (s.otherNewGame) game.newGameBoard[64] = kWhite;
    Settings settings;
    settings.BookMode = s.bookMode;
    settings.EngineKind = s.engineKind;
    settings.levelDepth = s.levelDepth;
    Random random;
    BookUse use =
        consultBook(f.book, game, settings, board.sideToMove(), board, s.depthLimit, random, 17);
    EXPECT_EQ(use.asked, s.asked) << s.what;
    if (!s.asked) {
      EXPECT_EQ(use.value, kNoBookMove) << s.what;
    }
    if (s.played) {
      EXPECT_EQ(use.square, f.line.squareAt(s.moves + 1)) << s.what;
      EXPECT_EQ(use.candidates, 1) << s.what;
      EXPECT_EQ(use.value, 0) << s.what;
    } else {
      // A dropped answer must look like no answer: the line still has a next move at 9 moves, yet
      // square and candidates are cleared.
      EXPECT_EQ(use.square, kNoMoveSquare) << s.what;
      EXPECT_EQ(use.candidates, 0) << s.what;
    }
    EXPECT_EQ(settings.BookMode, s.bookMode) << "the book mode stays in force: " << s.what;
  }
}

TEST(BookUse, LowDepthsAskForMediumRandomness) {
  // After f5: small randomness offers d6 and f6 (+1), medium adds f4 (0).
  OpeningBook book;
  // Values read from White's side: '3' is +1 and '2' is 0. White moves after f5, so the two +1
  // replies are the best and f4 is one step behind.
  setBookValue(book, booktest::gameOf("f5d6"), '3', "");
  setBookValue(book, booktest::gameOf("f5f6"), '3', "");
  setBookValue(book, booktest::gameOf("f5f4"), '2', "");
  CurrentGame game;
  game.moves = booktest::gameOf("f5");
  game.board = booktest::boardOf("f5");
  game.thinkKind = ThinkKind::PlayMove;
  for (int depth : {1, 4, 8, 9, 16, 22}) {
    Settings settings;
    Random random;
    // settings.levelDepth keeps its default throughout, so the change between 8 and 9 can only
    // come from the depth argument.
    BookUse use = consultBook(book, game, settings, kWhite, game.board, depth, random, 3);
    EXPECT_EQ(use.candidates, depth <= 8 ? 3 : 2) << "depth " << depth;
  }
}

TEST(BookUse, IllegalBookMoveFallsBackToASearch) {
  // A damaged book proposes d4, an occupied square, after f5.
  OpeningBook book;
  BookEntry entry;
  entry.value = '2';
  entry.lengthCode = kLengthCodeBase + 1;
  // The half turn that takes c4 to f5 maps each zero-based coordinate k to 7-k, so e5 at (4,4)
  // becomes d4 at (3,3).
  entry.line[0] = moveCode(4, 4);  // e5 in the c4 orientation: d4 after f5
  book.entries.push_back(entry);
  CurrentGame game;
  game.moves = booktest::gameOf("f5");
  game.board = booktest::boardOf("f5");
  game.thinkKind = ThinkKind::PlayMove;
  Settings settings;
  Random random;
  BookUse use = consultBook(book, game, settings, kWhite, game.board, 16, random, 3);
  EXPECT_TRUE(use.asked);
  // The value of the entry, '2' read as 0, survives and shows that the book did answer; only the
  // square and the candidates are withdrawn.
  EXPECT_EQ(use.value, 0);
  EXPECT_EQ(use.square, kNoMoveSquare);
  EXPECT_EQ(use.candidates, 0);
}

}  // namespace
}  // namespace vantel
