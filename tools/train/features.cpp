// Feature extraction and parameter tying for the weight fitter.
#include "tools/train/features.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/eval/pattern_tables.h"
#include "engine/eval/pattern_weights.h"

namespace vantel::train {

namespace {

// Converts positions into references to tied fit parameters and, after the fit, writes those
// parameters back as table bytes. The constructor groups the entries of each table by mirror image
// and colour swap, gives each group that can be non-zero one parameter, and numbers them table by
// table. tie() resolves an entry to its parameter and sign, and both feature extraction and
// quantisation go through it, so the fit and the written image agree on what an entry means.
// bounds() walks the same numbering, so the table order here must match the Table enum.
const TableInfo kTables[kTableCount] = {
    {59049, static_cast<uint32_t>(kEdgeXOffset), 4.0f},
    {59049, static_cast<uint32_t>(kEdgeInnerOffset), 4.0f},
    {19683, static_cast<uint32_t>(kCorner3x3Offset), 4.0f},
    {59049, static_cast<uint32_t>(kCorner2x5Offset), 4.0f},
    {6561, static_cast<uint32_t>(kLine3Offset), 16.0f},
    {6561, static_cast<uint32_t>(kLine4Offset), 16.0f},
    {6561, static_cast<uint32_t>(kDiag8Offset), 16.0f},
    {2187, static_cast<uint32_t>(kDiag7Offset), 16.0f},
    {729, static_cast<uint32_t>(kDiag6Offset), 16.0f},
    {243, static_cast<uint32_t>(kDiag5Offset), 16.0f},
};

int digitCount(Table t) {
  switch (t) {
    case Table::EdgeX:
    case Table::EdgeInner:
    case Table::Corner2x5: return 10;
    case Table::Corner3x3: return 9;
    case Table::Diag7: return 7;
    case Table::Diag6: return 6;
    case Table::Diag5: return 5;
    default: return 8;
  }
}

// The first digit is the least significant, so digits {1, 2} give 1 + 2 * 3 = 7. toDigits is the
// exact inverse, and the digit positions named in mirrorOf depend on this order.
uint32_t fromDigits(const int* d, int n) {
  uint32_t v = 0;
  for (int k = n - 1; k >= 0; --k) v = v * 3 + static_cast<uint32_t>(d[k]);
  return v;
}

void toDigits(uint32_t v, int* d, int n) {
  for (int k = 0; k < n; ++k, v /= 3) d[k] = static_cast<int>(v % 3);
}

// The mirror image of an entry: the same pattern seen through the board
// symmetry that maps each instance of the table onto itself.
uint32_t mirrorOf(Table t, uint32_t index) {
  int d[10];
  int e[10];
  int n = digitCount(t);
  toDigits(index, d, n);
  switch (t) {
    case Table::EdgeX:  // edge line reversed, the two X-squares exchanged
      for (int k = 0; k < 8; ++k) e[k] = d[7 - k];
      e[8] = d[9];
      e[9] = d[8];
      break;
    case Table::EdgeInner:  // six edge digits and four second-line digits reversed
      for (int k = 0; k < 6; ++k) e[k] = d[5 - k];
      for (int k = 0; k < 4; ++k) e[6 + k] = d[9 - k];
      break;
    case Table::Corner3x3: {  // reflection through the corner's diagonal
      static const int kTranspose[9] = {0, 3, 6, 1, 4, 7, 2, 5, 8};
      for (int k = 0; k < 9; ++k) e[k] = d[kTranspose[k]];
      break;
    }
    case Table::Corner2x5:  // no symmetry maps a 2x5 block onto itself
      return index;
    default:  // lines and diagonals: reversed
      for (int k = 0; k < n; ++k) e[k] = d[n - 1 - k];
      break;
  }
  return fromDigits(e, n);
}

// Digit 0 stays as it is while 1 and 2 change places. Index 5 has the digits 2, 1, which become 1,
// 2 and so index 7. Applying the function twice returns the original index.
uint32_t colourSwapOf(Table t, uint32_t index) {
  int d[10];
  int n = digitCount(t);
  toDigits(index, d, n);
  for (int k = 0; k < n; ++k) d[k] = d[k] == 0 ? 0 : 3 - d[k];
  return fromDigits(d, n);
}

}  // namespace

const TableInfo& tableInfo(Table t) { return kTables[static_cast<int>(t)]; }

ParameterSpace::ParameterSpace() {
  uint32_t offset = 0;
  for (int ti = 0; ti < kTableCount; ++ti) {
    Table t = static_cast<Table>(ti);
    uint32_t entries = kTables[ti].entries;
    ties_[static_cast<size_t>(ti)].resize(entries);
    std::vector<uint32_t>& ids = paramOfRep_[static_cast<size_t>(ti)];
    ids.assign(entries, UINT32_MAX);
    uint32_t local = 0;
    // Each group has at most four members and its smallest index represents it. In Diag5, entry 1
    // has mirror 81, swap 2 and mirrored swap 162: 1 and 81 get sign +1, 2 and 162 get -1. Entry
    // 163 (digits 1,0,0,0,2) has 83 as both swap and mirror, so its weight would have to equal its
    // own negative, and the sign is 0.
    for (uint32_t i = 0; i < entries; ++i) {
      uint32_t m = mirrorOf(t, i);
      uint32_t c = colourSwapOf(t, i);
      uint32_t mc = mirrorOf(t, c);
      uint32_t rep = std::min({i, m, c, mc});
      uint32_t repMirror = mirrorOf(t, rep);
      uint32_t repSwap = colourSwapOf(t, rep);
      uint32_t repSwapMirror = mirrorOf(t, repSwap);
      int8_t sign;
      if (repSwap == rep || repSwap == repMirror || repSwapMirror == rep)
        sign = 0;
      else
        sign = (i == rep || i == repMirror) ? 1 : -1;
      ties_[static_cast<size_t>(ti)][i] = {rep, sign};
      // The loop meets the representative before the rest of its group, so numbers follow
      // ascending representatives. The number includes the offset of earlier tables but no stage.
      // Groups with sign 0 keep UINT32_MAX and take no number.
      if (sign != 0 && ids[rep] == UINT32_MAX) ids[rep] = offset + local++;
    }
    tableParamCount_[static_cast<size_t>(ti)] = local;
    offset += local;
  }
  stageParams_ = offset;
  parityBase_ = 4 * stageParams_;
  count_ = parityBase_ + 8;
}

// With sign 0 the returned param is just a placeholder: number 0 belongs to a real parameter, so
// callers must test the sign before using it. Stages repeat the same numbering, stageParams_
// apart.
void ParameterSpace::tie(int stage, Table t, uint32_t index, uint32_t& param, int& sign) const {
  const TiedEntry& e = ties_[static_cast<size_t>(t)][index];
  sign = e.sign;
  param = sign == 0 ? 0 : paramOfRep_[static_cast<size_t>(t)][e.rep] +
                              static_cast<uint32_t>(stage) * stageParams_;
}

void ParameterSpace::addLookup(int stage, Table t, uint32_t index, float weight,
                               std::vector<FeatureRef>& out) const {
  uint32_t param;
  int sign;
  tie(stage, t, index, param, sign);
  if (sign != 0) out.push_back({param, weight * static_cast<float>(sign)});
}

size_t ParameterSpace::features(const Position& position, std::vector<FeatureRef>& out) const {
  size_t before = out.size();
  int stage = stageOfDiscs[position.discs];
  int parents[2];
  float weights[2];
  int nParents = 1;
  switch (stage) {
    case 4: parents[0] = 0; parents[1] = 1; nParents = 2; break;
    case 5: parents[0] = 1; parents[1] = 2; nParents = 2; break;
    case 6: parents[0] = 2; parents[1] = 3; nParents = 2; break;
    default: parents[0] = stage; break;
  }
  // Two parents count half each, so their contributions sum to the average of the two stages. With
  // one parent, the second slot is not read.
  weights[0] = weights[1] = nParents == 2 ? 0.5f : 1.0f;
  const uint16_t* L = position.lines;
  const bool whiteToMove = position.sideToMove == kWhite;
  // The sign depends on both the side to move and the disc parity: White to move with an even disc
  // count gives +16, Black to move with the same count gives -16.
  const float h = (whiteToMove == ((position.discs & 1) == 0)) ? 16.0f : -16.0f;
  const float tempo = whiteToMove ? -16.0f : 16.0f;
  const XSquareEntry& diag = XSquareInfo[L[25]];
  const XSquareEntry& anti = XSquareInfo[L[40]];
  struct Edge {
    uint8_t touched;
    int edgeLine, secondLine, xTerms;
  };
  const Edge edges[4] = {
      {position.edgeZoneTop, L[1], L[2], diag.nearLow + 3 * anti.nearHigh},
      {position.edgeZoneBottom, L[8], L[7], anti.nearLow + 3 * diag.nearHigh},
      {position.edgeZoneLeft, L[10], L[11], diag.nearLow + 3 * anti.nearLow},
      {position.edgeZoneRight, L[17], L[16], anti.nearHigh + 3 * diag.nearHigh},
  };
  for (int p = 0; p < nParents; ++p) {
    int s = parents[p];
    float w = weights[p];
    for (int slot : {41, 39, 26, 24}) addLookup(s, Table::Diag7, L[slot], w, out);
    for (int slot : {42, 38, 27, 23}) addLookup(s, Table::Diag6, L[slot], w, out);
    for (int slot : {43, 37, 28, 22}) addLookup(s, Table::Diag5, L[slot], w, out);
    for (int slot : {15, 12, 6, 3}) addLookup(s, Table::Line3, L[slot], w, out);
    for (int slot : {14, 13, 5, 4}) addLookup(s, Table::Line4, L[slot], w, out);
    for (int slot : {25, 40}) addLookup(s, Table::Diag8, L[slot], w, out);
    for (int slot : {48, 49, 50, 51}) addLookup(s, Table::Corner3x3, L[slot], w, out);
    // An edge contributes either three lookups (EdgeX and both 2x5 corners) or the single
    // EdgeInner one. With the 26 lookups above and the two scalar terms, a parent stage yields at
    // most 40 references, fewer when entries have sign 0.
    for (const Edge& e : edges) {
      if (e.touched) {
        addLookup(s, Table::EdgeX, static_cast<uint32_t>(e.edgeLine + e.xTerms), w, out);
        // 243 is 3^5: it lifts the five digits of the second line above the five of the edge line,
        // giving one ten-digit index.
        addLookup(s, Table::Corner2x5,
                  static_cast<uint32_t>(243 * cornerFiveLow[e.secondLine] + cornerFiveLow[e.edgeLine]),
                  w, out);
        addLookup(s, Table::Corner2x5,
                  static_cast<uint32_t>(243 * cornerFiveHigh[e.secondLine] +
                                        cornerFiveHigh[e.edgeLine]),
                  w, out);
      } else {
        addLookup(s, Table::EdgeInner,
                  static_cast<uint32_t>(edgeMiddleSix[e.edgeLine] + innerFour[e.secondLine]), w, out);
      }
    }
    // The parity and tempo terms join the line sum, which the program
    // divides by 16.
    out.push_back({parityParam(s), -h / 16.0f * w});
    out.push_back({tempoParam(s), -tempo / 16.0f * w});
  }
  return out.size() - before;
}

std::vector<float> ParameterSpace::bounds() const {
  std::vector<float> b(count_, std::numeric_limits<float>::infinity());
  for (int stage = 0; stage < 4; ++stage) {
    // Counts through the parameters in the constructor's order, table by table. A scale of 4
    // allows 31.75 points and a scale of 16 allows 7.9375; the parity and tempo slots are never
    // reached and stay infinite.
    uint32_t param = static_cast<uint32_t>(stage) * stageParams_;
    for (int ti = 0; ti < kTableCount; ++ti)
      for (uint32_t k = 0; k < tableParamCount_[static_cast<size_t>(ti)]; ++k)
        b[param++] = 127.0f / kTables[ti].scale;
  }
  return b;
}

std::vector<uint8_t> ParameterSpace::quantise(const std::vector<float>& params) const {
  // Byte 128 stands for weight 0, so image bytes that no table or float below covers start out
  // neutral. `params` must hold parameterCount() values, which is not checked here.
  std::vector<uint8_t> image(kCoefficientImageBytes, 128);
  for (int stage = 0; stage < 4; ++stage) {
    uint8_t* base = image.data() + static_cast<size_t>(stage) * kStageBytes;
    for (int ti = 0; ti < kTableCount; ++ti) {
      Table t = static_cast<Table>(ti);
      const TableInfo& info = kTables[ti];
      for (uint32_t i = 0; i < info.entries; ++i) {
        uint32_t param;
        int sign;
        tie(stage, t, i, param, sign);
        float w = sign == 0 ? 0.0f : static_cast<float>(sign) * params[param];
        // At scale 4 a weight of -2.3 becomes round(-9.2) + 128 = 119. Clamping matters for
        // parameters fitted without bounds, whose value would otherwise wrap around in the byte.
        long b = std::lround(w * info.scale) + 128;
        base[info.imageOffset + i] = static_cast<uint8_t>(std::clamp(b, 0L, 255L));
      }
    }
    float parity = params[parityParam(stage)];
    float tempo = params[tempoParam(stage)];
    std::memcpy(base + kParityWeightOffset, &parity, 4);
    std::memcpy(base + kTempoWeightOffset, &tempo, 4);
  }
  return image;
}

}  // namespace vantel::train
