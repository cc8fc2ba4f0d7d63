#include "dialogs/dialog_state.h"

#include "console/console.h"

namespace wordsets {

DialogState dialog;
std::array<int, 11> ColourTable{};

void useColours(int firstEntry) { setColour(ColourTable[firstEntry], ColourTable[firstEntry + 1]); }

void resetDialogState() {
  dialog = DialogState{};
  ColourTable = {};
}

}  // namespace wordsets
