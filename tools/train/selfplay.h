// Self-play games that produce labelled training positions. A game opens
// with a few random moves, goes on with a shallow alpha-beta search over the
// current weights (with an occasional random move for variety), and is
// solved exactly from a fixed number of empty squares: every position of the
// game is labelled with the result of perfect play from that point on, and
// the positions of the solved ending with their own exact values.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/board/position.h"
#include "tools/train/records.h"

namespace vantel::train {

struct SelfPlayOptions {
  int randomMovesMin = 6;
  int randomMovesMax = 18;
  int searchDepth = 4;
  int solveEmpties = 16;
  double noiseMoveChance = 0.03;  // chance of a random move after the opening
  int minDiscs = 10;              // positions with fewer discs are not recorded
  int engineKind = 0;             // evaluation used by the search (0 pattern, 1 greedy)
};

// Plays one game; appends its labelled positions to `out`.
void playTrainingGame(const SelfPlayOptions& options, uint64_t seed, uint32_t gameId,
                      std::vector<TrainRecord>& out);

// Plays games first .. first + count - 1 of the series numbered by `seed`
// on `jobs` threads, each game with its own generator seeded from the
// series seed and its number; appends their positions in game order, so
// the records are the same for any number of jobs.
void playTrainingGames(const SelfPlayOptions& options, uint64_t seed, long first, long count,
                       int jobs, std::vector<TrainRecord>& out);

// A shallow negamax alpha-beta over the engine's Position and pattern
// evaluation; returns the best square (or -1 when the side to move must
// pass) and its score in evaluation points from the mover's side.
int searchBestMove(const Position& root, int depth, int& score, int engineKind = 0);

}  // namespace vantel::train
