// Shared by the fuzzing harnesses: the engine's tables built once, and the
// input as bytes or text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/engine.h"

namespace vantel::fuzz {

inline void initOnce() {
  static const bool done = [] {
    EngineInitOptions options;
    options.bookPath.clear();
    options.weightsPath.clear();
    options.phasedModelPath.clear();
    initEngine(options);
    return true;
  }();
  (void)done;
}

inline std::string_view text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace vantel::fuzz
