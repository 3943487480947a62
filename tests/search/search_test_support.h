// Helpers shared by the search tests: pattern weights with some spread, a
// host for the driver, random positions reached by random games, and two
// independent references: a plain alpha-beta endgame solver on bitboards and
// a plain minimax over the engine's positions with the search's leaf rules.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "engine/board/board_text.h"
#include "engine/board/game_board.h"
#include "engine/board/position.h"
#include "engine/board/random.h"
#include "engine/engine.h"
#include "engine/engine_context.h"
#include "engine/eval/evaluate.h"
#include "engine/eval/pattern_weights.h"
#include "engine/search/driver.h"
#include "engine/search/search.h"

namespace vantel::searchtest {

// Loads weights whose bytes spread around 128 (so evaluations differ from
// position to position but stay well inside +-390), floats 0, and the
// averaged stages.
inline void loadSpreadWeights(uint32_t seed, int spread = 24) {
  std::vector<uint8_t> image(kCoefficientImageBytes);
  Random random;
  random.seedRandom(seed);
  for (size_t i = 0; i < image.size(); ++i) {
    image[i] = static_cast<uint8_t>(128 - spread + random.nextRandom() % (2 * spread + 1));
  }
  for (int stage = 0; stage < kLoadedStageCount; ++stage) {
    const size_t base = static_cast<size_t>(stage) * kStageBytes;
    const float zero = 0.0f;
    std::memcpy(&image[base + kParityWeightOffset], &zero, 4);
    std::memcpy(&image[base + kTempoWeightOffset], &zero, 4);
  }
  loadCoefficientImage(image);
  averageDerivedStages();
}

// Weights under which every position that is not a wipe-out evaluates to
// `value` (the 3x3 corner tables carry it, everything else is neutral).
inline void loadFlatWeights(int value) {
  std::vector<uint8_t> image(kCoefficientImageBytes, 128);
  for (int stage = 0; stage < kLoadedStageCount; ++stage) {
    const size_t base = static_cast<size_t>(stage) * kStageBytes;
    std::memset(&image[base + kCorner3x3Offset], 128 + value, kCorner3x3Bytes);
    const float zero = 0.0f;
    std::memcpy(&image[base + kParityWeightOffset], &zero, 4);
    std::memcpy(&image[base + kTempoWeightOffset], &zero, 4);
  }
  loadCoefficientImage(image);
  averageDerivedStages();
}

// A current game and a host for the driver and the search.
struct TestHost {
  std::unique_ptr<CurrentGame> game = std::make_unique<CurrentGame>();
  SearchHost host;

