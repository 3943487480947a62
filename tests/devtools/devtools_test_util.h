// Helpers of the development-tool tests: scratch directories, whole-file
// reads, random legal games and boards, a plain exact solver to check the
// engine's solves against, and board symmetries.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/board/game_board.h"
#include "engine/board/position.h"
#include "engine/engine.h"
#include "engine/eval/sampling.h"

namespace vantel::devtest {

class ScratchDir {
 public:
  ScratchDir() {
    static int counter = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("vantel-devtools-") + (info ? info->name() : "x") + "-" +
                       std::to_string(::getpid()) + "-" + std::to_string(counter++);
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string str() const { return path_.string(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

inline std::vector<int> legalMoves(const GameBoard& board) {
  std::vector<int> moves;
  for (int sq = 0; sq < 64; ++sq)
    if (isLegalMove(sq % 8, sq / 8, board, board.sideToMove())) moves.push_back(sq);
  return moves;
}

// Plays random legal moves from the initial position until `discs` discs are
// on the board or the game ends; records the squares played.
inline GameBoard randomBoard(std::mt19937& rng, int discs, std::vector<int>* played = nullptr) {
  GameBoard board = initialBoard();
  for (;;) {
    DiscCount d = countDiscs(board);
    if (d.white + d.black >= discs) break;
    std::vector<int> moves = legalMoves(board);
    if (moves.empty()) break;
    int sq = moves[std::uniform_int_distribution<size_t>(0, moves.size() - 1)(rng)];
    applyMove(sq % 8, sq / 8, board, nullptr);
    if (played) played->push_back(sq);
  }
  return board;
}

// A random board with exactly `discs` discs where the side to move can move.
inline GameBoard randomPlayableBoard(std::mt19937& rng, int discs) {
  for (;;) {
    GameBoard b = randomBoard(rng, discs);
    DiscCount d = countDiscs(b);
    if (d.white + d.black == discs && !legalMoves(b).empty()) return b;
  }
}

// The exact result of `board` with perfect play as 3 x the disc margin from
// White's side, empty squares to the winner (the engine's final score).
inline int finalScoreOf(const GameBoard& board) {
  DiscCount d = countDiscs(board);
  if (d.black > d.white) return (d.white - 32) * 6;
  if (d.black < d.white) return (32 - d.black) * 6;
  return 0;
}

// Plain alpha-beta on the GameBoard: White maximises.
inline int plainSolve(const GameBoard& board, int alpha, int beta) {
  const int side = board.sideToMove();
  std::vector<int> moves = legalMoves(board);
  if (moves.empty()) {
    GameBoard passed = board;
    passed[64] = static_cast<uint8_t>(opponent(side));
    if (legalMoves(passed).empty()) return finalScoreOf(board);
    return plainSolve(passed, alpha, beta);
  }
  int best = side == kWhite ? -100000 : 100000;
  for (int sq : moves) {
    GameBoard child = board;
    // applyMove hands the turn back when the opponent must pass.
    applyMove(sq % 8, sq / 8, child, nullptr);
    int v = plainSolve(child, alpha, beta);
    if (side == kWhite) {
      best = std::max(best, v);
      alpha = std::max(alpha, v);
    } else {
      best = std::min(best, v);
      beta = std::min(beta, v);
    }
    if (alpha >= beta) break;
  }
  return best;
}

// The eight symmetries of the square: (column, row) -> transformed.
inline int transformSquare(int sq, int symmetry) {
  int c = sq % 8, r = sq / 8;
  if (symmetry & 1) c = 7 - c;
  if (symmetry & 2) r = 7 - r;
  if (symmetry & 4) std::swap(c, r);
  return c + 8 * r;
}

inline GameBoard transformBoard(const GameBoard& b, int symmetry) {
  GameBoard out{};
  for (int sq = 0; sq < 64; ++sq) out[transformSquare(sq, symmetry)] = b[sq];
  out[64] = b[64];
  return out;
}

inline GameBoard swapColours(const GameBoard& b) {
  GameBoard out{};
  for (int sq = 0; sq < 65; ++sq)
    out[sq] = b[sq] == kEmpty ? kEmpty : static_cast<uint8_t>(3 - b[sq]);
  return out;
}

inline SampleRecord recordOf(const GameBoard& board, uint8_t value) {
  Position p;
  buildPosition(p, board);
  return makeSampleRecord(p, value);
}

inline std::string recordBytes(const SampleRecord& r) {
  return std::string(reinterpret_cast<const char*>(r.data()), r.size());
}

// Initialises the engine tables once, without book or weights.
inline void initTablesOnly() {
  static bool done = [] {
    EngineInitOptions options;
    options.bookPath.clear();
    options.weightsPath.clear();
    options.phasedModelPath.clear();
    initEngine(options);
    return true;
  }();
  (void)done;
}

}  // namespace vantel::devtest
