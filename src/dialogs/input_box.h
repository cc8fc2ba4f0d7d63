// The input box asks for one line of text in a centred box, and its field
// editor lets the user type it (insertion, Backspace, Del, Left, Right, Home,
// End; Enter accepts, Esc cancels). On Enter the answer is read back from the
// field's cells on the screen: what the user sees is what is returned.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace wordsets {

// The longest line a box (this one, a message's, a question's) shows whole.
// Lines up to 68 characters keep the boxes as they always were; a longer one
// takes the screen's width.
constexpr size_t kBoxLineMax = 74;

// What the input box asks: up to two centred lines (UTF-8, cut at
// kBoxLineMax characters) and the field.
struct Prompt {
  std::string line1{};
  std::string line2{};
  int fieldLength = 0;       // cells, at most 66; 0: the longer line's length less 6, at least 14
  bool inlineField = false;  // the field follows line 2 on its row (the yes/no question's answer)
};

// The text of the field's cells (UTF-8), leading blanks removed, trailing
// ones kept; nullopt when the user pressed Esc.
std::optional<std::string> askLine(const Prompt& prompt);

}  // namespace wordsets
