// vantel-cli nboard: a scripted session checked move by move on the test's
// own board (set game with a set-up board, go, hint, move, ping ordering, a
// forced pass, malformed lines) and whole games played through the protocol
// with the engine talking to the test over two pipes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/board/board_text.h"
#include "engine/board/game_board.h"
#include "records/ggf.h"
#include "tests/search/cli_run.h"
#include "tests/search/search_test_support.h"

namespace {

using namespace vantel;
using vantel::test::kCli;
const std::string kData = VANTEL_DATA_DIR;
const std::string kEngineArgs =
    "--level 51 --eval classic --weights " + kData + "/Pattern.pwa --book " + kData + "/bookn3.vtl";

// The engine as a child process: lines go to its stdin, its stdout is read
// line by line (stderr is dropped).
class NboardProcess {
 public:
  explicit NboardProcess(const std::string& arguments) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      FILE* devnull = std::fopen("/dev/null", "w");
      if (devnull) dup2(fileno(devnull), 2);
      close(toChild[1]);
      close(fromChild[0]);
      std::string command = "exec " + kCli + " nboard " + arguments;
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in_ = fdopen(toChild[1], "w");
    out_ = fdopen(fromChild[0], "r");
  }
  ~NboardProcess() {
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
    if (pid_ > 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  bool ok() const { return in_ && out_ && pid_ > 0; }

  void send(const std::string& line) {
    std::fputs((line + "\n").c_str(), in_);
    std::fflush(in_);
  }
  // The next line of output, without its line end; "<eof>" at the end.
  std::string next() {
    std::string line;
    int c;
    while ((c = std::fgetc(out_)) != EOF && c != '\n') line += static_cast<char>(c);
    if (c == EOF && line.empty()) return "<eof>";
    lines_.push_back(line);
    return line;
  }
  // Lines up to and including the first that starts with `prefix`.
  std::vector<std::string> until(const std::string& prefix) {
    std::vector<std::string> got;
    for (;;) {
      std::string line = next();
      got.push_back(line);
      if (line.rfind(prefix, 0) == 0 || line == "<eof>") return got;
    }
  }
  // Closes the engine's input and returns its exit code.
  int finish() {
    std::fclose(in_);
    in_ = nullptr;
    while (next() != "<eof>") {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::vector<std::string>& allLines() const { return lines_; }

 private:
  pid_t pid_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  std::vector<std::string> lines_;
};

// The square of "=== f5/-1.00/0.2" or "search f5 ..."; -1 for a pass, -2 if malformed.
int moveOf(const std::string& text) {
  std::string m = text.substr(0, text.find_first_of("/ "));
  if (m == "PA" || m == "pa") return -1;
  int sq = parseSquare(m);
  return sq < 0 ? -2 : sq;
}

bool legalOn(const GameBoard& board, int sq) {
  return sq >= 0 && isLegalMove(sq % 8, sq / 8, board, board.sideToMove());
}

// Lines an NBoard engine may print.
bool isProtocolLine(const std::string& line) {
  for (const char* p :
       {"set myname ", "pong ", "status", "nodestats ", "=== ", "search ", "book ", "learned"})
    if (line.rfind(p, 0) == 0) return true;
  return false;
}

class NboardCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kCli)) GTEST_SKIP() << "vantel-cli not built";
    // An engine that died must fail the test, not kill it on the next write.
    signal(SIGPIPE, SIG_IGN);
  }
};

