// The catalog loop: it reads the catalog afresh on every pass, shows it as a
// menu and runs the flow the user picks, until the program ends.
#pragma once

#include <optional>

#include "app/recovery.h"
#include "app/settings.h"
#include "editor/editor_state.h"

namespace wordsets {

// Runs passes until the program ends or must start afresh.
LoopEnd catalogLoop(Editor& editor, const Settings& settings);

// How a pass ended: the exit status when it ends the program (the menu's
// end, Esc, the catalog's error screens); else the row for the next pass's
// highlight, the number of the last choice (MenuAnswer::choice).
struct PassEnd {
  std::optional<int> exitStatus;
  int menuRow = 0;
};

// One pass: read, show, run the chosen flow. What the pass learns from the
// user (how a mixed catalog is read, a note given once) goes into `settings`. The menu's highlight starts on
// `menuRow` (outside the window: row 1). The run's first pass also keeps the
// unsaved text that ended sessions left for files the catalog does not list.
enum class PassKind { StartOfRun, Later };
PassEnd catalogPass(Editor& editor, Settings& settings, int menuRow, PassKind kind = PassKind::Later);

}  // namespace wordsets
