// The editor's outcome, which it and the edit flows still read from here:
// a refused line shift, and how the editor ended.
#pragma once

namespace wordsets {

// DialogStatus values, with the design's numbers.
enum class Status {
  Normal = 0,
  Cancelled = 1,  // the editor was abandoned; a line shift was refused
  Chosen = 2,
  Sideways = 7,   // the editor's abandon question was left with Esc
};

struct DialogState {
  Status DialogStatus = Status::Normal;  // the editor's last outcome
};

extern DialogState dialog;

void resetDialogState();

}  // namespace wordsets
