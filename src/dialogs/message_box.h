// Small dialogs on the shared box: MessageBox (text, "Press Enter", waits for
// a key), MessageBoxNoWait (leaves the box up while a file is written),
// ConfirmBox (a yes/no question answered in line) and HelpBox.
#pragma once

namespace wordsets {

void MessageBox();
void MessageBoxNoWait();
void ConfirmBox();
void HelpBox();

}  // namespace wordsets
