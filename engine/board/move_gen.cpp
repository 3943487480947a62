// Generating legal moves from the line tables, the fixed hint-and-corners
// ordering, making moves from a list entry or at a bare square, the corner
// hints, and the leaf count (perft).
#include "engine/board/move_gen.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "engine/board/line_tables.h"

namespace vantel {

const std::array<uint8_t, 64> edgeOfSquare = [] {
  std::array<uint8_t, 64> t{};
  for (int c = 1; c <= 6; ++c) {
    t[static_cast<size_t>(c)] = 1;       // b1..g1
    t[static_cast<size_t>(56 + c)] = 2;  // b8..g8
  }
  for (int r = 1; r <= 6; ++r) {
    t[static_cast<size_t>(8 * r)] = 3;      // a2..a7
    t[static_cast<size_t>(8 * r + 7)] = 4;  // h2..h7
  }
  return t;
}();

const std::array<uint8_t, 64> cSquareEdge = [] {
  std::array<uint8_t, 64> t{};
  t[1] = t[6] = 1;    // b1, g1
  t[57] = t[62] = 2;  // b8, g8
  t[8] = t[48] = 3;   // a2, a7
  t[15] = t[55] = 4;  // h2, h7
  return t;
}();

namespace {

// One line visited by the generator: its slot in Position::lines, the offset
// added for MoveSlots, the shift of its lineSlots field, and how a position
// maps to a square.
enum class LineKind : uint8_t { Row, Column, Diag, AntiDiag };
struct GenLine {
  uint8_t slot;
  uint8_t shift;
  LineKind kind;
  uint8_t number;  // row or column (0-based), or diagonal number
  int32_t offset;
  uint8_t squareOfPos[9];
};

std::array<GenLine, 38> makeGenLines() {
  std::array<GenLine, 38> lines{};
  int n = 0;
  for (int i = 0; i < 8; ++i) {
    GenLine row{};
    row.slot = static_cast<uint8_t>(kRowSlot + i + 1);
    row.shift = 8;
    row.kind = LineKind::Row;
    row.number = static_cast<uint8_t>(i);
    for (int p = 1; p <= 8; ++p) row.squareOfPos[p] = static_cast<uint8_t>(8 * i + p - 1);
    lines[static_cast<size_t>(n++)] = row;
    GenLine col{};
    col.slot = static_cast<uint8_t>(kColumnSlot + i + 1);
    col.shift = 10;
    col.kind = LineKind::Column;
    col.number = static_cast<uint8_t>(i);
    for (int p = 1; p <= 8; ++p) col.squareOfPos[p] = static_cast<uint8_t>(8 * (p - 1) + i);
    lines[static_cast<size_t>(n++)] = col;
  }
  for (int k = 0; k <= 10; ++k) {
    int number = k + 2;
    GenLine d{};
    d.slot = static_cast<uint8_t>(kDiagSlot + number);
    d.shift = 12;
    d.kind = LineKind::Diag;
    d.number = static_cast<uint8_t>(number);
    d.offset = LineOffset[static_cast<size_t>(number)];
    GenLine a{};
    a.slot = static_cast<uint8_t>(kAntiDiagSlot + number);
    a.shift = 14;
    a.kind = LineKind::AntiDiag;
    a.number = static_cast<uint8_t>(number);
    a.offset = LineOffset[static_cast<size_t>(number)];
    for (int p = 1; p <= 8; ++p) {
      d.squareOfPos[p] = DiagSquare[8 * number + p];
      a.squareOfPos[p] = AntiDiagSquare[8 * number + p];
    }
    lines[static_cast<size_t>(n++)] = d;
    lines[static_cast<size_t>(n++)] = a;
  }
  return lines;
}

// Built by buildMoveGenLines after buildSquareTables (it needs DiagSquare).
std::array<GenLine, 38> gGenLines;

inline const std::array<GenLine, 38>& genLines() { return gGenLines; }

// The slot in Position::lines and the MoveSlots offset of each line of the
// generator, in its visiting order (as makeGenLines lays them out), known at
// compile time so the first pass is a run of constant-address loads.
constexpr std::array<uint8_t, 38> kGenSlot = [] {
  std::array<uint8_t, 38> t{};
  for (int i = 0; i < 8; ++i) {
    t[static_cast<size_t>(2 * i)] = static_cast<uint8_t>(kRowSlot + i + 1);
    t[static_cast<size_t>(2 * i + 1)] = static_cast<uint8_t>(kColumnSlot + i + 1);
  }
  for (int k = 0; k <= 10; ++k) {
    t[static_cast<size_t>(16 + 2 * k)] = static_cast<uint8_t>(kDiagSlot + k + 2);
    t[static_cast<size_t>(17 + 2 * k)] = static_cast<uint8_t>(kAntiDiagSlot + k + 2);
  }
  return t;
}();
constexpr std::array<int32_t, 38> kGenOffset = [] {
  std::array<int32_t, 38> t{};
  for (int k = 0; k <= 10; ++k) {
    t[static_cast<size_t>(16 + 2 * k)] = LineOffset[static_cast<size_t>(k + 2)];
    t[static_cast<size_t>(17 + 2 * k)] = LineOffset[static_cast<size_t>(k + 2)];
  }
  return t;
}();

template <size_t... kLines>
inline uint64_t readLineSlots(const uint16_t* lines, int slotBase, uint32_t* packed,
                              std::index_sequence<kLines...>) {
  uint64_t withMoves = 0;
  auto one = [&](auto index) {
    constexpr size_t i = decltype(index)::value;
    uint32_t word;
    std::memcpy(&word, MoveSlots[lines[kGenSlot[i]] + kGenOffset[i]].b + slotBase, sizeof word);
    packed[i] = word;
    withMoves |= static_cast<uint64_t>((word & 0xFFu) != 0) << i;
  };
  (one(std::integral_constant<size_t, kLines>{}), ...);
  return withMoves;
}

inline void swapEntries(PlyMoves& list, int i, int j, MoveIndexMap& map) {
  MoveEntry a = list.e[i];
  MoveEntry b = list.e[j];
  list.e[i] = b;
  list.e[j] = a;
  map.m[entrySquare(a)] = static_cast<uint8_t>(j);
  map.m[entrySquare(b)] = static_cast<uint8_t>(i);
}

}  // namespace

void buildMoveGenLines() { gGenLines = makeGenLines(); }

bool generateMoves(const Position& position, int colour, PlyMoves& list, int& count, int hint,
                   MoveIndexMap& map) {
  const std::array<GenLine, 38>& lines = genLines();
  std::memset(map.m, 0, sizeof map.m);
  const int slotBase = colour == kWhite ? 0 : 4;
  // First pass: read the colour's three slot bytes of every line (independent
  // loads, unrolled with the lines' slots and offsets as constants) and note
  // which lines offer a move, without branching.
  uint32_t packed[38];
  const uint64_t withMoves =
      readLineSlots(position.lines, slotBase, packed, std::make_index_sequence<38>{});
  // Second pass, in line order: the slots of the lines with moves.
  int n = 0;
  for (uint64_t rest = withMoves; rest != 0; rest &= rest - 1) {
    const int i = __builtin_ctzll(rest);
    const GenLine& line = lines[static_cast<size_t>(i)];
    uint32_t word = packed[i];
    for (int k = 0; k < 3; ++k, word >>= 8) {
      int p = static_cast<int>(word & 0xFFu);
      if (p == 0) break;
      int s = line.squareOfPos[p];
      uint32_t field = static_cast<uint32_t>(k + 1) << line.shift;
      int idx = map.m[s];
      if (idx != 0) {
        list.e[idx] |= static_cast<MoveEntry>(field);
      } else if (n + 1 < kPlyMovesCapacity) {
        ++n;
        list.e[n] = static_cast<MoveEntry>(static_cast<uint32_t>(s) | field);
        map.m[s] = static_cast<uint8_t>(n);
      }
    }
  }
  count = n;
  bool result = hint >= 64 || map.m[hint] != 0;
  orderHintAndCorners(list, hint, map);
  return result;
}

void orderHintAndCorners(PlyMoves& list, int hint, MoveIndexMap& map) {
  int next = 1;
  if (hint >= 0 && hint <= 63) {
    int i = map.m[hint];
    if (i != 0) {
      if (i != 1) swapEntries(list, 1, i, map);
      map.m[hint] = 0;
      next = 2;
    }
  }
  static constexpr int kCorners[4] = {0, 7, 56, 63};
  for (int corner : kCorners) {
    int i = map.m[corner];
    if (i != 0) {
      if (i != next) swapEntries(list, next, i, map);
      ++next;
    }
  }
}

void flipSegment(Position& position, int step, int from, int to, int skip, int newColour,
                 bool full) {
  for (int sq = from; sq <= to; sq += step) {
    if (sq == skip) continue;
    if (full)
      flipDisc(position, sq, newColour);
    else
      flipDiscLight(position, sq, newColour);
  }
}

namespace {

// Flips the squares from, from + step, ..., to (all but the move's own
// square) to kColour with the full primitive.
template <int kColour>
inline void flipRunFull(Position& position, int step, int from, int to, int skip) {
  for (int sq = from; sq <= to; sq += step) {
    if (sq != skip) flipDisc(position, sq, kColour);
  }
}

// Flips kColour's segments (first, last) along the row, column, diagonal
// and anti-diagonal of the square; a first of 0 means no flips on that line.
template <int kColour>
inline void flipSegmentsFull(Position& position, int square, const uint8_t first[4],
                             const uint8_t last[4]) {
  const int c = square % 8;
  const int r = square / 8;
  if (first[0] != 0)
    flipRunFull<kColour>(position, 1, 8 * r + first[0] - 1, 8 * r + last[0] - 1, square);
  if (first[1] != 0) {
    flipRunFull<kColour>(position, 8, 8 * (first[1] - 1) + c, 8 * (last[1] - 1) + c, square);
  }
  if (first[2] != 0) {
    const int d = 8 * (c - r + 7);
    flipRunFull<kColour>(position, 9, DiagSquare[d + first[2]], DiagSquare[d + last[2]], square);
  }
  if (first[3] != 0) {
    const int a = 8 * (c + r);
    flipRunFull<kColour>(position, 7, AntiDiagSquare[a + last[3]], AntiDiagSquare[a + first[3]],
                         square);
  }
}

template <int kColour>
inline void makeMoveFromEntryAs(Position& position, MoveEntry entry) {
  const int square = entrySquare(entry);
  const int slots = entryLineSlots(entry);
  setEdgeZoneFlags(position, square);
  position.discs += 1;
  constexpr int kRangeBase = kColour == kWhite ? 0 : 8;
  const SquareSlots& lineSlots = SquareSlotTable[square];
  // Each line's segment is read before any flip: flips along one line never
  // touch the other three lines through the move's square.
  uint8_t first[4] = {0, 0, 0, 0};
  uint8_t last[4] = {0, 0, 0, 0};
  for (int kind = 0; kind < 4; ++kind) {
    const int k = (slots >> (2 * kind)) & 3;
    if (k == 0) continue;
    const uint8_t* range =
        FlipRangesBySlot[position.lines[lineSlots.slot[kind]]].b + kRangeBase + 2 * (k - 1);
    first[kind] = range[0];
    last[kind] = range[1];
  }
  flipSegmentsFull<kColour>(position, square, first, last);
  position.sideToMove = static_cast<uint8_t>(3 - kColour);
  placeDisc(position, square, kColour);
  updateCornerHints(position, square, kColour);
}

template <int kColour>
inline bool makeMoveAtSquareAs(Position& position, int square) {
  constexpr int kRangeBase = kColour == kWhite ? 0 : 16;
  const SquareSlots& lineSlots = SquareSlotTable[square];
  const SquareLinePosEntry& pos = SquareLinePos[square];
  const int at[4] = {pos.row, pos.column, pos.diag, pos.antiDiag};
  uint8_t first[4];
  uint8_t last[4];
  for (int kind = 0; kind < 4; ++kind) {
    const uint8_t* range = FlipRangesByPosition[position.lines[lineSlots.slot[kind]]].b +
                           kRangeBase + 2 * (at[kind] - 1);
    first[kind] = range[0];
    last[kind] = range[1];
  }
  if ((first[0] | first[1] | first[2] | first[3]) == 0) return false;
  flipSegmentsFull<kColour>(position, square, first, last);
  placeDisc(position, square, kColour);
  updateCornerHints(position, square, kColour);
  setEdgeZoneFlags(position, square);
  position.discs += 1;
  position.sideToMove = static_cast<uint8_t>(3 - position.sideToMove);
  return true;
}

}  // namespace

void makeMoveFromEntry(Position& position, MoveEntry entry, int colour) {
  if (colour == kWhite) {
    makeMoveFromEntryAs<kWhite>(position, entry);
  } else {
    makeMoveFromEntryAs<kBlack>(position, entry);
  }
}

bool makeMoveAtSquare(Position& position, int square, int colour) {
  if (square < 0 || square > 63) return false;
  return colour == kWhite ? makeMoveAtSquareAs<kWhite>(position, square)
                          : makeMoveAtSquareAs<kBlack>(position, square);
}

namespace {

// Edge line of edge e (1 row 1, 2 row 8, 3 column a, 4 column h) and its
// corners at positions 1 and 8.
struct EdgeLine {
  uint8_t slot;
  uint8_t cornerAt1;
  uint8_t cornerAt8;
};
constexpr EdgeLine kEdgeLines[5] = {{0, 0, 0},
                                    {kRowSlot + 1, 0, 7},
                                    {kRowSlot + 8, 56, 63},
                                    {kColumnSlot + 1, 0, 56},
                                    {kColumnSlot + 8, 7, 63}};

// The corner of edge e that `colour` can take now, position-8 corner first.
inline int cornerOpenTo(const Position& position, int e, int colour) {
  const EdgeLine& edge = kEdgeLines[e];
  const uint8_t* ranges =
      FlipRangesByPosition[position.lines[edge.slot]].b + (colour == kWhite ? 0 : 16);
  int result = kNoSquare;
  if (ranges[0] != 0) result = edge.cornerAt1;
  if (ranges[14] != 0) result = edge.cornerAt8;
  return result;
}

}  // namespace

void updateCornerHints(Position& position, int square, int mover) {
  position.cornerReply = position.cornerThreat;
  position.cornerThreat = kNoSquare;
  int e = edgeOfSquare[static_cast<size_t>(square)];
  if (e != 0) position.cornerThreat = static_cast<uint8_t>(cornerOpenTo(position, e, mover));
  if (position.cornerReply == kNoSquare) {
    int ce = cSquareEdge[static_cast<size_t>(square)];
    if (ce != 0) position.cornerReply = static_cast<uint8_t>(cornerOpenTo(position, ce, 3 - mover));
  }
}

uint64_t countLeaves(const Position& position, int depth, int limit, PerftScratch& scratch) {
  PlyMoves& list = scratch.lists[static_cast<size_t>(depth)];
  int count = 0;
  generateMoves(position, position.sideToMove, list, count, 0, scratch.map);
  if (depth == limit) return count == 0 ? 1 : static_cast<uint64_t>(count);
  Position next;
  if (count > 0) {
    uint64_t sum = 0;
    for (int i = 1; i <= count; ++i) {
      next = position;
      makeMoveFromEntry(next, list.e[i], position.sideToMove);
      sum += countLeaves(next, depth + 1, limit, scratch);
    }
    return sum;
  }
  next = position;
  next.sideToMove = static_cast<uint8_t>(3 - next.sideToMove);
  return countLeaves(next, depth + 1, limit, scratch);
}

std::string perftText(const Position& position, int maxDepth, const char* lineEnd,
                      PerftScratch& scratch) {
  std::string text;
  char line[96];
  for (int i = 1; i <= maxDepth; ++i) {
    std::snprintf(line, sizeof line, "(%d) Num Leaf Nodes: %llu%s", i,
                  static_cast<unsigned long long>(countLeaves(position, 1, i, scratch)), lineEnd);
    text += line;
  }
  return text;
}

}  // namespace vantel
