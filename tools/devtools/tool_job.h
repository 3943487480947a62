// The development tools that take long — the self-play tournament, solving
// the sampled positions, the learning pass — run as jobs in slices. The
// window program gives a job one slice per 40 ms tick and returns to the
// event loop in between, so the window keeps painting and a stop key is
// seen; the command line runs the slices back to back. A job only ever
// appends finished work to its files, so stopping it between slices keeps
// everything that was done.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "engine/board/game_board.h"

namespace vantel {

// How a job shows its progress; any callback may be empty.
struct ToolDisplay {
  std::function<void(const GameBoard& board)> showBoard;
  std::function<void(const std::string& text)> showInfoText;
  // A running count (pairs played, records read) for the move counter.
  std::function<void(int count)> showCounter;

  void board(const GameBoard& b) const {
    if (showBoard) showBoard(b);
  }
  void info(const std::string& text) const {
    if (showInfoText) showInfoText(text);
  }
  void counter(int count) const {
    if (showCounter) showCounter(count);
  }
};

class ToolJob {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~ToolJob() = default;
  // Works until `slice` has passed (always at least one unit of work: one
  // tournament move, one position, a batch of records). Returns true while
  // work remains; when it returns false the job has finished and written its
  // results.
  virtual bool step(std::chrono::milliseconds slice) = 0;
  // Ends the job before its work is done, keeping what is finished. No step
  // follows.
  virtual void interrupt() = 0;
  // Runs the job to its end (the command line).
  void runToEnd() {
    while (step(std::chrono::milliseconds(200))) {
    }
  }
};

}  // namespace vantel
