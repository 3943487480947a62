// Shared helpers of the book tests: games from move strings, random legal
// games, and a scratch directory that is removed at the end of a test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/board/board_text.h"
#include "engine/board/game_board.h"
#include "engine/board/random.h"
#include "engine/engine.h"

namespace vantel::booktest {

// The move list (current move = last) of a legal game given as "f5d6c3".
inline MoveList gameOf(const std::string& text) {
  MoveList moves;
  GameBoard board = initialBoard();
  auto squares = parseMoveString(text);
  EXPECT_TRUE(squares.has_value()) << text;
  if (squares) {
    EXPECT_TRUE(playMoveString(board, *squares, &moves)) << text << " is not legal";
  }
  return moves;
}

// The board after a game given as "f5d6c3".
inline GameBoard boardOf(const std::string& text) {
  GameBoard board = initialBoard();
  auto squares = parseMoveString(text);
  if (squares) playMoveString(board, *squares, nullptr);
  return board;
}

// A move list holding `text` as recorded moves, without checking legality.
inline MoveList rawMoves(const std::string& text) {
  MoveList moves;
  int n = 0;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    ++n;
    moves.setMove(n, static_cast<uint8_t>(text[i]), static_cast<uint8_t>(text[i + 1]));
  }
  moves.setCurrent(n);
  return moves;
}

inline std::string movesText(const MoveList& moves) {
  std::string s;
  for (int k = 1; k <= moves.current(); ++k) s += squareName(moves.squareAt(k));
  return s;
}

// A random legal game of up to `length` moves from the start position (it may
// end early when the game is over); `board` receives the final position.
inline MoveList randomGame(Random& random, int length, GameBoard* finalBoard = nullptr) {
  MoveList moves;
  GameBoard board = initialBoard();
  for (int i = 0; i < length; ++i) {
    std::vector<int> legal;
    for (int sq = 0; sq < 64; ++sq)
      if (isLegalMove(sq % 8, sq / 8, board, board.sideToMove())) legal.push_back(sq);
    if (legal.empty()) break;
    int sq = legal[static_cast<size_t>(random.nextRandom()) % legal.size()];
    applyMove(sq % 8, sq / 8, board, &moves);
  }
  if (finalBoard) *finalBoard = board;
  return moves;
}

// A scratch directory under the system's temporary folder.
class ScratchDir {
 public:
  ScratchDir() {
    static int serial = 0;
    path_ =
        std::filesystem::temp_directory_path() /
        ("vantel-book-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(++serial));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace vantel::booktest
