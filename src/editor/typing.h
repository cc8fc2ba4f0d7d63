// Typing: insert mode, the word wrap at the right margin, Ins, the line
// length (Ctrl-L), centring (F6) and right alignment (Ctrl-J).
#pragma once

#include "editor/editor_state.h"

namespace wordsets {

// What insertChar left to do: the key is still to be typed over the cursor,
// or the insertion is done.
enum class InsertOutcome { TypeOver, Done };

// Insert mode: the character goes in before the cursor, the rest of the row
// moving right (and wrapping at the margin). Right of the row's text there is
// nothing to insert into: the key is to be typed over the cursor instead.
InsertOutcome insertChar(Editor& e, char32_t c);

// The cursor has passed the right margin: the last word goes on to the next
// line. A blank typed at the margin goes with it. False when the wrap needs
// a line the buffer cannot have (refuseWrap): the text and the cursor stay
// as they were, the cursor past the margin.
bool wrapAtMargin(Editor& e, bool blankTyped);

Next toggleInsert(Editor& e);
void setLineLength(Editor& e);
Next centreLine(Editor& e);
Next alignRight(Editor& e);

}  // namespace wordsets
