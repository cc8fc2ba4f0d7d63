// Ctrl-S: finds a text from the cursor's line on (case-sensitive), shows each
// matching line with the match highlighted and asks whether to go on.
#pragma once

#include "editor/editor_state.h"

#include <string>

namespace wordsets {

void findText(Editor& e);
// The prompt and " (Y/N)" on the screen's bottom row; true for Y, false for N
// (other keys are echoed and the question stays).
bool askOnBottomRow(const std::string& prompt);

}  // namespace wordsets
