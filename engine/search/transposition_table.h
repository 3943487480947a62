// The transposition table remembers, for positions met during the search, a
// score with its bound type, the remaining depth it was searched to and the
// best reply found there. The search probes it before searching a position
// (to take a score without searching, and to get a first move to try) and
// stores every result it searches.
//
// The table is an array of 2^(18 + k) entries (k = 0..7: 4 MB .. 512 MB).
// An entry holds two 8-byte slots: slot 0 keeps a deeper result while it is
// fresh or is the same position, slot 1 takes the rest. A 4-bit generation,
// advanced for every search, lets stale entries of earlier moves be replaced.
//
// Helper threads of a parallel search probe and store in the same table
// without locks. Each slot is one aligned 8-byte word, read and written
// whole with relaxed atomic operations, so a reader sees either the old or
// the new slot, never a mix of two: a slot whose check word matches always
// carries that position's own score, move and depth.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/board/position.h"

namespace vantel {

// Bound types of a stored score.
constexpr int kBoundExact = 0;
constexpr int kBoundUpper = 1;  // the score was at or below alpha
constexpr int kBoundLower = 2;  // the score was at or above beta

constexpr int kMinTableSizeIndex = 0;
constexpr int kMaxTableSizeIndex = 7;
constexpr int kTableBaseBits = 18;

// Text of the message shown when the table of the chosen size could not be
// allocated (the program carries on with the 4 MB table).
inline constexpr const char* kTableAllocationErrorText = "Error Allocating Hash Table";

struct alignas(8) TTSlot {
  uint32_t check;      // keyB of the stored position
  int16_t scoreGen;    // score x 32 + generation (bits 0..3)
  uint8_t bestMove;    // a square, or 127 when the search found none
  uint8_t depthBound;  // bits 0..5 remaining depth, bits 6..7 bound

  int score() const { return scoreGen >> 5; }
  int generation() const { return scoreGen & 15; }
  int depth() const { return depthBound & 63; }
  int bound() const { return depthBound >> 6; }
};
static_assert(sizeof(TTSlot) == 8);

struct TTEntry {
  TTSlot slot[2];
};
static_assert(sizeof(TTEntry) == 16);
static_assert(std::atomic_ref<TTSlot>::is_always_lock_free);

// A whole slot, read or written in one piece by any thread.
inline TTSlot loadSlot(const TTSlot& slot) {
  return std::atomic_ref<TTSlot>(const_cast<TTSlot&>(slot)).load(std::memory_order_relaxed);
}
inline void storeSlot(TTSlot& slot, const TTSlot& value) {
  std::atomic_ref<TTSlot>(slot).store(value, std::memory_order_relaxed);
}

// What a probe found: a score the caller may take instead of searching, and
// a move to try first.
struct TTProbeResult {
  bool scoreAccepted = false;
  int score = 0;
  bool hintTaken = false;
  int hint = kNoMoveSquare;
};

class TranspositionTable {
 public:
  // Raw allocation of `bytes` zeroed bytes; returns nullptr on failure. The
  // default uses the system allocator; tests substitute failing ones.
  using AllocateFn = void* (*)(size_t bytes);
  using ReleaseFn = void (*)(void* block);

  TranspositionTable() = default;
  TranspositionTable(const TranspositionTable&) = delete;
  TranspositionTable& operator=(const TranspositionTable&) = delete;
  ~TranspositionTable();

  // Releases the old table and allocates 2^(18 + k) cleared entries, k
  // clamped to 0..7. When that fails the 4 MB table (k = 0) is allocated
  // instead and false is returned: the caller shows
  // kTableAllocationErrorText. If even that fails the table stays empty:
  // every probe misses and stores do nothing.
  bool allocateTable(int sizeIndex);
  // Sets every entry to zero; afterwards every probe misses.
  void clearTable();

