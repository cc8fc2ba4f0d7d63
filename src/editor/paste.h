// A paste from the terminal: the text goes in at the cursor as if typed in
// insert mode, whatever the mode, as one change (one undo step), or not at
// all.
#pragma once

#include <cstddef>
#include <string_view>

#include "editor/editor_state.h"

namespace wordsets {

// The most a paste into the text may hold (the key decoder takes more, so
// that a larger one is refused whole rather than cut).
constexpr size_t kMaxPastedBytes = 256 * 1024;

// CR, LF and CR LF each end a line, a tab is a blank, other control codes
// are dropped; the lines wrap at the right margin as typing wraps them. A
// paste larger than kMaxPastedBytes, one holding a character the file cannot
// hold or the window cannot show, or one that would take the text to the
// line limit is refused whole, and a message says why.
Next pasteKey(Editor& e, std::string_view utf8);

}  // namespace wordsets
