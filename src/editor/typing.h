// Typing: insert mode, the word wrap at the right margin, Ins, the line
// length (Ctrl-L), centring (F6) and right alignment (Ctrl-J).
#pragma once

namespace wordsets {

void insertChar();    // insert lastKey before the cursor; sets insertOutcome
void wrapAtMargin();  // the cursor has passed the right margin
void toggleInsert();
void setLineLength();
void centreLine();
void alignRight();

}  // namespace wordsets
