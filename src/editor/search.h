// Ctrl-S: finds a text from the cursor's line on (case-sensitive), shows each
// matching line with the match highlighted and asks whether to go on.
#pragma once

namespace wordsets {

void findText();
void askYesNo();  // shows lastKey + " (Y/N)" on row 25; sets search.yesAnswer

}  // namespace wordsets
