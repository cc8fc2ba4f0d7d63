// Moving the cursor through the window and the window through the text:
// arrows, Tab, Home, End, PgUp, PgDn, F3, F4, Enter's move to the next row,
// and the case keys. Every move that leaves the row writes it back first.
#pragma once

#include "editor/editor_state.h"

namespace wordsets {

Next cursorUp(Editor& e);
Next cursorDown(Editor& e);
Next cursorLeft(Editor& e);
Next cursorRight(Editor& e);
Next tabRight(Editor& e);
Next lineHome(Editor& e);
Next lineEnd(Editor& e);
void scrollUp(Editor& e, int step);    // the view up by `step` lines (1, or kPageStep)
void scrollDown(Editor& e, int step);  // the view down by `step` lines, never past kLastViewTop
int scrollRoom(Editor& e, int step);   // how far of `step` scrollDown would move the view
Next goTop(Editor& e);
Next goBottom(Editor& e);
void upperCaseChar(Editor& e);
void lowerCaseChar(Editor& e);
void rowUp(Editor& e);  // one row up without writing the row back

}  // namespace wordsets
