// The catalog loop: it reads the catalog afresh on every pass, shows it as a
// menu and runs the flow the user picks, until the program ends.
#pragma once

#include <optional>

#include "app/app_state.h"

namespace wordsets {

// Runs passes until the program ends or must start afresh.
LoopEnd catalogLoop();

// One pass: read, show, run the chosen flow. The exit status when the pass
// ends the program (the menu's end, Esc, the catalog's error screens);
// nothing when the loop goes on.
std::optional<int> catalogPass();

}  // namespace wordsets
