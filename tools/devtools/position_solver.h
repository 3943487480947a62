// Solving the sampled endgame positions, and reviewing the solved ones.
//
// The solver reads "newposE.vtl" from the start and searches every position:
// exactly (endgame mode to the end of the game) when it holds 48 discs or
// more, otherwise 6 plies deep. Each position gives two records appended to
// "newSolvE.vtl": the position, and its successor on the best line (or the
// same position again when there is no move), both with the score byte
// score / 3 + 128 limited to 1..254. For an exact solve the byte minus 128 is
// the final disc margin from White's side, which is what the learning pass
// reads.
//
// The reviewer (key N) shows solved record k on the board with its stored
// score and the learned evaluation's opinion of it.
#pragma once

#include <optional>
#include <string>

#include "engine/engine_context.h"
#include "engine/game/current_game.h"
#include "engine/search/search_state.h"
#include "tools/devtools/learn_tables.h"
#include "tools/devtools/sample_records.h"
#include "tools/devtools/tool_job.h"

namespace vantel {

// Positions with this many discs or more are solved exactly.
constexpr int kExactSolveDiscs = 48;

// score / 3 (toward zero) + 128, limited to 1..254.
uint8_t scoreByteOf(int score);

struct SolvedPosition {
  int score = 0;
  int bestMove = kNoMoveSquare;
  uint8_t scoreByte = 128;
  bool aborted = false;  // the search was stopped: no score
  bool exact = false;
};

// Searches `board` for its side to move from GameHistory entry 0: endgame
// mode with depth 65 - discs from 48 discs on, else midgame depth 6; window
// (-3000, 3000), no hint, no time limit. Attaches `host` to the context.
SolvedPosition solvePosition(EngineContext& ctx, const SearchHost& host, const GameBoard& board);

// The two records of a solved position: the position itself, and the
// position after the best move (when it is a square that flips discs) or the
// position again.
std::array<SampleRecord, 2> solvedRecords(const GameBoard& board, const SolvedPosition& solved);

// The solver over a file of sampled positions.
class SolveJob : public ToolJob {
 public:
  struct Options {
    std::string directory;  // where the files are; empty: the working directory
    int limit = 0;          // stop after this many records (0: the whole file)
  };

  SolveJob(EngineContext& ctx, const Settings& settings, Options options, ToolDisplay display);

  bool step(std::chrono::milliseconds slice) override;
  void interrupt() override;

  int recordsRead() const { return recordsRead_; }
  int positionsSolved() const { return solved_; }
  int damagedRecords() const { return damaged_; }
  int recordsLost() const { return lost_; }
  int lastScore() const { return lastScore_; }
  bool interrupted() const { return interrupted_; }
  // The last position read (the work space of the run), if any.
  const std::optional<GameBoard>& lastBoard() const { return lastBoard_; }
  // "#<records read> Solved at <last score> \n ".
  std::string message() const;

 private:
  void finish();

  EngineContext& ctx_;
  Options options_;
  ToolDisplay display_;
  CurrentGame work_;  // the search's stop flag and report target
  SearchHost host_;
  SampleReader reader_;
  int recordsRead_ = 0;
  int solved_ = 0;
  int damaged_ = 0;
  int lost_ = 0;
  int lastScore_ = 0;
  bool interrupted_ = false;
  bool done_ = false;
  std::optional<GameBoard> lastBoard_;
};

struct SolvedReview {
  bool shown = false;  // false: no file, k <= 0, or no complete record
  bool damaged = false;
  GameBoard board{};
  int record = 0;  // the record number shown (k, or the last one when k is beyond the end)
  std::string text;
};

// Reads records 1..k of `path`; the last one read is shown: "#k (e e) Solved
// at s \r\n Eval: v" with the empty squares (64 minus the record's disc
// count), the stored score (byte - 128) and the learned evaluation,
// truncated, in discs.
SolvedReview reviewSolvedPosition(const LearnTables& tables, const std::string& path, int k);

}  // namespace vantel
