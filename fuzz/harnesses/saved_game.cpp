// Fuzzes the saved-game decoder.
#include "fuzz_common.h"
#include "records/saved_game.h"

// Decodes each input into a new game object, and whatever the decoder returns is dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantel::fuzz::initOnce();
  vantel::SavedGame game;
  vantel::decodeSavedGame(vantel::fuzz::text(data, size), game);
  return 0;
}
