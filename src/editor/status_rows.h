// The editor's status row (row 1: mode, file name, lines used, the cursor's
// readout) and its two help rows (24 and 25).
#pragma once

#include "editor/editor_state.h"

namespace wordsets {

// Row 1 (mode, file name, lines used), rows 24 and 25 (help); then clamps
// the cursor into the window and the margins.
void drawStatusLines(Editor& e);

}  // namespace wordsets
