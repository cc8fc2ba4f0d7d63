// Commands on many lines at once: marking a rectangular block and copying it
// (F9 twice), pasting it inserted (F10) or laid over the text (Ctrl-C),
// deleting n lines (F2) and clearing the editor (F8).
#pragma once

#include "editor/editor_state.h"

namespace wordsets {

void markBlock(Editor& e);
// F10 pastes the copy buffer inserted (the lines from the cursor's on move
// down), Ctrl-C over the text.
enum class Paste { Inserted, Over };
void pasteBlock(Editor& e, Paste how);
Next deleteLines(Editor& e);
Next clearEditor(Editor& e);

}  // namespace wordsets
