// The catalog loop: it reads the catalog afresh on every pass, shows it as a
// menu and runs the flow the user picks, until the program ends.
#pragma once

namespace wordsets {

[[noreturn]] void catalogLoop();
void catalogPass();  // one pass: read, show, run the chosen flow

}  // namespace wordsets
