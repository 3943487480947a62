// The file-system game through the App: the exchange files, passes on both
// sides, the end of a game with its log entry and the change of colours,
// the writer's wait for the peer and its bounded retry, and a whole series
// against a random-move peer that follows the protocol.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "app_harness.h"
#include "records/game_log.h"

namespace vantel {
namespace {

using devtest::fileExists;
using devtest::readFile;
using devtest::writeFile;

// The peer writes its messages whole: a temporary file renamed into place.
void peerWrite(const std::string& path, const std::string& text) {
  writeFile(path + ".peer", text);
  std::filesystem::rename(path + ".peer", path);
}

// A position with `side` to move, taken from random games, that `pred`
// accepts.
bool findBoard(std::mt19937& rng, int side, const std::function<bool(const GameBoard&)>& pred,
               GameBoard& found) {
  for (int game = 0; game < 20000; ++game) {
    GameBoard b = initialBoard();
    for (;;) {
      std::vector<int> legal = devtest::legalMoves(b);
      if (legal.empty()) break;
      if (b.sideToMove() == side && pred(b)) {
        found = b;
        return true;
      }
      int sq = legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(rng)];
      applyMove(sq % 8, sq / 8, b, nullptr);
    }
  }
  return false;
}

// A position and a move for `side` to move such that pred(board after the
// move) holds.
bool findPosition(std::mt19937& rng, int side, const std::function<bool(const GameBoard&)>& pred,
                  GameBoard& board, int& move) {
  return findBoard(
      rng, side,
      [&](const GameBoard& b) {
        for (int sq : devtest::legalMoves(b)) {
          GameBoard after = b;
          applyMove(sq % 8, sq / 8, after, nullptr);
          if (pred(after)) {
            move = sq;
            return true;
          }
        }
        return false;
      },
      board);
}

class FileGameTest : public devtest::AppHarness {
 protected:
  void SetUp() override {
    AppHarness::SetUp();
    platform.command(51);  // 1 ply: quick answers
  }
  std::string in() { return dir.file("inmoves.txt"); }
  std::string out() { return dir.file("outmoves.txt"); }
  void startFileGame(PlayMode computer) {
    platform.command(computer == PlayMode::ComputerBlack ? ids::kComputerBlack
                                                         : ids::kComputerWhite);
    platform.command(ids::kFileSystemGame);
    ASSERT_EQ(app->game.fileGameActive, 1);
    ASSERT_EQ(info(), "Starting a file game.\r\nWrite to: outmoves.txt.\r\nRead from: inmoves.txt");
  }
};

TEST_F(FileGameTest, ComputerBlackOpensAtOnceComputerWhiteWaits) {
  startFileGame(PlayMode::ComputerBlack);
  ASSERT_TRUE(tickUntil([&] { return fileExists(out()); }));
  const std::string first = readFile(out());
  EXPECT_TRUE(first == "d3" || first == "c4" || first == "f5" || first == "e6") << first;
  EXPECT_EQ(app->game.moves.current(), 1);

  // Switched off and on as white: nothing happens until the peer moves.
  platform.command(ids::kFileSystemGame);
  std::filesystem::remove(out());
  startFileGame(PlayMode::ComputerWhite);
  for (int i = 0; i < 30; ++i) platform.tick();
  EXPECT_FALSE(fileExists(out()));
  EXPECT_EQ(app->game.thinking, 0);
  EXPECT_EQ(app->game.moves.current(), 0);
  peerWrite(in(), "f5\n");
  ASSERT_TRUE(tickUntil([&] { return fileExists(out()); }));
  EXPECT_FALSE(fileExists(in()));  // read and deleted
  EXPECT_EQ(app->game.moves.current(), 2);
  EXPECT_EQ(readFile(out()), squareName(app->game.moves.squareAt(2)));
  // The pause before reading goes through the platform.
  bool paused = false;
  for (const auto& s : platform.sleeps()) paused = paused || (s.ms == 25 && s.onWindowThread);
  EXPECT_TRUE(paused);
}

TEST_F(FileGameTest, ThePeersMoveLeavesTheComputerWithoutAMove) {
  std::mt19937 rng(4);
  GameBoard board;
  int move = 0;
  // Computer white; the peer (black) moves and white cannot answer.
  ASSERT_TRUE(findPosition(
      rng, kBlack,
      [](const GameBoard& a) {
        return a.sideToMove() == kBlack && countLegalMoves(a, kWhite) == 0 &&
               countLegalMoves(a, kBlack) > 0;
      },
      board, move));
  startFileGame(PlayMode::ComputerWhite);
  setBoard(board);
  peerWrite(in(), squareName(move) + "\n");
  ASSERT_TRUE(tickUntil([&] { return fileExists(out()); }, 20));
  EXPECT_EQ(readFile(out()), "pass");
  EXPECT_EQ(app->game.thinking, 0);
  EXPECT_EQ(app->game.board.sideToMove(), kBlack);
}

TEST_F(FileGameTest, ThePeerMustSendItsPassBeforeTheComputerGoesOn) {
  // White (the computer) to move with a single legal move, after which
  // black has to pass while white can go on.
  std::mt19937 rng(9);
  GameBoard board{};
  int move = -1;
  findBoard(
      rng, kWhite,
      [&](const GameBoard& b) {
        std::vector<int> legal = devtest::legalMoves(b);
        if (legal.size() != 1) return false;
        GameBoard after = b;
        applyMove(legal[0] % 8, legal[0] / 8, after, nullptr);
        if (after.sideToMove() != kWhite || countLegalMoves(after, kWhite) == 0) return false;
        move = legal[0];
        return true;
      },
      board);
  ASSERT_GE(move, 0);
  startFileGame(PlayMode::ComputerWhite);
  setBoard(board);
  // At move 0 with the turn on its side the computer starts at once.
  ASSERT_TRUE(tickUntil([&] { return fileExists(out()); }));
  EXPECT_EQ(readFile(out()), squareName(move));
  std::filesystem::remove(out());
  const int moved = app->game.moves.current();
  EXPECT_EQ(app->game.board.sideToMove(), kWhite);  // black has no move
  for (int i = 0; i < 20; ++i) platform.tick();
  EXPECT_EQ(app->game.thinking, 0);  // waits for the peer's pass
  EXPECT_EQ(app->game.moves.current(), moved);
  EXPECT_FALSE(fileExists(out()));
  peerWrite(in(), "pass");
  ASSERT_TRUE(tickUntil([&] { return fileExists(out()); }));
  // The second move is white's again (the game may have ended with it).
  GameBoard after = board;
  applyMove(move % 8, move / 8, after, nullptr);
  const int second = parseSquare(readFile(out()));
  EXPECT_TRUE(isLegalMove(second % 8, second / 8, after, kWhite)) << readFile(out());
  EXPECT_TRUE(app->game.moves.current() == moved + 1 || app->game.moves.current() == 0);
}

TEST_F(FileGameTest, IllegalPeerMoveIsIgnoredAndAnsweredWithAPass) {
  startFileGame(PlayMode::ComputerWhite);
  peerWrite(in(), "a1 is not legal\n");
  ASSERT_TRUE(tickUntil([&] { return fileExists(out()); }, 20));
  EXPECT_FALSE(fileExists(in()));
  EXPECT_EQ(readFile(out()), "pass");
  EXPECT_EQ(app->game.moves.current(), 0);
  std::filesystem::remove(out());
  peerWrite(in(), "z");  // unreadable
  ASSERT_TRUE(tickUntil([&] { return fileExists(out()); }, 20));
  EXPECT_EQ(readFile(out()), "pass");
}

TEST_F(FileGameTest, TheEndOfAGameIsLoggedAndTheColoursChange) {
  std::mt19937 rng(12);
  GameBoard board;
  int move = 0;
  ASSERT_TRUE(findPosition(
      rng, kBlack, [](const GameBoard& a) { return isGameOver(a); }, board, move));
  startFileGame(PlayMode::ComputerWhite);
  setBoard(board);
  peerWrite(in(), squareName(move) + "\n");
  ASSERT_TRUE(tickUntil([&] { return app->game.playMode == PlayMode::ComputerBlack; }, 20));
  GameBoard end = board;
  applyMove(move % 8, move / 8, end, nullptr);
  MoveList moves{};
  moves.setMove(1, static_cast<uint8_t>('a' + move % 8), static_cast<uint8_t>('1' + move / 8));
  EXPECT_EQ(readFile(dir.file("gamelog.txt")), gameLogEntry(end, moves, PlayMode::ComputerWhite));
  EXPECT_EQ(app->game.board, initialBoard());
  EXPECT_TRUE(platform.menuChecked(ids::kComputerBlack));
  // Now black: the computer opens the next game by itself.
  ASSERT_TRUE(tickUntil([&] { return fileExists(out()); }));
  EXPECT_EQ(app->game.moves.current(), 1);
}

TEST_F(FileGameTest, TheWriterWaitsForThePeerThenOverwrites) {
  startFileGame(PlayMode::ComputerWhite);
  writeFile(out(), "xx");
  tools->fileGame().writeMove("d3");
  EXPECT_EQ(readFile(out()), "xx");
  platform.advanceMs(4999);
  platform.tick();
  EXPECT_EQ(readFile(out()), "xx");
  EXPECT_TRUE(tools->fileGame().messagePending());
  platform.advanceMs(1);
  platform.tick();
  EXPECT_EQ(readFile(out()), "d3");
  EXPECT_FALSE(tools->fileGame().messagePending());

  // Taken by the peer in time: written at the next tick.
  std::filesystem::remove(out());
  writeFile(out(), "yy");
  tools->fileGame().writeMove("pass");
  std::filesystem::remove(out());
  platform.tick();
  EXPECT_EQ(readFile(out()), "pass");
}

TEST_F(FileGameTest, AWriteThatKeepsFailingEndsTheGameWithAMessage) {
  startFileGame(PlayMode::ComputerWhite);
  std::filesystem::create_directory(out());  // can't be replaced by a file
  tools->fileGame().writeMove("d3");
  platform.advanceMs(5000);
  platform.tick();  // the peer's time is up: the write is tried and fails
  EXPECT_EQ(app->game.fileGameActive, 1);
  platform.advanceMs(9999);
  platform.tick();
  EXPECT_EQ(app->game.fileGameActive, 1);
  platform.advanceMs(1);
  platform.tick();
  EXPECT_EQ(app->game.fileGameActive, 0);
  EXPECT_EQ(info().rfind("Cannot write outmoves.txt", 0), 0u) << info();
  EXPECT_NE(info().find("Ended File System Game"), std::string::npos);
}

TEST_F(FileGameTest, KeySStopsReadingAndWriting) {
  startFileGame(PlayMode::ComputerWhite);
  platform.key('S');
  EXPECT_EQ(app->game.fileGameActive, 0);
  peerWrite(in(), "f5\n");
  for (int i = 0; i < 10; ++i) platform.tick();
  EXPECT_TRUE(fileExists(in()));
  EXPECT_FALSE(fileExists(out()));
}

TEST_F(FileGameTest, AHalfWrittenMessageIsLeftUntilItIsComplete) {
  startFileGame(PlayMode::ComputerWhite);
  // The peer has created the file but not yet written its move, then only
  // the column letter.
  for (const char* partial : {"", "f"}) {
    writeFile(in(), partial);
    for (int i = 0; i < 5; ++i) platform.tick();
    EXPECT_TRUE(fileExists(in())) << "'" << partial << "'";
    EXPECT_FALSE(fileExists(out())) << "'" << partial << "'";
    EXPECT_EQ(app->game.moves.current(), 0);
  }
  writeFile(in(), "f5\n");
  ASSERT_TRUE(tickUntil([&] { return fileExists(out()); }));
  EXPECT_FALSE(fileExists(in()));
  EXPECT_EQ(app->game.moves.squareAt(1), parseSquare("f5"));
  EXPECT_EQ(readFile(out()), squareName(app->game.moves.squareAt(2)));
}

TEST_F(FileGameTest, TheGameEndingMoveWaitsForThePeerToTakeTheOldMessage) {
  // White (the computer) to move with one legal move, which ends the game
  // before the board is full.
  std::mt19937 rng(31);
  GameBoard board{};
  int move = -1;
  ASSERT_TRUE(findBoard(
      rng, kWhite,
      [&](const GameBoard& b) {
        std::vector<int> legal = devtest::legalMoves(b);
        if (legal.size() != 1) return false;
        GameBoard after = b;
        applyMove(legal[0] % 8, legal[0] / 8, after, nullptr);
        move = legal[0];
        const DiscCount d = countDiscs(after);
        return isGameOver(after) && d.white + d.black < 64 && after.sideToMove() == kWhite;
      },
      board));
  // Nobody can move after it, so the computer keeps to its pause after
  // handing the move over: the game is over while its thread still runs.
  app->settings.pauseTenths = 50;
  app->settings.pauseOnlyOnPass = 1;
  startFileGame(PlayMode::ComputerWhite);
  writeFile(out(), "xx");  // the peer has not taken the previous message
  setBoard(board);
  // The computer moves at once (its turn at move 0); the message waits.
  std::string seen = "xx";
  for (int i = 0; i < 400 && seen == "xx"; ++i) {
    platform.tick();
    if (app->game.thinking) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    platform.advanceMs(50);
    seen = readFile(out());
  }
  EXPECT_EQ(seen, squareName(move));
  // Then the game is logged with that move and the colours change.
  ASSERT_TRUE(tickUntil([&] { return app->game.playMode == PlayMode::ComputerBlack; }, 50));
  EXPECT_NE(readFile(dir.file("gamelog.txt")).find(squareName(move)), std::string::npos);
}

TEST_F(FileGameTest, OnlyAMoveThatWasPlayedIsSent) {
  startFileGame(PlayMode::ComputerWhite);
  peerWrite(in(), "f5\n");
  platform.tick();  // reads the peer's move and starts the computer
  ASSERT_EQ(app->game.thinking, 1);
  app->gameReplaced();  // the game changes under the search: its move is not played
  ASSERT_TRUE(tickUntil([&] { return app->game.thinking == 0; }));
  for (int i = 0; i < 5; ++i) platform.tick();
  EXPECT_EQ(app->game.moves.current(), 1);
  EXPECT_FALSE(fileExists(out())) << readFile(out());
}

// A peer that plays random legal moves by the exchange protocol, keeping its
// own board.
class RandomPeer {
 public:
  RandomPeer(const devtest::ScratchDir& dir, int colour, uint32_t seed)
      : in_(dir.file("inmoves.txt")), out_(dir.file("outmoves.txt")), colour_(colour), rng_(seed) {}

