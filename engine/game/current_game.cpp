// The information-text hand-over between threads.
#include "engine/game/current_game.h"

namespace vantel {

// Overwrites a text not yet taken, so only the latest survives, cut to at most 4191 bytes.
void CurrentGame::postInfoText(const std::string& text) {
  std::lock_guard<std::mutex> lock(infoMutex_);
  infoText_.set(text);
  infoPending_.store(1);
}

bool CurrentGame::takeInfoText(std::string& out) {
  std::lock_guard<std::mutex> lock(infoMutex_);
  // With nothing pending, out keeps its old content.
  if (!infoPending_.load()) return false;
  out = infoText_.str();
  infoPending_.store(0);
  return true;
}

}  // namespace vantel
