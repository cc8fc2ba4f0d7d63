// Moving the cursor through the window and the window through the text:
// arrows, Tab, Home, End, PgUp, PgDn, F3, F4, Enter's move to the next row,
// and the case keys. Every move that leaves the row writes it back first.
#pragma once

namespace wordsets {

void cursorUp();
void cursorDown();
void cursorLeft();
void cursorRight();
void tabRight();
void lineHome();
void lineEnd();
void scrollUp(int step);    // the view up by `step` lines (1, or kPageStep)
void scrollDown(int step);  // the view down by `step` lines, never past kLastViewTop
int scrollRoom(int step);   // how far of `step` scrollDown would move the view
void goTop();
void goBottom();
void upperCaseChar();
void lowerCaseChar();
void rowUp();  // one row up without writing the row back

}  // namespace wordsets
