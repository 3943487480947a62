// The opening explorer's position index over a folder of WTHOR game files.
//
// Every game of the folder's ".wtb" files (in name order, names from the
// WTHOR.JOU and WTHOR.TRN beside them) is replayed, and every position it
// passes through up to kExplorerDepth moves is entered under a canonical
// key: the smallest of the position's 8 symmetric forms (rotations and
// reflections), hashed to 64 bits. An entry ("posting") names the game and
// the symmetry that turns the game's board into the canonical one. The
// postings sorted by key make the index: a query looks its position up by
// binary search, and the games it finds give both the list of games and the
// move table (each game's next move, turned into the query's orientation),
// so the statistics are exactly those of the games.
//
// The index lives in one file of our own (docs/explorer-index-format.md):
// magic, version, payload length and a CRC-32 of the payload, which holds
// the folder's fingerprint (every file's name, size and modification time),
// the damage found while reading it, the games and the postings. A file that
// is missing, damaged, of another version or made from other files is built
// again, never trusted. Keys are 64-bit hashes: a build whose hashes collide
// (checked with a second, independent hash) is made again with another seed,
// and a query confirms the position it found by replaying one of its games.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/board/game_board.h"

namespace vantel {

// Positions after up to this many moves are indexed (a game's later moves
// still count in the table of its position at this depth). Chosen by
// measurement, see docs/explorer-index-format.md.
inline constexpr int kExplorerDepth = 30;

// One file of the folder as the index saw it.
struct ExplorerFileStamp {
  std::string name;  // file name inside the folder
  uint64_t size = 0;
  int64_t modified = 0;  // modification time, the file system's own ticks
  bool operator==(const ExplorerFileStamp&) const = default;
};

// The folder's ".wtb" files and name files in name order; empty with an
// `error` when the folder can't be listed.
std::vector<ExplorerFileStamp> stampExplorerFolder(const std::string& folder, std::string* error);

// A game of the index.
struct ExplorerGame {
  int number = 0;  // 1, 2, ... over the folder's files in name order
  int year = 0;    // 0 when unknown
  std::string blackName;
  std::string whiteName;
  std::string tournament;
  int blackDiscs = 0;
  std::vector<int> moves;  // squares, passes left out
};

// One line of the move table: a move (in the query's orientation) and how
// the games that played it ended. A game is Black's win when Black's stored
// disc count is over 32, a draw at 32.
struct ExplorerMove {
  int square = 0;
  uint32_t games = 0;
  uint32_t blackWins = 0;
  uint32_t draws = 0;
  uint32_t whiteWins = 0;
  uint64_t blackDiscSum = 0;
  double averageBlackDiscs() const { return games == 0 ? 0.0 : double(blackDiscSum) / games; }
};

// The index in memory: the file's bytes, checked, read in place.
class OpeningIndex {
 public:
  // Reads and checks the bytes of an index file; nothing (with a reason in
  // `error`) when they are not a whole, undamaged index of this version.
  static std::optional<OpeningIndex> fromBytes(std::vector<uint8_t> bytes, std::string* error);

  const std::vector<ExplorerFileStamp>& files() const { return files_; }
  // The damage found in the folder's files when the index was built, one
  // line each, naming the file.
  const std::vector<std::string>& damage() const { return damage_; }
  size_t gameCount() const { return gameCount_; }
  int depth() const { return depth_; }
  ExplorerGame game(size_t index) const;

  // Whether the position is deep enough to be beyond the index.
  bool beyondDepth(const GameBoard& position) const;
  // The moves played from the position (any orientation), most played
  // first, ties by square a1..h8; moves that the position's own symmetries
  // make equivalent are one line, under the first of them in a1..h8 order.
  std::vector<ExplorerMove> moves(const GameBoard& position) const;
  // The games (indices for game()) that reached the position, in order.
  std::vector<size_t> games(const GameBoard& position) const;

 private:
  struct Hit {
    size_t first = 0;
    size_t end = 0;
    int ply = 0;
  };
  Hit find(const GameBoard& position) const;
  uint32_t posting(size_t i) const;
  uint64_t entryKey(size_t i) const;
  int gameMoveAt(size_t gameIndex, int ply) const;
  int gameBlackDiscs(size_t gameIndex) const;

  std::vector<uint8_t> bytes_;
  std::vector<ExplorerFileStamp> files_;
  std::vector<std::string> damage_;
  std::vector<std::string> names_;
  int depth_ = 0;
  uint64_t seed_ = 0;
  size_t gameCount_ = 0;
  size_t gamesAt_ = 0;  // offset of the game records in bytes_
  size_t entryCount_ = 0;
  size_t entriesAt_ = 0;
};

// Progress of a build: `done` of `total` games read and entered; returns
// false to cancel. Called on the building thread.
using ExplorerProgress = std::function<bool(size_t done, size_t total)>;

// Builds the index file's bytes for the folder. Nothing when the build was
// cancelled or the folder holds no game file (`error` says which). Damaged
// files are read up to their damage and the damage kept in the index.
std::optional<std::vector<uint8_t>> buildExplorerIndex(const std::string& folder,
                                                       const ExplorerProgress& progress,
                                                       std::string* error,
                                                       int depth = kExplorerDepth);

// Where the index of `folder` is kept: a file named after the folder's
// absolute path in `cacheDir`.
std::string explorerIndexPath(const std::string& cacheDir, const std::string& folder);

struct ExplorerOpening {
  std::optional<OpeningIndex> index;
  bool rebuilt = false;
  std::string why;        // why the stored index was not used (when rebuilt)
  std::string error;      // why there is no index
  std::string saveError;  // the index was built but could not be kept
};

// The index of `folder`: the one stored at `indexPath` when it is whole and
// made from the folder's files as they are now, else a new one, built and
// written there atomically (the cache folder is created when missing).
ExplorerOpening openExplorerIndex(const std::string& folder, const std::string& indexPath,
                                  const ExplorerProgress& progress);

// The position after `moves` from the start; nothing when a move is illegal.
std::optional<GameBoard> explorerPositionAfter(const std::vector<int>& moves);

}  // namespace vantel
