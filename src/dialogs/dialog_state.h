// The editor's outcome, which the editor and the edit flows read from here:
// a refused line shift, and how the editor ended. The dialogs answer through
// their return values and leave it alone.
#pragma once

namespace wordsets {

enum class Status {
  Normal,
  Cancelled,  // the edit was abandoned; a line shift was refused
  Sideways,   // the abandon question was left with Esc: the editor ends as after F7
};

struct DialogState {
  Status DialogStatus = Status::Normal;  // the editor's last outcome
};

extern DialogState dialog;

void resetDialogState();

}  // namespace wordsets
