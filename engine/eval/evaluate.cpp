// The three static evaluations and the engine switch in front of them.
//
// The pattern evaluation is a sum of about thirty byte lookups: 22 line and
// diagonal tables indexed directly by the Position's line indices, the four
// 3x3 corner regions, and per edge either one inner-edge pattern (while no
// corner or X-square of the edge has held a disc) or the edge with its
// X-squares plus the two 2x5 corner blocks. Byte 128 means weight 0, so the
// constant offsets of the lookups are subtracted at the end. Parity and tempo
// are two float terms. No square is read and nothing loops over squares.
#include "engine/eval/evaluate.h"

#include <cassert>

#include "engine/eval/pattern_tables.h"
#include "engine/eval/pattern_weights.h"
#include "engine/eval/phased_model.h"
#include "engine/eval/sampling.h"

namespace vantel {

namespace {

constexpr int kWipeOutScore = 400;

// Offsets of the byte weights: 8 untouched-board lookups at scale 4 carry
// 8 x 128 / 4 = 256, the 22 line lookups at scale 16 carry 176, and every
// touched edge adds two more scale-4 lookups, 64.
constexpr int kBaseOffset = 432;
constexpr int kTouchedEdgeOffset = 64;

// One edge: edge line, second line, and the X-square term of the
// edge-with-X-squares index.
inline int edgeTerms(const StageWeights& s, int edgeLine, int secondLine, int xTerms,
                     int& touched) {
  ++touched;
  return s.edgeXTable[static_cast<size_t>(edgeLine + xTerms)] +
         s.corner2x5Table[static_cast<size_t>(243 * cornerFiveLow[secondLine] +
                                              cornerFiveLow[edgeLine])] +
         s.corner2x5Table[static_cast<size_t>(243 * cornerFiveHigh[secondLine] +
                                              cornerFiveHigh[edgeLine])];
}

inline int innerEdge(const StageWeights& s, int edgeLine, int secondLine) {
  const int index = edgeMiddleSix[edgeLine] + innerFour[secondLine];
  assert(index >= 0 && "edge-zone flag clear while its corner or X-square is occupied");
  return s.edgeInnerTable[static_cast<size_t>(index)];
}

}  // namespace

int patternScore(const Position& position) {
  const StageWeights& s = patternWeights.stages[stageOfDiscs[position.discs]];
  const uint16_t* L = position.lines;

  // Parity: +16 when the side to move would not make the last move of an
  // even game. Tempo: a positive tempoWeight favours the side to move.
  const bool whiteToMove = position.sideToMove == kWhite;
  const float h = (whiteToMove == ((position.discs & 1) == 0)) ? 16.0f : -16.0f;
  const float t = whiteToMove ? -16.0f : 16.0f;
  int lineSum = -static_cast<int>(h * s.parityWeight) - static_cast<int>(t * s.tempoWeight);

  lineSum += s.diag7Table[L[41]] + s.diag7Table[L[39]] + s.diag7Table[L[26]] + s.diag7Table[L[24]];
  lineSum += s.diag6Table[L[42]] + s.diag6Table[L[38]] + s.diag6Table[L[27]] + s.diag6Table[L[23]];
  lineSum += s.diag5Table[L[43]] + s.diag5Table[L[37]] + s.diag5Table[L[28]] + s.diag5Table[L[22]];
  lineSum += s.line3Table[L[15]] + s.line3Table[L[12]] + s.line3Table[L[6]] + s.line3Table[L[3]];
  lineSum += s.line4Table[L[14]] + s.line4Table[L[13]] + s.line4Table[L[5]] + s.line4Table[L[4]];
  lineSum += s.diag8Table[L[25]] + s.diag8Table[L[40]];

  int edgeSum = s.corner3x3Table[L[48]] + s.corner3x3Table[L[49]] + s.corner3x3Table[L[50]] +
                s.corner3x3Table[L[51]];
  const XSquareEntry& diag = XSquareInfo[L[25]];      // b2 (nearLow), g7 (nearHigh)
  const XSquareEntry& antiDiag = XSquareInfo[L[40]];  // b7 (nearLow), g2 (nearHigh)
  int touched = 0;
  // Top: row 1 and row 2, X-squares b2 and g2.
  edgeSum += position.edgeZoneTop
                 ? edgeTerms(s, L[1], L[2], diag.nearLow + 3 * antiDiag.nearHigh, touched)
                 : innerEdge(s, L[1], L[2]);
  // Bottom: row 8 and row 7, X-squares b7 and g7.
  edgeSum += position.edgeZoneBottom
                 ? edgeTerms(s, L[8], L[7], antiDiag.nearLow + 3 * diag.nearHigh, touched)
                 : innerEdge(s, L[8], L[7]);
  // Left: column a and column b, X-squares b2 and b7.
  edgeSum += position.edgeZoneLeft
                 ? edgeTerms(s, L[10], L[11], diag.nearLow + 3 * antiDiag.nearLow, touched)
                 : innerEdge(s, L[10], L[11]);
  // Right: column h and column g, X-squares g2 and g7.
  edgeSum += position.edgeZoneRight
                 ? edgeTerms(s, L[17], L[16], antiDiag.nearHigh + 3 * diag.nearHigh, touched)
                 : innerEdge(s, L[17], L[16]);

  return ((edgeSum + 2) >> 2) + (lineSum + 8) / 16 - kTouchedEdgeOffset * touched - kBaseOffset;
}

int modelScore(const Position& position, const EvalContext& context) {
  if (context.evalModel == kEvalModelPhased)
    if (const PhasedModel* model = phasedModel()) return phasedScore(*model, position);
  return patternScore(position);
}

int patternEvaluate(const Position& position, EvalContext& context) {
  int score = modelScore(position, context);
  if (context.samplingMode) {
    score += context.random.nextRandom() % 128 - 64;
    samplingDraw(position, context.random, context.sampler);
  }
  return score;
}

int greedyEvaluate(const Position& position) {
  const uint16_t* L = position.lines;
  const LineValueTables& v = LineValues;
  int sum = 0;
  for (int slot : {2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16}) sum += v.mobilityValue[L[slot]];
  sum += v.edgeValue[L[1]] + v.edgeValue[L[8]] + v.edgeValue[L[10]] + v.edgeValue[L[17]];
  sum += v.diagonalValue[L[25]] + v.diagonalValue[L[40]];
  return sum;
}

int randomMaxEvaluate(const Position& position, Random& random) {
  const uint16_t* L = position.lines;
  const LineValueTables& v = LineValues;
  int sum = 0;
  for (int slot = 2; slot <= 7; ++slot) sum += v.discValue[L[slot]];
  sum += v.edgeValue[L[1]] + v.edgeValue[L[8]] + v.edgeValue[L[10]] + v.edgeValue[L[17]];
  return sum + random.nextRandom() % 32 - 15;
}

int evaluate(const Position& position, EvalContext& context) {
  if (position.blackDiscs == 0) return kWipeOutScore;
  if (position.blackDiscs == position.discs) return -kWipeOutScore;
  if (!context.endgameMode) {
    if (context.engineKind == kEngineGreedy) return greedyEvaluate(position);
    if (context.engineKind == kEngineRandomMax) return randomMaxEvaluate(position, context.random);
  }
  return patternEvaluate(position, context);
}

}  // namespace vantel
