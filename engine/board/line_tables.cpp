// Building the line move tables for every line length 8 down to 3.
#include "engine/board/line_tables.h"

#include <cstring>

namespace vantel {

MoveSlotsEntry MoveSlots[kLineTableEntries];
FlipRangesBySlotEntry FlipRangesBySlot[kLineTableEntries];
FlipRangesByPositionEntry FlipRangesByPosition[kLineTableEntries];
int32_t FlipCountWhite[kFlipCountEntries];
int32_t FlipCountBlack[kFlipCountEntries];

// Longest lines come first and each section holds 3^length entries: 3^8 = 6561 starts length 7,
// and 6561 + 2187 = 8748 starts length 6.
int lineSectionStart(int length) {
  switch (length) {
    case 8: return 0;
    case 7: return 6561;
    case 6: return 8748;
    case 5: return 9477;
    case 4: return 9720;
    case 3: return 9801;
    default: return 0;
  }
}

void buildLineMoveTables() {
  std::memset(MoveSlots, 0, sizeof MoveSlots);
  std::memset(FlipRangesBySlot, 0, sizeof FlipRangesBySlot);
  std::memset(FlipRangesByPosition, 0, sizeof FlipRangesByPosition);
  std::memset(FlipCountWhite, 0, sizeof FlipCountWhite);
  std::memset(FlipCountBlack, 0, sizeof FlipCountBlack);

  for (int length = 8; length >= 3; --length) {
    int base = lineSectionStart(length);
    int size = 1;
    for (int i = 0; i < length; ++i) size *= 3;
    for (int v = 0; v < size; ++v) {
      int e = base + v;
      int s[10] = {};
      // Position 1 is the lowest base-3 digit: v = 5 at length 3 is Black on 1, White on 2 and 3
      // empty.
      for (int p = 1, x = v; p <= length; ++p, x /= 3) s[p] = x % 3;
      for (int colour = 1; colour <= 2; ++colour) {
        int opp = 3 - colour;
        // generateMoves and the move makers read the tables with these same bases, so both sides
        // must change together.
        int slotBase = colour == 1 ? 0 : 4;
        int rangeSlotBase = colour == 1 ? 0 : 8;
        int rangePosBase = colour == 1 ? 0 : 16;
        int32_t* flipCount = colour == 1 ? FlipCountWhite : FlipCountBlack;
        for (int k = 0; k < 3; ++k) MoveSlots[e].b[slotBase + k] = 0;
        for (int p = 1; p <= length; ++p) {
          if (s[p] != 0) continue;
          bool found = false;
          int last = p;
          // A flip needs an opponent disc and an own disc beyond it, hence at least two more
          // positions on this side of p.
          if (p <= length - 2 && s[p + 1] == opp) {
            for (int q = p + 1; q <= length; ++q) {
              if (s[q] == colour) {
                last = q - 1;
                found = true;
                break;
              }
              if (s[q] == 0) break;
            }
          }
          int first = p;
          if (p >= 3 && s[p - 1] == opp) {
            for (int q = p - 1; q >= 1; --q) {
              if (s[q] == colour) {
                first = q + 1;
                found = true;
                break;
              }
              if (s[q] == 0) break;
            }
          }
          if (!found) continue;
          // Takes the lowest free slot; 0 can mean free because positions start at 1. Rising p
          // fills the slots without gaps, which generateMoves needs, as it stops at the first 0.
          for (int k = 0; k < 3; ++k) {
            if (MoveSlots[e].b[slotBase + k] != 0) continue;
            MoveSlots[e].b[slotBase + k] = static_cast<uint8_t>(p);
            FlipRangesBySlot[e].b[rangeSlotBase + 2 * k] = static_cast<uint8_t>(first);
            FlipRangesBySlot[e].b[rangeSlotBase + 2 * k + 1] = static_cast<uint8_t>(last);
            break;
          }
          // The range includes the move's own position p, where both searches started. For v = 5
          // at length 3, Black's move at 3 gives first 2 and last 3, so last - first is the single
          // disc flipped.
          FlipRangesByPosition[e].b[rangePosBase + 2 * (p - 1)] = static_cast<uint8_t>(first);
          FlipRangesByPosition[e].b[rangePosBase + 2 * (p - 1) + 1] = static_cast<uint8_t>(last);
          flipCount[e] = last - first;
        }
      }
    }
  }
}

}  // namespace vantel
