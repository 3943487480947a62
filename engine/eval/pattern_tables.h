// Tables that turn the Position's line indices into evaluation features.
//
// The evaluation never reads squares: every feature is a group of squares
// whose base-3 contents index a weight table. Rows, columns, diagonals and
// the 3x3 corner regions come straight from Position::lines; the larger edge
// patterns (edge line with its X-squares, 2x5 corner blocks, inner edge) are
// assembled from the edge line and the second line through the small maps
// below, built once at start-up. Also here: the hand-made LineValues of the
// two weak engines, the X-square tables read by the search's corner-danger
// test, lowestEmptyDigit for the endgame solver, and the stage of each disc
// count.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vantel {

// Entries per 8-square line table (indices 0..6560 plus one spare entry).
constexpr int kLineIndexEntries = 6562;
constexpr int kLowestEmptyDigitEntries = 10000;

// Marks an inner-edge map entry that cannot occur while the edge is
// untouched; the sum of the two inner-edge maps is then negative.
constexpr int32_t kTouchedEdgeMarker = -100000;

// Five squares from one end of an 8-square line, the corner-side square as
// the lowest digit: d0..d4 (Low) and d7..d3 (High).
extern int32_t cornerFiveLow[kLineIndexEntries];
extern int32_t cornerFiveHigh[kLineIndexEntries];
// Edge digits 1..6 as a six-digit number; kTouchedEdgeMarker when d0 or d7 is
// occupied.
extern int32_t edgeMiddleSix[kLineIndexEntries];
// 729 x (second-line digits 2..5); kTouchedEdgeMarker when d1 or d6 is
// occupied.
extern int32_t innerFour[kLineIndexEntries];

// 1 + the lowest digit position (0..7) of i that is 0, or 0 when digits 0..7
// are all occupied.
extern uint8_t lowestEmptyDigit[kLowestEmptyDigitEntries];

// The X-square contents of a line's two ends, pre-scaled: nearLow = 6561 x d1,
// nearHigh = 6561 x d6. Read for the main diagonals (slots 25 and 40) they
// give the X-square terms of the edge-with-X-squares index.
struct XSquareEntry {
  int16_t nearLow;
  int16_t nearHigh;
};
extern XSquareEntry XSquareInfo[kLineIndexEntries];

// For a main diagonal's index: bit 0 when the X-square d1 is occupied, the
// corner d0 is empty and the colour opposite to d1's disc cannot take d0;
// bit 1 the same for d6 and d7.
extern int32_t xSquareCornerCode[kLineIndexEntries];

// Hand-made line scores of the "Greedy" and "Random Max" engines, from
// White's side.
struct LineValueTables {
  int8_t mobilityValue[kLineIndexEntries];
  int8_t discValue[kLineIndexEntries];
  int8_t edgeValue[kLineIndexEntries];
  int8_t diagonalValue[kLineIndexEntries];
};
extern LineValueTables LineValues;

// The evaluation stage for each disc count 0..64; in board order the stages
// run 0, 4, 1, 5, 2, 6, 3, each averaged stage between its two parents.
constexpr std::array<uint8_t, 65> stageOfDiscs = [] {
  std::array<uint8_t, 65> s{};
  for (int d = 0; d <= 64; ++d) {
    s[static_cast<size_t>(d)] = d <= 20   ? 0
                                : d <= 25 ? 4
                                : d <= 32 ? 1
                                : d <= 38 ? 5
                                : d <= 45 ? 2
                                : d <= 51 ? 6
                                          : 3;
  }
  return s;
}();

// Fills lowestEmptyDigit and the four inner/corner maps. Needs nothing.
void buildPatternMaps();
// Fills LineValues, XSquareInfo and xSquareCornerCode. Needs the line move
// tables (MoveSlots).
void buildLineValues();

}  // namespace vantel
