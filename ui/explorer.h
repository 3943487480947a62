// The opening explorer's state in the window (ui/explorer.cpp): the folder
// of tournament games, the position index over it, the build of that index
// on a thread of its own, and what the explorer's window shows.
//
// Threads. The build runs off the window thread. It shares only an
// ExplorerBuild with the window thread: the cancel flag and the progress are
// atomics, and the result is written by the build before it sets `finished`
// and read by the window thread only after it has seen `finished` (then it
// joins the thread). Nothing else crosses.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/board/game_board.h"
#include "records/opening_index.h"

namespace vantel {

// The preferences key of the explorer's database folder.
inline constexpr const char* kExplorerFolderKey = "explorer_folder";

struct ExplorerBuild {
  std::atomic<bool> cancel{false};
  std::atomic<size_t> done{0};
  std::atomic<size_t> total{0};
  std::atomic<bool> finished{false};
  ExplorerOpening result;  // written by the build thread before `finished`
};

// The moves and games the window shows, kept alive by the window's cell
// functions as long as it shows them.
struct ExplorerShown {
  std::shared_ptr<const OpeningIndex> index;
  std::vector<ExplorerMove> moves;
  std::vector<size_t> games;
  int ply = 0;  // moves made to reach the position, for opening a game there
};

struct ExplorerState {
  bool open = false;
  std::string folder;
  std::shared_ptr<const OpeningIndex> index;
  std::string indexFolder;  // the folder `index` was made from
  std::string indexWord;    // the last word about the index: damage, an error, a cancel
  std::shared_ptr<ExplorerBuild> build;
  std::string buildFolder;
  std::thread thread;
  int shownPercent = -1;
  // What the window shows, and of which position.
  std::shared_ptr<const ExplorerShown> shown;
  bool shownValid = false;
  GameBoard shownBoard{};
  int shownSetup = 0;
  const OpeningIndex* shownIndex = nullptr;

  ExplorerState() = default;
  ExplorerState(const ExplorerState&) = delete;
  ExplorerState& operator=(const ExplorerState&) = delete;
  ~ExplorerState() { stopBuild(); }
  // Cancels a running build and waits for its thread.
  void stopBuild() {
    if (build) build->cancel = true;
    if (thread.joinable()) thread.join();
    build.reset();
  }
};

}  // namespace vantel
