// The InputBox asks for one line of text in a centred box; the FieldEditor
// lets the user type it (insertion, Backspace, Del, Left, Right, Home, End;
// Enter accepts, Esc cancels). On Enter the answer is read back from the
// field's cells on the screen: what the user sees is what is returned
// (DialogAnswer, in UTF-8).
#pragma once

#include <string>

#include "text/text.h"

namespace wordsets {

struct FieldState {
  int fieldRow = 0;       // screen row of the field
  int fieldStart = 0;     // column of its first cell
  int fieldLength = 0;    // cells, a copy of InputLength
  Text fieldText;         // the text as kept in memory
};

extern FieldState field;

void InputBox();
void FieldEditor();

}  // namespace wordsets
