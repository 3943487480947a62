// Plain move lists: the common ways of writing a game's moves read to the
// same moves, with passes written or left out; every other text is refused
// with its reason; and random games of every length survive being written
// in each form and read back.
#include "records/move_list_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/records/records_test_util.h"

namespace vantel {
namespace {

using testing_records::movesText;
using testing_records::randomGame;

// Takes two characters at a time, so the moves must be packed with no spaces or numbers between
// them. Nothing here checks what parseSquare returns.
std::vector<int> squaresOf(const std::string& moves) {
  std::vector<int> out;
  // Comparing i + 1 with the size drops a lone last character and stays right for an empty string,
  // where size() - 1 would wrap around.
  for (size_t i = 0; i + 1 < moves.size(); i += 2) out.push_back(parseSquare(moves.substr(i, 2)));
  return out;
}

// The squares of a game and, for each, whether the opponent had to pass
// after it (the same side moves next).
struct PlayedGame {
  std::vector<int> squares;
  // Runs parallel to squares: entry i belongs to move i, and both are read with one index.
  std::vector<bool> passAfter;
};

// Replays the squares from the initial board, because the squares alone do not show where a pass
// fell. They must form a legal game in order; an illegal move is reported, but the replay goes on.
PlayedGame played(const std::vector<int>& squares) {
  PlayedGame game{squares, {}};
  GameBoard board = initialBoard();
  for (int s : squares) {
    const int side = board.sideToMove();
    // A square splits into its remainder and quotient by 8: 37 gives 5 and 4.
    EXPECT_EQ(applyMove(s % 8, s / 8, board, nullptr), 1);
    // The same side being on move is not enough. The legal move count keeps the end of a game from
    // being marked as a pass, which written would then put after the last move, where the reader
    // refuses it.
    game.passAfter.push_back(board.sideToMove() == side && countLegalMoves(board, side) > 0);
  }
  return game;
}

// The ways a game is written out.
enum class Form { Compact, SpacedUpper, NumberedPairs, NumberedLines, CommasWithPasses, GgfPasses };

// Builds the tokens first, then joins them with the separators of the form. In the two forms that
// write passes, a pass is a token of its own and counts in i; in the others i is the move's index.
std::string written(const PlayedGame& game, Form form) {
  std::vector<std::string> tokens;
  for (size_t i = 0; i < game.squares.size(); ++i) {
    tokens.push_back(squareName(game.squares[i]));
    if (game.passAfter[i] && form == Form::CommasWithPasses) tokens.push_back("pass");
    if (game.passAfter[i] && form == Form::GgfPasses) tokens.push_back("PA");
  }
  std::string text;
  for (size_t i = 0; i < tokens.size(); ++i) {
    std::string t = tokens[i];
    switch (form) {
      case Form::Compact:
        break;
      case Form::SpacedUpper:
        // Capitals are made by shifting the letter, which needs a lower case one. No pass word
        // gets here, as this form writes none.
        t[0] = static_cast<char>(t[0] - 'a' + 'A');
        if (i) text += ' ';
        break;
      case Form::NumberedPairs:
        if (i) text += ' ';
        // Token 0 gets "1. ", token 1 no number and token 2 "2. ", giving "1. f5 d6 2. c3". The
        // pairs simply count on over an unwritten pass.
        if (i % 2 == 0) text.append(std::to_string(i / 2 + 1)).append(". ");
        break;
      case Form::NumberedLines:
        text.append(std::to_string(i + 1)).append(") ");
        t.append("\r\n");
        break;
      case Form::CommasWithPasses:
        if (i) text.append(", ");
        break;
      case Form::GgfPasses:
        // The tenth, twentieth and later tenth tokens end their line, so lines break wherever the
        // count falls, even next to a pass.
        t.push_back(i % 10 == 9 ? '\n' : ' ');
        break;
    }
    text.append(t);
  }
  return text;
}

// A seed whose random game has a pass somewhere before its end.
PlayedGame gameWithAPass() {
  // There is no upper bound: the search runs until some seed gives a pass.
  for (uint32_t seed = 1;; ++seed) {
    PlayedGame game = played(randomGame(seed));
    // Leaving out the last move guarantees that a move follows the pass found.
    for (size_t i = 0; i + 1 < game.squares.size(); ++i)
      if (game.passAfter[i]) return game;
  }
}

TEST(MoveListText, CommonFormsReadToTheSameMoves) {
  const std::vector<int> expected = squaresOf("f5d6c3d3c4f4f6f3e6e7");
  // Numbers may count moves or pairs, and a pair's number may come again before its second move,
  // as in "1. f5 1... d6".
  const std::vector<std::string> texts = {
      "f5d6c3d3c4f4f6f3e6e7",
      "F5D6C3D3C4F4F6F3E6E7",
      "f5 d6 c3 d3 c4 f4 f6 f3 e6 e7",
      "  F5 d6\tC3 d3 c4 F4 f6 f3 e6 e7 \r\n",
      "1. f5 d6 2. c3 d3 3. c4 f4 4. f6 f3 5. e6 e7",
      "1.f5 2.d6 3.c3 4.d3 5.c4 6.f4 7.f6 8.f3 9.e6 10.e7",
      "1. f5 1... d6 2. c3 2... d3 3. c4 3... f4 4. f6 4... f3 5. e6 5... e7",
      "1) f5\n2) d6\n3) c3\n4) d3\n5) c4\n6) f4\n7) f6\n8) f3\n9) e6\n10) e7\n",
      "1: f5, 2: d6, 3: c3; 4: d3, 5: c4, 6: f4, 7: f6, 8: f3, 9: e6, 10: e7",
      "f5d6c3d3c4\nf4f6f3e6e7\n",
      "f5 d6 c3 d3 c4\n\nf4 f6 f3\ne6 e7",
  };
  for (const std::string& text : texts) {
    MoveListReading reading = readMoveListText(text);
    EXPECT_TRUE(reading.ok) << text << ": " << reading.error;
    EXPECT_EQ(reading.squares, expected) << text;
  }
  // Nothing but spaces is the game before its first move.
  for (const char* empty : {"", " \r\n", "1."}) {
    // A lone "1." passes too, so a number does not need a move behind it.
    MoveListReading reading = readMoveListText(empty);
    EXPECT_TRUE(reading.ok) << empty;
    EXPECT_TRUE(reading.squares.empty()) << empty;
  }
}

TEST(MoveListText, OtherTextsAreRefusedWithTheReason) {
  struct Case {
    std::string text;
    std::string reason;  // part of the error
  };
  // Moves and lines count from 1. A number may not come again once its pair is complete, hence "1.
  // f5 d6 1. c3" fails. The last text is all spaces, which would read as an empty game, so only
  // its length can refuse it.
  const std::vector<Case> cases = {
      {"f5 d6 c3 x", "unexpected \"x\" in line 1"},
      {"f5 d6\nc3 d3 hello", "unexpected \"hello\" in line 2"},
      {"Moves: f5d6", "unexpected \"Moves:\""},
      {"f5 f5", "move 2 (f5) is not legal in line 1"},
      {"f5 a1", "move 2 (a1) is not legal"},
      {"d6", "move 1 (d6) is not legal"},
      {"f5 i9", "unexpected \"i9\""},
      {"f5 d9", "unexpected \"d9\""},
      {"f5 pass d6", "a pass where a move was possible"},
      {"-- f5", "a pass where a move was possible"},
      {"1. f5 d6 1. c3", "move number 1 follows 1"},
      {"2. f5 1. d6", "move number 1 follows 2"},
      {"61. f5", "not a move number: \"61.\""},
      {"0. f5", "not a move number"},
      {"2024 f5", "not a move number: \"2024\""},
      {"1.5 f5", "not a move number"},
      {"f5 d6 \xC3\xA9", "a character that is not part of a move list"},
      {"f5\x01", "a character that is not part of a move list"},
      {"f5-d6", "unexpected \"-d6\""},
      {"passe", "unexpected \"passe\""},
      {std::string(kMoveListTextLimit + 1, ' '), "too long"},
  };
  for (const Case& c : cases) {
    MoveListReading reading = readMoveListText(c.text);
    EXPECT_FALSE(reading.ok) << c.text;
    // Matching a part lets a case leave out details such as the line number.
    EXPECT_NE(reading.error.find(c.reason), std::string::npos)
        << c.text << " gave: " << reading.error;
  }
}

TEST(MoveListText, PassesAreImplicitOrWrittenWhereForcedOnly) {
  const PlayedGame game = gameWithAPass();
  // The search below needs no bound, since gameWithAPass returns only games with a mark set.
  size_t at = 0;
  while (!game.passAfter[at]) ++at;
  std::string before, after;
  // Ends with the move that forces the pass, plus a space, so a pass word can be added directly.
  for (size_t i = 0; i <= at; ++i) before += squareName(game.squares[i]) + " ";
  for (size_t i = at + 1; i < game.squares.size(); ++i) after += squareName(game.squares[i]) + " ";

  for (const char* pass : {"", "pass ", "PA ", "pa ", "-- ", "Pass\n"}) {
    MoveListReading reading = readMoveListText(before + pass + after);
    EXPECT_TRUE(reading.ok) << "'" << pass << "': " << reading.error;
    EXPECT_EQ(reading.squares, game.squares) << "'" << pass << "'";
  }
  // Two passes in a row, or a pass one move early, are refused.
  EXPECT_FALSE(readMoveListText(before + "PA PA " + after).ok);
  if (at >= 1) {
    std::string early;
    for (size_t i = 0; i < at; ++i) early += squareName(game.squares[i]) + " ";
    // The pass now stands before move at, whose player clearly had a move: they play it next.
    early += "PA " + squareName(game.squares[at]) + " " + after;
    MoveListReading reading = readMoveListText(early);
    EXPECT_FALSE(reading.ok);
    EXPECT_NE(reading.error.find("a pass where a move was possible"), std::string::npos);
  }
}

TEST(MoveListText, EndOfTheGameEndsTheList) {
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    const std::vector<int> squares = randomGame(seed);
    const std::string text = movesText(squares);
    // Any empty square is not a legal move once the game is over, and a
    // game of 60 moves has none left: take a square played early instead.
    const std::string extra = squareName(squares.front());
    MoveListReading reading = readMoveListText(text + extra);
    EXPECT_FALSE(reading.ok) << seed;
    // The extra square is already taken, so it would be illegal anyway; the end of the game must
    // be the reason given. After 60 moves the message names move 61.
    const std::string expected = "move " + std::to_string(squares.size() + 1) + " (" + extra +
                                 ") comes after the end of the game";
    EXPECT_NE(reading.error.find(expected), std::string::npos) << reading.error;
    // A pass after the last move is refused too.
    EXPECT_FALSE(readMoveListText(text + " pass").ok) << seed;
  }
}

TEST(MoveListText, RandomGamesOfEveryLengthReadBackInEveryForm) {
  std::mt19937 rng(20260101);
  const std::vector<Form> forms = {Form::Compact,       Form::SpacedUpper,      Form::NumberedPairs,
                                   Form::NumberedLines, Form::CommasWithPasses, Form::GgfPasses};
  for (int length = 0; length <= 60; ++length) {
    for (int round = 0; round < 3; ++round) {
      std::vector<int> squares;
      // Games can end early, so new ones are drawn until one is long enough; for length 60 that
      // means a full board.
      do squares = randomGame(static_cast<uint32_t>(rng()));
      while (static_cast<int>(squares.size()) < length);
      // The start of a legal game is legal too. A cut right after a forcing move leaves a written
      // pass at the very end, which must be accepted because the game is not over.
      squares.resize(static_cast<size_t>(length));
      const PlayedGame game = played(squares);
      for (Form form : forms) {
        const std::string text = written(game, form);
        MoveListReading reading = readMoveListText(text);
        // Stops the test at the first failure, so a refused reading never reaches
        // moveListOfReading.
        ASSERT_TRUE(reading.ok) << text << ": " << reading.error;
        ASSERT_EQ(reading.squares, squares) << text;
        const MoveList moves = moveListOfReading(reading);
        // The list must stand at its last move, with nothing recorded beyond it.
        EXPECT_EQ(moves.current(), length);
        EXPECT_EQ(moves.recordedLength(), length);
        EXPECT_EQ(moveListText(moves), movesText(squares));
      }
    }
  }
}

}  // namespace
}  // namespace vantel
