/*
 * Holds the single shared editor outcome; resetting it restores Normal.
 */
#include "dialogs/dialog_state.h"

namespace wordsets {

DialogState dialog;

void resetDialogState() { dialog = DialogState{}; }

}  // namespace wordsets
