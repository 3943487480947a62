// Line move tables. Moves and flips decompose by lines: what a disc flips
// along one line depends only on that line's contents, and the Position keeps
// every line's base-3 index. So the legal moves of each line and the segment
// each would flip are computed once per line index at start-up, and move
// generation becomes table reads.
//
// Entries: a line of length L (3..8) with index v lives at entry
// sectionStart(L) + v. Diagonals index MoveSlots and the flip counts with
// LineOffset of their number; the flip-range tables take the plain index.
#pragma once

#include <array>
#include <cstdint>

namespace vantel {

constexpr int kLineTableEntries = 10125;
constexpr int kFlipCountEntries = 11000;

// Section start for a diagonal / anti-diagonal number 0..14.
constexpr std::array<int32_t, 15> LineOffset = {0,    0,    9801, 9720, 9477, 8748, 6561, 0,
                                                6561, 8748, 9477, 9720, 9801, 0,    0};

// Bytes 0..2: White's first three legal positions (1..8), bytes 4..6 Black's.
struct MoveSlotsEntry {
  uint8_t b[8];
};
// Bytes 2k, 2k+1: (first, last) of White's slot k+1; 8+2k, 9+2k Black's.
struct FlipRangesBySlotEntry {
  uint8_t b[16];
};
// Bytes 2(p-1), 2(p-1)+1: White's segment at position p; 16 + ... Black's.
struct FlipRangesByPositionEntry {
  uint8_t b[32];
};

extern MoveSlotsEntry MoveSlots[kLineTableEntries];
extern FlipRangesBySlotEntry FlipRangesBySlot[kLineTableEntries];
extern FlipRangesByPositionEntry FlipRangesByPosition[kLineTableEntries];
extern int32_t FlipCountWhite[kFlipCountEntries];
extern int32_t FlipCountBlack[kFlipCountEntries];

// Start of the section for lines of length 3..8.
int lineSectionStart(int length);

void buildLineMoveTables();

}  // namespace vantel
