// The editor: start-up, the key loop with its continuation points, the key
// table, the status and help rows, and the editor's recovery from failures.
#pragma once

#include <string>

#include "console/text.h"

namespace wordsets {

// Edits the line buffer until F7 (DialogStatus 0) or a confirmed Esc
// (DialogStatus 1; 7 when the abandon question itself was left with Esc).
void runEditor();

// Row 1 (mode, file name, lines used), rows 24 and 25 (help); then clamps
// the cursor into the window and the margins.
void drawStatusLines();

// Esc: writes the row back and asks whether to abandon the edit.
void confirmAbandon();

// Sets a buffer line; a line outside 0..1000 is failure 9, as every write of
// the buffer checks its subscript.
void setLine(int n, Text text);

}  // namespace wordsets
