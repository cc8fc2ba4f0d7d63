// Commands on many lines at once: marking a rectangular block and copying it
// (F9 twice), pasting it inserted (F10) or laid over the text (Ctrl-C),
// deleting n lines (F2) and clearing the editor (F8).
#pragma once

namespace wordsets {

void markBlock();
void pasteBlock();  // block.pasteInserts chooses F10 or Ctrl-C
void deleteLines();
void clearEditor();

}  // namespace wordsets
