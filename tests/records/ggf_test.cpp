// GGF games: writer and reader agree on random games (with passes, set-up
// boards and annotations), the reader takes the variants other writers use,
// damaged texts give one message instead of a game, and read game by game a
// damaged game is left out while the others are kept.
#include "records/ggf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "records/record_common.h"
#include "records_test_util.h"

namespace vantel {
namespace {

using testing_records::ScratchDir;

std::vector<int> legalSquares(const GameBoard& board) {
  std::vector<int> legal;
  for (int sq = 0; sq < 64; ++sq)
    if (isLegalMove(sq % 8, sq / 8, board, board.sideToMove())) legal.push_back(sq);
  return legal;
}

// Random legal play from `start` with explicit passes, until `discMoves`
// disc moves were played or the game ended.
std::vector<GgfMove> randomPlay(std::mt19937& rng, GameBoard board, int discMoves, bool annotate) {
  std::vector<GgfMove> moves;
  int played = 0;
  while (played < discMoves && !isGameOver(board)) {
    GgfMove m;
    m.side = board.sideToMove();
    std::vector<int> legal = legalSquares(board);
    if (!legal.empty()) {
      m.square = legal[rng() % legal.size()];
      ++played;
    }
    if (annotate && rng() % 2 == 0) {
      m.hasEval = true;
      m.eval = static_cast<int>(rng() % 12801) / 100.0 - 64.0;
    }
    if (annotate && rng() % 3 == 0) {
      m.hasTime = true;
      m.time = static_cast<int>(rng() % 100000) / 1000.0;
    }
    EXPECT_TRUE(playGgfMove(board, m));
    moves.push_back(m);
  }
  return moves;
}

int discMoveCount(const std::vector<GgfMove>& moves) {
  int n = 0;
  for (const GgfMove& m : moves) n += m.isPass() ? 0 : 1;
  return n;
}

// A random set-up board: random discs on the squares, some left empty.
// Sparse boards make positions where one side has no move common.
GameBoard randomSetupBoard(std::mt19937& rng) {
  GameBoard b{};
  const unsigned fill = 2 + rng() % 8;  // in tenths of the board
  for (int sq = 0; sq < 64; ++sq) {
    unsigned r = rng() % 20;
    b[sq] = static_cast<uint8_t>(r < fill ? kBlack : r < 2 * fill ? kWhite : kEmpty);
  }
  b[64] = static_cast<uint8_t>(rng() % 2 ? kBlack : kWhite);
  return b;
}

GgfGame namedGame(std::vector<GgfMove> moves, GameBoard start = initialBoard()) {
  GgfGame g;
  g.start = start;
  g.moves = std::move(moves);
  g.blackName = "Black ] player \\ one";
  g.whiteName = "white";
  g.date = "2026-12-16 22:00:00 GMT";
  g.place = "Vantel";
  g.result = ggfResultText(ggfFinalBoard(g));
  g.timeControl = "15:00";
  return g;
}

TEST(Ggf, RandomGamesOfEveryLengthReadBackUnchanged) {
  std::mt19937 rng(1717);
  std::vector<GgfGame> all;
  for (int length = 1; length <= 60; ++length) {
    // Random games may end before `length`; try seeds until one gets there.
    std::vector<GgfMove> moves;
    for (int attempt = 0; attempt < 200 && discMoveCount(moves) != length; ++attempt)
      moves = randomPlay(rng, initialBoard(), length, true);
    ASSERT_EQ(discMoveCount(moves), length);
    GgfGame game = namedGame(moves);
    GgfReading read = readGgfText(ggfGameText(game));
    ASSERT_TRUE(read.ok()) << read.error << "\n" << ggfGameText(game);
    ASSERT_EQ(read.games.size(), 1u);
    EXPECT_EQ(read.games[0], game) << ggfGameText(game);
    all.push_back(game);
  }
  // All of them in one file, one game per line.
  GgfReading read = readGgfText(ggfFileText(all));
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.games, all);
}

TEST(Ggf, SetUpBoardsAndPassesReadBackUnchanged) {
  std::mt19937 rng(99);
  int openingPasses = 0;
  int passes = 0;
  // Black can't move on the first board: a1 white, b1 and a2 black.
  GameBoard passFirst{};
  passFirst[0] = kWhite;
  passFirst[1] = kBlack;
  passFirst[8] = kBlack;
  passFirst[64] = kBlack;
  for (int i = 0; i < 150; ++i) {
    GameBoard start = i == 0 ? passFirst : randomSetupBoard(rng);
    GgfGame game = namedGame(randomPlay(rng, start, 60, i % 2 == 0), start);
    if (!game.moves.empty() && game.moves[0].isPass()) ++openingPasses;
    for (const GgfMove& m : game.moves) passes += m.isPass() ? 1 : 0;
    GgfReading read = readGgfText(ggfGameText(game));
    ASSERT_TRUE(read.ok()) << read.error << "\n" << ggfGameText(game);
    EXPECT_EQ(read.games[0], game);
    EXPECT_FALSE(read.games[0].startsFromStandardBoard());

    // The program's form (start board and disc moves) gives the same game back.
    GgfRecordGame record = ggfToRecord(game);
    int taken = -1;
    GgfGame again = ggfFromRecord(record.start, record.moves, &taken);
    EXPECT_EQ(taken, discMoveCount(game.moves));
    EXPECT_EQ(ggfFinalBoard(again), ggfFinalBoard(game));
    std::vector<int> a, b;
    for (const GgfMove& m : game.moves)
      if (!m.isPass()) a.push_back(m.square);
    for (const GgfMove& m : again.moves)
      if (!m.isPass()) b.push_back(m.square);
    EXPECT_EQ(a, b);
    // Replaying the record by the program's own rules reaches the same board.
    GameBoard replayed = replayRecordedMoves(record.start, record.moves);
    for (int sq = 0; sq < 64; ++sq) ASSERT_EQ(replayed[sq], ggfFinalBoard(game)[sq]) << i;
  }
  EXPECT_GT(openingPasses, 0) << "no set-up board opened with a pass";
  EXPECT_GT(passes, openingPasses) << "no pass inside a game";
}

TEST(Ggf, ReadsTheVariantsOfOtherWriters) {
  const std::string standard = "---------------------------O*------*O---------------------------";
  std::string dotted = standard;
  for (char& ch : dotted) ch = ch == '-' ? '.' : ch == '*' ? 'X' : ch;
  struct Case {
    const char* what;
    std::string text;
    std::string moves;  // disc moves expected
  };
  const Case cases[] = {
      {"capital moves, server header",
       "1 (;GM[Othello]PC[NBoard]DT[2014-02-21]PB[a]PW[b]RE[?]TI[15:00]TY[8]BO[8 " + standard +
           " *]B[F5]W[F6]B[D3]W[C5];)",
       "f5f6d3c5"},
      {"board rows apart, lower case squares, tags in any order",
       "(;B[f5]W[d6//1.2]BO[8 -------- -------- -------- ---o*--- ---*o--- -------- -------- "
       "-------- *]"
       "XX[unknown \\] tag]GM[othello];)",
       "f5d6"},
      {"x for black, dots for empty", "(;BO[8 " + dotted + " X]B[f5];)", "f5"},
      {"whitespace between tags and before the end",
       "(;\n  GM[Othello]\n  BO[8 " + standard + " *]\n  B[f5/0.5/3] ;\n)", "f5"},
  };
  for (const Case& c : cases) {
    GgfReading read = readGgfText(c.text);
    ASSERT_TRUE(read.ok()) << c.what << ": " << read.error;
    ASSERT_EQ(read.games.size(), 1u) << c.what;
    EXPECT_EQ(moveListText(ggfToRecord(read.games[0]).moves), c.moves) << c.what;
    EXPECT_TRUE(read.games[0].startsFromStandardBoard()) << c.what;
  }
  // A set-up board where White must pass; the writer left the pass out.
  //   a1 black, b1 white: Black plays c1 and then White has no move.
  std::string board(64, '-');
  board[0] = '*';
  board[1] = 'O';
  board[8] = 'O';
  std::string text = "(;BO[8 " + board + " *]B[c1]B[a3];)";
  GgfReading read = readGgfText(text);
  ASSERT_TRUE(read.ok()) << read.error;
  ASSERT_EQ(read.games[0].moves.size(), 3u);
  EXPECT_TRUE(read.games[0].moves[1].isPass());
  EXPECT_EQ(read.games[0].moves[1].side, kWhite);
}

TEST(Ggf, DamagedTextsGiveOneMessageAndNoGame) {
  const std::string standard = "---------------------------O*------*O---------------------------";
  std::string manyTags;
  while (manyTags.size() <= kGgfGameLimit) manyTags += "C[x]";
  const std::string good = "(;GM[Othello]BO[8 " + standard + " *]B[f5]W[d6];)";
  struct Case {
    std::string text;
    std::string message;  // part of the message
  };
  const Case cases[] = {
      {"", "no GGF game found"},
      {"just some words", "no GGF game found"},
      {good.substr(0, good.size() - 2), "not closed"},
      {"(;GM[Othello]BO[8 " + standard, "not closed"},
      {"(;GM[Othello]B[f5", "not closed"},
      {"(;GM[Chess];)", "not Othello"},
      {"(;BO[10 " + standard + " *];)", "board size 10"},
      {"(;BO[8 " + standard.substr(0, 60) + " *];)", "squares instead of 64"},
      {"(;BO[8 " + standard + "];)", "no side to move"},
      {"(;BO[8 " + standard + " Q];)", "bad side"},
      {"(;BO[8 " + standard.substr(0, 63) + "Z *];)", "bad square"},
      {"(;BO[8 " + standard + " * extra];)", "extra text"},
      {"(;BO[8 " + standard + " *]BO[8 " + standard + " *];)", "two board tags"},
      {"(;B[f5]W[z9];)", "is not a move"},
      {"(;B[f5/abc];)", "bad evaluation"},
      {"(;B[f5/1/-2];)", "bad time"},
      {"(;B[f5/1/2/3];)", "too many '/'"},
      {"(;B[a1];)", "a1 is not a legal move for Black"},
      {"(;W[f5];)", "it is Black's turn"},
      {"(;B[PA];)", "passes but has a move"},
      {"(;B[f5]B[f4];)", "it is White's turn"},
      {"(;GM Othello;)", "has no value"},
      {"(;gm[Othello];)", "where a tag should be"},
      {"(;GM[Othello];B[f5];)", "';' inside the game"},
      {"(;PB[" + std::string(kGgfValueLimit + 1, 'x') + "];)", "too long"},
      {"(;C[" + std::string(kGgfGameLimit + 10, 'x') + "];)", "too long"},
      {"(;" + manyTags + ";)", "longer than any real game"},
      {good + "\n" + "(;B[e6]W[f4]B[e3]W[f6]B[a1];)", "GGF game 2: move 5"},
  };
  for (const Case& c : cases) {
    GgfReading read = readGgfText(c.text);
    EXPECT_FALSE(read.ok()) << c.text.substr(0, 80);
    EXPECT_TRUE(read.games.empty()) << c.text.substr(0, 80);
    EXPECT_NE(read.error.find(c.message), std::string::npos)
        << "for " << c.text.substr(0, 80) << "\n got: " << read.error;
    EXPECT_EQ(read.error.find('\n'), std::string::npos) << read.error;
  }
  // A game after the end: the full random game plus one more move.
  std::mt19937 rng(5);
  std::vector<GgfMove> moves = randomPlay(rng, initialBoard(), 60, false);
  ASSERT_TRUE(isGameOver(ggfFinalBoard(namedGame(moves))));
  std::string text = ggfGameText(namedGame(moves));
  text.insert(text.size() - 2, moves.back().side == kBlack ? "W[a1]" : "B[a1]");
  GgfReading read = readGgfText(text);
  EXPECT_NE(read.error.find("after the end of the game"), std::string::npos) << read.error;
}

// A text of games read game by game: a damaged game is left out with its
// number and what was wrong, the games around it are kept with their numbers
// in the text, and the all-or-nothing reader still refuses the whole text
// with the same message.
TEST(Ggf, GameByGameReadingLeavesOutOnlyTheDamagedGames) {
  std::mt19937 rng(31);
  std::vector<GgfGame> good;
  for (int i = 0; i < 3; ++i) good.push_back(namedGame(randomPlay(rng, initialBoard(), 60, true)));
  const std::string standard = "---------------------------O*------*O---------------------------";
  struct Case {
    std::string damaged;  // the third game of four
    std::string message;  // the report on it
  };
  const Case cases[] = {
      {"(;GM[Othello]BO[8 " + standard + " *]B[f5]W[d6]B[a1];)",
       "GGF game 3: move 3 (B[a1]): a1 is not a legal move for Black"},
      {"(;GM[Othello]B[z9]W[d6];)", "GGF game 3: B[z9]: 'z9' is not a move"},
      {"(;GM[Chess]B[e4];)", "GGF game 3: the game GM[Chess] is not Othello"},
      {"(;PB[" + std::string(kGgfValueLimit + 1, 'x') + "]B[f5];)",
       "GGF game 3: the value of tag PB is too long"},
      {"(;GM[Othello];B[f5];)", "GGF game 3: ';' inside the game"},
      {"(;GM[Othello] b[f5];)", "GGF game 3: unexpected 'b' where a tag should be"},
      {"(;GM[Othello]B[f5]", "GGF game 3: the game is not closed"},
  };
  for (const Case& c : cases) {
    const std::string text = ggfGameText(good[0]) + "\n" + ggfGameText(good[1]) + "\n" + c.damaged +
                             "\n" + ggfGameText(good[2]) + "\n";
    SCOPED_TRACE(c.message);
    GgfGameList list = readGgfGames(text);
    EXPECT_FALSE(list.ok());
    EXPECT_EQ(list.games, good);
    EXPECT_EQ(list.numbers, (std::vector<size_t>{1, 2, 4}));
    ASSERT_EQ(list.damagedGames.size(), 1u);
    EXPECT_EQ(list.damagedGames[0].rfind(c.message, 0), 0u) << list.damagedGames[0];
    EXPECT_EQ(list.error, "");
    GgfReading whole = readGgfText(text);
    EXPECT_TRUE(whole.games.empty());
    EXPECT_EQ(whole.error, list.damagedGames[0]);
  }

  // Several damaged games, the last one cut short: each is reported by its
  // number, in order, and the good ones between them are kept.
  const std::string last = ggfGameText(good[2]);
  const std::string text = "(;B[a1];)" + ggfGameText(good[0]) + "(;W[f5];)\n" +
                           ggfGameText(good[1]) + last.substr(0, last.size() / 2);
  GgfGameList list = readGgfGames(text);
  EXPECT_EQ(list.games, (std::vector<GgfGame>{good[0], good[1]}));
  EXPECT_EQ(list.numbers, (std::vector<size_t>{2, 4}));
  ASSERT_EQ(list.damagedGames.size(), 3u);
  EXPECT_EQ(list.damagedGames[0], "GGF game 1: move 1 (B[a1]): a1 is not a legal move for Black");
  EXPECT_EQ(list.damagedGames[1], "GGF game 3: move 1 (W[f5]): it is Black's turn");
  EXPECT_EQ(list.damagedGames[2].rfind("GGF game 5: the game is not closed", 0), 0u);

  // Beyond the limit of games: those before it are kept, the excess reported.
  list = readGgfGames(ggfFileText(good), 2);
  EXPECT_EQ(list.games, (std::vector<GgfGame>{good[0], good[1]}));
  EXPECT_TRUE(list.damagedGames.empty());
  EXPECT_NE(list.error.find("more than 2 games"), std::string::npos) << list.error;
  // A text with no game at all is a fault of the text, not of a game.
  list = readGgfGames("no games here");
  EXPECT_TRUE(list.games.empty() && list.damagedGames.empty());
  EXPECT_EQ(list.error, "no GGF game found");
}

TEST(Ggf, EveryTruncationOfAGameIsRefused) {
  std::mt19937 rng(7);
  GgfGame game = namedGame(randomPlay(rng, initialBoard(), 60, true));
  std::string text = ggfGameText(game);
  for (size_t n = 0; n < text.size(); ++n) {
    GgfReading read = readGgfText(std::string_view(text).substr(0, n));
    ASSERT_FALSE(read.ok()) << n;
    ASSERT_TRUE(read.games.empty());
  }
  EXPECT_TRUE(readGgfText(text).ok());
}

// Random damage to a text of games: the reader either refuses it or returns
// legal games that its own writer reproduces exactly; read game by game, the
// games it keeps are legal and reproduced too.
TEST(Ggf, DamagedTextsNeverGiveIllegalGames) {
  std::mt19937 rng(2024);
  std::vector<GgfGame> games;
  for (int i = 0; i < 3; ++i) games.push_back(namedGame(randomPlay(rng, initialBoard(), 60, true)));
  GameBoard setup = randomSetupBoard(rng);
  games.push_back(namedGame(randomPlay(rng, setup, 60, true), setup));
  const std::string text = ggfFileText(games);
  const std::string alphabet = "()[];\\/ *O-BWPAabcdefgh12345678.+0\n";
  int accepted = 0;
  int keptFromDamaged = 0;  // good games kept from texts with a damaged game
  for (int round = 0; round < 800; ++round) {
    std::string damaged = text;
    for (unsigned edits = 1 + rng() % 4; edits > 0; --edits) {
      size_t at = rng() % damaged.size();
      char c = alphabet[rng() % alphabet.size()];
      switch (rng() % 3) {
        case 0:
          damaged[at] = c;
          break;
        case 1:
          damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), c);
          break;
        default:
          damaged.erase(at, 1 + rng() % 8);
          break;
      }
      if (damaged.empty()) damaged = "(";
    }
    // Game by game: what is kept is legal and written back unchanged, in
    // the order of the text; the all-or-nothing reader agrees with it.
    GgfGameList list = readGgfGames(damaged);
    ASSERT_EQ(list.numbers.size(), list.games.size());
    for (size_t i = 0; i < list.games.size(); ++i) {
      if (i > 0) {
        ASSERT_LT(list.numbers[i - 1], list.numbers[i]);
      }
      GameBoard board = list.games[i].start;
      for (const GgfMove& m : list.games[i].moves) ASSERT_TRUE(playGgfMove(board, m)) << damaged;
    }
    if (!list.games.empty()) {
      EXPECT_EQ(readGgfText(ggfFileText(list.games)).games, list.games);
    }
    keptFromDamaged += list.ok() ? 0 : static_cast<int>(list.games.size());
    GgfReading read = readGgfText(damaged);
    ASSERT_EQ(read.ok(), list.ok()) << damaged;
    if (!read.ok()) {
      ASSERT_TRUE(read.games.empty());
      continue;
    }
    EXPECT_EQ(read.games, list.games);
    ++accepted;
    for (const GgfGame& g : read.games) {
      GameBoard board = g.start;
      for (const GgfMove& m : g.moves) ASSERT_TRUE(playGgfMove(board, m)) << damaged;
    }
    GgfReading again = readGgfText(ggfFileText(read.games));
    ASSERT_TRUE(again.ok()) << again.error << "\n" << ggfFileText(read.games);
    ASSERT_EQ(ggfFileText(again.games), ggfFileText(read.games)) << damaged;
    EXPECT_EQ(again.games, read.games);
  }
  EXPECT_GT(accepted, 0) << "every damaged text was refused: the check lost its point";
  EXPECT_GT(keptFromDamaged, 0) << "no game was kept beside a damaged one";
}

