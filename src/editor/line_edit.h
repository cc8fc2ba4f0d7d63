// Deleting and joining within and between lines, the line split of Enter, and
// the two primitives through which every command inserts or removes whole
// lines: shiftLines and checkLineRoom.
#pragma once

#include "editor/editor_state.h"
#include "text/text.h"

namespace wordsets {

Next backspaceKey(Editor& e);
Next deleteKey(Editor& e);
Next deleteWord(Editor& e);
Next deleteRestOfLine(Editor& e);
Next deleteLine(Editor& e);  // Ctrl-Y: the rest of the line from column 1
void splitLine(Editor& e);
Next newLine(Editor& e);  // Enter: the line split, the cursor on the new line's start

// Lines from `from` to the end move by `by` places (down when by > 0, the
// lines at `from` left empty; up when by < 0, onto the lines before `from`);
// the line count changes by `by`. Asks checkLineRoom first: false when
// refused, nothing moved.
bool shiftLines(TextLines& text, int from, int by);

// Whether the text may have newCount lines: fewer than kMaxLines. A refusal
// shows the warning (warnNoLineRoom).
bool checkLineRoom(int newCount);

// "WARNING:Maximum Lines Exceeded": a change was refused for want of lines.
void warnNoLineRoom();

// A change that needs line room it cannot have: the cursor's row as it was
// read goes into the buffer so that nothing typed is lost, the warning is
// shown and the window repainted from the buffer.
void refuseForLineRoom(Editor& e, const Text& row);

// A wrap that needs line room it cannot have. The first refusal where the
// cursor stands keeps the row and warns (refuseForLineRoom), the cursor
// staying in its column; while the refusal stands (wrapRefusedHere) any
// further one only beeps, so that keys typed on do not bring the box back
// again and again.
void refuseWrap(Editor& e, const Text& row);

// Whether a wrap was refused where the cursor stands, no line having been
// freed since. The key loop drops a refusal that no longer holds before
// each key, so that a cursor that moved away and back warns again.
bool wrapRefusedHere(const Editor& e);

// Joins line d onto line u, as much of it as fits before the right margin.
void joinLines(Editor& e, int u, int d);

}  // namespace wordsets
