// A game in a terminal through the program's own game flow: the headless
// platform stands in for the window, the person's moves are read as squares
// ("f5") and delivered as clicks, the tick runs the computer on its thinking
// thread, and the board and the computer's search reports are printed after
// every move until the game ends.
#pragma once

#include <iosfwd>

#include "engine/eval/phased_model.h"
#include "engine/game/current_game.h"

namespace vantel {

struct TerminalGameOptions {
  int levelItem = 59;  // Level menu item 51..60
  // Who the computer plays: ComputerWhite, ComputerBlack, SelfPlay or
  // ComputerOff (the person plays both sides).
  PlayMode mode = PlayMode::ComputerWhite;
  bool realTime = true;  // the steady clock and real pauses; tests use a manual clock
  // The evaluation model as Brain > Evaluation chooses it (the classic
  // tables serve while no phased model is loaded).
  int evalModel = kEvalModelPhased;
  // Brain > Selective Search: the phased model's search cuts moves by
  // probability.
  bool selective = true;
};

// Plays until the game ends, the input ends or the person types "quit".
// The engine's tables must be initialised. Returns 0.
int runTerminalGame(const TerminalGameOptions& options, std::istream& in, std::ostream& out,
                    std::ostream& err);

}  // namespace vantel
