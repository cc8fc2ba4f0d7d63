// The catalog loop: it reads the catalog afresh on every pass, shows it as a
// menu and runs the flow the user picks, until the program ends.
#pragma once

#include "editor/editor_state.h"

#include <optional>

#include "app/app_state.h"

namespace wordsets {

// Runs passes until the program ends or must start afresh.
LoopEnd catalogLoop(Editor& editor);

// How a pass ended: the exit status when it ends the program (the menu's
// end, Esc, the catalog's error screens); else the row for the next pass's
// highlight, the number of the last choice (MenuAnswer::choice).
struct PassEnd {
  std::optional<int> exitStatus;
  int menuRow = 0;
};

// One pass: read, show, run the chosen flow. The menu's highlight starts on
// `menuRow` (outside the window: row 1). The run's first pass also keeps the
// unsaved text that ended sessions left for files the catalog does not list.
PassEnd catalogPass(Editor& editor, int menuRow, bool startOfRun = false);

}  // namespace wordsets
