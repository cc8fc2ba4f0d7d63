// The catalog loop: it reads the catalog afresh on every pass, shows it as a
// menu and runs the flow the user picks, until the program ends.
#pragma once

namespace wordsets {

[[noreturn]] void catalogLoop();

// One pass: read, show, run the chosen flow. The menu's highlight starts on
// `menuRow` (outside the window: row 1); returns the row for the next pass,
// the number of the last choice (MenuAnswer::choice).
int catalogPass(int menuRow);

}  // namespace wordsets