  explicit TestHost(int level = 59, ThinkKind kind = ThinkKind::PlayMove) {
    host.game = game.get();
    applyLevelFor(level);
    game->thinkKind.store(kind);
  }
  void applyLevelFor(int level) { applyLevel(host.settings, level); }
};

// An engine context with a 4 MB table.
inline std::unique_ptr<EngineContext> makeContext() {
  auto ctx = std::make_unique<EngineContext>();
  ctx->eval.random.seedRandom(1);  // the same sequence in every run
  ctx->table.allocateTable(0);
  return ctx;
}

// The board after random legal moves from the start until `empties` squares
// are empty, or nothing when the game ended before.
inline std::optional<GameBoard> randomBoard(Random& random, int empties) {
  GameBoard board = initialBoard();
  for (;;) {
    const DiscCount count = countDiscs(board);
    if (64 - count.white - count.black == empties) return board;
    const int side = board.sideToMove();
    std::vector<int> legal;
    for (int sq = 0; sq < 64; ++sq) {
      if (isLegalMove(sq % 8, sq / 8, board, side)) legal.push_back(sq);
    }
    if (legal.empty()) return std::nullopt;
    const int sq = legal[static_cast<size_t>(random.nextRandom()) % legal.size()];
    applyMove(sq % 8, sq / 8, board, nullptr);
  }
}

// ---- Plain alpha-beta endgame solver on bitboards --------------------------

inline uint64_t shiftDir(uint64_t b, int dir) {
  constexpr uint64_t kNotA = 0xfefefefefefefefeULL;
  constexpr uint64_t kNotH = 0x7f7f7f7f7f7f7f7fULL;
  switch (dir) {
    case 0:
      return (b << 1) & kNotA;  // east
    case 1:
      return (b >> 1) & kNotH;  // west
    case 2:
      return b << 8;  // north (towards row 8)
    case 3:
      return b >> 8;  // south
    case 4:
      return (b << 9) & kNotA;  // north-east
    case 5:
      return (b << 7) & kNotH;  // north-west
    case 6:
      return (b >> 7) & kNotA;  // south-east
    default:
      return (b >> 9) & kNotH;  // south-west
  }
}

// Discs flipped by `own` playing at `square`.
inline uint64_t flipsOf(uint64_t own, uint64_t opp, int square) {
  const uint64_t move = uint64_t{1} << square;
  if ((own | opp) & move) return 0;
  uint64_t all = 0;
  for (int dir = 0; dir < 8; ++dir) {
    uint64_t line = 0;
    uint64_t b = shiftDir(move, dir);
    while (b & opp) {
      line |= b;
      b = shiftDir(b, dir);
    }
    if (b & own) all |= line;
  }
  return all;
}

// Final margin for the side to move, empty squares to the winner.
inline int finalMargin(uint64_t own, uint64_t opp) {
  const int a = std::popcount(own);
  const int b = std::popcount(opp);
  const int empty = 64 - a - b;
  if (a > b) return a - b + empty;
  if (a < b) return a - b - empty;
  return 0;
}

// The side to move's discs and the opponent's of a board as bitboards.
struct Bits {
  uint64_t own = 0;
  uint64_t opp = 0;
};
inline Bits bitsOf(const GameBoard& board) {
  Bits b;
  for (int sq = 0; sq < 64; ++sq) {
    if (board[sq] == board.sideToMove()) b.own |= uint64_t{1} << sq;
    else if (board[sq] != kEmpty) b.opp |= uint64_t{1} << sq;
  }
  return b;
}

// Number of legal moves of `own`.
inline int mobility(uint64_t own, uint64_t opp) {
  int n = 0;
  for (uint64_t empty = ~(own | opp); empty; empty &= empty - 1) {
    if (flipsOf(own, opp, std::countr_zero(empty))) ++n;
  }
  return n;
}

// Negamax alpha-beta: the exact disc margin for the side to move. With many
// empty squares the moves that leave the opponent fewest replies go first.
inline int solveMargin(uint64_t own, uint64_t opp, int alpha, int beta, bool passed = false) {
  struct Child {
    uint64_t own, opp;
    int replies;
  };
  Child children[32];
  int count = 0;
  for (uint64_t empty = ~(own | opp); empty && count < 32; empty &= empty - 1) {
    const int sq = std::countr_zero(empty);
    const uint64_t f = flipsOf(own, opp, sq);
    if (!f) continue;
    children[count++] = {opp & ~f, own | f | (uint64_t{1} << sq), 0};
  }
  if (count == 0) {
    if (passed) return finalMargin(own, opp);
    return -solveMargin(opp, own, -beta, -alpha, true);
  }
  if (std::popcount(~(own | opp)) > 8) {
    for (int i = 0; i < count; ++i)
      children[i].replies = mobility(children[i].own, children[i].opp);
    std::stable_sort(children, children + count,
                     [](const Child& a, const Child& b) { return a.replies < b.replies; });
  }
  int best = -65;
  for (int i = 0; i < count; ++i) {
    const int v = -solveMargin(children[i].own, children[i].opp, -beta, -alpha);
    if (v > best) best = v;
    if (v > alpha) alpha = v;
    if (alpha >= beta) break;
  }
  return best;
}

// The exact score of a board in the engine's units: 3 points per disc of
// margin, from White's side.
inline int exactWhiteScore(const GameBoard& board) {
  uint64_t white = 0;
  uint64_t black = 0;
  for (int sq = 0; sq < 64; ++sq) {
    if (board[sq] == kWhite) white |= uint64_t{1} << sq;
    if (board[sq] == kBlack) black |= uint64_t{1} << sq;
  }
  const bool whiteToMove = board.sideToMove() == kWhite;
  const int margin =
      whiteToMove ? solveMargin(white, black, -65, 65) : -solveMargin(black, white, -65, 65);
  return 3 * margin;
}

// Legal squares of `colour` on a board (ascending).
inline std::vector<int> legalSquares(const GameBoard& board, int colour) {
  std::vector<int> squares;
  for (int sq = 0; sq < 64; ++sq) {
    if (isLegalMove(sq % 8, sq / 8, board, colour)) squares.push_back(sq);
  }
  return squares;
}

// ---- Plain minimax with the search's leaf rules ----------------------------

// The leaf value of a position just made by `mover`: its evaluation, and the
// corner reply of the opponent when that can be played.
inline int referenceLeaf(EvalContext& eval, const Position& made, int mover) {
  int v = evaluate(made, eval);
  if (made.cornerReply != kNoSquare) {
    Position reply = made;
    if (makeMoveAtSquare(reply, made.cornerReply, 3 - mover)) {
      const int w = evaluate(reply, eval);
      v = mover == kWhite ? std::min(v, w) : std::max(v, w);
    }
  }
  return v;
}

// The value of `position` with `colour` to move at `ply`, depth limit D, by
// full minimax: leaves at ply D, a pass searched as the opponent's node, the
// game's end scored +-390 before the horizon and exactly beyond it, a
// wipe-out below the root and a full board ending the node at once.
inline int referenceMinimax(EvalContext& eval, const Position& position, int colour, int ply,
                            int D) {
  const int q = ply + 1;
  auto movesOf = [&position](int c) {
    std::vector<int> squares;
    for (int sq = 0; sq < 64; ++sq) {
      Position probe = position;
      if (makeMoveAtSquare(probe, sq, c)) squares.push_back(sq);
    }
    return squares;
  };
  std::vector<int> moves = movesOf(colour);
  if (moves.empty()) {
    colour = 3 - colour;
    moves = movesOf(colour);
    if (moves.empty()) {
      if (position.discs + D - q < 64) {
        const int white = position.discs - position.blackDiscs;
        const int black = position.blackDiscs;
        return white > black ? 390 : white < black ? -390 : 0;
      }
      return finalScore(position);
    }
  }
  int best = colour == kWhite ? -999999 : 999999;
  for (int sq : moves) {
    Position child = position;
    makeMoveAtSquare(child, sq, colour);
    child.sideToMove = static_cast<uint8_t>(3 - colour);
    if (q > 1) {
      if (child.blackDiscs == 0) return 400;
      if (child.blackDiscs == child.discs) return -400;
    }
    if (child.discs == 64) return finalScore(child);
    const int v = q == D ? referenceLeaf(eval, child, colour)
                         : referenceMinimax(eval, child, 3 - colour, q, D);
    best = colour == kWhite ? std::max(best, v) : std::min(best, v);
  }
  return best;
}

}  // namespace vantel::searchtest