TEST_F(NboardCommand, ScriptedSessionFollowsTheBoard) {
  NboardProcess engine(kEngineArgs);
  ASSERT_TRUE(engine.ok());
  engine.send("nboard 2");
  engine.send("set depth 2");
  EXPECT_EQ(engine.next(), "set myname Vantel2");

  // A game from the standard start; the engine's board is the test's board.
  const std::string ggf =
      "(;GM[Othello]PC[NBoard]PB[a]PW[b]RE[?]TI[15:00]TY[8]BO[8 "
      "---------------------------O*------*O--------------------------- *]"
      "B[F5]W[F6]B[D3]W[C5]B[E6]W[F7]B[E7]W[F4];)";
  GgfReading read = readGgfText(ggf);
  ASSERT_TRUE(read.ok());
  GameBoard board = ggfFinalBoard(read.games[0]);
  engine.send("set game " + ggf);
  engine.send("ping 1");
  engine.send("go");
  engine.send("ping 2");
  std::vector<std::string> lines = engine.until("pong 1");
  EXPECT_EQ(lines.size(), 1u) << "something before pong 1: " << lines[0];
  lines = engine.until("=== ");
  ASSERT_EQ(lines.back().rfind("=== ", 0), 0u) << lines.back();
  int sq = moveOf(lines.back().substr(4));
  ASSERT_TRUE(legalOn(board, sq)) << lines.back();
  EXPECT_EQ(std::count(lines.back().begin(), lines.back().end(), '/'), 2) << lines.back();
  bool sawNodestats = false;
  for (const std::string& l : lines) sawNodestats = sawNodestats || l.rfind("nodestats ", 0) == 0;
  EXPECT_TRUE(sawNodestats);
  EXPECT_EQ(engine.until("pong").back(), "pong 2");

  // go changes nothing: asked again, it answers for the same board.
  engine.send("go");
  EXPECT_TRUE(legalOn(board, moveOf(engine.until("=== ").back().substr(4))));

  // Hints: legal moves, best first, at most the number asked for.
  engine.send("hint 3");
  engine.send("ping 3");
  lines = engine.until("pong 3");
  std::vector<double> evals;
  for (const std::string& l : lines) {
    if (l.rfind("search ", 0) != 0) continue;
    std::string rest = l.substr(7);
    EXPECT_TRUE(legalOn(board, moveOf(rest))) << l;
    evals.push_back(std::stod(rest.substr(rest.find(' ') + 1)));
  }
  EXPECT_EQ(evals.size(), std::min<size_t>(3, static_cast<size_t>(countLegalMoves(board, kBlack))));
  EXPECT_TRUE(std::is_sorted(evals.rbegin(), evals.rend()));

  // Malformed or illegal lines: a status line each, and the board stays.
  for (const char* bad :
       {"move a1", "move zz", "move", "set depth 0", "set depth x", "hint 0", "nboard 7",
        "frobnicate", "set game (;GM[Othello]B[a1];)", "set game (;GM[Othello]B[f5]"}) {
    engine.send(bad);
    EXPECT_EQ(engine.next().rfind("status ", 0), 0u) << bad;
  }
  // The engine's move, sent back, then the reply for White.
  GgfMove m;
  m.square = sq;
  ASSERT_TRUE(playGgfMove(board, m));
  engine.send("move " + squareName(sq) + "/-1.00/0.5");
  engine.send("go");
  EXPECT_TRUE(legalOn(board, moveOf(engine.until("=== ").back().substr(4))));

  // A set-up board where White must pass after Black's c1.
  std::string squares(64, '-');
  squares[0] = '*';
  squares[1] = 'O';
  squares[8] = 'O';
  engine.send("set game (;GM[Othello]BO[8 " + squares + " *]B[c1];)");
  engine.send("go");
  EXPECT_EQ(engine.until("=== ").back(), "=== PA");
  engine.send("move f5");  // not White's to play: nothing changes
  EXPECT_EQ(engine.next().rfind("status ", 0), 0u);
  engine.send("move PA");
  engine.send("go");
  EXPECT_EQ(moveOf(engine.until("=== ").back().substr(4)), squareOf(0, 2))
      << "a3 is Black's only move";

  engine.send("learn");
  EXPECT_EQ(engine.next(), "learned");
  engine.send("set contempt 0");
  engine.send("quit");
  EXPECT_EQ(engine.finish(), 0);
  for (const std::string& l : engine.allLines()) EXPECT_TRUE(isProtocolLine(l)) << l;
}