  struct Game {
    std::string moves;
    GameBoard end;
    int peerColour;
  };
  const std::vector<Game>& games() const { return games_; }

  // One look at the files; returns false on a protocol error.
  bool step(std::string& error) {
    if (fileExists(in_)) return true;  // the program has not read our message yet
    if (expectPass_) {
      if (!fileExists(out_)) return true;
      std::string m = take();
      expectPass_ = false;
      if (m != "pass") return fail(error, "expected pass, got " + m);
      return true;
    }
    if (mustPass_) {
      mustPass_ = false;
      peerWrite(in_, "pass\n");
      return true;
    }
    if (isGameOver(board_)) {
      games_.push_back({moves_, board_, colour_});
      board_ = initialBoard();
      moves_.clear();
      colour_ = opponent(colour_);
      return true;
    }
    if (board_.sideToMove() == colour_) {
      std::vector<int> legal = devtest::legalMoves(board_);
      int sq = legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(rng_)];
      play(sq);
      peerWrite(in_, squareName(sq) + "\n");
      if (!isGameOver(board_) && board_.sideToMove() == colour_) expectPass_ = true;
      return true;
    }
    if (!fileExists(out_)) return true;
    std::string m = take();
    int sq = parseSquare(m);
    if (m.size() != 2 || sq < 0 || !isLegalMove(sq % 8, sq / 8, board_, board_.sideToMove()))
      return fail(error, "illegal move from the program: " + m);
    play(sq);
    if (!isGameOver(board_) && board_.sideToMove() != colour_) mustPass_ = true;
    return true;
  }

