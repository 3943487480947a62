// The phased model: pattern geometry, symmetry ties, the plain and the fast
// evaluation, and the file codec.
//
// Digits: a square holds 0 (empty), 1 or 2. In the parameters' own view 1 is
// the side to move and 2 its opponent. The Position's lines hold 1 for White
// and 2 for Black, so the expanded tables for White to move read the
// parameters directly and those for Black to move through the colour swap.
#include "engine/eval/phased_model.h"

#include <algorithm>
#include <cassert>
#include <atomic>
#include <bit>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/crc32.h"
#include "base/file_io.h"
#include "engine/board/game_board.h"
#include "engine/eval/pattern_tables.h"

namespace vantel {

namespace {

constexpr int kPow3[11] = {1, 3, 9, 27, 81, 243, 729, 2187, 6561, 19683, 59049};

// Offsets of the groups' direct tables inside a phase's tables, and of the
// feature entries after them (3^size entries per group).
constexpr uint32_t kTableOffsets[kPhasedGroupCount + 1] = {
    0,
    19683,
    19683 + 59049,
    19683 + 2 * 59049,
    19683 + 2 * 59049 + 6561,
    19683 + 2 * 59049 + 2 * 6561,
    19683 + 2 * 59049 + 3 * 6561,
    19683 + 2 * 59049 + 4 * 6561,
    19683 + 2 * 59049 + 4 * 6561 + 2187,
    19683 + 2 * 59049 + 4 * 6561 + 2187 + 729,
    19683 + 2 * 59049 + 4 * 6561 + 2187 + 729 + 243,
    19683 + 2 * 59049 + 4 * 6561 + 2187 + 729 + 243 + 81};
constexpr uint32_t kMobilityTable = kTableOffsets[kPhasedGroupCount];
constexpr uint32_t kDiscTable = kMobilityTable + 2 * kPhasedMobilityEntries;
constexpr uint32_t kBiasTable = kDiscTable + kPhasedDiscEntries;

int sq(int column, int row) { return column + 8 * row; }

// The eight symmetries of the board: bit 2 transposes, then bit 0 mirrors
// the columns and bit 1 the rows.
int symmetricSquare(int symmetry, int square) {
  int c = square % 8, r = square / 8;
  if (symmetry & 4) std::swap(c, r);
  if (symmetry & 1) c = 7 - c;
  if (symmetry & 2) r = 7 - r;
  return sq(c, r);
}

}  // namespace

const std::array<PhasedGroup, kPhasedGroupCount> kPhasedGroups = {{
    {"corner3x3", 9, 4, {0, 1, 2, 8, 9, 10, 16, 17, 18, 0}},
    {"corner2x5", 10, 8, {0, 1, 2, 3, 4, 8, 9, 10, 11, 12}},
    {"edge2x", 10, 4, {0, 1, 2, 3, 4, 5, 6, 7, 9, 14}},
    {"line2", 8, 4, {8, 9, 10, 11, 12, 13, 14, 15, 0, 0}},
    {"line3", 8, 4, {16, 17, 18, 19, 20, 21, 22, 23, 0, 0}},
    {"line4", 8, 4, {24, 25, 26, 27, 28, 29, 30, 31, 0, 0}},
    {"diag8", 8, 2, {0, 9, 18, 27, 36, 45, 54, 63, 0, 0}},
    {"diag7", 7, 4, {1, 10, 19, 28, 37, 46, 55, 0, 0, 0}},
    {"diag6", 6, 4, {2, 11, 20, 29, 38, 47, 0, 0, 0, 0}},
    {"diag5", 5, 4, {3, 12, 21, 30, 39, 0, 0, 0, 0, 0}},
    {"diag4", 4, 4, {4, 13, 22, 31, 0, 0, 0, 0, 0, 0}},
}};

namespace {

// Squares of a Position line slot in digit order (digit 0 first).
std::vector<int> slotSquares(int slot) {
  std::vector<int> out;
  if (slot >= 1 && slot <= 8) {
    for (int c = 0; c < 8; ++c) out.push_back(sq(c, slot - 1));
  } else if (slot >= 10 && slot <= 17) {
    for (int r = 0; r < 8; ++r) out.push_back(sq(slot - 10, r));
  } else if (slot >= kDiagSlot && slot < kAntiDiagSlot) {
    const int d = slot - kDiagSlot;  // column - row + 7
    for (int r = 0; r < 8; ++r) {
      const int c = r + d - 7;
      if (c >= 0 && c < 8) out.push_back(sq(c, r));
    }  // digit = min(column, row): rising rows give rising digits
  } else {
    const int a = slot - kAntiDiagSlot;  // column + row
    // digit = column below the long anti-diagonal, 7 - row from it on
    for (int k = 0; k < 8; ++k) {
      for (int c = 0; c < 8; ++c) {
        const int r = a - c;
        if (r < 0 || r > 7) continue;
        const int digit = (c + r < 7) ? c : 7 - r;
        if (digit == k) out.push_back(sq(c, r));
      }
    }
  }
  return out;
}

// The Position slots of the line groups' instances, in instance order.
constexpr int kLine2Slots[4] = {2, 7, 11, 16};
constexpr int kLine3Slots[4] = {3, 6, 12, 15};
constexpr int kLine4Slots[4] = {4, 5, 13, 14};
constexpr int kDiag8Slots[2] = {25, 40};
constexpr int kDiag7Slots[4] = {26, 24, 39, 41};
constexpr int kDiag6Slots[4] = {27, 23, 38, 42};
constexpr int kDiag5Slots[4] = {28, 22, 37, 43};
constexpr int kDiag4Slots[4] = {29, 21, 36, 44};
const int* const kLineGroupSlots[8] = {kLine2Slots, kLine3Slots, kLine4Slots, kDiag8Slots,
                                       kDiag7Slots, kDiag6Slots, kDiag5Slots, kDiag4Slots};

constexpr int kRegionSquares[4][9] = {
    {0, 1, 2, 8, 9, 10, 16, 17, 18},
    {63, 62, 61, 55, 54, 53, 47, 46, 45},
    {56, 57, 58, 48, 49, 50, 40, 41, 42},
    {7, 6, 5, 15, 14, 13, 23, 22, 21},
};

// The 2x5 blocks: (edge slot, second slot, from the high end).
struct BlockInstance {
  int edge, second;
  bool high;
};
constexpr BlockInstance kBlocks[8] = {{1, 2, false},   {1, 2, true},   {8, 7, false},
                                      {8, 7, true},    {10, 11, false}, {10, 11, true},
                                      {17, 16, false}, {17, 16, true}};

// The edges with X-squares: (edge slot, X-square beside digit 0, beside 7).
struct EdgeInstance {
  int edge, xLow, xHigh;
};
constexpr EdgeInstance kEdges[4] = {{1, 9, 14}, {8, 49, 54}, {10, 9, 49}, {17, 14, 54}};

std::vector<int> fiveOf(const std::vector<int>& line, bool high) {
  std::vector<int> out;
  for (int k = 0; k < 5; ++k) out.push_back(high ? line[static_cast<size_t>(7 - k)] : line[static_cast<size_t>(k)]);
  return out;
}

// Per group: the parameter of each index (before the group's offset) and the
// number of parameters. Built once.
struct GroupTies {
  std::vector<uint32_t> parameterOf;  // 3^size entries
  uint32_t count = 0;
};

struct Geometry {
  std::array<GroupTies, kPhasedGroupCount> ties;
  std::array<uint32_t, kPhasedGroupCount> parameterOffset{};  // within a phase
  uint32_t mobilityParameter = 0, discParameter = 0, biasParameter = 0, parameters = 0;
  std::array<std::vector<int>, kPhasedInstanceCount> instanceSquares;
  std::array<int, kPhasedInstanceCount> instanceGroup{};
  // Colour swap of an index of each size (1 <-> 2 in every digit).
  std::array<std::vector<uint32_t>, 11> swapped;
};

int swapDigits(int index, int size) {
  int out = 0;
  for (int k = 0, p = 1; k < size; ++k, p *= 3) {
    const int d = index / p % 3;
    out += (d == 0 ? 0 : 3 - d) * p;
  }
  return out;
}

Geometry buildGeometry() {
  Geometry g;
  // Instances.
  int instance = 0;
  auto add = [&](int group, std::vector<int> squares) {
    g.instanceGroup[static_cast<size_t>(instance)] = group;
    g.instanceSquares[static_cast<size_t>(instance++)] = std::move(squares);
  };
  for (const auto& region : kRegionSquares) add(0, std::vector<int>(region, region + 9));
  for (const BlockInstance& b : kBlocks) {
    std::vector<int> s = fiveOf(slotSquares(b.edge), b.high);
    for (int x : fiveOf(slotSquares(b.second), b.high)) s.push_back(x);
    add(1, s);
  }
  for (const EdgeInstance& e : kEdges) {
    std::vector<int> s = slotSquares(e.edge);
    s.push_back(e.xLow);
    s.push_back(e.xHigh);
    add(2, s);
  }
  for (int group = 3; group < kPhasedGroupCount; ++group)
    for (int i = 0; i < kPhasedGroups[static_cast<size_t>(group)].instances; ++i)
      add(group, slotSquares(kLineGroupSlots[group - 3][i]));

  // Ties: the symmetries that map the first instance onto its own squares
  // permute its digits; indices related by such a permutation share one
  // parameter.
  uint32_t parameterOffset = 0;
  for (int group = 0; group < kPhasedGroupCount; ++group) {
    const PhasedGroup& pg = kPhasedGroups[static_cast<size_t>(group)];
    const int n = pg.size;
    std::vector<std::vector<int>> perms;  // perm[k] = digit that square k goes to
    for (int s = 0; s < 8; ++s) {
      std::vector<int> perm(static_cast<size_t>(n), -1);
      bool ok = true;
      for (int k = 0; k < n && ok; ++k) {
        const int image = symmetricSquare(s, pg.squares[static_cast<size_t>(k)]);
        const auto* end = pg.squares.begin() + n;
        const auto* at = std::find(pg.squares.begin(), end, image);
        if (at == end) ok = false;
        else perm[static_cast<size_t>(k)] = static_cast<int>(at - pg.squares.begin());
      }
      if (ok) perms.push_back(perm);
    }
    GroupTies& t = g.ties[static_cast<size_t>(group)];
    const int entries = kPow3[n];
    t.parameterOf.assign(static_cast<size_t>(entries), UINT32_MAX);
    for (int index = 0; index < entries; ++index) {
      if (t.parameterOf[static_cast<size_t>(index)] != UINT32_MAX) continue;
      const uint32_t parameter = t.count++;
      for (const auto& perm : perms) {
        int image = 0;
        for (int k = 0; k < n; ++k)
          image += index / kPow3[k] % 3 * kPow3[perm[static_cast<size_t>(k)]];
        t.parameterOf[static_cast<size_t>(image)] = parameter;
      }
    }
    g.parameterOffset[static_cast<size_t>(group)] = parameterOffset;
    parameterOffset += t.count;
    assert(kTableOffsets[group + 1] - kTableOffsets[group] == static_cast<uint32_t>(entries));
  }
  g.mobilityParameter = parameterOffset;
  g.discParameter = parameterOffset + 2 * kPhasedMobilityEntries;
  g.biasParameter = g.discParameter + kPhasedDiscEntries;
  g.parameters = g.biasParameter + 1;
  for (int size = 1; size <= 10; ++size) {
    auto& v = g.swapped[static_cast<size_t>(size)];
    v.resize(static_cast<size_t>(kPow3[size]));
    for (int i = 0; i < kPow3[size]; ++i) v[static_cast<size_t>(i)] = static_cast<uint32_t>(swapDigits(i, size));
  }
  return g;
}

const Geometry& geometry() {
  static const Geometry g = buildGeometry();
  return g;
}

// Legal moves of `own` against `opp` (bitboards, a1 = bit 0). Per
// direction: the opponent's discs next to one of ours, extended along the
// direction one step, then two at a time (runs of up to six), shifted onto
// an empty square. Runs along rows and diagonals stay off columns a and h,
// so none wraps round the board's side.
template <int kShift>
inline uint64_t movesAlong(uint64_t own, uint64_t opp, uint64_t empty) {
  uint64_t t = opp & (own << kShift);
  t |= opp & (t << kShift);
  uint64_t pairs = opp & (opp << kShift);
  t |= pairs & (t << (2 * kShift));
  t |= pairs & (t << (2 * kShift));
  uint64_t moves = empty & (t << kShift);
  t = opp & (own >> kShift);
  t |= opp & (t >> kShift);
  pairs = opp & (opp >> kShift);
  t |= pairs & (t >> (2 * kShift));
  t |= pairs & (t >> (2 * kShift));
  return moves | (empty & (t >> kShift));
}

uint64_t legalMoves(uint64_t own, uint64_t opp) {
  const uint64_t empty = ~(own | opp);
  const uint64_t inner = opp & 0x7e7e7e7e7e7e7e7eULL;
  return movesAlong<1>(own, inner, empty) | movesAlong<8>(own, opp, empty) |
         movesAlong<7>(own, inner, empty) | movesAlong<9>(own, inner, empty);
}

// The legal moves of both sides at once: with SSE2 (every x86-64 processor)
// the two sides go through the same shifts in the two halves of a 128-bit
// register; elsewhere one after the other.
#if defined(__SSE2__)
template <int kShift>
inline __m128i movesAlongBoth(__m128i own, __m128i opp, __m128i empty) {
  __m128i t = _mm_and_si128(opp, _mm_slli_epi64(own, kShift));
  t = _mm_or_si128(t, _mm_and_si128(opp, _mm_slli_epi64(t, kShift)));
  __m128i pairs = _mm_and_si128(opp, _mm_slli_epi64(opp, kShift));
  t = _mm_or_si128(t, _mm_and_si128(pairs, _mm_slli_epi64(t, 2 * kShift)));
  t = _mm_or_si128(t, _mm_and_si128(pairs, _mm_slli_epi64(t, 2 * kShift)));
  const __m128i moves = _mm_and_si128(empty, _mm_slli_epi64(t, kShift));
  t = _mm_and_si128(opp, _mm_srli_epi64(own, kShift));
  t = _mm_or_si128(t, _mm_and_si128(opp, _mm_srli_epi64(t, kShift)));
  pairs = _mm_and_si128(opp, _mm_srli_epi64(opp, kShift));
  t = _mm_or_si128(t, _mm_and_si128(pairs, _mm_srli_epi64(t, 2 * kShift)));
  t = _mm_or_si128(t, _mm_and_si128(pairs, _mm_srli_epi64(t, 2 * kShift)));
  return _mm_or_si128(moves, _mm_and_si128(empty, _mm_srli_epi64(t, kShift)));
}

inline void bothMobilities(uint64_t own, uint64_t opp, int& mine, int& theirs) {
  const __m128i a = _mm_set_epi64x(static_cast<int64_t>(opp), static_cast<int64_t>(own));
  const __m128i b = _mm_set_epi64x(static_cast<int64_t>(own), static_cast<int64_t>(opp));
  const __m128i empty = _mm_set1_epi64x(static_cast<int64_t>(~(own | opp)));
  const __m128i inner = _mm_and_si128(b, _mm_set1_epi64x(0x7e7e7e7e7e7e7e7eLL));
  const __m128i m = _mm_or_si128(_mm_or_si128(movesAlongBoth<1>(a, inner, empty), movesAlongBoth<8>(a, b, empty)),
                                 _mm_or_si128(movesAlongBoth<7>(a, inner, empty), movesAlongBoth<9>(a, inner, empty)));
  // Bit counts of both halves: bits summed in pairs, fours and bytes, then
  // the eight bytes of each half by the sum of absolute differences.
  __m128i c = _mm_sub_epi64(m, _mm_and_si128(_mm_srli_epi64(m, 1), _mm_set1_epi8(0x55)));
  c = _mm_add_epi64(_mm_and_si128(c, _mm_set1_epi8(0x33)), _mm_and_si128(_mm_srli_epi64(c, 2), _mm_set1_epi8(0x33)));
  c = _mm_and_si128(_mm_add_epi64(c, _mm_srli_epi64(c, 4)), _mm_set1_epi8(0x0f));
  c = _mm_sad_epu8(c, _mm_setzero_si128());
  mine = _mm_cvtsi128_si32(c);
  theirs = _mm_cvtsi128_si32(_mm_unpackhi_epi64(c, c));
}
#else
inline void bothMobilities(uint64_t own, uint64_t opp, int& mine, int& theirs) {
  mine = std::popcount(legalMoves(own, opp));
  theirs = std::popcount(legalMoves(opp, own));
}
#endif

// White's and Black's discs of each row index (digit c = column c).
struct RowBits {
  uint8_t white, black;
};
constexpr std::array<RowBits, 6561> buildRowBits() {
  std::array<RowBits, 6561> t{};
  for (int i = 0; i < 6561; ++i)
    for (int c = 0, p = 1; c < 8; ++c, p *= 3) {
      const int d = i / p % 3;
      if (d == kWhite) t[static_cast<size_t>(i)].white |= static_cast<uint8_t>(1u << c);
      if (d == kBlack) t[static_cast<size_t>(i)].black |= static_cast<uint8_t>(1u << c);
    }
  return t;
}
constexpr std::array<RowBits, 6561> rowBitsTable = buildRowBits();

int32_t roundedPoints(int32_t value64ths) {
  // 3.2 points per disc: points = value / 64 * 3.2 = value / 20.
  return value64ths >= 0 ? (value64ths + 10) / 20 : -((-value64ths + 10) / 20);
}

}  // namespace

std::vector<int> phasedInstanceSquares(int instance) {
  return geometry().instanceSquares[static_cast<size_t>(instance)];
}
int phasedGroupOfInstance(int instance) { return geometry().instanceGroup[static_cast<size_t>(instance)]; }
size_t phasedTableEntries() { return kBiasTable + 1; }
size_t phasedParameterCount() { return geometry().parameters; }

int phasedActiveParameters(uint64_t own, uint64_t opp, uint32_t features,
                           std::array<uint32_t, kPhasedMaxActive>& out) {
  const Geometry& g = geometry();
  int n = 0;
  for (int i = 0; i < kPhasedInstanceCount; ++i) {
    const auto& squares = g.instanceSquares[static_cast<size_t>(i)];
    int index = 0;
    for (size_t k = 0; k < squares.size(); ++k) {
      const uint64_t bit = uint64_t{1} << squares[k];
      index += ((own & bit) ? 1 : (opp & bit) ? 2 : 0) * kPow3[k];
    }
    const int group = g.instanceGroup[static_cast<size_t>(i)];
    out[static_cast<size_t>(n++)] = g.parameterOffset[static_cast<size_t>(group)] +
                                   g.ties[static_cast<size_t>(group)].parameterOf[static_cast<size_t>(index)];
  }
  if (features & kPhasedFeatureMobility) {
    const int mine = std::min(std::popcount(legalMoves(own, opp)), kPhasedMobilityEntries - 1);
    const int theirs = std::min(std::popcount(legalMoves(opp, own)), kPhasedMobilityEntries - 1);
    out[static_cast<size_t>(n++)] = g.mobilityParameter + static_cast<uint32_t>(mine);
    out[static_cast<size_t>(n++)] = g.mobilityParameter + kPhasedMobilityEntries + static_cast<uint32_t>(theirs);
  }
  if (features & kPhasedFeatureDiscs)
    out[static_cast<size_t>(n++)] = g.discParameter + static_cast<uint32_t>(std::popcount(own));
  if (features & kPhasedFeatureBias) out[static_cast<size_t>(n++)] = g.biasParameter;
  return n;
}

int32_t phasedPlainValue(const PhasedWeights& weights, uint64_t own, uint64_t opp) {
  std::array<uint32_t, kPhasedMaxActive> active{};
  const int n = phasedActiveParameters(own, opp, weights.features, active);
  const int empties = 64 - std::popcount(own | opp);
  const int16_t* p = weights.phase(std::min(empties / weights.phaseWidth, weights.phaseCount - 1));
  int32_t sum = 0;
  for (int i = 0; i < n; ++i) sum += p[active[static_cast<size_t>(i)]];
  return sum;
}

PhasedModel::PhasedModel(const PhasedWeights& weights) : weights_(weights) {
  const Geometry& g = geometry();
  const size_t perPhase = phasedTableEntries();
  data_.reset(new int16_t[2 * static_cast<size_t>(weights.phaseCount) * perPhase]);
  for (int colour = 0; colour < 2; ++colour) {
    for (int phase = 0; phase < weights.phaseCount; ++phase) {
      int16_t* t = data_.get() + (static_cast<size_t>(colour) * static_cast<size_t>(weights.phaseCount) +
                                  static_cast<size_t>(phase)) * perPhase;
      const int16_t* p = weights.phase(phase);
      for (int group = 0; group < kPhasedGroupCount; ++group) {
        const int n = kPhasedGroups[static_cast<size_t>(group)].size;
        const auto& ties = g.ties[static_cast<size_t>(group)].parameterOf;
        const auto& swap = g.swapped[static_cast<size_t>(n)];
        int16_t* table = t + kTableOffsets[group];
        const int16_t* params = p + g.parameterOffset[static_cast<size_t>(group)];
        for (int i = 0; i < kPow3[n]; ++i) {
          // White to move: White's digit 1 is the mover's. Black to move:
          // swap so that Black's digit 2 reads as the mover's 1.
          const uint32_t index = colour == 0 ? static_cast<uint32_t>(i) : swap[static_cast<size_t>(i)];
          table[i] = params[ties[index]];
        }
      }
      const bool mobility = weights.features & kPhasedFeatureMobility;
      const bool discs = weights.features & kPhasedFeatureDiscs;
      const bool bias = weights.features & kPhasedFeatureBias;
      for (int i = 0; i < 2 * kPhasedMobilityEntries; ++i)
        t[kMobilityTable + static_cast<uint32_t>(i)] = mobility ? p[g.mobilityParameter + static_cast<uint32_t>(i)] : 0;
      for (int i = 0; i < kPhasedDiscEntries; ++i)
        t[kDiscTable + static_cast<uint32_t>(i)] = discs ? p[g.discParameter + static_cast<uint32_t>(i)] : 0;
      t[kBiasTable] = bias ? p[g.biasParameter] : 0;
    }
  }
  for (int colour = 0; colour < 2; ++colour)
    for (int empties = 0; empties <= 60; ++empties) {
      const int phase = std::min(empties / weights.phaseWidth, weights.phaseCount - 1);
      tableOffset_[static_cast<size_t>(colour)][static_cast<size_t>(empties)] =
          (static_cast<size_t>(colour) * static_cast<size_t>(weights.phaseCount) + static_cast<size_t>(phase)) *
          perPhase;
    }
}

namespace {

// The model's sum (1/64 disc, mover's view) over the line indices L of a
// position with `discs` discs, `side` to move; own/opp are the mover's and
// the opponent's discs, which the mobility features need.
int32_t phasedSumOfLines(const PhasedModel& model, const uint16_t* L, int side, int discs,
                         int moverDiscs, uint64_t own, uint64_t opp) {
  const int16_t* t = model.tables(side, 64 - discs);
  const int16_t* c3 = t + kTableOffsets[0];
  const int16_t* c25 = t + kTableOffsets[1];
  const int16_t* e2x = t + kTableOffsets[2];
  const int16_t* l2 = t + kTableOffsets[3];
  const int16_t* l3 = t + kTableOffsets[4];
  const int16_t* l4 = t + kTableOffsets[5];
  const int16_t* d8 = t + kTableOffsets[6];
  const int16_t* d7 = t + kTableOffsets[7];
  const int16_t* d6 = t + kTableOffsets[8];
  const int16_t* d5 = t + kTableOffsets[9];
  const int16_t* d4 = t + kTableOffsets[10];

  int32_t sum = c3[L[48]] + c3[L[49]] + c3[L[50]] + c3[L[51]];
  sum += c25[cornerFiveLow[L[1]] + 243 * cornerFiveLow[L[2]]] +
         c25[cornerFiveHigh[L[1]] + 243 * cornerFiveHigh[L[2]]] +
         c25[cornerFiveLow[L[8]] + 243 * cornerFiveLow[L[7]]] +
         c25[cornerFiveHigh[L[8]] + 243 * cornerFiveHigh[L[7]]] +
         c25[cornerFiveLow[L[10]] + 243 * cornerFiveLow[L[11]]] +
         c25[cornerFiveHigh[L[10]] + 243 * cornerFiveHigh[L[11]]] +
         c25[cornerFiveLow[L[17]] + 243 * cornerFiveLow[L[16]]] +
         c25[cornerFiveHigh[L[17]] + 243 * cornerFiveHigh[L[16]]];
  const XSquareEntry& diag = XSquareInfo[L[25]];      // b2 low, g7 high
  const XSquareEntry& antiDiag = XSquareInfo[L[40]];  // b7 low, g2 high
  sum += e2x[L[1] + diag.nearLow + 3 * antiDiag.nearHigh] +
         e2x[L[8] + antiDiag.nearLow + 3 * diag.nearHigh] +
         e2x[L[10] + diag.nearLow + 3 * antiDiag.nearLow] +
         e2x[L[17] + antiDiag.nearHigh + 3 * diag.nearHigh];
  sum += l2[L[2]] + l2[L[7]] + l2[L[11]] + l2[L[16]];
  sum += l3[L[3]] + l3[L[6]] + l3[L[12]] + l3[L[15]];
  sum += l4[L[4]] + l4[L[5]] + l4[L[13]] + l4[L[14]];
  sum += d8[L[25]] + d8[L[40]];
  sum += d7[L[24]] + d7[L[26]] + d7[L[39]] + d7[L[41]];
  sum += d6[L[23]] + d6[L[27]] + d6[L[38]] + d6[L[42]];
  sum += d5[L[22]] + d5[L[28]] + d5[L[37]] + d5[L[43]];
  sum += d4[L[21]] + d4[L[29]] + d4[L[36]] + d4[L[44]];

  const uint32_t features = model.features();
  if (features & (kPhasedFeatureMobility | kPhasedFeatureDiscs)) {
    sum += t[kDiscTable + static_cast<uint32_t>(moverDiscs)];
    if (features & kPhasedFeatureMobility) {
      int mine = 0, theirs = 0;
      bothMobilities(own, opp, mine, theirs);
      mine = std::min(mine, kPhasedMobilityEntries - 1);
      theirs = std::min(theirs, kPhasedMobilityEntries - 1);
      sum += t[kMobilityTable + static_cast<uint32_t>(mine)] +
             t[kMobilityTable + kPhasedMobilityEntries + static_cast<uint32_t>(theirs)];
    }
  }
  return sum + t[kBiasTable];
}

}  // namespace

int phasedScore(const PhasedModel& model, const Position& position) {
  const bool whiteToMove = position.sideToMove == kWhite;
  const uint16_t* L = position.lines;
  uint64_t own = 0;
  uint64_t opp = 0;
  if (model.features() & kPhasedFeatureMobility) {
    uint64_t white = 0, black = 0;
    for (int r = 0; r < 8; ++r) {
      const RowBits& b = rowBitsTable[L[1 + r]];
      white |= uint64_t{b.white} << (8 * r);
      black |= uint64_t{b.black} << (8 * r);
    }
    own = whiteToMove ? white : black;
    opp = whiteToMove ? black : white;
  }
  const int moverDiscs = whiteToMove ? position.whiteDiscs() : position.blackDiscs;
  const int32_t points = roundedPoints(
      phasedSumOfLines(model, L, position.sideToMove, position.discs, moverDiscs, own, opp));
  return whiteToMove ? points : -points;
}

namespace {

// The base-3 value of a set of squares along a line, digit k for bit k:
// 1 on every set bit (times 2 for the side whose digit is 2).
constexpr std::array<uint16_t, 512> kTernaryOfBits = [] {
  std::array<uint16_t, 512> t{};
  for (int b = 0; b < 512; ++b) {
    int v = 0;
    for (int k = 8, p = 6561; k >= 0; --k, p /= 3) {
      if ((b >> k) & 1) v += p;
    }
    t[static_cast<size_t>(b)] = static_cast<uint16_t>(v);
  }
  return t;
}();

// Line masks of the diagonals (column - row = d - 7) and anti-diagonals
// (column + row = a), indexed as the Position's slots are.
constexpr std::array<uint64_t, 15> kDiagonalMask = [] {
  std::array<uint64_t, 15> m{};
  for (int sq = 0; sq < 64; ++sq) m[static_cast<size_t>(sq % 8 - sq / 8 + 7)] |= uint64_t{1} << sq;
  return m;
}();
constexpr std::array<uint64_t, 15> kAntiDiagonalMask = [] {
  std::array<uint64_t, 15> m{};
  for (int sq = 0; sq < 64; ++sq) m[static_cast<size_t>(sq % 8 + sq / 8)] |= uint64_t{1} << sq;
  return m;
}();

// The squares of a line as one byte, bit k for the line's k-th digit.
inline unsigned columnByte(uint64_t x, int c) {
  return static_cast<unsigned>((((x >> c) & 0x0101010101010101ULL) * 0x0102040810204080ULL) >> 56);
}
inline unsigned diagonalByte(uint64_t x, int d) {
  // Each row holds at most one square of the line, at its column: summing
  // the rows gathers them by column; above the main diagonal the digit is
  // the row, the column less the diagonal's offset.
  const unsigned byte = static_cast<unsigned>(((x & kDiagonalMask[static_cast<size_t>(d)]) *
                                               0x0101010101010101ULL) >> 56);
  return d > 7 ? byte >> (d - 7) : byte;
}
inline unsigned antiDiagonalByte(uint64_t x, int a) {
  const unsigned byte = static_cast<unsigned>(((x & kAntiDiagonalMask[static_cast<size_t>(a)]) *
                                               0x0101010101010101ULL) >> 56);
  return a > 7 ? byte >> (a - 7) : byte;
}

// The 3x3 corner regions' squares in digit order (as the Position's):
//   a1 region: 0, 1, 2, 8, 9, 10, 16, 17, 18
//   h8 region: 63, 62, 61, 55, 54, 53, 47, 46, 45
//   a8 region: 56, 57, 58, 48, 49, 50, 40, 41, 42
//   h1 region: 7, 6, 5, 15, 14, 13, 23, 22, 21
// Each region is three runs of three squares; the runs are gathered by
// shifts, and in the h-file regions, whose digits run right to left, each
// run is reversed by a table.
constexpr std::array<uint16_t, 512> kReversedTriples = [] {
  std::array<uint16_t, 512> t{};
  for (unsigned b = 0; b < 512; ++b) {
    unsigned v = 0;
    for (unsigned k = 0; k < 9; ++k) {
      if ((b >> k) & 1) v |= 1u << (k - k % 3 + 2 - k % 3);
    }
    t[b] = static_cast<uint16_t>(v);
  }
  return t;
}();
inline unsigned regionBits(uint64_t x, int region) {
  switch (region) {
    case 0:
      return static_cast<unsigned>((x & 7) | ((x >> 5) & 0x38) | ((x >> 10) & 0x1C0));
    case 1:
      return kReversedTriples[static_cast<size_t>(((x >> 61) & 7) | ((x >> 50) & 0x38) | ((x >> 39) & 0x1C0))];
    case 2:
      return static_cast<unsigned>(((x >> 56) & 7) | ((x >> 45) & 0x38) | ((x >> 34) & 0x1C0));
    default:
      return kReversedTriples[static_cast<size_t>(((x >> 5) & 7) | ((x >> 10) & 0x38) | ((x >> 15) & 0x1C0))];
  }
}

}  // namespace

namespace {

// The line indices of the position with `own` as digit 2 and `opp` as digit
// 1, gathered line by line (the slots the model reads; the others are 0).
void linesOfBits(uint64_t own, uint64_t opp, uint16_t* L) {
  std::memset(L, 0, sizeof(uint16_t) * kLineSlotCount);
  auto ternary = [](unsigned ownBits, unsigned oppBits) {
    return static_cast<uint16_t>(2 * kTernaryOfBits[ownBits] + kTernaryOfBits[oppBits]);
  };
  for (int r = 0; r < 8; ++r) {
    L[kRowSlot + r + 1] = ternary(static_cast<unsigned>((own >> (8 * r)) & 0xFF),
                                  static_cast<unsigned>((opp >> (8 * r)) & 0xFF));
    L[kColumnSlot + r + 1] = ternary(columnByte(own, r), columnByte(opp, r));
  }
  for (int d = 3; d <= 11; ++d) {
    L[kDiagSlot + d] = ternary(diagonalByte(own, d), diagonalByte(opp, d));
    L[kAntiDiagSlot + d] = ternary(antiDiagonalByte(own, d), antiDiagonalByte(opp, d));
  }
  for (int region = 0; region < 4; ++region) {
    L[kRegionSlot + region] = ternary(regionBits(own, region), regionBits(opp, region));
  }
}

// The slots of each square that the model reads, and the square's power of
// three in each: what a disc of digit 1 on that square adds. Taken from the
// gathering above, one square at a time, so both forms agree by
// construction. A square in fewer than five such lines fills the rest with
// slot 0, which the model never reads, and power 0, so that every update
// is the same five steps without a branch.
struct SquareLines {
  std::array<uint8_t, 5> slot{};
  std::array<uint16_t, 5> power{};
};
const std::array<SquareLines, 64> kSquareLines = [] {
  std::array<SquareLines, 64> table{};
  uint16_t L[kLineSlotCount];
  for (int sq = 0; sq < 64; ++sq) {
    linesOfBits(0, uint64_t{1} << sq, L);
    SquareLines& s = table[static_cast<size_t>(sq)];
    size_t n = 0;
    for (int slot = 1; slot < kLineSlotCount; ++slot) {
      if (L[slot] == 0) continue;
      s.slot[n] = static_cast<uint8_t>(slot);
      s.power[n] = L[slot];
      ++n;
    }
  }
  return table;
}();

// Adds `toMover` times a disc of digit 1 on `square` to the mover view and
// `toOpponent` times to the other.
inline void addSquare(PhasedLines& lines, int square, int toMover, int toOpponent) {
  const SquareLines& s = kSquareLines[static_cast<size_t>(square)];
  for (size_t i = 0; i < 5; ++i) {
    const size_t slot = s.slot[i];
    const int power = s.power[i];
    lines.mover[slot] = static_cast<uint16_t>(lines.mover[slot] + toMover * power);
    lines.opponent[slot] = static_cast<uint16_t>(lines.opponent[slot] + toOpponent * power);
  }
}

}  // namespace

void phasedLinesOf(uint64_t own, uint64_t opp, PhasedLines& out) {
  linesOfBits(own, opp, out.mover);
  linesOfBits(opp, own, out.opponent);
}

void phasedLinesAfterMove(const PhasedLines& before, int square, uint64_t flips, PhasedLines& after) {
  // The child's mover is the parent's opponent: its "mover" view is the
  // parent's other view, where the parent's mover is digit 1 (the new disc
  // adds 1, a flip from 2 to 1 takes 1 away), and the reverse for the
  // other view (the new disc adds 2, a flip from 1 to 2 adds 1).
  std::memcpy(after.mover, before.opponent, sizeof after.mover);
  std::memcpy(after.opponent, before.mover, sizeof after.opponent);
  addSquare(after, square, 1, 2);
  for (; flips != 0; flips &= flips - 1) addSquare(after, std::countr_zero(flips), -1, 1);
}

void phasedLinesAfterPass(const PhasedLines& before, PhasedLines& after) {
  std::memcpy(after.mover, before.opponent, sizeof after.mover);
  std::memcpy(after.opponent, before.mover, sizeof after.opponent);
}

int phasedLinesValue(const PhasedModel& model, const PhasedLines& lines, uint64_t own, uint64_t opp) {
  // The mover's view reads as Black to move (digit 2).
  const int ownDiscs = std::popcount(own);
  const int discs = ownDiscs + std::popcount(opp);
  return roundedPoints(phasedSumOfLines(model, lines.mover, kBlack, discs, ownDiscs, own, opp));
}

int phasedBitsValue(const PhasedModel& model, uint64_t own, uint64_t opp) {
  PhasedLines lines;
  linesOfBits(own, opp, lines.mover);
  return phasedLinesValue(model, lines, own, opp);
}

// ---------------------------------------------------------------------------
// The loaded model. Models are kept until exit, so a search that read the
// pointer before a reload still reads valid tables.

namespace {
std::atomic<const PhasedModel*> loadedModel{nullptr};
std::mutex keptModelsMutex;
std::vector<std::shared_ptr<const PhasedModel>>& keptModels() {
  static std::vector<std::shared_ptr<const PhasedModel>> kept;
  return kept;
}
}  // namespace

const PhasedModel* phasedModel() { return loadedModel.load(std::memory_order_acquire); }

void setPhasedModel(std::shared_ptr<const PhasedModel> model) {
  std::lock_guard<std::mutex> lock(keptModelsMutex);
  const PhasedModel* raw = model.get();
  if (model) keptModels().push_back(std::move(model));
  loadedModel.store(raw, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// The file.

namespace {

constexpr char kMagic[8] = {'V', 'A', 'N', 'T', 'E', 'L', 'P', 'M'};
constexpr uint16_t kVersion = 1;
// A file larger than this is not one of ours.
constexpr size_t kMaxFileBytes = 64u << 20;

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
void putVarint(std::vector<uint8_t>& out, uint32_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

struct Reader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
  bool take(size_t n) {
    if (bytes.size() - at < n) return false;
    at += n;
    return true;
  }
  bool u8(uint32_t& v) {
    if (!take(1)) return false;
    v = bytes[at - 1];
    return true;
  }
  bool u16(uint32_t& v) {
    if (!take(2)) return false;
    v = bytes[at - 2] | uint32_t{bytes[at - 1]} << 8;
    return true;
  }
  bool u32(uint32_t& v) {
    uint32_t lo = 0, hi = 0;
    if (!u16(lo) || !u16(hi)) return false;
    v = lo | hi << 16;
    return true;
  }
  bool varint(uint32_t& v) {
    v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      uint32_t b = 0;
      if (!u8(b)) return false;
      if (shift == 28 && (b & 0x70)) return false;  // more than 32 bits
      v |= (b & 0x7F) << shift;
      if (!(b & 0x80)) return true;
    }
    return false;
  }
};

}  // namespace

std::vector<uint8_t> encodePhasedWeights(const PhasedWeights& weights) {
  std::vector<uint8_t> out(kMagic, kMagic + 8);
  put16(out, kVersion);
  put16(out, static_cast<uint32_t>(weights.phaseCount));
  put16(out, static_cast<uint32_t>(weights.phaseWidth));
  put16(out, kPhasedGroupCount);
  for (const PhasedGroup& group : kPhasedGroups) {
    out.push_back(static_cast<uint8_t>(group.size));
    out.push_back(static_cast<uint8_t>(group.instances));
    for (int k = 0; k < group.size; ++k) out.push_back(group.squares[static_cast<size_t>(k)]);
  }
  put32(out, weights.features);
  put32(out, static_cast<uint32_t>(phasedParameterCount()));
  const size_t lengthAt = out.size();
  put32(out, 0);
  const size_t payloadStart = out.size();
  // Runs of zeros are one even token (2 x (run - 1)); any other value is an
  // odd token (2 x zigzag(value) - 1).
  const std::vector<int16_t>& p = weights.parameters;
  for (size_t i = 0; i < p.size();) {
    if (p[i] == 0) {
      size_t run = 1;
      while (i + run < p.size() && p[i + run] == 0) ++run;
      putVarint(out, static_cast<uint32_t>(2 * (run - 1)));
      i += run;
    } else {
      const int32_t v = p[i];
      const uint32_t zigzag = v > 0 ? static_cast<uint32_t>(2 * v - 1) : static_cast<uint32_t>(-2 * v);
      putVarint(out, 2 * zigzag + 1);
      ++i;
    }
  }
  const uint32_t length = static_cast<uint32_t>(out.size() - payloadStart);
  for (int k = 0; k < 4; ++k) out[lengthAt + static_cast<size_t>(k)] = static_cast<uint8_t>(length >> (8 * k));
  put32(out, crc32(out));
  return out;
}

bool decodePhasedWeights(std::span<const uint8_t> bytes, PhasedWeights& out, std::string& reason) {
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 8) != 0) {
    reason = "not a phased evaluation file";
    return false;
  }
  if (bytes.size() < 12) {
    reason = "the file is truncated";
    return false;
  }
  const uint32_t stored = bytes[bytes.size() - 4] | uint32_t{bytes[bytes.size() - 3]} << 8 |
                          uint32_t{bytes[bytes.size() - 2]} << 16 | uint32_t{bytes[bytes.size() - 1]} << 24;
  Reader r{bytes.first(bytes.size() - 4), 8};
  uint32_t version = 0, phaseCount = 0, phaseWidth = 0, groups = 0;
  if (!r.u16(version)) {
    reason = "the file is truncated";
    return false;
  }
  if (version != kVersion) {
    reason = "version " + std::to_string(version) + " is not supported (this program reads version " +
             std::to_string(kVersion) + ")";
    return false;
  }
  if (crc32(bytes.first(bytes.size() - 4)) != stored) {
    reason = "the checksum does not match (damaged or truncated file)";
    return false;
  }
  if (!r.u16(phaseCount) || !r.u16(phaseWidth) || !r.u16(groups)) {
    reason = "the file is truncated";
    return false;
  }
  if (phaseCount < 1 || phaseCount > 61 || phaseWidth < 1 || phaseWidth > 61 ||
      phaseCount * phaseWidth < 61) {
    reason = "phases do not cover the game (" + std::to_string(phaseCount) + " of width " +
             std::to_string(phaseWidth) + ")";
    return false;
  }
  if (groups != kPhasedGroupCount) {
    reason = "a different pattern set (" + std::to_string(groups) + " groups)";
    return false;
  }
  for (const PhasedGroup& group : kPhasedGroups) {
    uint32_t size = 0, instances = 0;
    if (!r.u8(size) || !r.u8(instances)) {
      reason = "the file is truncated";
      return false;
    }
    bool same = size == static_cast<uint32_t>(group.size) && instances == static_cast<uint32_t>(group.instances);
    for (uint32_t k = 0; k < size && same; ++k) {
      uint32_t square = 0;
      if (!r.u8(square)) {
        reason = "the file is truncated";
        return false;
      }
      same = square == group.squares[k];
    }
    if (!same) {
      reason = std::string("a different pattern set (group ") + group.name + ")";
      return false;
    }
  }
  uint32_t features = 0, parameters = 0, length = 0;
  if (!r.u32(features) || !r.u32(parameters) || !r.u32(length)) {
    reason = "the file is truncated";
    return false;
  }
  if ((features & ~kPhasedAllFeatures) != 0) {
    reason = "unknown features";
    return false;
  }
  if (parameters != phasedParameterCount()) {
    reason = "a different pattern set (" + std::to_string(parameters) + " parameters per phase)";
    return false;
  }
  if (r.bytes.size() - r.at != length) {
    reason = "the weights take " + std::to_string(r.bytes.size() - r.at) + " bytes, not " +
             std::to_string(length);
    return false;
  }
  PhasedWeights w;
  w.phaseCount = static_cast<int>(phaseCount);
  w.phaseWidth = static_cast<int>(phaseWidth);
  w.features = features;
  const size_t total = static_cast<size_t>(phaseCount) * parameters;
  w.parameters.reserve(total);
  while (r.at < r.bytes.size()) {
    uint32_t token = 0;
    if (!r.varint(token)) {
      reason = "damaged weights";
      return false;
    }
    if ((token & 1) == 0) {
      const size_t run = static_cast<size_t>(token / 2) + 1;
      if (total - w.parameters.size() < run) {
        reason = "too many weights";
        return false;
      }
      w.parameters.insert(w.parameters.end(), run, 0);
    } else {
      const uint32_t zigzag = token / 2;
      const int32_t v = (zigzag & 1) ? static_cast<int32_t>((zigzag + 1) / 2) : -static_cast<int32_t>(zigzag / 2);
      if (v < INT16_MIN || v > INT16_MAX || v == 0 || w.parameters.size() >= total) {
        reason = "damaged weights";
        return false;
      }
      w.parameters.push_back(static_cast<int16_t>(v));
    }
  }
  if (w.parameters.size() != total) {
    reason = "too few weights (" + std::to_string(w.parameters.size()) + " of " + std::to_string(total) + ")";
    return false;
  }
  out = std::move(w);
  return true;
}

bool loadPhasedModel(const std::string& path, std::string& error) {
  FileReadError readError;
  auto bytes = readWholeFile(path, kMaxFileBytes, &readError);
  if (!bytes) {
    error = readError.message.empty() ? path + ": cannot be read" : readError.message;
    return false;
  }
  PhasedWeights weights;
  std::string reason;
  if (!decodePhasedWeights(*bytes, weights, reason)) {
    error = path + ": " + reason;
    return false;
  }
  setPhasedModel(std::make_shared<const PhasedModel>(weights));
  return true;
}

bool writePhasedWeights(const std::string& path, const PhasedWeights& weights, std::string& error) {
  const std::vector<uint8_t> bytes = encodePhasedWeights(weights);
  return writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                             &error);
}

}  // namespace vantel
