// Helpers shared by the evaluation tests: random games on both board
// representations, weight images, and a slow evaluation that reads the
// squares of a GameBoard directly, written from the feature definitions and
// independent of the line-index maps.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/board/board_text.h"
#include "engine/board/game_board.h"
#include "engine/board/move_gen.h"
#include "engine/board/position.h"
#include "engine/board/random.h"
#include "engine/eval/pattern_tables.h"
#include "engine/eval/pattern_weights.h"

namespace vantel::evaltest {

// One step of a random game: the board and the Position made incrementally
// from the start by making the same moves.
struct GameStep {
  GameBoard board;
  Position incremental;
};

// Plays random legal moves from the start until the game ends, recording
// every position on the way (the start position included).
inline std::vector<GameStep> randomGame(Random& random) {
  std::vector<GameStep> steps;
  GameBoard board = initialBoard();
  Position position;
  buildPosition(position, board);
  steps.push_back({board, position});
  for (;;) {
    const int side = board.sideToMove();
    std::vector<int> legal;
    for (int sq = 0; sq < 64; ++sq) {
      if (isLegalMove(sq % 8, sq / 8, board, side)) legal.push_back(sq);
    }
    if (legal.empty()) break;
    const int sq = legal[static_cast<size_t>(random.nextRandom()) % legal.size()];
    applyMove(sq % 8, sq / 8, board, nullptr);
    if (!makeMoveAtSquare(position, sq, side)) break;
    position.sideToMove = static_cast<uint8_t>(board.sideToMove());  // a pass keeps the turn
    steps.push_back({board, position});
  }
  return steps;
}

// Boards from several seeded random games.
inline std::vector<GameBoard> randomBoards(uint32_t seed, int games) {
  Random random;
  random.seedRandom(seed);
  std::vector<GameBoard> boards;
  for (int g = 0; g < games; ++g) {
    for (const GameStep& step : randomGame(random)) boards.push_back(step.board);
  }
  return boards;
}

// A coefficient image of random bytes whose floats are the given values.
inline std::vector<uint8_t> randomImage(uint32_t seed, float parity, float tempo) {
  Random random;
  random.seedRandom(seed);
  std::vector<uint8_t> image(kCoefficientImageBytes);
  for (uint8_t& b : image) b = static_cast<uint8_t>(random.nextRandom() & 0xFF);
  for (int stage = 0; stage < kLoadedStageCount; ++stage) {
    uint8_t* base = image.data() + static_cast<size_t>(stage) * kStageBytes;
    const float p = parity * static_cast<float>(stage + 1);
    const float t = tempo * static_cast<float>(stage + 1);
    std::memcpy(base + kParityWeightOffset, &p, 4);  // little-endian host
    std::memcpy(base + kTempoWeightOffset, &t, 4);
  }
  return image;
}

// Sets every byte of every table of every stage and both floats.
inline void fillAllStages(uint8_t byte, float parity, float tempo) {
  for (int stage = 0; stage < kStageCount; ++stage) {
    StageWeights& s = mutableStageWeights(stage);
    for (std::span<uint8_t> table :
         {std::span<uint8_t>(s.edgeXTable), std::span<uint8_t>(s.edgeInnerTable),
          std::span<uint8_t>(s.corner3x3Table), std::span<uint8_t>(s.corner2x5Table),
          std::span<uint8_t>(s.line3Table), std::span<uint8_t>(s.line4Table),
          std::span<uint8_t>(s.diag8Table), std::span<uint8_t>(s.diag7Table),
          std::span<uint8_t>(s.diag6Table), std::span<uint8_t>(s.diag5Table),
          std::span<uint8_t>(s.diag4Table)}) {
      std::memset(table.data(), byte, table.size());
    }
    s.parityWeight = parity;
    s.tempoWeight = tempo;
  }
}

// ---- The slow, square-reading evaluation ----

inline int sq(int column, int row) { return column + 8 * row; }  // 0-based

// Base-3 number of the squares' contents, the first square the lowest digit.
inline int indexOf(const GameBoard& board, const std::vector<int>& squares) {
  int index = 0;
  int weight = 1;
  for (int s : squares) {
    index += board[s] * weight;
    weight *= 3;
  }
  return index;
}

inline std::vector<int> rowSquares(int row) {  // row 0..7
  std::vector<int> v;
  for (int c = 0; c < 8; ++c) v.push_back(sq(c, row));
  return v;
}
inline std::vector<int> columnSquares(int column) {
  std::vector<int> v;
  for (int r = 0; r < 8; ++r) v.push_back(sq(column, r));
  return v;
}
// Diagonal parallel to a1-h8 with column - row = delta, from its lower-left
// end (column a or row 1).
inline std::vector<int> diagSquares(int delta) {
  std::vector<int> v;
  for (int c = 0; c < 8; ++c) {
    const int r = c - delta;
    if (r >= 0 && r < 8) v.push_back(sq(c, r));
  }
  return v;
}
// Diagonal parallel to a8-h1 with column + row = sum, from its end on column a
// or row 8.
inline std::vector<int> antiDiagSquares(int sum) {
  std::vector<int> v;
  for (int c = 0; c < 8; ++c) {
    const int r = sum - c;
    if (r >= 0 && r < 8) v.push_back(sq(c, r));
  }
  return v;
}
// 3x3 region at a corner: corner, then the rest of the corner's row away
// from it, then the next rows.
inline std::vector<int> regionSquares(int cornerColumn, int cornerRow) {
  const int dc = cornerColumn == 0 ? 1 : -1;
  const int dr = cornerRow == 0 ? 1 : -1;
  std::vector<int> v;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) v.push_back(sq(cornerColumn + dc * c, cornerRow + dr * r));
  return v;
}