 private:
  std::string take() {
    std::string m = readFile(out_);
    std::filesystem::remove(out_);
    return m;
  }
  void play(int sq) {
    applyMove(sq % 8, sq / 8, board_, nullptr);
    moves_ += squareName(sq);
  }
  static bool fail(std::string& error, const std::string& why) {
    error = why;
    return false;
  }

  std::string in_, out_;
  int colour_;
  std::mt19937 rng_;
  GameBoard board_ = initialBoard();
  std::string moves_;
  bool expectPass_ = false;
  bool mustPass_ = false;
  std::vector<Game> games_;
};

TEST_F(FileGameTest, ASeriesAgainstARandomPeerIsPlayedAndLogged) {
  startFileGame(PlayMode::ComputerWhite);
  RandomPeer peer(dir, kBlack, 2024);
  std::string error;
  const int series = 4;
  for (int i = 0; i < 200000 && peer.games().size() < series; ++i) {
    platform.tick();
    ASSERT_TRUE(peer.step(error)) << error;
    if (app->game.thinking) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(peer.games().size(), static_cast<size_t>(series));
  std::string expected;
  for (const auto& g : peer.games()) {
    MoveList moves{};
    for (size_t k = 0; k < g.moves.size() / 2; ++k)
      moves.setMove(static_cast<int>(k + 1), static_cast<uint8_t>(g.moves[2 * k]),
                    static_cast<uint8_t>(g.moves[2 * k + 1]));
    expected += gameLogEntry(
        g.end, moves, g.peerColour == kBlack ? PlayMode::ComputerWhite : PlayMode::ComputerBlack);
  }
  // The program logs a game at the tick after it ends.
  EXPECT_TRUE(tickUntil([&] { return readFile(dir.file("gamelog.txt")) == expected; }, 50));
  EXPECT_EQ(readFile(dir.file("gamelog.txt")), expected);
  EXPECT_EQ(peer.games()[0].peerColour, kBlack);
  EXPECT_EQ(peer.games()[1].peerColour, kWhite);
}

}  // namespace
}  // namespace vantel
