// The engine's Position: instead of 64 squares it keeps the base-3 index of
// every row, column, diagonal, anti-diagonal and 3x3 corner region, updated
// incrementally as discs are placed and flipped. Evaluation reads the indices
// as table indices and move generation reads legal moves per line from
// tables. Also here: the per-square tables that drive the updates, the hash
// parts, and the GameHistory of one Position per ply.
#pragma once

#include <array>
#include <cstdint>

#include "engine/board/game_board.h"

namespace vantel {

// Slots of Position::lines.
constexpr int kRowSlot = 0;        // row r (1..8) in slot r
constexpr int kColumnSlot = 9;     // column c (1..8) in slot 9 + c
constexpr int kDiagSlot = 18;      // diagonal number d (0..14) in slot 18 + d
constexpr int kAntiDiagSlot = 33;  // anti-diagonal number a (0..14) in slot 33 + a
constexpr int kRegionSlot = 48;    // 3x3 regions a1, h8, a8, h1 in slots 48..51
constexpr int kLineSlotCount = 52;

struct Position {
  uint16_t lines[kLineSlotCount];
  uint32_t hashA;
  uint32_t hashB;
  int16_t staticEval;
  uint8_t discs;
  uint8_t blackDiscs;
  uint8_t sideToMove;
  uint8_t edgeZoneTop;
  uint8_t edgeZoneBottom;
  uint8_t edgeZoneLeft;
  uint8_t edgeZoneRight;
  uint8_t cornerThreat;
  uint8_t cornerReply;

  int whiteDiscs() const { return discs - blackDiscs; }
  bool operator==(const Position&) const = default;
};

// Per-square table: words 0..9 line numbers and increments, 10..13 hash parts.
struct SquareTableEntry {
  int32_t w[16];
};
enum SquareWord {
  kWordColumn = 0,
  kWordColumnInc = 1,
  kWordRow = 2,
  kWordRowInc = 3,
  kWordDiag = 4,
  kWordDiagInc = 5,
  kWordAntiDiag = 6,
  kWordAntiDiagInc = 7,
  kWordRegion = 8,
  kWordRegionInc = 9,
  kWordHashWhiteA = 10,
  kWordHashWhiteB = 11,
  kWordHashAnyA = 12,
  kWordHashAnyB = 13,
};

// Position of a square along its row, column, diagonal and anti-diagonal.
struct SquareLinePosEntry {
  int32_t row, column, diag, antiDiag;
};

extern SquareTableEntry SquareTable[64];
extern SquareLinePosEntry SquareLinePos[64];
extern uint8_t DiagSquare[128];
extern uint8_t AntiDiagSquare[128];

// Fast form of the five (slot, increment) pairs of each square, derived from
// SquareTable by buildSquareTables: slot indices into Position::lines.
struct SquareSlots {
  uint8_t slot[5];  // row, column, diagonal, anti-diagonal, region
  uint16_t inc[5];
};
extern SquareSlots SquareSlotTable[64];

// Edge-zone code per square: a1,b2 -> 1; h1,g2 -> 2; a8,b7 -> 3; h8,g7 -> 4.
extern const std::array<uint8_t, 64> cornerZoneCode;

void buildSquareTables();
void buildHashParts();

void buildPosition(Position& position, const GameBoard& board);

// The disc primitives, inline: every make of a move runs them once per
// placed or flipped disc. A White disc adds each of the square's increments
// once, a Black disc twice; a flip to Black adds them once, to White
// subtracts them. The full forms update all five slots and the hash, the
// light forms (the endgame solver's) the four lines only.
namespace position_detail {

inline uint32_t hashWord(int square, int word) {
  return static_cast<uint32_t>(SquareTable[square].w[word]);
}

template <int kSlots>
inline void addIncrements(Position& p, int square, int times) {
  const SquareSlots& s = SquareSlotTable[square];
  for (int i = 0; i < kSlots; ++i)
    p.lines[s.slot[i]] = static_cast<uint16_t>(p.lines[s.slot[i]] + times * s.inc[i]);
}

}  // namespace position_detail

inline void placeDisc(Position& p, int square, int colour) {
  using namespace position_detail;
  if (colour == kWhite) {
    addIncrements<5>(p, square, 1);
    p.hashA ^= hashWord(square, kWordHashWhiteA);
    p.hashB ^= hashWord(square, kWordHashWhiteB);
  } else {
    addIncrements<5>(p, square, 2);
    p.blackDiscs += 1;
  }
  p.hashA ^= hashWord(square, kWordHashAnyA);
  p.hashB ^= hashWord(square, kWordHashAnyB);
}

inline void flipDisc(Position& p, int square, int newColour) {
  using namespace position_detail;
  if (newColour == kBlack) {
    addIncrements<5>(p, square, 1);
    p.blackDiscs += 1;
  } else {
    addIncrements<5>(p, square, -1);
    p.blackDiscs -= 1;
  }
  p.hashA ^= hashWord(square, kWordHashWhiteA);
  p.hashB ^= hashWord(square, kWordHashWhiteB);
}

inline void placeDiscLight(Position& p, int square, int colour) {
  using namespace position_detail;
  if (colour == kWhite) {
    addIncrements<4>(p, square, 1);
  } else {
    addIncrements<4>(p, square, 2);
    p.blackDiscs += 1;
  }
}

inline void flipDiscLight(Position& p, int square, int newColour) {
  using namespace position_detail;
  if (newColour == kBlack) {
    addIncrements<4>(p, square, 1);
    p.blackDiscs += 1;
  } else {
    addIncrements<4>(p, square, -1);
    p.blackDiscs -= 1;
  }
}

inline void setEdgeZoneFlags(Position& p, int square) {
  switch (cornerZoneCode[static_cast<size_t>(square)]) {
    case 1:
      p.edgeZoneTop = 1;
      p.edgeZoneLeft = 1;
      break;
    case 2:
      p.edgeZoneTop = 1;
      p.edgeZoneRight = 1;
      break;
    case 3:
      p.edgeZoneBottom = 1;
      p.edgeZoneLeft = 1;
      break;
    case 4:
      p.edgeZoneBottom = 1;
      p.edgeZoneRight = 1;
      break;
    default:
      break;
  }
}

struct PositionKey {
  uint32_t keyA;
  uint32_t keyB;
};
inline PositionKey positionKey(const Position& p) {
  PositionKey k{p.hashA, p.hashB};
  if (p.sideToMove == kWhite) {
    k.keyA += 314721u;
    k.keyB += 3214521u;
  }
  return k;
}

// The square contents as a GameBoard (side to move from the record). Slow;
// for tools and tests.
GameBoard boardOfPosition(const Position& position);

constexpr int kHistorySize = 66;
using GameHistory = std::array<Position, kHistorySize>;

}  // namespace vantel