  // remainingDepth: depth limit minus the ply of the probed position.
  // endgameMode: the search runs in its endgame mode (only deep hints count).
  TTProbeResult probeTable(const PositionKey& key, int remainingDepth, int alpha, int beta,
                           bool endgameMode) const {
    TTProbeResult result;
    if (entries_ == nullptr) return result;
    const TTEntry& entry = entries_[key.keyA & mask_];
    TTSlot found = loadSlot(entry.slot[0]);
    if (found.check != key.keyB) {
      found = loadSlot(entry.slot[1]);
      if (found.check != key.keyB) return result;
    }
    const TTSlot* slot = &found;
    const int depth = slot->depth();
    if (depth >= remainingDepth) {
      const int s = slot->score();
      const int bound = slot->bound();
      if (bound == kBoundExact || (bound == kBoundLower && s >= beta) ||
          (bound == kBoundUpper && s <= alpha)) {
        result.scoreAccepted = true;
        result.score = s;
      }
    }
    if (depth >= 8 || (depth >= 4 && !endgameMode)) {
      result.hintTaken = true;
      result.hint = slot->bestMove;
    }
    return result;
  }

  // Asks the processor to fetch the entry of a key that will be probed soon:
  // the table is far larger than the caches, so a probe is usually a memory
  // wait, which this overlaps with the work before the probe.
  void prefetch(const PositionKey& key) const {
    if (entries_ != nullptr) __builtin_prefetch(&entries_[key.keyA & mask_]);
  }

  void storeTable(const PositionKey& key, int remainingDepth, int score, int alpha, int beta,
                  int bestMove) {
    if (entries_ == nullptr) return;
    TTEntry& entry = entries_[key.keyA & mask_];
    const TTSlot first = loadSlot(entry.slot[0]);
    const bool keepFirst =
        first.depth() > remainingDepth &&
        (first.generation() == static_cast<int>(generation_) || first.check == key.keyB);
    const int bound = score <= alpha ? kBoundUpper : score >= beta ? kBoundLower : kBoundExact;
    TTSlot slot;
    slot.check = key.keyB;
    slot.scoreGen = static_cast<int16_t>(score * 32 + static_cast<int>(generation_));
    slot.bestMove = static_cast<uint8_t>(bestMove);
    slot.depthBound = static_cast<uint8_t>(remainingDepth + 64 * bound);
    storeSlot(entry.slot[keepFirst ? 1 : 0], slot);
  }

  // The generation: 0..15, advanced by the driver for every search.
  uint32_t generation() const { return generation_; }
  void advanceGeneration() { generation_ = (generation_ + 1) & 15; }
  void setGeneration(uint32_t g) { generation_ = g & 15; }

  size_t entryCount() const { return entries_ == nullptr ? 0 : static_cast<size_t>(mask_) + 1; }
  int sizeIndex() const { return sizeIndex_; }
  // The entry a key selects (the table must not be empty).
  const TTEntry& entryFor(const PositionKey& key) const { return entries_[key.keyA & mask_]; }
  TTEntry& entryFor(const PositionKey& key) { return entries_[key.keyA & mask_]; }

  // Replaces the allocation functions (tests); affects later allocations.
  void setAllocator(AllocateFn allocate, ReleaseFn release);

  // Makes this table a view of `owner`'s entries and generation, for a
  // helper thread of a parallel search: probes and stores go to the owner's
  // memory, which this object never releases. The owner must keep its
  // allocation while the view is used; call again after it changes.
  void shareEntriesOf(const TranspositionTable& owner);

 private:
  void release();
  bool tryAllocate(int sizeIndex);
  static void* systemAllocate(size_t bytes, bool& mapped);

  TTEntry* entries_ = nullptr;
  bool mapped_ = false;    // the block is a memory mapping (released by unmapping)
  bool borrowed_ = false;  // the entries belong to another table (a helper's view)
  uint32_t mask_ = 0;
  int sizeIndex_ = -1;
  uint32_t generation_ = 0;
  AllocateFn allocate_ = nullptr;
  ReleaseFn release_ = nullptr;
};

}  // namespace vantel
