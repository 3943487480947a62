// What the threads of one parallel search share besides the results: table
// entries they read and write without locks, and the marks of the positions
// being searched right now, in a small table of atomic cells (a tag of the
// position's hash each). A thread marks a child before searching it;
// another thread that meets the mark leaves that move for after its other
// moves, so that the threads spread over the tree instead of searching the
// same subtree.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/board/bitboard_moves.h"

namespace vantel {

// A table entry of a position (two words) and a data word. The position's
// words are stored xor-ed with the data word, so an entry made of two
// different writes matches no position.
struct SharedEntry {
  std::atomic<uint64_t> ownKey{0};
  std::atomic<uint64_t> oppKey{0};
  std::atomic<uint64_t> data{0};

  // The data word, and the position it was written for.
  uint64_t read(uint64_t& own, uint64_t& opp) const {
    const uint64_t d = data.load(std::memory_order_relaxed);
    own = ownKey.load(std::memory_order_relaxed) ^ d;
    opp = oppKey.load(std::memory_order_relaxed) ^ d;
    return d;
  }
  void write(uint64_t own, uint64_t opp, uint64_t d) {
    data.store(d, std::memory_order_relaxed);
    ownKey.store(own ^ d, std::memory_order_relaxed);
    oppKey.store(opp ^ d, std::memory_order_relaxed);
  }
};

class SearchingMarks {
 public:
  static constexpr size_t kCells = size_t{1} << 14;
  SearchingMarks() : cells_(std::make_unique<std::atomic<uint32_t>[]>(kCells)) { clear(); }
  void clear() {
    for (size_t i = 0; i < kCells; ++i) cells_[i].store(0, std::memory_order_relaxed);
  }
  std::atomic<uint32_t>& cellOf(uint64_t hash) { return cells_[hash & (kCells - 1)]; }
  // The tag of a position in its cell (never 0, the empty cell).
  static uint32_t tagOf(uint64_t hash) { return static_cast<uint32_t>(hash >> 32) | 1; }

 private:
  std::unique_ptr<std::atomic<uint32_t>[]> cells_;
};

// Marks `own`/`opp` as being searched for the guard's lifetime. With
// deferIfTaken, a position another thread has marked is left alone and
// taken() says so. A null `marks` (one thread) does nothing.
class SearchingMark {
 public:
  SearchingMark(SearchingMarks* marks, uint64_t own, uint64_t opp, bool deferIfTaken) {
    if (marks == nullptr) return;
    const uint64_t h = bits::hashOf(own, opp);
    tag_ = SearchingMarks::tagOf(h);
    std::atomic<uint32_t>& cell = marks->cellOf(h);
    if (deferIfTaken && cell.load(std::memory_order_relaxed) == tag_) {
      taken_ = true;
      return;
    }
    cell.store(tag_, std::memory_order_relaxed);
    cell_ = &cell;
  }
  ~SearchingMark() {
    if (cell_ != nullptr && cell_->load(std::memory_order_relaxed) == tag_) {
      cell_->store(0, std::memory_order_relaxed);
    }
  }
  SearchingMark(const SearchingMark&) = delete;
  SearchingMark& operator=(const SearchingMark&) = delete;
  bool taken() const { return taken_; }

 private:
  std::atomic<uint32_t>* cell_ = nullptr;
  uint32_t tag_ = 0;
  bool taken_ = false;
};

// The order in which a node walks its move list: first every move in list
// order, those marked as taken by another thread deferred; then the
// deferred ones, in list order.
class DeferringWalk {
 public:
  explicit DeferringWalk(int count) : count_(count) {}
  // The next index to search; false when the walk is over.
  bool next(int& i) {
    if (firstPass_) {
      if (++index_ < count_) {
        i = index_;
        return true;
      }
      firstPass_ = false;
    }
    if (deferred_ == 0) return false;
    i = std::countr_zero(deferred_);
    deferred_ &= deferred_ - 1;
    return true;
  }
  bool firstPass() const { return firstPass_; }
  void defer(int i) { deferred_ |= uint64_t{1} << i; }

 private:
  int count_;
  int index_ = -1;
  bool firstPass_ = true;
  uint64_t deferred_ = 0;
};

}  // namespace vantel
