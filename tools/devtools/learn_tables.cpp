// The learned float tables, their evaluation and the gradient pass.
//
// learnEvaluate mirrors the pattern evaluation feature by feature, over the
// float weights. accumulateGradient visits the same features and credits the
// error to each index and its images; the images come from small memo tables
// because the same indices recur over thousands of positions.
#include "tools/devtools/learn_tables.h"

#include <cmath>

#include "engine/eval/pattern_tables.h"

namespace vantel {

// Turns board positions into base-3 pattern indices, sums the float weights stored under them, and
// moves those weights against the error. A pass needs resetAccumulators, then learnEvaluate and
// accumulateGradient per position, then applyGradients; weights change only in that last call, so
// evaluations within a pass see the same ones. Evaluation and gradient have to pick the same
// features, so a new feature belongs in both. The digit functions build the mirrored and
// colour-swapped indices, which LearnTables caches between positions. The rows here stand in the
// order of LearnTableId, which indexes them.
const std::array<LearnTableInfo, kLearnTableCount> kLearnTableInfo{{
    {"2x5 blocks", 59050, false},
    {"3x3 corners", 19684, false},
    {"edges with X-squares", 59050, false},
    {"inner edges", 59050, false},
    {"fourth lines", 6562, true},
    {"third lines", 6562, true},
    {"main diagonals", 6562, true},
    {"7-square diagonals", 2188, true},
    {"6-square diagonals", 729, true},
    {"5-square diagonals", 243, true},
}};

namespace {

// kPow3[k] is the place value of digit k; the last one, 59049, is one more than the largest
// ten-digit index.
constexpr int32_t kPow3[11] = {1, 3, 9, 27, 81, 243, 729, 2187, 6561, 19683, 59049};

// One edge of the board for the edge patterns.
struct EdgeSlots {
  int edgeLine;
  int secondLine;
};
constexpr EdgeSlots kEdges[4] = {{1, 2}, {8, 7}, {10, 11}, {17, 16}};  // top, bottom, left, right

// The X-square terms of the edge-with-X-squares index of edge k.
int32_t edgeXTerms(const Position& p, int edge) {
  // The result is added to an eight-digit edge index, so the entries must already carry the factor
  // 6561 of digit 8; the factor 3 lifts the second square to digit 9. The square nearer the low
  // end of the edge takes digit 8, which is what reflectEdgeX relies on when it exchanges the two.
  const XSquareEntry& diag = XSquareInfo[p.lines[25]];      // b2 low, g7 high
  const XSquareEntry& antiDiag = XSquareInfo[p.lines[40]];  // b7 low, g2 high
  switch (edge) {
    case 0:
      return diag.nearLow + 3 * antiDiag.nearHigh;
    case 1:
      return antiDiag.nearLow + 3 * diag.nearHigh;
    case 2:
      return diag.nearLow + 3 * antiDiag.nearLow;
    default:
      return antiDiag.nearHigh + 3 * diag.nearHigh;
  }
}

bool edgeTouched(const Position& p, int edge) {
  switch (edge) {
    case 0:
      return p.edgeZoneTop != 0;
    case 1:
      return p.edgeZoneBottom != 0;
    case 2:
      return p.edgeZoneLeft != 0;
    default:
      return p.edgeZoneRight != 0;
  }
}

int32_t block2x5Low(const Position& p, int edge) {
  // The edge line's five squares form digits 0..4 and the second line's five form digits 5..9,
  // because 243 is 3^5.
  return 243 * cornerFiveLow[p.lines[kEdges[edge].secondLine]] +
         cornerFiveLow[p.lines[kEdges[edge].edgeLine]];
}
int32_t block2x5High(const Position& p, int edge) {
  return 243 * cornerFiveHigh[p.lines[kEdges[edge].secondLine]] +
         cornerFiveHigh[p.lines[kEdges[edge].edgeLine]];
}

// The parity term's sign: -1 when White is to move with an even number of
// discs or Black with an odd number.
bool parityAgainstMover(const Position& p) {
  const bool whiteToMove = p.sideToMove == kWhite;
  const bool even = (p.discs & 1) == 0;
  // With 61 discs and Black to move both sides are false, so the result is true and the parity
  // weight is subtracted.
  return whiteToMove == even;
}

int digitsOfLineFamily(LearnTableId family) {
  switch (family) {
    case kLearnDiag7:
      return 7;
    case kLearnDiag6:
      return 6;
    case kLearnDiag5:
      return 5;
    default:
      return 8;
  }
}

inline void credit(LearnEntry& entry, double amount) {
  // The count rises by one whatever the sign or size of the amount, so gradientSum / count stays a
  // mean of signed errors.
  entry.gradientSum += amount;
  entry.count += 1;
}

const PatternImages& memoImages(std::vector<PatternImages>& memo, LearnTableId family,
                                int32_t index) {
  PatternImages& slot = memo[static_cast<size_t>(index)];
  // A non-zero index never has colour image 0, so 0 can mark an empty slot. Families may share a
  // memo only if their indices have the same number of digits, as line8 does for three of them.
  if (slot.colour == 0) slot = computeImages(family, index);
  return slot;
}

// +e to the index and its geometric image, -e to the two colour images.
void creditImages(std::vector<LearnEntry>& table, std::vector<PatternImages>& memo,
                  LearnTableId family, int32_t index, double e) {
  // Images may coincide, and the credits then add up on one entry. A mirror-symmetric index gets
  // +2e over two credits, the same mean. Index 4375 (digit 0 is 1, digit 7 is 2) has 2189 as both
  // mirror and colour image, so its credits cancel and its weight is not pushed off zero.
  const PatternImages& im = memoImages(memo, family, index);
  credit(table[static_cast<size_t>(index)], e);
  credit(table[static_cast<size_t>(im.geometric)], e);
  credit(table[static_cast<size_t>(im.colour)], -e);
  credit(table[static_cast<size_t>(im.colourOfGeometric)], -e);
}

void creditBlock(LearnTables& t, int32_t index, double e) {
  // Blocks have no geometric image: computeImages leaves that field 0 for them, and creditImages
  // would wrongly credit entry 0. Hence this separate path with two credits instead of four.
  int32_t& colour = t.memo.block2x5Colour[static_cast<size_t>(index)];
  if (colour == 0) colour = swapColours(index, 10);
  credit(t.table(kLearn2x5)[static_cast<size_t>(index)], e);
  credit(t.table(kLearn2x5)[static_cast<size_t>(colour)], -e);
}

void stepEntry(LearnEntry& entry, double highRate, double lowRate) {
  // The starting count is part of the divisor and damps rarely seen entries. From a start of 6,
  // seven credits of 10 give 70 / 13 = 5.38, and at the low edge rate 0.0225 the weight falls by
  // about 0.12.
  if (entry.count <= 12) return;
  const double rate = entry.count >= 23 ? highRate : lowRate;
  float w = static_cast<float>(static_cast<double>(entry.weight) -
                               rate * entry.gradientSum / static_cast<double>(entry.count));
  if (w > kLearnedWeightLimit)
    w = kLearnedWeightLimit;
  else if (!(w >= -kLearnedWeightLimit))
    w = -kLearnedWeightLimit;
  entry.weight = w;
}

}  // namespace

LearnTables::LearnTables() {
  for (int k = 0; k < kLearnTableCount; ++k)
    tables[static_cast<size_t>(k)].assign(
        static_cast<size_t>(kLearnTableInfo[static_cast<size_t>(k)].entries), LearnEntry{});
  // Each memo must be at least as long as the tables it serves, since both are accessed with the
  // same index.
  memo.corner3x3.assign(19684, {});
  memo.edgeX.assign(59050, {});
  memo.innerEdge.assign(59050, {});
  memo.line8.assign(6562, {});
  memo.diag7.assign(static_cast<size_t>(kPow3[7] + 2), {});
  memo.diag6.assign(static_cast<size_t>(kPow3[6] + 2), {});
  memo.diag5.assign(static_cast<size_t>(kPow3[5] + 2), {});
  memo.block2x5Colour.assign(59050, 0);
}

LearnTables& ensureLearnTables() {
  static std::unique_ptr<LearnTables> tables;
  if (!tables) tables = std::make_unique<LearnTables>();
  return *tables;
}

// ------------------------------------------------------------------ images

int32_t reverseDigits(int32_t index, int digits) {
  int32_t out = 0;
  for (int k = 0; k < digits; ++k) {
    // The lowest digit is taken first and ends up highest: 5 over two digits (2, then 1) becomes 2
    // * 3 + 1 = 7. Digits beyond the given number are dropped.
    out = out * 3 + index % 3;
    index /= 3;
  }
  return out;
}

int32_t swapColours(int32_t index, int digits) {
  int32_t out = 0;
  for (int k = 0; k < digits; ++k) {
    const int d = index % 3;
    // An empty square stays 0. Index 11 has the digits 2, 0, 1 from the lowest up and becomes 1,
    // 0, 2, which is 19.
    out += (d == 0 ? 0 : 3 - d) * kPow3[k];
    index /= 3;
  }
  return out;
}

int32_t reflectInnerEdge(int32_t index) {
  // The edge part and the second-line part are reversed separately so that neither mixes into the
  // other: 730 = 1 + 729 becomes 243 + 729 * 27 = 19926.
  return reverseDigits(index % kPow3[6], 6) + kPow3[6] * reverseDigits(index / kPow3[6], 4);
}

int32_t reflectEdgeX(int32_t index) {
  const int32_t edge = index % kPow3[8];
  const int32_t nearLow = (index / kPow3[8]) % 3;
  const int32_t nearHigh = index / kPow3[9];
  // 13123 = 1 + 2 * 6561 becomes 2187 + 2 * 19683 = 41553: the corner moves to the other end and
  // the X-square digit changes place with its partner.
  return reverseDigits(edge, 8) + kPow3[8] * nearHigh + kPow3[9] * nearLow;
}

int32_t transposeCorner3x3(int32_t index) {
  int32_t out = 0;
  // Digit 1 (row 0, column 1) moves to digit 3, so index 3 becomes 27; digits 0, 4 and 8 on the
  // diagonal stay.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out += ((index / kPow3[3 * r + c]) % 3) * kPow3[3 * c + r];
  return out;
}

PatternImages computeImages(LearnTableId family, int32_t index) {
  PatternImages im;
  switch (family) {
    case kLearn2x5:
      im.colour = swapColours(index, 10);
      return im;
    case kLearn3x3:
      im.geometric = transposeCorner3x3(index);
      im.colour = swapColours(index, 9);
      im.colourOfGeometric = swapColours(im.geometric, 9);
      return im;
    case kLearnEdgeX:
      im.geometric = reflectEdgeX(index);
      im.colour = swapColours(index, 10);
      im.colourOfGeometric = swapColours(im.geometric, 10);
      return im;
    case kLearnInnerEdge:
      im.geometric = reflectInnerEdge(index);
      im.colour = swapColours(index, 10);
      im.colourOfGeometric = swapColours(im.geometric, 10);
      return im;
    default: {
      const int n = digitsOfLineFamily(family);
      im.geometric = reverseDigits(index, n);
      im.colour = swapColours(index, n);
      im.colourOfGeometric = swapColours(im.geometric, n);
      return im;
    }
  }
}

// -------------------------------------------------------------- evaluation

double learnEvaluate(const LearnTables& t, const Position& p) {
  // Wipe-outs return before any weight is read, so their score does not depend on learning.
  if (p.blackDiscs == 0) return 400.0;
  if (p.blackDiscs == p.discs) return -400.0;
  const uint16_t* L = p.lines;
  auto w = [&t](LearnTableId id, int32_t index) -> double {
    return t.table(id)[static_cast<size_t>(index)].weight;
  };
  double sum = 0;
  for (int slot : {3, 6, 12, 15}) sum += w(kLearnLine3, L[slot]);
  for (int slot : {4, 5, 13, 14}) sum += w(kLearnLine4, L[slot]);
  for (int slot : {25, 40}) sum += w(kLearnDiag8, L[slot]);
  for (int slot : {24, 26, 39, 41}) sum += w(kLearnDiag7, L[slot]);
  for (int slot : {23, 27, 38, 42}) sum += w(kLearnDiag6, L[slot]);
  for (int slot : {22, 28, 37, 43}) sum += w(kLearnDiag5, L[slot]);
  for (int edge = 0; edge < 4; ++edge) {
    const int e = L[kEdges[edge].edgeLine];
    const int s = L[kEdges[edge].secondLine];
    // An edge uses either the inner-edge table or the three edge and block tables, never both.
    // accumulateGradient decides this by the sign of the inner index, so the two tests must agree
    // for the error to reach the weights that were summed.
    if (!edgeTouched(p, edge)) {
      sum += w(kLearnInnerEdge, edgeMiddleSix[e] + innerFour[s]);
    } else {
      sum += w(kLearnEdgeX, e + edgeXTerms(p, edge));
      sum += w(kLearn2x5, block2x5Low(p, edge));
      sum += w(kLearn2x5, block2x5High(p, edge));
    }
  }
  for (int slot = 48; slot <= 51; ++slot) sum += w(kLearn3x3, L[slot]);
  sum += parityAgainstMover(p) ? -static_cast<double>(t.parity.weight)
                               : static_cast<double>(t.parity.weight);
  sum += p.sideToMove == kWhite ? static_cast<double>(t.tempo.weight)
                                : -static_cast<double>(t.tempo.weight);
  return sum;
}

// ---------------------------------------------------------------- learning

void resetAccumulators(LearnTables& t) {
  for (auto& table : t.tables)
    for (LearnEntry& e : table) {
      e.gradientSum = 0;
      // With this start an entry needs 7 credits to pass the limit of 12 in stepEntry and 17 to
      // reach the high rate at 23.
      e.count = 6;
    }
  t.parity.count = 8;
  t.tempo.count = 8;
}

void accumulateGradient(LearnTables& t, double e, const Position& p) {
  const uint16_t* L = p.lines;
  credit(t.parity, e);

  auto lines = [&](LearnTableId id, std::vector<PatternImages>& memo,
                   std::initializer_list<int> slots) {
    for (int slot : slots) creditImages(t.table(id), memo, id, L[slot], e);
  };
  lines(kLearnDiag5, t.memo.diag5, {22, 28, 37, 43});
  lines(kLearnDiag6, t.memo.diag6, {23, 27, 38, 42});
  lines(kLearnDiag7, t.memo.diag7, {24, 26, 39, 41});
  lines(kLearnDiag8, t.memo.line8, {25, 40});
  lines(kLearnLine4, t.memo.line8, {4, 5, 13, 14});
  lines(kLearnLine3, t.memo.line8, {3, 6, 12, 15});

  bool touched[4];
  for (int edge = 0; edge < 4; ++edge) {
    const int el = L[kEdges[edge].edgeLine];
    const int32_t inner = edgeMiddleSix[el] + innerFour[L[kEdges[edge].secondLine]];
    // A negative sum marks an edge outside the inner-edge table; it must be tested before the
    // value is used as an index.
    touched[edge] = inner < 0;
    if (!touched[edge])
      creditImages(t.table(kLearnInnerEdge), t.memo.innerEdge, kLearnInnerEdge, inner, e);
    else
      creditImages(t.table(kLearnEdgeX), t.memo.edgeX, kLearnEdgeX, el + edgeXTerms(p, edge), e);
  }
  for (int edge = 0; edge < 4; ++edge) {
    if (!touched[edge]) continue;
    creditBlock(t, block2x5Low(p, edge), e);
    creditBlock(t, block2x5High(p, edge), e);
  }
  for (int slot = 48; slot <= 51; ++slot)
    creditImages(t.table(kLearn3x3), t.memo.corner3x3, kLearn3x3, L[slot], e);

  credit(t.parity, parityAgainstMover(p) ? -e : e);
  // The sign is the one the tempo weight has in learnEvaluate, so stepping against the mean error
  // reduces that error.
  credit(t.tempo, p.sideToMove == kWhite ? e : -e);
}

void applyGradients(LearnTables& t) {
  for (int k = 0; k < kLearnTableCount; ++k) {
    const bool line = kLearnTableInfo[static_cast<size_t>(k)].lineFamily;
    const double high = line ? kLineRateHigh : kEdgeRateHigh;
    const double low = line ? kLineRateLow : kEdgeRateLow;
    // Sums and counts are left standing, so a second call without a reset would repeat the step.
    for (LearnEntry& e : t.tables[static_cast<size_t>(k)]) stepEntry(e, high, low);
  }
  stepEntry(t.parity, kEdgeRateHigh, kEdgeRateLow);
  stepEntry(t.tempo, kEdgeRateHigh, kEdgeRateLow);
}

void zeroLearnedWeights(LearnTables& t) {
  for (auto& table : t.tables)
    for (LearnEntry& e : table) e.weight = 0;
  t.parity.weight = 0;
  t.tempo.weight = 0;
}

}  // namespace vantel