TEST(Ggf, GameCountAndFileSizeAreBounded) {
  std::string one = "(;GM[Othello];)";
  std::string many;
  for (int i = 0; i < 11; ++i) many += one;
  EXPECT_TRUE(readGgfText(many, 11).ok());
  GgfReading read = readGgfText(many, 10);
  EXPECT_NE(read.error.find("more than 10 games"), std::string::npos) << read.error;

  ScratchDir dir("ggf_bounds");
  // A sparse file: one byte over the limit costs no disk.
  std::ofstream(dir.file("big.ggf"), std::ios::binary) << "(;GM[Othello];)";
  std::filesystem::resize_file(dir.file("big.ggf"), kGgfFileLimit + 1);
  read = readGgfFile(dir.file("big.ggf"));
  EXPECT_NE(read.error.find("larger than"), std::string::npos) << read.error;
  read = readGgfFile(dir.file("missing.ggf"));
  EXPECT_NE(read.error.find("cannot open"), std::string::npos) << read.error;
}

TEST(Ggf, MovesAndResultsAsText) {
  struct Case {
    const char* text;
    int square;
    bool hasEval;
    double eval;
    bool hasTime;
    double time;
  };
  const Case cases[] = {
      {"f5", squareOf(5, 4), false, 0, false, 0},
      {"F5", squareOf(5, 4), false, 0, false, 0},
      {"pa", kGgfPass, false, 0, false, 0},
      {"PASS", kGgfPass, false, 0, false, 0},
      {"d6/-1.50/2.1", squareOf(3, 5), true, -1.5, true, 2.1},
      {"d6//2.1", squareOf(3, 5), false, 0, true, 2.1},
      {"a1/+3", 0, true, 3, false, 0},
  };
  for (const Case& c : cases) {
    auto m = parseGgfMove(c.text);
    ASSERT_TRUE(m) << c.text;
    EXPECT_EQ(m->square, c.square) << c.text;
    EXPECT_EQ(m->hasEval, c.hasEval) << c.text;
    EXPECT_EQ(m->hasTime, c.hasTime) << c.text;
    EXPECT_DOUBLE_EQ(m->eval, c.eval) << c.text;
    EXPECT_DOUBLE_EQ(m->time, c.time) << c.text;
    EXPECT_EQ(parseGgfMove(ggfMoveText(*m)), m) << c.text;
  }
  for (const char* bad : {"", "i1", "f9", "f", "f5x", "p", "f5/1e5", "f5/./1", "f5/1/x"})
    EXPECT_FALSE(parseGgfMove(bad)) << bad;

  // Results: Black's margin with the empty squares going to the winner.
  // Discs far apart: nobody can move.
  GameBoard board{};
  board[0] = kBlack;
  board[63] = kBlack;
  board[56] = kWhite;
  board[64] = kBlack;
  EXPECT_EQ(ggfResultText(board), "+62.00");
  board[0] = kWhite;
  board[63] = kWhite;
  board[56] = kBlack;
  EXPECT_EQ(ggfResultText(board), "-62.00");
  board[63] = kEmpty;
  board[0] = kBlack;
  board[7] = kWhite;
  board[56] = kEmpty;
  EXPECT_EQ(ggfResultText(board), "0.00");
  EXPECT_EQ(ggfResultText(initialBoard()), "?");
}

TEST(Ggf, RecordedGamesWithBadMovesKeepTheirLegalStart) {
  std::vector<int> squares = testing_records::randomGame(3, 20);
  squares.insert(squares.begin() + 10, 0);  // a1 is never legal this early
  int taken = -1;
  GgfGame game = ggfFromRecord(initialBoard(), testing_records::moveListOf(squares), &taken);
  EXPECT_EQ(taken, 10);
  EXPECT_EQ(game.moves.size(), 10u);
  EXPECT_EQ(game.result, "?");
}

TEST(Ggf, RecognisesGgfText) {
  EXPECT_TRUE(looksLikeGgf("junk (;GM[Othello];)"));
  EXPECT_TRUE(looksLikeGgf("(; BO[8"));
  EXPECT_FALSE(looksLikeGgf("f5d6c3d3c4f4f6f3e6e7"));
  EXPECT_FALSE(looksLikeGgf("smiley (; and more"));
  EXPECT_FALSE(looksLikeGgf(""));
}

}  // namespace
}  // namespace vantel