// Both sides played by the engine at the lowest depth, the test acting as the
// interface: "go" for the side to move, "move M" back, "move PA" for passes.
void playWholeGame(const std::string& arguments) {
  NboardProcess engine(arguments);
  ASSERT_TRUE(engine.ok());
  engine.send("nboard 2");
  engine.send("set depth 1");
  EXPECT_EQ(engine.next(), "set myname Vantel1");
  engine.send(
      "set game (;GM[Othello]PB[x]PW[y]BO[8 "
      "---------------------------O*------*O--------------------------- *];)");
  GameBoard board = initialBoard();
  int moves = 0, passes = 0;
  while (!isGameOver(board)) {
    GgfMove m;
    if (countLegalMoves(board, board.sideToMove()) == 0) {
      engine.send("move PA");
      ++passes;
    } else {
      engine.send("go");
      std::string answer = engine.until("=== ").back();
      ASSERT_EQ(answer.rfind("=== ", 0), 0u) << answer;
      m.square = moveOf(answer.substr(4));
      ASSERT_TRUE(legalOn(board, m.square)) << answer << " at move " << moves + 1;
      engine.send("move " + answer.substr(4));
      ++moves;
    }
    ASSERT_TRUE(playGgfMove(board, m));
    ASSERT_LE(moves + passes, 130);
  }
  // The engine agrees that the game is over.
  engine.send("go");
  EXPECT_EQ(engine.until("=== ").back(), "=== PA");
  engine.send("ping 99");
  EXPECT_EQ(engine.until("pong").back(), "pong 99");
  EXPECT_EQ(engine.finish(), 0);
  EXPECT_GE(moves, 9) << "a real game was played";
  for (const std::string& l : engine.allLines()) EXPECT_TRUE(isProtocolLine(l)) << l;
}

TEST_F(NboardCommand, PlaysAWholeLegalGameWithTheShippedWeightsAndBook) {
  playWholeGame(kEngineArgs);
}

TEST_F(NboardCommand, PlaysAWholeLegalGameWithoutTheBook) {
  playWholeGame("--level 51 --no-book --eval classic --weights " + kData + "/Pattern.pwa");
}

TEST_F(NboardCommand, PlaysAWholeLegalGameWithTheShippedPhasedModel) {
  playWholeGame("--level 51 --no-book --eval-file " + kData + "/phased.vpe");
}

// "set game" with a set-up board and its side to move.
std::string setGameLine(const GameBoard& board) {
  std::string squares;
  for (int sq = 0; sq < 64; ++sq)
    squares += board[sq] == kBlack ? '*' : board[sq] == kWhite ? 'O' : '-';
  return "set game (;GM[Othello]BO[8 " + squares + (board.sideToMove() == kBlack ? " *" : " O") +
         "];)";
}

// The exact final margin with perfect play from `side`'s view, by the test's
// own alpha-beta on bitboards.
int exactMargin(const GameBoard& board, int side) {
  const int white = searchtest::exactWhiteScore(board) / 3;
  return side == kWhite ? white : -white;
}

int signOf(double v) { return (v > 0) - (v < 0); }

struct SearchLine {
  int square = -2;
  double eval = 0;
  std::string depth;
  std::string note;  // the free text after the depth
};

// "search M EVAL 0 DEPTH [NOTE]".
SearchLine parseSearchLine(const std::string& line) {
  SearchLine out;
  std::istringstream in(line.substr(7));
  std::string move, eval, games;
  in >> move >> eval >> games >> out.depth;
  out.square = moveOf(move);
  out.eval = std::stod(eval);
  std::getline(in >> std::ws, out.note);
  return out;
}

