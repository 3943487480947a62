// Helpers for the record tests: random legal games, move lists from squares,
// a scratch directory, and a check that a move list is well formed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/board/game_board.h"
#include "records/ggf.h"
#include "records/record_common.h"

namespace vantel::testing_records {

// A game of random legal moves from the initial position, played to its end
// (or to `maxMoves`).
inline std::vector<int> randomGame(uint32_t seed, int maxMoves = 60) {
  std::mt19937 rng(seed);
  GameBoard board = initialBoard();
  std::vector<int> squares;
  while (static_cast<int>(squares.size()) < maxMoves) {
    int side = board.sideToMove();
    std::vector<int> legal;
    for (int sq = 0; sq < 64; ++sq)
      if (isLegalMove(sq % 8, sq / 8, board, side)) legal.push_back(sq);
    if (legal.empty()) break;
    int sq = legal[rng() % legal.size()];
    applyMove(sq % 8, sq / 8, board, nullptr);
    squares.push_back(sq);
  }
  return squares;
}

inline MoveList moveListOf(const std::vector<int>& squares, int current = 0) {
  MoveList moves;
  setRecordedSquares(moves, squares);
  moves.setCurrent(current);
  return moves;
}

inline std::string movesText(const std::vector<int>& squares) {
  std::string s;
  for (int sq : squares) s += squareName(sq);
  return s;
}

// A GGF file of four random games, the third of which opens with a move that
// is not legal (a1 for Black on the initial board); `squares` receives the
// disc moves of all four, `names` their Black players' names.
inline std::string ggfFileWithIllegalThirdGame(std::vector<std::vector<int>>& squares,
                                               std::vector<std::string>& names) {
  std::string text;
  for (uint32_t seed = 11; seed <= 14; ++seed) {
    squares.push_back(randomGame(seed));
    MoveList moves;
    setRecordedSquares(moves, squares.back());
    GgfGame game = ggfFromRecord(initialBoard(), moves);
    names.push_back("Player " + std::to_string(seed));
    game.blackName = names.back();
    std::string line = ggfGameText(game);
    // The first move tag follows the board tag's "]".
    if (seed == 13) line.insert(line.find("]B[") + 1, "B[a1]");
    text += line + "\n";
  }
  return text;
}

// The move number of the move that took `square`, 0 when none did.
inline int moveNumberAt(const std::vector<int>& squares, int square) {
  for (size_t i = 0; i < squares.size(); ++i)
    if (squares[i] == square) return static_cast<int>(i) + 1;
  return 0;
}

// Every pair before the end is a square, the list holds at most 60 moves and
// the move number lies within it.
inline void expectWellFormed(const MoveList& moves) {
  int length = moves.recordedLength();
  EXPECT_LE(length, kMaxGameMoves);
  for (int k = 1; k <= length; ++k) EXPECT_GE(moves.squareAt(k), 0) << "pair " << k;
  EXPECT_GE(moves.current(), 0);
  EXPECT_LE(moves.current(), length);
}

// A fresh directory under the build tree for one test. The running test's
// name is part of the path, so tests of one fixture that ctest runs at the
// same time never share it.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name) {
    std::string folder = name;
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
      folder += std::string("-") + test->test_suite_name() + "." + test->name();
    path_ = std::filesystem::path(VANTEL_BINARY_DIR) / "test-scratch" / "records" / folder;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vantel::testing_records
