// What one evaluation call reads besides the Position: the Brain menu's
// engine choice, the search's endgame mode (which forces the pattern
// evaluation), the sampling mode of self-play tournaments, and the engine's
// pseudo-random generator. One per engine context.
#pragma once

#include <cstdint>

#include "engine/board/random.h"

namespace vantel {

class PositionSampler;  // engine/eval/sampling.h

struct EvalContext {
  int32_t engineKind = 0;              // 0 Vantel, 1 Greedy (middle), 2 Random Max (easiest)
  int32_t evalModel = 0;               // kEvalModelClassic or kEvalModelPhased (phased_model.h)
  bool endgameMode = false;            // set by the search while it solves exactly
  bool samplingMode = false;           // noise and position sampling (tournaments)
  Random random;                       // the engine's generator (noise, random engine, book)
  PositionSampler* sampler = nullptr;  // receives sampled positions when samplingMode is on
};

}  // namespace vantel
