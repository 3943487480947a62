// Shared by the explorer's tests: a folder of WTHOR files made of the sample
// and of random games that share openings (played in several orientations,
// with transpositions), and a plain count of what the games played from a
// position, made by replaying every game by the rules and comparing whole
// boards under the 8 symmetries, without the index.
#pragma once

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/board/board_text.h"
#include "engine/board/game_board.h"
#include "records/opening_index.h"
#include "records/wthor.h"
#include "records_test_util.h"

namespace vantel::testing_explorer {

// Symmetry k of a square: swap column and row when k & 4, then mirror the
// column when k & 1, then the row when k & 2.
inline int symmetricSquare(int sq, int k) {
  int x = sq % 8;
  int y = sq / 8;
  if (k & 4) std::swap(x, y);
  if (k & 1) x = 7 - x;
  if (k & 2) y = 7 - y;
  return x + 8 * y;
}

inline GameBoard symmetricBoard(const GameBoard& b, int k) {
  GameBoard out = b;
  for (int sq = 0; sq < 64; ++sq) out[symmetricSquare(sq, k)] = b[sq];
  return out;
}

// The symmetries that leave the start position as it is.
inline constexpr std::array<int, 4> kStartSymmetries = {0, 3, 4, 7};

inline std::string u16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// A WTHOR game file of these games (squares), players and tournaments
// numbered from the game's index.
inline std::string wthorFile(const std::vector<std::vector<int>>& games, int year) {
  std::string bytes = {20, 18, 1, 1};
  const uint32_t n = static_cast<uint32_t>(games.size());
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  bytes += u16(0) + u16(year) + std::string{8, 0, 24, 0};
  for (size_t g = 0; g < games.size(); ++g) {
    GameBoard board = initialBoard();
    for (int sq : games[g]) applyMove(sq % 8, sq / 8, board, nullptr);
    bytes += u16(static_cast<int>(g % 11)) + u16(static_cast<int>(g % 50)) +
             u16(static_cast<int>((g + 7) % 50));
    bytes.push_back(static_cast<char>(countDiscs(board).black));
    bytes.push_back(0);
    for (size_t i = 0; i < 60; ++i) {
      const int sq = i < games[g].size() ? games[g][i] : -1;
      bytes.push_back(static_cast<char>(sq < 0 ? 0 : 10 * (sq / 8 + 1) + sq % 8 + 1));
    }
  }
  return bytes;
}

// Random games from a few openings (two of them transpositions of each
// other), each opening turned by one of the start position's symmetries,
// played on at random to the end.
inline std::vector<std::vector<int>> randomGames(unsigned seed, int count) {
  static const std::vector<std::string> kOpenings = {"f5d6c3d3c4", "f5d6c4d3c3", "f5f6e6f4",
                                                     "f5f4",       "f5d6c5",     ""};
  std::mt19937 rng(seed);
  std::vector<std::vector<int>> games;
  for (int g = 0; g < count; ++g) {
    const std::vector<int> opening = *parseMoveString(kOpenings[rng() % kOpenings.size()]);
    const int k = kStartSymmetries[rng() % 4];
    GameBoard board = initialBoard();
    std::vector<int> moves;
    for (int sq : opening) {
      const int s = symmetricSquare(sq, k);
      applyMove(s % 8, s / 8, board, nullptr);
      moves.push_back(s);
    }
    while (!isGameOver(board)) {
      std::vector<int> legal;
      for (int sq = 0; sq < 64; ++sq)
        if (isLegalMove(sq % 8, sq / 8, board, board.sideToMove())) legal.push_back(sq);
      // Mostly the first legal moves, so games share their early positions.
      const int sq = legal[rng() % std::min<size_t>(legal.size(), rng() % 3 == 0 ? 8 : 2)];
      applyMove(sq % 8, sq / 8, board, nullptr);
      moves.push_back(sq);
    }
    games.push_back(moves);
  }
  return games;
}

// The folder: the sample with its name files and two files of random games.
inline void makeFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  const std::string fixtures = std::string(VANTEL_FIXTURES_DIR) + "/wthor/";
  for (const char* name : {"sample_2017.wtb", "wthor.jou", "Wthor.Trn"})
    fs::copy_file(fixtures + name, folder + "/" + name, fs::copy_options::overwrite_existing);
  testing_records::writeBytes(folder + "/random_1990.wtb", wthorFile(randomGames(1, 300), 1990));
  testing_records::writeBytes(folder + "/random_2001.wtb", wthorFile(randomGames(2, 200), 2001));
}

struct PlainCount {
  std::map<int, ExplorerMove> moves;  // by square in the query's orientation
  std::vector<int> games;             // game numbers
};

// What the folder's games played from `query`, by plain replay.
inline PlainCount plainCount(const std::string& folder, const GameBoard& query) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".wtb") files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  std::array<GameBoard, 8> images;
  for (int k = 0; k < 8; ++k) images[static_cast<size_t>(k)] = symmetricBoard(query, k);
  PlainCount count;
  int number = 0;
  for (const std::string& file : files) {
    for (const WthorGame& game : readWthorFile(folder + "/" + file).games) {
      ++number;
      GameBoard board = initialBoard();
      for (size_t ply = 0; ply <= std::min<size_t>(game.moves.size(), kExplorerDepth); ++ply) {
        // The game's board is image k of the query: its move m is the
        // square that k turns into m; the first of them when several
        // images match.
        bool reached = false;
        int best = 64;
        for (int k = 0; k < 8; ++k) {
          if (images[static_cast<size_t>(k)] != board) continue;
          reached = true;
          if (ply == game.moves.size()) continue;
          for (int sq = 0; sq < 64; ++sq)
            if (symmetricSquare(sq, k) == game.moves[ply]) best = std::min(best, sq);
        }
        if (reached) count.games.push_back(number);
        if (reached && best < 64) {
          ExplorerMove& row = count.moves[best];
          row.square = best;
          ++row.games;
          if (game.blackDiscs > 32)
            ++row.blackWins;
          else if (game.blackDiscs == 32)
            ++row.draws;
          else
            ++row.whiteWins;
          row.blackDiscSum += static_cast<uint64_t>(game.blackDiscs);
        }
        if (ply == game.moves.size()) break;
        applyMove(game.moves[ply] % 8, game.moves[ply] / 8, board, nullptr);
      }
    }
  }
  return count;
}

}  // namespace vantel::testing_explorer
