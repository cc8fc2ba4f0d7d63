// The editor: start-up, the key loop with its continuation points, the key
// table and the editor's recovery from failures. The top of editor/: nothing
// else in it includes this header.
#pragma once

namespace wordsets {

// Edits the line buffer until F7 (DialogStatus 0) or a confirmed Esc
// (DialogStatus 1; 7 when the abandon question itself was left with Esc).
void runEditor();

// Esc: writes the row back and asks whether to abandon the edit.
void confirmAbandon();

}  // namespace wordsets
