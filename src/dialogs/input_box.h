// The InputBox asks for one line of text in a centred box; the FieldEditor
// lets the user type it (insertion, Backspace, Del, Left, Right, Home, End;
// Enter accepts, Esc cancels). On Enter the answer is read back from the
// field's cells on the screen: what the user sees is what is returned
// (DialogAnswer, in UTF-8).
#pragma once

#include <optional>
#include <string>

#include "text/text.h"

namespace wordsets {

// What the input box asks: up to two centred lines (UTF-8, cut at 68
// characters) and the field.
struct Prompt {
  std::string line1{};
  std::string line2{};
  int fieldLength = 0;       // cells, at most 66; 0: the longer line's length less 6, at least 14
  bool inlineField = false;  // the field follows line 2 on its row (the yes/no question's answer)
};

// The text of the field's cells, leading blanks removed, trailing ones kept;
// nullopt when the user pressed Esc.
std::optional<std::string> askLine(const Prompt& prompt);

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
