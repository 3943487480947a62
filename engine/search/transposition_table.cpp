// Allocation, release and clearing of the transposition table. Probes and
// stores are inline in the header: they run at nearly every search node.
#include "engine/search/transposition_table.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vantel {

namespace {

constexpr size_t kHugePage = size_t{1} << 21;

}  // namespace

TranspositionTable::~TranspositionTable() { release(); }

void TranspositionTable::setAllocator(AllocateFn allocate, ReleaseFn release) {
  allocate_ = allocate;
  release_ = release;
}

// The table is read at random at nearly every node, so on Linux it is mapped
// on a 2 MB boundary and marked for huge pages: far fewer TLB misses. Mapped
// memory reads as zero and is committed only as it is used. Elsewhere, or if
// mapping fails, it comes from calloc.
void* TranspositionTable::systemAllocate(size_t bytes, bool& mapped) {
  mapped = false;
#if defined(__linux__)
  if (bytes >= kHugePage) {
    void* raw = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw != MAP_FAILED) {
      const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
      const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
      // Give back the slack before and after the aligned block.
      if (aligned > start) munmap(raw, aligned - start);
      const size_t tail = (start + bytes + kHugePage) - (aligned + bytes);
      if (tail > 0) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
      void* block = reinterpret_cast<void*>(aligned);
      madvise(block, bytes, MADV_HUGEPAGE);
      mapped = true;
      return block;
    }
  }
#endif
  return std::calloc(bytes, 1);
}

void TranspositionTable::shareEntriesOf(const TranspositionTable& owner) {
  release();
  entries_ = owner.entries_;
  mask_ = owner.mask_;
  sizeIndex_ = owner.sizeIndex_;
  generation_ = owner.generation_;
  borrowed_ = entries_ != nullptr;
}

void TranspositionTable::release() {
  if (entries_ != nullptr && !borrowed_) {
    if (release_ != nullptr) {
      release_(entries_);
#if defined(__linux__)
    } else if (mapped_) {
      munmap(entries_, entryCount() * sizeof(TTEntry));
#endif
    } else {
      std::free(entries_);
    }
  }
  entries_ = nullptr;
  mapped_ = false;
  borrowed_ = false;
  mask_ = 0;
  sizeIndex_ = -1;
}

bool TranspositionTable::tryAllocate(int sizeIndex) {
  const size_t count = size_t{1} << (kTableBaseBits + sizeIndex);
  const size_t bytes = count * sizeof(TTEntry);
  bool mapped = false;
  void* block = allocate_ != nullptr ? allocate_(bytes) : systemAllocate(bytes, mapped);
  if (block == nullptr) return false;
  entries_ = static_cast<TTEntry*>(block);
  mapped_ = mapped;
  mask_ = static_cast<uint32_t>(count - 1);
  sizeIndex_ = sizeIndex;
  return true;
}

bool TranspositionTable::allocateTable(int sizeIndex) {
  release();
  const int k = std::clamp(sizeIndex, kMinTableSizeIndex, kMaxTableSizeIndex);
  bool ok = tryAllocate(k);
  if (!ok) tryAllocate(kMinTableSizeIndex);
  // New memory reads as zero, so the table is already clear; not touching
  // it keeps unused pages uncommitted.
  return ok;
}

void TranspositionTable::clearTable() {
  if (entries_ != nullptr) std::memset(entries_, 0, entryCount() * sizeof(TTEntry));
}

}  // namespace vantel