struct EdgeSquares {
  std::vector<int> edge;    // digit 0..7
  std::vector<int> second;  // same orientation, one line inwards
  int xLow;                 // X-square next to digit 0
  int xHigh;                // X-square next to digit 7
  std::vector<int> zone;    // squares whose first disc touches the edge
};

inline std::vector<EdgeSquares> edgesInOrder() {
  return {
      {rowSquares(0), rowSquares(1), sq(1, 1), sq(6, 1), {sq(0, 0), sq(1, 1), sq(7, 0), sq(6, 1)}},
      {rowSquares(7), rowSquares(6), sq(1, 6), sq(6, 6), {sq(0, 7), sq(1, 6), sq(7, 7), sq(6, 6)}},
      {columnSquares(0),
       columnSquares(1),
       sq(1, 1),
       sq(1, 6),
       {sq(0, 0), sq(1, 1), sq(0, 7), sq(1, 6)}},
      {columnSquares(7),
       columnSquares(6),
       sq(6, 1),
       sq(6, 6),
       {sq(7, 0), sq(6, 1), sq(7, 7), sq(6, 6)}},
  };
}

inline std::vector<int> pick(const std::vector<int>& line, std::initializer_list<int> digits) {
  std::vector<int> v;
  for (int d : digits) v.push_back(line[static_cast<size_t>(d)]);
  return v;
}

inline int touchedEdges(const GameBoard& board) {
  int touched = 0;
  for (const EdgeSquares& e : edgesInOrder()) {
    bool any = false;
    for (int s : e.zone) any = any || board[s] != kEmpty;
    touched += any ? 1 : 0;
  }
  return touched;
}

// The pattern score of a board (not a wipe-out), from its squares.
inline int slowPatternScore(const GameBoard& board) {
  int discs = 0;
  for (int s = 0; s < 64; ++s) discs += board[s] != kEmpty ? 1 : 0;
  const StageWeights& w = stageWeights(stageOfDiscs[static_cast<size_t>(discs)]);
  const bool whiteToMove = board.sideToMove() == kWhite;
  const float h = (whiteToMove ? discs % 2 == 0 : discs % 2 == 1) ? 16.0f : -16.0f;
  const float t = whiteToMove ? -16.0f : 16.0f;
  int lineSum = -static_cast<int>(h * w.parityWeight) - static_cast<int>(t * w.tempoWeight);
  auto at = [&](auto table, const std::vector<int>& squares) {
    return static_cast<int>(table[static_cast<size_t>(indexOf(board, squares))]);
  };
  for (int r : {2, 5}) lineSum += at(w.line3Table, rowSquares(r));
  for (int c : {2, 5}) lineSum += at(w.line3Table, columnSquares(c));
  for (int r : {3, 4}) lineSum += at(w.line4Table, rowSquares(r));
  for (int c : {3, 4}) lineSum += at(w.line4Table, columnSquares(c));
  lineSum += at(w.diag8Table, diagSquares(0)) + at(w.diag8Table, antiDiagSquares(7));
  for (int k : {1, -1}) {
    lineSum += at(w.diag7Table, diagSquares(k)) + at(w.diag7Table, antiDiagSquares(7 + k));
  }
  for (int k : {2, -2}) {
    lineSum += at(w.diag6Table, diagSquares(k)) + at(w.diag6Table, antiDiagSquares(7 + k));
  }
  for (int k : {3, -3}) {
    lineSum += at(w.diag5Table, diagSquares(k)) + at(w.diag5Table, antiDiagSquares(7 + k));
  }

  int edgeSum =
      at(w.corner3x3Table, regionSquares(0, 0)) + at(w.corner3x3Table, regionSquares(7, 7)) +
      at(w.corner3x3Table, regionSquares(0, 7)) + at(w.corner3x3Table, regionSquares(7, 0));
  int touched = 0;
  for (const EdgeSquares& e : edgesInOrder()) {
    bool isTouched = false;
    for (int s : e.zone) isTouched = isTouched || board[s] != kEmpty;
    if (isTouched) {
      ++touched;
      std::vector<int> edgeX = e.edge;
      edgeX.push_back(e.xLow);
      edgeX.push_back(e.xHigh);
      edgeSum += at(w.edgeXTable, edgeX);
      std::vector<int> low = pick(e.edge, {0, 1, 2, 3, 4});
      for (int s : pick(e.second, {0, 1, 2, 3, 4})) low.push_back(s);
      std::vector<int> high = pick(e.edge, {7, 6, 5, 4, 3});
      for (int s : pick(e.second, {7, 6, 5, 4, 3})) high.push_back(s);
      edgeSum += at(w.corner2x5Table, low) + at(w.corner2x5Table, high);
    } else {
      std::vector<int> inner = pick(e.edge, {1, 2, 3, 4, 5, 6});
      for (int s : pick(e.second, {2, 3, 4, 5})) inner.push_back(s);
      edgeSum += at(w.edgeInnerTable, inner);
    }
  }
  return (edgeSum + 2) / 4 + (lineSum + 8) / 16 - 64 * touched - 432;
}

}  // namespace vantel::evaltest
