// Building and updating the Position record: start-up square tables, hash
// parts, construction from a GameBoard and the disc primitives.
#include "engine/board/position.h"

#include <cstring>

#include "engine/board/random.h"

namespace vantel {

SquareTableEntry SquareTable[64];
SquareLinePosEntry SquareLinePos[64];
uint8_t DiagSquare[128];
uint8_t AntiDiagSquare[128];
SquareSlots SquareSlotTable[64];

const std::array<uint8_t, 64> cornerZoneCode = [] {
  std::array<uint8_t, 64> z{};
  z[0] = 1;   // a1
  z[9] = 1;   // b2
  z[7] = 2;   // h1
  z[14] = 2;  // g2
  z[56] = 3;  // a8
  z[49] = 3;  // b7
  z[63] = 4;  // h8
  z[54] = 4;  // g7
  return z;
}();

static int pow3(int e) {
  int v = 1;
  while (e-- > 0) v *= 3;
  return v;
}

// Digit orders of the four 3x3 regions (slots 48..51).
static const int kRegionSquares[4][9] = {
    {0, 1, 2, 8, 9, 10, 16, 17, 18},       // a1: a1 b1 c1 a2 b2 c2 a3 b3 c3
    {63, 62, 61, 55, 54, 53, 47, 46, 45},  // h8: h8 g8 f8 h7 g7 f7 h6 g6 f6
    {56, 57, 58, 48, 49, 50, 40, 41, 42},  // a8: a8 b8 c8 a7 b7 c7 a6 b6 c6
    {7, 6, 5, 15, 14, 13, 23, 22, 21},     // h1: h1 g1 f1 h2 g2 f2 h3 g3 f3
};

void buildSquareTables() {
  std::memset(DiagSquare, 0, sizeof DiagSquare);
  std::memset(AntiDiagSquare, 0, sizeof AntiDiagSquare);
  for (int sq = 0; sq < 64; ++sq) {
    int c = sq % 8 + 1;
    int r = sq / 8 + 1;
    int32_t* w = SquareTable[sq].w;
    w[kWordColumn] = c;
    w[kWordColumnInc] = pow3(r - 1);
    w[kWordRow] = r;
    w[kWordRowInc] = pow3(c - 1);
    int d = c - r + 7;
    int a = c + r - 2;
    w[kWordDiag] = d;
    int diagPos = c < r ? c : r;
    w[kWordDiagInc] = pow3(diagPos - 1);
    w[kWordAntiDiag] = a;
    int antiPos = (c + r <= 8) ? c : 9 - r;
    w[kWordAntiDiagInc] = (c + r < 9) ? pow3(c - 1) : pow3(8 - r);
    w[kWordRegion] = 0;
    w[kWordRegionInc] = 0;
    for (int region = 0; region < 4; ++region)
      for (int digit = 0; digit < 9; ++digit)
        if (kRegionSquares[region][digit] == sq) {
          w[kWordRegion] = region;
          w[kWordRegionInc] = pow3(digit);
        }
    SquareLinePos[sq] = {c, r, diagPos, antiPos};
    DiagSquare[8 * d + diagPos] = static_cast<uint8_t>(sq);
    AntiDiagSquare[8 * a + antiPos] = static_cast<uint8_t>(sq);

    SquareSlots& s = SquareSlotTable[sq];
    s.slot[0] = static_cast<uint8_t>(kRowSlot + r);
    s.inc[0] = static_cast<uint16_t>(w[kWordRowInc]);
    s.slot[1] = static_cast<uint8_t>(kColumnSlot + c);
    s.inc[1] = static_cast<uint16_t>(w[kWordColumnInc]);
    s.slot[2] = static_cast<uint8_t>(kDiagSlot + d);
    s.inc[2] = static_cast<uint16_t>(w[kWordDiagInc]);
    s.slot[3] = static_cast<uint8_t>(kAntiDiagSlot + a);
    s.inc[3] = static_cast<uint16_t>(w[kWordAntiDiagInc]);
    s.slot[4] = static_cast<uint8_t>(kRegionSlot + w[kWordRegion]);
    s.inc[4] = static_cast<uint16_t>(w[kWordRegionInc]);
  }
}

void buildHashParts() {
  Random rng;
  rng.seedRandom(1001);
  for (int sq = 0; sq < 64; ++sq) {
    for (int word = kWordHashWhiteA; word <= kWordHashAnyB; ++word) {
      uint32_t g1 = static_cast<uint32_t>(rng.nextRandom());
      uint32_t g2 = static_cast<uint32_t>(rng.nextRandom());
      uint32_t g3 = static_cast<uint32_t>(rng.nextRandom());
      uint32_t g4 = static_cast<uint32_t>(rng.nextRandom());
      uint32_t part = ((g1 * 256u + g2) * 256u + g3) * 256u + g4;
      SquareTable[sq].w[word] = static_cast<int32_t>(part);
    }
  }
}

void buildPosition(Position& position, const GameBoard& board) {
  std::memset(&position, 0, sizeof position);
  position.sideToMove = board[64];
  position.cornerThreat = kNoSquare;
  position.cornerReply = kNoSquare;
  for (int sq = 0; sq < 64; ++sq) {
    int v = board[sq];
    if (v != kWhite && v != kBlack) continue;
    position.discs += 1;
    setEdgeZoneFlags(position, sq);
    placeDisc(position, sq, v);
  }
}

GameBoard boardOfPosition(const Position& position) {
  GameBoard b;
  for (int sq = 0; sq < 64; ++sq) {
    int c = sq % 8;
    int r = sq / 8;
    int v = position.lines[kRowSlot + r + 1];
    for (int i = 0; i < c; ++i) v /= 3;
    b[sq] = static_cast<uint8_t>(v % 3);
  }
  b[64] = position.sideToMove;
  return b;
}

}  // namespace vantel
