// Transcript reader, check and writer: exact bytes of the written file, the
// three kinds of transcript with their thresholds, diagrams side by side,
// the a1-cell behaviour of written diagrams, and written -> read round trips
// of random and real games at every length.
#include "records/transcript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/board/board_text.h"
#include "records/wthor.h"
#include "tests/records/records_test_util.h"

namespace vantel {
namespace {

using testing_records::moveListOf;
using testing_records::moveNumberAt;
using testing_records::movesText;
using testing_records::randomGame;

std::vector<int> squaresOf(const MoveList& moves) { return recordedSquares(moves); }

TEST(TranscriptWriter, ExactBytesOfAShortGame) {
  MoveList moves = moveListOf({37, 43, 18, 19, 26});  // f5 d6 c3 d3 c4
  std::string empty = "   --  --  --  --  --  --  --  -- \n";
  std::string expected = "Vantel 3 Othello Transcript \n\n";
  expected += empty;
  expected += empty;
  expected += "   --  --  03  04  --  --  --  -- \n";
  expected += "   --  --  05  W   B   --  --  -- \n";
  expected += "   --  --  --  B   W   01  --  -- \n";
  expected += "   --  --  --  02  --  --  --  -- \n";
  expected += empty;
  expected += empty;
  expected += "\n\n Black: Ann 6\n White: Bob 3\n \nMoves : \nf5d6c3d3c4";
  EXPECT_EQ(transcriptFileText(moves, initialBoard(), "Ann", "Bob"), expected);
}

TEST(TranscriptWriter, EmptyListWritesTheStartDiagramAndNoMoves) {
  std::string text = transcriptFileText(MoveList{}, initialBoard(), "A", "B");
  EXPECT_NE(text.find("   --  --  --  W   B   --  --  -- \n"), std::string::npos);
  EXPECT_NE(text.find(" Black: A 2\n White: B 2\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 10), "\nMoves : \n");
  EXPECT_FALSE(findTranscriptInFileText(text).found());
}

TEST(TranscriptWriter, DiscCountsReplayFromTheStartBoard) {
  GameBoard start = initialBoard();
  start[0] = kBlack;  // an extra black disc on a1 that no move took
  std::string text = transcriptFileText(moveListOf({37}), start, "x", "y");
  EXPECT_NE(text.find(" Black: x 5\n White: y 1\n"), std::string::npos);
  EXPECT_NE(text.find("   --  --  --  --  --  --  --  -- \n"), std::string::npos);
}

// Whether row 1 of a written diagram is found at its first cell: the a1
// cell starts with '2'..'9' or '-', the b1 cell starts with a digit (so the
// cell distance is measured as 4), and at least 6 cells begin and 4 cells
// end with '1'..'9'.
bool rowOneFoundAtA1(const std::vector<int>& game) {
  auto cell = [&](int sq) -> std::string {
    int n = moveNumberAt(game, sq);
    if (n == 0) return "--";
    return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
  };
  std::string a1 = cell(0);
  if (!((a1[0] >= '2' && a1[0] <= '9') || a1[0] == '-')) return false;
  if (cell(1)[0] == '-') return false;
  int firsts = 0, seconds = 0;
  for (int c = 0; c < 8; ++c) {
    std::string s = cell(c);
    if (s[0] >= '1' && s[0] <= '9') ++firsts;
    if (s[1] >= '1' && s[1] <= '9') ++seconds;
  }
  return firsts >= 6 && seconds >= 4;
}

TEST(TranscriptRoundTrip, WrittenFinishedGamesReadBackAsDiagrams) {
  int matched = 0, earlyA1 = 0;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    std::vector<int> game = randomGame(seed);
    MoveList moves = moveListOf(game);
    std::string text = transcriptFileText(moves, initialBoard(), "Black Name", "White Name");
    TranscriptReading fromFile = findTranscriptInFileText(text);
    TranscriptReading fromText = findTranscriptInText(text, 1, 6);
    int a1 = moveNumberAt(game, 0);
    SCOPED_TRACE("seed " + std::to_string(seed) + " a1 move " + std::to_string(a1));
    if (rowOneFoundAtA1(game)) {
      ++matched;
      for (const TranscriptReading* r : {&fromFile, &fromText}) {
        EXPECT_EQ(r->kind, TranscriptKind::Diagram);
        EXPECT_EQ(squaresOf(r->moves), game);
        EXPECT_EQ(r->moves.current(), 0);
        EXPECT_TRUE(checkTranscript(r->moves));
      }
    }
    if (a1 >= 1 && a1 <= 19) {
      // The a1 cell starts with '0' or '1': the diagram is not read at its
      // first cell, so the game comes from the file's move line instead.
      ++earlyA1;
      EXPECT_FALSE(fromFile.kind == TranscriptKind::Diagram && squaresOf(fromFile.moves) == game);
      EXPECT_FALSE(fromText.kind == TranscriptKind::Diagram && squaresOf(fromText.moves) == game);
      EXPECT_EQ(squaresOf(fromFile.moves), game);
      EXPECT_EQ(squaresOf(fromText.moves), game);
    }
    testing_records::expectWellFormed(fromFile.moves);
    testing_records::expectWellFormed(fromText.moves);
  }
  // The random games must exercise both sides of the a1 rule.
  EXPECT_GT(matched, 50);
  EXPECT_GT(earlyA1, 0);
}

TEST(TranscriptRoundTrip, DiagramWithEmptyA1ReadsBack) {
  // Find a game that ends with a1 empty and the rest of row 1 well filled.
  for (uint32_t seed = 1; seed < 20000; ++seed) {
    std::vector<int> game = randomGame(seed);
    if (moveNumberAt(game, 0) != 0 || !rowOneFoundAtA1(game)) continue;
    std::string text = transcriptFileText(moveListOf(game), initialBoard(), "b", "w");
    ASSERT_NE(text.find("\n   --  "), std::string::npos);
    TranscriptReading r = findTranscriptInFileText(text);
    EXPECT_EQ(r.kind, TranscriptKind::Diagram);
    EXPECT_EQ(squaresOf(r.moves), game);
    EXPECT_TRUE(checkTranscript(r.moves));
    return;
  }
  GTEST_SKIP() << "no random game ended with a1 empty";
}

// Editors and mail programs change a text file's blanks and line ends; our
// own transcripts must survive that.
std::string withCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string trailingBlanksTrimmed(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i <= text.size()) {
    size_t end = text.find('\n', i);
    bool more = end != std::string::npos;
    std::string line = text.substr(i, (more ? end : text.size()) - i);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    if (!more) break;
    out += '\n';
    i = end + 1;
  }
  return out;
}

TEST(TranscriptRoundTrip, WrittenGamesOfEveryLengthReadBackToTheirMoves) {
  // Games cut after k moves for every k, several games each: the written
  // file must give exactly those moves to both readers, whatever the
  // diagram's first row holds, and the check must say whether the game is
  // complete.
  uint32_t seed = 1000;
  for (int k = 1; k <= 60; ++k) {
    for (int game = 0; game < 20; ++game) {
      std::vector<int> full;
      do full = randomGame(seed++);
      while (static_cast<int>(full.size()) < k);
      std::vector<int> moves(full.begin(), full.begin() + k);
      bool finished = static_cast<int>(full.size()) == k;
      std::string text = transcriptFileText(moveListOf(moves), initialBoard(), "Black", "White");
      SCOPED_TRACE("length " + std::to_string(k) + " seed " + std::to_string(seed - 1));
      for (const TranscriptReading& r :
           {findTranscriptInFileText(text), findTranscriptInText(text, 1, 6)}) {
        ASSERT_TRUE(r.found());
        ASSERT_EQ(squaresOf(r.moves), moves) << text;
        TranscriptCheck check = checkTranscriptDetailed(r.moves);
        EXPECT_EQ(check.correct, finished);
        EXPECT_EQ(check.movesPlayed, k);
        if (!finished) {
          EXPECT_TRUE(check.listEnded);  // incomplete, not erroneous
          EXPECT_EQ(check.firstError, k + 1);
        }
      }
    }
  }
}

TEST(TranscriptRoundTrip, TournamentGamesReadBackAtEveryLength) {
  // Real games (a WTHOR sample), written with their players' names and cut
  // after every move.
  WthorReading sample = readWthorFile(std::string(VANTEL_FIXTURES_DIR) + "/wthor/sample_2017.wtb");
  ASSERT_TRUE(sample.ok()) << sample.error;
  ASSERT_GT(sample.games.size(), 40u);
  for (const WthorGame& game : sample.games) {
    for (size_t k = 1; k <= game.moves.size(); ++k) {
      std::vector<int> moves(game.moves.begin(), game.moves.begin() + static_cast<long>(k));
      std::string text =
          transcriptFileText(moveListOf(moves), initialBoard(), game.blackName, game.whiteName);
      TranscriptReading r = findTranscriptInFileText(text);
      ASSERT_EQ(squaresOf(r.moves), moves) << game.blackName << " - " << game.whiteName << " " << k;
      EXPECT_EQ(checkTranscript(r.moves), k == game.moves.size());
    }
  }
}

TEST(TranscriptRoundTrip, OwnLayoutSurvivesChangedBlanksAndLineEnds) {
  std::vector<int> full = randomGame(77);
  for (int k : {1, 5, 16, 17, 33, 48, static_cast<int>(full.size())}) {
    std::vector<int> moves(full.begin(), full.begin() + k);
    std::string text = transcriptFileText(moveListOf(moves), initialBoard(), "", "W W");
    struct Variant {
      const char* name;
      std::string text;
    };
    for (const Variant& v :
         {Variant{"crlf", withCrLf(text)}, Variant{"trimmed", trailingBlanksTrimmed(text)},
          Variant{"final line end", text + "\n\n"},
          Variant{"trimmed crlf", withCrLf(trailingBlanksTrimmed(text)) + "\r\n"}}) {
      SCOPED_TRACE(std::string(v.name) + " length " + std::to_string(k));
      EXPECT_EQ(squaresOf(findTranscriptInFileText(v.text).moves), moves);
      EXPECT_EQ(squaresOf(findTranscriptInText(v.text, 1, 6).moves), moves);
    }
  }
}

TEST(TranscriptRoundTrip, OwnLayoutIsOnlyTakenWhenDiagramAndMovesAgree) {
  // A written file whose diagram and move line no longer agree (edited by
  // hand) is read by the general rules alone, as before.
  std::vector<int> moves = randomGame(5, 12);
  std::string text = transcriptFileText(moveListOf(moves), initialBoard(), "b", "w");
  ASSERT_EQ(squaresOf(findTranscriptInFileText(text).moves), moves);
  std::vector<int> other(moves.begin(), moves.end() - 1);
  std::string edited = text.substr(0, text.size() - 2);  // the last move taken off the line
  EXPECT_FALSE(findTranscriptInFileText(edited).found());
  TranscriptReading pasted = findTranscriptInText(edited, 1, 6);
  EXPECT_EQ(pasted.kind, TranscriptKind::ScatteredMoves);
  EXPECT_EQ(squaresOf(pasted.moves), other);
  // Without the title line the layout is not ours either.
  std::string untitled = text.substr(text.find('\n'));
  EXPECT_FALSE(findTranscriptInFileText(untitled).found());
  // A second transcript is never looked for in our own layout.
  EXPECT_FALSE(findTranscriptInText(text, 2, 10).found());
  // A game from a set-up board may put a move on a start square, which the
  // diagram can't show; the file still gives back the moves it was written
  // with, and the check (from the initial position) finds the error.
  std::string centre = transcriptFileText(moveListOf({27, 37}), initialBoard(), "b", "w");
  TranscriptReading r = findTranscriptInFileText(centre);
  EXPECT_EQ(r.kind, TranscriptKind::MoveLine);
  EXPECT_EQ(squaresOf(r.moves), (std::vector<int>{27, 37}));
  EXPECT_EQ(checkTranscriptDetailed(r.moves).firstError, 1);
}

// A game of exactly `n` moves that is still going on afterwards.
std::vector<int> openingOf(int n, uint32_t seed = 7) {
  for (;; ++seed) {
    std::vector<int> game = randomGame(seed);
    if (static_cast<int>(game.size()) > n) return std::vector<int>(game.begin(), game.begin() + n);
  }
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'h') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string spaced(const std::vector<int>& squares) {
  std::string s;
  for (int sq : squares) s += squareName(sq) + " ";
  return s;
}

TEST(TranscriptReader, MoveLineAndScatteredThresholds) {
  std::vector<int> m16 = openingOf(16), m17 = openingOf(17), m6 = openingOf(6), m7 = openingOf(7);
  struct Case {
    const char* name;
    std::string text;
    bool file;  // file rules, else clipboard rules with minimum 6
    TranscriptKind kind;
    std::vector<int> expected;
  };
  std::vector<Case> cases = {
      {"file 16 in a line", "Game: " + spaced(m16) + "\n", true, TranscriptKind::None, {}},
      {"file 17 in a line", "Game: " + spaced(m17) + "\n", true, TranscriptKind::MoveLine, m17},
      {"file 17 capitals", upper(spaced(m17)) + "\n", true, TranscriptKind::MoveLine, m17},
      {"file 17 packed", movesText(m17), true, TranscriptKind::MoveLine, m17},
      {"file 17 over lines", spaced(m6) + "\n" + spaced({m17.begin() + 6, m17.end()}), true,
       TranscriptKind::ScatteredMoves, m17},
      {"file 16 over lines",
       spaced(m6) + "\n" + spaced({m16.begin() + 6, m16.end()}),
       true,
       TranscriptKind::None,
       {}},
      {"text 16 in a line", spaced(m16), false, TranscriptKind::ScatteredMoves, m16},
      {"text 16 capitals", upper(spaced(m16)), false, TranscriptKind::None, {}},
      {"text 17 capitals", upper(spaced(m17)), false, TranscriptKind::MoveLine, m17},
      {"text 6 moves", spaced(m6), false, TranscriptKind::None, {}},
      {"text 7 over lines",
       spaced({m7.begin(), m7.begin() + 3}) + "\r\n" + spaced({m7.begin() + 3, m7.end()}) + "\r\n",
       false, TranscriptKind::ScatteredMoves, m7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TranscriptReading r =
        c.file ? findTranscriptInFileText(c.text) : findTranscriptInText(c.text, 1, 6);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(squaresOf(r.moves), c.expected);
  }
}

TEST(TranscriptReader, MovesStartAtTheFirstOpeningMove) {
  std::vector<int> game = openingOf(20);
  // a1 and b2 are pairs but not opening moves; they are dropped.
  std::string line = "a1 b2 " + movesText(game);
  EXPECT_EQ(squaresOf(findTranscriptInFileText(line).moves), game);
  // In scattered moves the pairs before the opening move go, across lines.
  std::string lines = "Played by h8 and a2\n" + spaced({game.begin(), game.begin() + 10}) + "\n" +
                      spaced({game.begin() + 10, game.end()});
  TranscriptReading r = findTranscriptInText(lines, 1, 6);
  EXPECT_EQ(r.kind, TranscriptKind::ScatteredMoves);
  EXPECT_EQ(squaresOf(r.moves), game);
}

TEST(TranscriptReader, ScatteredMovesIgnoreCapitals) {
  std::vector<int> game = openingOf(12);
  std::string text;
  for (size_t i = 0; i < game.size(); ++i) text += squareName(game[i]) + (i % 3 == 2 ? "\n" : " ");
  std::string withCapital = "F5 " + text;  // a capital pair is not taken
  EXPECT_EQ(squaresOf(findTranscriptInText(withCapital, 1, 6).moves), game);
}

TEST(TranscriptReader, OnlyTheFirstCountingMoveLineIsTaken) {
  std::vector<int> a = openingOf(18, 3), b = openingOf(25, 50);
  std::string text = "intro d3\n" + movesText(a) + "\n" + movesText(b) + "\n";
  TranscriptReading r = findTranscriptInFileText(text);
  EXPECT_EQ(r.kind, TranscriptKind::MoveLine);
  EXPECT_EQ(squaresOf(r.moves), a);
}

TEST(TranscriptReader, PairsBeyondSixtyAreDropped) {
  std::vector<int> game = randomGame(11);
  std::string line = movesText(game) + movesText(game) + "f5d6";  // far more than 60 pairs
  TranscriptReading r = findTranscriptInFileText(line);
  EXPECT_EQ(r.kind, TranscriptKind::MoveLine);
  EXPECT_EQ(r.moves.recordedLength(), 60);
}

// A diagram of two-character cells separated by `gap` spaces; `empty` for
// squares no move took, `centre` for the four start squares.
std::vector<std::string> diagramRows(const std::vector<int>& game, const std::string& empty,
                                     const std::string& centre, const std::string& gap) {
  std::vector<std::string> rows;
  for (int r = 0; r < 8; ++r) {
    std::string row;
    for (int c = 0; c < 8; ++c) {
      int sq = squareOf(c, r);
      int n = moveNumberAt(game, sq);
      if (sq == 27 || sq == 28 || sq == 35 || sq == 36)
        row += centre;
      else if (n == 0)
        row += empty;
      else
        row += std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
      row += gap;
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<int> gameWithRowOneReadable(uint32_t from) {
  for (uint32_t seed = from;; ++seed) {
    std::vector<int> game = randomGame(seed);
    if (rowOneFoundAtA1(game) && moveNumberAt(game, 0) != 0) return game;
  }
}

TEST(TranscriptReader, DiagramsSideBySideAreTranscriptsOneTwo) {
  std::vector<int> left = gameWithRowOneReadable(1);
  std::vector<int> right = gameWithRowOneReadable(500);
  ASSERT_NE(left, right);
  std::vector<std::string> a = diagramRows(left, "--", "  ", "  ");
  std::vector<std::string> b = diagramRows(right, "--", "  ", "  ");
  std::string text = "Two games\r\n\r\n";
  for (int r = 0; r < 8; ++r)
    text += "  " + a[static_cast<size_t>(r)] + "    " + b[static_cast<size_t>(r)] + "\r\n";
  text += "\r\nthe end\r\n";

  TranscriptReading one = findTranscriptInText(text, 1, 6);
  EXPECT_EQ(one.kind, TranscriptKind::Diagram);
  EXPECT_EQ(squaresOf(one.moves), left);
  TranscriptReading two = findTranscriptInText(text, 2, 10);
  EXPECT_EQ(two.kind, TranscriptKind::Diagram);
  EXPECT_EQ(squaresOf(two.moves), right);
  EXPECT_FALSE(findTranscriptInText(text, 3, 10).found());
  EXPECT_FALSE(findTranscriptInText(text, 0, 10).found());
}

TEST(TranscriptReader, DotsMarkEmptySquaresOnlyForTheClipboard) {
  // A diagram whose a1 is shown as "..": the clipboard reader starts the row
  // there, the file reader does not.
  std::vector<int> game;
  for (uint32_t seed = 1; game.empty(); ++seed) {
    std::vector<int> g = randomGame(seed);
    if (moveNumberAt(g, 0) < 20) continue;
    int firsts = 0, seconds = 0;  // row 1 without a1
    for (int c = 1; c < 8; ++c) {
      int n = moveNumberAt(g, c);
      if (n >= 10) ++firsts;
      if (n % 10 != 0) ++seconds;
    }
    if (firsts == 7 && seconds >= 4) game = g;
  }
  int a1 = moveNumberAt(game, 0);
  std::vector<int> withoutA1;
  for (int sq : game) {
    if (sq == 0) break;  // the move on a1 is missing, so the list ends before it
    withoutA1.push_back(sq);
  }
  std::vector<std::string> rows = diagramRows(game, "..", "..", " ");
  rows[0].replace(0, 2, "..");
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  TranscriptReading r = findTranscriptInText(text, 1, 6);
  EXPECT_EQ(r.kind, TranscriptKind::Diagram);
  EXPECT_EQ(squaresOf(r.moves), withoutA1) << "a1 was move " << a1;
  TranscriptReading f = findTranscriptInFileText(text);
  EXPECT_FALSE(f.kind == TranscriptKind::Diagram && squaresOf(f.moves) == withoutA1);
}

TEST(TranscriptReader, DiagramCellsAboveSixtyAndGaps) {
  std::vector<int> game = gameWithRowOneReadable(1);
  // Cells read 1..60 only: put 77 on an empty-looking square and drop move 30.
  std::vector<std::string> rows = diagramRows(game, "--", "  ", "  ");
  int sq30 = game[29];
  std::string& row = rows[static_cast<size_t>(sq30 / 8)];
  row.replace(static_cast<size_t>(4 * (sq30 % 8)), 2, "77");
  std::string text;
  for (const std::string& r : rows) text += "  " + r + "\n";
  TranscriptReading t = findTranscriptInFileText(text);
  ASSERT_EQ(t.kind, TranscriptKind::Diagram);
  EXPECT_EQ(squaresOf(t.moves), std::vector<int>(game.begin(), game.begin() + 29));
  EXPECT_FALSE(checkTranscript(t.moves));
}

TEST(TranscriptReader, IncompleteDiagramFallsBackToTheMoves) {
  std::vector<int> game = gameWithRowOneReadable(1);
  std::vector<std::string> rows = diagramRows(game, "--", "  ", "  ");
  std::string sevenRows;
  for (int r = 0; r < 7; ++r)
    sevenRows += "  " + rows[static_cast<size_t>(r)] + "\n";  // row 8 missing
  EXPECT_FALSE(findTranscriptInFileText(sevenRows).found());
  EXPECT_FALSE(findTranscriptInText(sevenRows, 1, 6).found());
  // The diagram ends with the text, so the move line before it is taken.
  std::string movesFirst = movesText(game) + "\n\n" + sevenRows;
  for (const TranscriptReading& r :
       {findTranscriptInFileText(movesFirst), findTranscriptInText(movesFirst, 1, 6)}) {
    EXPECT_EQ(r.kind, TranscriptKind::MoveLine);
    EXPECT_EQ(squaresOf(r.moves), game);
  }
  // A long enough line after the seventh row is read as the eighth, whatever
  // it holds: the diagram is found, with other moves.
  TranscriptReading after = findTranscriptInFileText(sevenRows + "\n" + movesText(game));
  EXPECT_EQ(after.kind, TranscriptKind::Diagram);
  EXPECT_NE(squaresOf(after.moves), game);
}

TEST(TranscriptReader, ClipboardTextBeyondTwentyThousandCharactersIsNotRead) {
  std::vector<int> game = openingOf(20);
  std::string padding(kTranscriptTextLimit - 10, 'z');
  EXPECT_FALSE(findTranscriptInText(padding + "\n" + movesText(game), 1, 6).found());
  std::string shorter(kTranscriptTextLimit - 100, 'z');
  EXPECT_TRUE(findTranscriptInText(shorter + "\n" + movesText(game), 1, 6).found());
}

TEST(TranscriptReader, LongLinesAreCutIntoPieces) {
  // 1000 characters of padding fill one file line; the moves that follow on
  // the same text line are read as the next line and still count as a line.
  std::vector<int> game = openingOf(30);
  std::string text = std::string(kTranscriptFileLineLength, 'x') + movesText(game);
  TranscriptReading r = findTranscriptInFileText(text);
  EXPECT_EQ(r.kind, TranscriptKind::MoveLine);
  EXPECT_EQ(squaresOf(r.moves), game);
}

TEST(TranscriptCheck, CompleteIncompleteAndErroneousGames) {
  std::vector<int> full = randomGame(21);
  TranscriptCheck ok = checkTranscriptDetailed(moveListOf(full));
  EXPECT_TRUE(ok.correct);
  EXPECT_EQ(ok.movesPlayed, static_cast<int>(full.size()));
  EXPECT_EQ(ok.discs.white + ok.discs.black, 4 + static_cast<int>(full.size()));

  std::vector<int> part(full.begin(), full.begin() + 30);
  TranscriptCheck incomplete = checkTranscriptDetailed(moveListOf(part));
  EXPECT_FALSE(incomplete.correct);
  EXPECT_TRUE(incomplete.listEnded);
  EXPECT_EQ(incomplete.firstError, 31);
  EXPECT_EQ(incomplete.movesPlayed, 30);

  // An occupied square as move 5: the error is noted and the same side goes
  // on with the following moves.
  std::vector<int> bad(full.begin(), full.begin() + 20);
  bad.insert(bad.begin() + 4, 27);
  TranscriptCheck erroneous = checkTranscriptDetailed(moveListOf(bad));
  EXPECT_FALSE(erroneous.correct);
  EXPECT_FALSE(erroneous.listEnded);
  EXPECT_EQ(erroneous.firstError, 5);
  EXPECT_EQ(erroneous.movesPlayed, 20);

  // A malformed pair counts as a bad entry as well.
  MoveList malformed = moveListOf(part);
  malformed.setMove(3, 'z', '9');
  EXPECT_EQ(checkTranscriptDetailed(malformed).firstError, 3);

  EXPECT_FALSE(checkTranscript(MoveList{}));
}

TEST(TranscriptCheck, SurplusMovesAfterTheEndAreAccepted) {
  // A game that ends after nine moves with neither side able to move.
  std::vector<int> game = *parseMoveString("d3c3b3d2e1d6d7e3f4");
  GameBoard board = initialBoard();
  for (int sq : game) ASSERT_EQ(applyMove(sq % 8, sq / 8, board, nullptr), 1);
  ASSERT_EQ(countLegalMoves(board, kWhite) + countLegalMoves(board, kBlack), 0);

  EXPECT_TRUE(checkTranscript(moveListOf(game)));
  std::vector<int> longer = game;
  longer.push_back(squareOf(7, 7));  // anything after the end is never taken
  longer.push_back(squareOf(0, 0));
  EXPECT_TRUE(checkTranscript(moveListOf(longer)));
  std::vector<int> shorter(game.begin(), game.end() - 1);
  EXPECT_FALSE(checkTranscript(moveListOf(shorter)));
}

TEST(TranscriptFile, ReadAndWriteThroughFiles) {
  testing_records::ScratchDir dir("transcript_file");
  std::vector<int> game = gameWithRowOneReadable(1);
  std::string path = dir.file("game.txt");
  // Written with CR LF line ends, as a text-mode file elsewhere would be.
  std::string text = transcriptFileText(moveListOf(game), initialBoard(), "b", "w");
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  testing_records::writeBytes(path, crlf);
  GameBoard start = initialBoard();
  start[0] = kWhite;
  start[64] = kWhite;
  MoveList moves = moveListOf({37, 43}, 2);
  TranscriptResult r = readTranscriptFile(path, start, moves);
  EXPECT_TRUE(r.opened);
  EXPECT_TRUE(r.found);
  EXPECT_TRUE(r.correct);
  EXPECT_EQ(r.kind, TranscriptKind::Diagram);
  EXPECT_EQ(start, initialBoard());
  EXPECT_EQ(moves.current(), 0);
  EXPECT_EQ(squaresOf(moves), game);

  MoveList before = moves;
  TranscriptResult missing = readTranscriptFile(dir.file("none.txt"), start, moves);
  EXPECT_FALSE(missing.opened);
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(moves, before);
}

}  // namespace
}  // namespace vantel
