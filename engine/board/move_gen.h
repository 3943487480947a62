// Move generation and making moves on the Position, line by line with the
// line move tables, never reading squares. A generated MoveEntry carries, for
// each of its four lines, the slot of the move in that line's MoveSlots entry,
// so making it fetches each flip segment directly.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/board/position.h"

namespace vantel {

// MoveEntry: bits 0..7 square, 8..15 lineSlots (2 bits each: row, column,
// diagonal, anti-diagonal), 16..31 signed orderScore.
using MoveEntry = int32_t;

inline int entrySquare(MoveEntry e) { return e & 0xFF; }
inline int entryLineSlots(MoveEntry e) { return (e >> 8) & 0xFF; }
inline int entryOrderScore(MoveEntry e) { return static_cast<int16_t>(static_cast<uint32_t>(e) >> 16); }
inline MoveEntry withOrderScore(MoveEntry e, int score) {
  return static_cast<MoveEntry>((static_cast<uint32_t>(e) & 0xFFFFu) |
                                (static_cast<uint32_t>(static_cast<uint16_t>(score)) << 16));
}

// Room for the moves of one ply. Entry 0 is not used. Positions with more
// than 31 legal moves exist, so the list has room for any legal position.
constexpr int kPlyMovesCapacity = 48;
struct PlyMoves {
  MoveEntry e[kPlyMovesCapacity];
};
constexpr int kPlyCount = 66;

// List index (1..) of each square in the list being generated, 0 if absent.
struct MoveIndexMap {
  uint8_t m[64];
};

// Edge of a square: 1 b1..g1, 2 b8..g8, 3 a2..a7, 4 h2..h7, else 0.
extern const std::array<uint8_t, 64> edgeOfSquare;
// 1 b1,g1; 2 b8,g8; 3 a2,a7; 4 h2,h7; else 0.
extern const std::array<uint8_t, 64> cSquareEdge;

// Derives the generator's line list from the square tables; part of the
// engine initialisation, after buildSquareTables.
void buildMoveGenLines();

bool generateMoves(const Position& position, int colour, PlyMoves& list, int& count, int hint,
                   MoveIndexMap& map);
void orderHintAndCorners(PlyMoves& list, int hint, MoveIndexMap& map);

void makeMoveFromEntry(Position& position, MoveEntry entry, int colour);
bool makeMoveAtSquare(Position& position, int square, int colour);
void flipSegment(Position& position, int step, int from, int to, int skip, int newColour,
                 bool full);
void updateCornerHints(Position& position, int square, int mover);

// Scratch for countLeaves: one move list per ply and the square map.
struct PerftScratch {
  std::array<PlyMoves, kPlyCount> lists;
  MoveIndexMap map;
};
uint64_t countLeaves(const Position& position, int depth, int limit, PerftScratch& scratch);

// The Develop menu's perft text: lines "(%d) Num Leaf Nodes: %llu" + lineEnd
// for i = 1..maxDepth.
std::string perftText(const Position& position, int maxDepth, const char* lineEnd,
                      PerftScratch& scratch);

}  // namespace vantel