// Positions a few empty squares from the end, at "set depth 4" (the level
// with exact solves at ten empty squares, win/loss solves at eleven and
// twelve): an exact solve's evals are the exact margins, signed for the
// mover, with the depth NBoard reads as an exact solve; a win/loss solve's
// evals have the verdict's sign, the depth NBoard reads as a win/loss solve
// and the verdict in words, never a margin the search did not find.
TEST_F(NboardCommand, EvalsAreExactMarginsOrProvenVerdictsFromTheMoversSide) {
  NboardProcess engine("--no-book --threads 1 --eval classic --weights " + kData + "/Pattern.pwa");
  ASSERT_TRUE(engine.ok());
  engine.send("nboard 2");
  engine.send("set depth 4");
  EXPECT_EQ(engine.next(), "set myname Vantel4");
  Random random;
  random.seedRandom(31);
  int checked = 0;
  while (checked < 6) {
    const bool exact = checked < 3;
    auto board = searchtest::randomBoard(random, exact ? 10 : 12);
    if (!board || countLegalMoves(*board, board->sideToMove()) == 0) continue;
    ++checked;
    const int side = board->sideToMove();
    const int value = exactMargin(*board, side);
    const std::string where = boardToObf(*board);
    engine.send(setGameLine(*board));
    engine.send("go");
    engine.send("hint 64");
    engine.send("ping " + std::to_string(checked));
    std::vector<std::string> lines = engine.until("pong " + std::to_string(checked));

    auto go = std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("=== ", 0) == 0; });
    ASSERT_NE(go, lines.end()) << where;
    const std::string answer = go->substr(4);
    ASSERT_TRUE(legalOn(*board, moveOf(answer))) << *go;
    const double eval = std::stod(answer.substr(answer.find('/') + 1));
    const std::string after = go + 1 != lines.end() ? *(go + 1) : "";
    if (exact) {
      EXPECT_EQ(eval, value) << *go << " at " << where;
      EXPECT_EQ(after.find("solved"), std::string::npos) << after;
    } else {
      EXPECT_EQ(signOf(eval), signOf(value)) << *go << " at " << where;
      if (value != 0) {
        EXPECT_GE(std::abs(eval), 2) << *go;
      }
      const std::string verdict = value > 0   ? std::string("a win for ")
                                  : value < 0 ? std::string("a loss for ")
                                              : std::string("a draw");
      const std::string colour = value == 0 ? "" : side == kBlack ? "Black" : "White";
      EXPECT_EQ(after.rfind("status solved: " + verdict + colour, 0), 0u)
          << after << " at " << where << " (exact margin " << value << ")";
    }

    // Every legal move, best first; the best is the position's value when
    // solved exactly.
    std::vector<SearchLine> hints;
    for (const std::string& l : lines)
      if (l.rfind("search ", 0) == 0) hints.push_back(parseSearchLine(l));
    ASSERT_EQ(hints.size(), static_cast<size_t>(countLegalMoves(*board, side))) << where;
    if (exact) {
      EXPECT_EQ(hints.front().eval, value) << where;
    }
    for (size_t i = 0; i < hints.size(); ++i) {
      const SearchLine& h = hints[i];
      ASSERT_TRUE(legalOn(*board, h.square)) << where;
      if (i > 0) {
        EXPECT_LE(h.eval, hints[i - 1].eval) << where;
      }
      GameBoard child = *board;
      ASSERT_EQ(applyMove(h.square % 8, h.square / 8, child, nullptr), 1);
      const int margin = exactMargin(child, side);
      const std::string move = squareName(h.square) + " at " + where;
      if (exact || isGameOver(child)) {
        EXPECT_EQ(h.eval, margin) << move;
        EXPECT_EQ(h.depth, "100%") << move;
        EXPECT_EQ(h.note, "") << move;
      } else {
        EXPECT_EQ(signOf(h.eval), signOf(margin)) << move << ": " << h.eval << " for " << margin;
        if (margin != 0) {
          EXPECT_GE(std::abs(h.eval), 2) << move;
        }
        EXPECT_EQ(h.depth, "100%W") << move;
        EXPECT_EQ(h.note, margin > 0 ? "win" : margin < 0 ? "loss" : "draw") << move;
      }
    }
  }
  engine.send("quit");
  EXPECT_EQ(engine.finish(), 0);
  for (const std::string& l : engine.allLines()) EXPECT_TRUE(isProtocolLine(l)) << l;
}

TEST_F(NboardCommand, BadArgumentsAreUsageErrorsAndHelpGoesToStdout) {
  for (const char* arguments : {"--level 99", "--level", "--weights", "--fast", "--book"}) {
    vantel::test::CommandRun r =
        vantel::test::runShell(kCli + " nboard " + arguments + " </dev/null 2>/dev/null");
    EXPECT_EQ(r.exitCode, 2) << arguments;
    EXPECT_TRUE(r.out.empty()) << arguments;
  }
  vantel::test::CommandRun help = vantel::test::runShell(kCli + " nboard --help 2>/dev/null");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: vantel-cli nboard"), std::string::npos);
}

}  // namespace
