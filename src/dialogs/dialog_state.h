// The editor's outcome, which it and the edit flows still read from here:
// a refused line shift, and how the editor ended. Also the colour table
// that all screens draw with.
#pragma once

#include <array>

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

// Foreground/background pairs: 1/2 plain screen, 3/4 boxes and highlights,
// 5/6 menu highlight, 7/8 spare, 9/10 editor text. Entry 0 holds nothing.
extern std::array<int, 11> ColourTable;

// setColour with the pair that starts at this table entry (1, 3, 5, 7 or 9).
void useColours(int firstEntry);

void resetDialogState();

}  // namespace wordsets
