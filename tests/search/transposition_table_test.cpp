// Transposition table: sizes and allocation failure, slot packing, the probe's
// acceptance and hint rules, the replacement scheme and clearing.
#include "engine/search/transposition_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace vantel {
namespace {

// Every test builds its own table, and most store positions and then look at the result either
// raw, through entryFor, or as a search would receive it, through probeTable. The first half of a
// key picks the entry and the second half is kept in the slot as its check value, so the tests
// bring about collisions by choosing the two numbers. Memory failures are produced by substitute
// allocators that log each requested size in gRequested, which outlives a single test and is
// therefore cleared before the requests are counted. Slots may be read through entryFor only after
// an allocation has succeeded.
constexpr size_t kFourMegabytes = size_t{1} << 22;

std::vector<size_t> gRequested;
void* failAbove4Mb(size_t bytes) {
  gRequested.push_back(bytes);
  // A request of exactly 4 MB still succeeds, which lets the fallback work. The block comes from
  // calloc, so releaseBlock must return it with free.
  return bytes > kFourMegabytes ? nullptr : std::calloc(bytes, 1);
}
void* failAlways(size_t bytes) {
  gRequested.push_back(bytes);
  return nullptr;
}
void releaseBlock(void* block) { std::free(block); }

PositionKey key(uint32_t a, uint32_t b) { return PositionKey{a, b}; }

TEST(TranspositionTable, SmallestSizeHas262144Entries) {
  TranspositionTable table;
  EXPECT_TRUE(table.allocateTable(0));
  // At 16 bytes an entry this is exactly 4 MB: 262144 * 16 = 4194304.
  EXPECT_EQ(table.entryCount(), 262144u);
  EXPECT_EQ(table.sizeIndex(), 0);
}

TEST(TranspositionTable, SizeIndexIsClampedAndFailureFallsBackTo4Mb) {
  struct Case {
    int index;
    size_t firstRequest;
  };
  // Entries double with each index: 262144 << 3 is 2097152 and 262144 << 7 is 33554432, each times
  // 16 bytes.
  const Case cases[] = {
      {7, size_t{33554432} * 16},  // 512 MB
      {9, size_t{33554432} * 16},  // above 7 is 7
      {3, size_t{2097152} * 16},   // 32 MB
  };
  for (const Case& c : cases) {
    TranspositionTable table;
    table.setAllocator(failAbove4Mb, releaseBlock);
    gRequested.clear();
    // False means that the requested size was not obtained, although the 4 MB fallback leaves a
    // working table.
    EXPECT_FALSE(table.allocateTable(c.index)) << c.index;
    // Fatal, because the next two checks index both requests.
    ASSERT_EQ(gRequested.size(), 2u);
    EXPECT_EQ(gRequested[0], c.firstRequest);
    EXPECT_EQ(gRequested[1], kFourMegabytes);
    EXPECT_EQ(table.entryCount(), 262144u);
  }
  TranspositionTable table;
  table.setAllocator(failAbove4Mb, releaseBlock);
  gRequested.clear();
  // Clamping alone does not count as a failure: the result is true after a single request.
  EXPECT_TRUE(table.allocateTable(-2));  // below 0 is 0
  EXPECT_EQ(gRequested, std::vector<size_t>{kFourMegabytes});
}

TEST(TranspositionTable, WithoutAnyMemoryEveryProbeMissesAndStoresAreHarmless) {
  TranspositionTable table;
  table.setAllocator(failAlways, releaseBlock);
  EXPECT_FALSE(table.allocateTable(3));
  EXPECT_EQ(table.entryCount(), 0u);
  // With no entries there is no slot to touch, so the store, the probe and the clear must each
  // cope with an empty table.
  table.storeTable(key(5, 6), 10, 12, -100, 100, 19);
  const TTProbeResult r = table.probeTable(key(5, 6), 2, -100, 100, false);
  EXPECT_FALSE(r.scoreAccepted);
  EXPECT_FALSE(r.hintTaken);
  table.clearTable();
}

TEST(TranspositionTable, ScoresAndGenerationsReadBackUnchanged) {
  TranspositionTable table;
  table.allocateTable(0);
  struct Case {
    int score;
    uint32_t generation;
  };
  // -1024 and 1023 are the ends of an 11-bit signed range, and 0 and 15 those of a 4-bit
  // generation; the other negative scores check that the sign survives.
  const Case cases[] = {{-6, 5}, {1023, 15}, {-1024, 0}, {0, 9}, {390, 3}, {-192, 12}};
  uint32_t k = 1;
  for (const Case& c : cases) {
    table.setGeneration(c.generation);
    // The window is wider than any score in the cases, so each bound is exact. A new k per case
    // means a fresh entry, so the store lands in slot 0.
    table.storeTable(key(k, 1000 + k), 9, c.score, -2000, 2000, 44);
    const TTSlot& slot = table.entryFor(key(k, 1000 + k)).slot[0];
    EXPECT_EQ(slot.score(), c.score);
    EXPECT_EQ(slot.generation(), static_cast<int>(c.generation));
    EXPECT_EQ(slot.depth(), 9);
    EXPECT_EQ(slot.bound(), kBoundExact);
    EXPECT_EQ(slot.bestMove, 44);
    EXPECT_EQ(slot.check, 1000 + k);
    ++k;
  }
}

TEST(TranspositionTable, BoundFollowsTheWindowOfTheSearch) {
  TranspositionTable table;
  table.allocateTable(0);
  struct Case {
    int score, alpha, beta, bound;
  };
  // A score equal to a window edge is already a bound: -10 at alpha -10 is an upper bound and 20
  // at beta 20 a lower one. Only scores strictly inside are exact.
  const Case cases[] = {
      {-10, -10, 20, kBoundUpper}, {-11, -10, 20, kBoundUpper}, {20, -10, 20, kBoundLower},
      {25, -10, 20, kBoundLower},  {5, -10, 20, kBoundExact},
  };
  for (const Case& c : cases) {
    // No clearing is needed between cases: at equal depth the new store replaces slot 0.
    table.storeTable(key(7, 8), 4, c.score, c.alpha, c.beta, 127);
    EXPECT_EQ(table.entryFor(key(7, 8)).slot[0].bound(), c.bound) << c.score;
  }
}

TEST(TranspositionTable, ProbeAcceptsScoresByDepthAndBound) {
  TranspositionTable table;
  table.allocateTable(0);
  struct Case {
    int storedAlpha, storedBeta, storedScore;  // the search that stored it
    int needDepth, alpha, beta;                // the probe
    bool accepted;
  };
  // The storing window decides the bound: 12 stored under (-100, 10) is above beta and so a lower
  // bound, while under (20, 100) it is below alpha and so an upper bound.
  const Case cases[] = {
      {-100, 100, 12, 6, -50, 50, true},   // exact, deep enough
      {-100, 100, 12, 7, -50, 50, false},  // exact, too shallow
      {-100, 10, 12, 6, -50, 12, true},    // lower bound 12 >= beta 12
      {-100, 10, 12, 6, -50, 13, false},   // lower bound below beta
      {20, 100, 12, 6, 12, 50, true},      // upper bound 12 <= alpha 12
      {20, 100, 12, 6, 11, 50, false},     // upper bound above alpha
  };
  for (const Case& c : cases) {
    // Removes the previous case's slot, which has the same key and could otherwise answer this
    // probe.
    table.clearTable();
    table.storeTable(key(3, 4), 6, c.storedScore, c.storedAlpha, c.storedBeta, 21);
    const TTProbeResult r = table.probeTable(key(3, 4), c.needDepth, c.alpha, c.beta, false);
    EXPECT_EQ(r.scoreAccepted, c.accepted) << c.storedAlpha << " " << c.needDepth;
    if (r.scoreAccepted) {
      EXPECT_EQ(r.score, c.storedScore);
    }
  }
}

TEST(TranspositionTable, HintNeedsDepthFourOutsideTheEndgameAndEightInIt) {
  TranspositionTable table;
  table.allocateTable(0);
  struct Case {
    int depth;
    bool endgameMode;
    bool hint;
  };
  // Depth 5 appears in both modes, giving a hint outside the endgame and none in it, so the mode
  // alone changes the outcome.
  const Case cases[] = {{3, false, false}, {4, false, true}, {5, false, true},
                        {7, true, false},  {8, true, true},  {5, true, false}};
  for (const Case& c : cases) {
    table.clearTable();
    table.storeTable(key(9, 10), c.depth, 30, -100, 100, 37);
    // The slot is never deep enough for the probe's needs here.
    const TTProbeResult r = table.probeTable(key(9, 10), 20, -100, 100, c.endgameMode);
    EXPECT_FALSE(r.scoreAccepted);
    EXPECT_EQ(r.hintTaken, c.hint) << c.depth << " " << c.endgameMode;
    if (r.hintTaken) {
      EXPECT_EQ(r.hint, 37);
    }
  }
  // A depth-5 exact slot is not taken for a need of 6, but its move is.
  table.clearTable();
  table.storeTable(key(9, 10), 5, 30, -100, 100, 37);
  const TTProbeResult r = table.probeTable(key(9, 10), 6, -100, 100, false);
  EXPECT_FALSE(r.scoreAccepted);
  EXPECT_TRUE(r.hintTaken);
  EXPECT_EQ(r.hint, 37);
}

TEST(TranspositionTable, ReplacementKeepsDeepFreshOrSamePositionSlotZero) {
  TranspositionTable table;
  table.allocateTable(0);
  const uint32_t index = 77;  // same entry for all keys below
  struct Case {
    int firstDepth;
    uint32_t firstGeneration;
    uint32_t secondCheck;  // keyB of the second store
    int secondDepth;
    int expectedSlot;
  };
  // Slot 0 is kept only if it is deeper than the new store and also either of the current
  // generation or of the same position; the new data then goes to slot 1. In the third case 9 > 3
  // and the check 111 matches, so the old generation 3 does not matter.
  const Case cases[] = {
      {9, 4, 222, 3, 1},  // deeper and fresh: slot 1
      {9, 3, 222, 3, 0},  // deeper but stale, other position: slot 0
      {9, 3, 111, 3, 1},  // deeper, stale, same position: slot 1
      {3, 4, 222, 3, 0},  // not deeper: slot 0
      {2, 4, 222, 3, 0},  // shallower: slot 0
  };
  for (const Case& c : cases) {
    table.clearTable();
    table.setGeneration(c.firstGeneration);
    table.storeTable(key(index, 111), c.firstDepth, 10, -100, 100, 5);
    // Generation 4 is now current, so a first store made under 4 counts as fresh and one made
    // under 3 as stale.
    table.setGeneration(4);
    table.storeTable(key(index, c.secondCheck), c.secondDepth, 20, -100, 100, 6);
    // Only the first half of the key selects the entry, so the 0 need not match either slot's
    // check.
    const TTEntry& entry = table.entryFor(key(index, 0));
    EXPECT_EQ(entry.slot[c.expectedSlot].check, c.secondCheck) << c.firstDepth;
    EXPECT_EQ(entry.slot[c.expectedSlot].score(), 20);
    // Using slot 1 is only right if the first position is still in slot 0.
    if (c.expectedSlot == 1) {
      EXPECT_EQ(entry.slot[0].check, 111u);
    }
  }
}

TEST(TranspositionTable, SamePositionInBothSlotsIsReadFromSlotZero) {
  TranspositionTable table;
  table.allocateTable(0);
  table.setGeneration(1);
  table.storeTable(key(5, 50), 10, 40, -100, 100, 8);  // slot 0
  table.storeTable(key(5, 50), 4, -30, -100, 100, 9);  // deeper fresh slot 0: slot 1
  EXPECT_EQ(table.entryFor(key(5, 0)).slot[1].check, 50u);
  // Both slots are deep enough for a need of 2, so getting 40 and move 8 instead of -30 and move 9
  // shows which slot is read first.
  const TTProbeResult r = table.probeTable(key(5, 50), 2, -100, 100, false);
  ASSERT_TRUE(r.scoreAccepted);
  EXPECT_EQ(r.score, 40);
  EXPECT_EQ(r.hint, 8);
}

TEST(TranspositionTable, AfterClearingEveryProbeMisses) {
  TranspositionTable table;
  table.allocateTable(0);
  // The factor 7919 spreads the keys over the table instead of filling neighbouring entries, so a
  // clear that covered only part of it would be likely to show.
  for (uint32_t k = 1; k <= 200; ++k) table.storeTable(key(k * 7919, k), 12, 3, -100, 100, 10);
  table.clearTable();
  for (uint32_t k = 1; k <= 200; ++k) {
    // Depth 12 and an exact score of 3 would satisfy this probe, so a miss can only come from the
    // clearing.
    const TTProbeResult r = table.probeTable(key(k * 7919, k), 2, -100, 100, false);
    EXPECT_FALSE(r.scoreAccepted);
    EXPECT_FALSE(r.hintTaken);
  }
}

TEST(TranspositionTable, GenerationWrapsAfterFifteen) {
  TranspositionTable table;
  // The counter works without an allocated table. It stays within 0 to 15, the values that the
  // slots are shown to read back.
  table.setGeneration(14);
  table.advanceGeneration();
  EXPECT_EQ(table.generation(), 15u);
  table.advanceGeneration();
  EXPECT_EQ(table.generation(), 0u);
}

}  // namespace
}  // namespace vantel
