// Allocation, release and clearing of the transposition table. Probes and
// stores are inline in the header: they run at nearly every search node.
#include "engine/search/transposition_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vantel {

namespace {

void* systemAllocate(size_t bytes) { return std::calloc(bytes, 1); }
void systemRelease(void* block) { std::free(block); }

}  // namespace

TranspositionTable::~TranspositionTable() { release(); }

void TranspositionTable::setAllocator(AllocateFn allocate, ReleaseFn release) {
  allocate_ = allocate;
  release_ = release;
}

void TranspositionTable::release() {
  if (entries_ != nullptr) (release_ != nullptr ? release_ : systemRelease)(entries_);
  entries_ = nullptr;
  mask_ = 0;
  sizeIndex_ = -1;
}

bool TranspositionTable::tryAllocate(int sizeIndex) {
  const size_t count = size_t{1} << (kTableBaseBits + sizeIndex);
  void* block = (allocate_ != nullptr ? allocate_ : systemAllocate)(count * sizeof(TTEntry));
  if (block == nullptr) return false;
  entries_ = static_cast<TTEntry*>(block);
  mask_ = static_cast<uint32_t>(count - 1);
  sizeIndex_ = sizeIndex;
  return true;
}

bool TranspositionTable::allocateTable(int sizeIndex) {
  release();
  const int k = std::clamp(sizeIndex, kMinTableSizeIndex, kMaxTableSizeIndex);
  bool ok = tryAllocate(k);
  if (!ok) tryAllocate(kMinTableSizeIndex);
  // The allocation functions hand out zeroed memory, so the new table is
  // already clear; not touching it keeps unused pages uncommitted.
  return ok;
}

void TranspositionTable::clearTable() {
  if (entries_ != nullptr) std::memset(entries_, 0, entryCount() * sizeof(TTEntry));
}

}  // namespace vantel
