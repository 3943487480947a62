// Building the pattern maps, the X-square tables and the LineValues from the
// digits of every 8-square line index. All are filled once at start-up.
#include "engine/eval/pattern_tables.h"

#include <utility>

#include "engine/board/game_board.h"
#include "engine/board/line_tables.h"

namespace vantel {

int32_t cornerFiveLow[kLineIndexEntries];
int32_t cornerFiveHigh[kLineIndexEntries];
int32_t edgeMiddleSix[kLineIndexEntries];
int32_t innerFour[kLineIndexEntries];
uint8_t lowestEmptyDigit[kLowestEmptyDigitEntries];
XSquareEntry XSquareInfo[kLineIndexEntries];
int32_t xSquareCornerCode[kLineIndexEntries];
LineValueTables LineValues;

namespace {

constexpr int kLineIndexCount = 6561;  // indices of an 8-square line

// Digits d0..d7 of a line index (higher digits are ignored).
struct LineDigits {
  int d[8];
};
// Peels off base-3 digits from the lowest up. The spare index 6561 has only its ninth digit set,
// so it yields eight zeros and maps like an empty line.
LineDigits digitsOf(int index) {
  LineDigits digits{};
  for (int k = 0; k < 8; ++k, index /= 3) digits.d[k] = index % 3;
  return digits;
}

}  // namespace

void buildPatternMaps() {
  for (int i = 0; i < kLowestEmptyDigitEntries; ++i) {
    int found = 0;
    int x = i;
    // Stops at the first zero digit: 5 has digits 2, 1, 0 and stores 3, while 6560 has eight twos
    // and keeps 0.
    for (int k = 0; k < 8; ++k, x /= 3) {
      if (x % 3 == 0) {
        found = k + 1;
        break;
      }
    }
    lowestEmptyDigit[i] = static_cast<uint8_t>(found);
  }
  for (int i = 0; i < kLineIndexEntries; ++i) {
    const LineDigits digits = digitsOf(i);
    const int* d = digits.d;
    cornerFiveLow[i] = d[0] + 3 * d[1] + 9 * d[2] + 27 * d[3] + 81 * d[4];
    // Reads the line from its far end, so both ends share one corner-block numbering: a lone 1 in
    // d7 (index 2187) gives 1 here, just as a lone 1 in d0 gives 1 in cornerFiveLow.
    cornerFiveHigh[i] = d[7] + 3 * d[6] + 9 * d[5] + 27 * d[4] + 81 * d[3];
    edgeMiddleSix[i] = (d[0] != 0 || d[7] != 0)
                           ? kTouchedEdgeMarker
                           : d[1] + 3 * d[2] + 9 * d[3] + 27 * d[4] + 81 * d[5] + 243 * d[6];
    // The factor 729 puts these four digits above the six of edgeMiddleSix, so an unmarked sum is
    // at most 728 + 58320 = 59048. One marker outweighs that, so a marked sum is negative whatever
    // the other map holds.
    innerFour[i] = (d[1] != 0 || d[6] != 0) ? kTouchedEdgeMarker
                                            : 729 * (d[2] + 3 * d[3] + 9 * d[4] + 27 * d[5]);
  }
}

void buildLineValues() {
  for (int i = 0; i < kLineIndexCount; ++i) {
    const LineDigits digits = digitsOf(i);
    const int* d = digits.d;
    const MoveSlotsEntry& slots = MoveSlots[i];  // 8-square lines start at entry 0
    // Slots 0 to 2 hold White's moves on the line and 4 to 6 Black's, as square numbers 1 to 8,
    // with 0 for an unused slot.
    const int w1 = slots.b[0], w2 = slots.b[1], w3 = slots.b[2];
    const int b1 = slots.b[4], b2 = slots.b[5], b3 = slots.b[6];

    int8_t edge = 0;
    int8_t disc = 0;
    int8_t diagonal = 0;
    int8_t mobility = 0;
    for (int corner : {d[0], d[7]}) {
      if (corner == kWhite) edge = static_cast<int8_t>(edge + 22);
      if (corner == kBlack) edge = static_cast<int8_t>(edge - 22);
    }
    for (int k = 0; k < 7; ++k) {
      if (d[k] == kWhite) {
        edge = static_cast<int8_t>(edge + 3);
        disc = static_cast<int8_t>(disc + 3);
      } else if (d[k] == kBlack) {
        edge = static_cast<int8_t>(edge - 3);
        disc = static_cast<int8_t>(disc - 3);
      }
    }
    // An X- or C-square next to an empty corner.
    for (auto [end, next] : {std::pair{d[0], d[1]}, std::pair{d[7], d[6]}}) {
      // The penalty falls on the disc's owner and ends once the corner is taken. A lone white disc
      // on d1 scores edge 3 - 4 = -1 and diagonal -10.
      if (end != kEmpty) continue;
      if (next == kWhite) {
        edge = static_cast<int8_t>(edge - 4);
        diagonal = static_cast<int8_t>(diagonal - 10);
      } else if (next == kBlack) {
        edge = static_cast<int8_t>(edge + 4);
        diagonal = static_cast<int8_t>(diagonal + 10);
      }
    }
    for (int w : {w1, w2, w3}) {
      if (w != 0) mobility = static_cast<int8_t>(mobility + 5);
    }
    for (int b : {b1, b2, b3}) {
      if (b != 0) mobility = static_cast<int8_t>(mobility - 5);
    }
    LineValues.mobilityValue[i] = mobility;
    LineValues.discValue[i] = disc;
    LineValues.edgeValue[i] = edge;
    LineValues.diagonalValue[i] = diagonal;

    // 6561 is 3^8, so this digit lands just above the eight digits of an edge index. patternScore
    // multiplies the second X-square by 3 more, and the largest index is 6560 + 13122 + 39366 =
    // 59048.
    XSquareInfo[i].nearLow = static_cast<int16_t>(6561 * d[1]);
    XSquareInfo[i].nearHigh = static_cast<int16_t>(6561 * d[6]);

    // Can the colour opposite to the X-square's disc take the corner?
    const bool takeLow =
        (d[1] == kBlack && (w1 == 1 || w2 == 1)) || (d[1] == kWhite && (b1 == 1 || b2 == 1));
    // Square 8 is the d7 corner, so a move there by the colour opposite to d6's disc clears the
    // danger bit.
    const bool takeHigh =
        (d[6] == kWhite && (b1 == 8 || b2 == 8)) || (d[6] == kBlack && (w1 == 8 || w2 == 8));
    xSquareCornerCode[i] = ((d[1] != 0 && !takeLow && d[0] == 0) ? 1 : 0) +
                           ((d[6] != 0 && !takeHigh && d[7] == 0) ? 2 : 0);
  }
  // The spare entry 6561 reads as an empty line.
  LineValues.mobilityValue[kLineIndexCount] = 0;
  LineValues.discValue[kLineIndexCount] = 0;
  LineValues.edgeValue[kLineIndexCount] = 0;
  LineValues.diagonalValue[kLineIndexCount] = 0;
  XSquareInfo[kLineIndexCount] = {0, 0};
  xSquareCornerCode[kLineIndexCount] = 0;
}

}  // namespace vantel
