// The shared state through which every dialog talks to its caller: the caller
// fills the inputs, runs the dialog and reads the results. Also the colour
// table that all screens draw with.
#pragma once

#include <array>
#include <string>

namespace wordsets {

// How the last dialog ended (DialogStatus), with the design's numbers.
enum class Status {
  Normal = 0,
  Cancelled = 1,  // Esc in a picker or message; an abandoned flow
  Chosen = 2,     // Enter in the MenuPicker
  Sideways = 7,   // Left/Right in the picker; Esc in an input field
};

struct BoxArea {
  int areaTop = 0, areaLeft = 0, areaBottom = 0, areaRight = 0;  // frame and shadow, inclusive
};

struct DialogState {
  Status DialogStatus = Status::Normal;  // how the last dialog ended
  int DialogChoice = 0;      // picker: row to highlight on entry, chosen item on return
  std::string DialogLine1;   // first text line; emptied by the input and message boxes
  std::string DialogLine2;   // second text line; likewise
  std::string DialogAnswer;  // the InputBox's text
  int InputLength = 0;       // input field cells; 0 = default; kept after the call
  bool ConfirmYes = false;   // the last ConfirmBox was answered yes
  std::string MenuTitle;     // written into the picker's top border, then emptied
  std::string MenuFooter;    // written into its bottom border, then emptied
  bool MessageNoWait = false;  // only during MessageBoxNoWait
  bool InlineAnswer = false;   // only during the ConfirmBox: the field follows line 2
  int boxTop = 0;            // row of the top border
  int boxLeft = 0;           // column of the left border
  int boxWidth = 0;          // inner columns
  int boxRows = 0;           // inner rows
  BoxArea area;              // what clearBoxArea blanks; valid until the next dialog
};

constexpr int kMaxMenuItems = 100;

struct MenuState {
  std::array<std::string, kMaxMenuItems + 1> MenuItems;  // 1-based, UTF-8; a leading U+00A0 emphasises
  int menuItemCount = 0;                                 // items to show
  int menuLeft = 0;                                      // column of the left border
  int firstVisible = 1;                                  // item on the window's first row
  bool scrolling = false;                                // the list is longer than the window: scroll bar shown
  int thumbRow = 0;                                      // row of the scroll-bar mark
  int previousThumbRow = 0;                              // where it was last drawn; 0 = not yet in this call
};

extern DialogState dialog;
extern MenuState menu;

// Foreground/background pairs: 1/2 plain screen, 3/4 boxes and highlights,
// 5/6 menu highlight, 7/8 spare, 9/10 editor text. Entry 0 holds nothing.
extern std::array<int, 11> ColourTable;

// setColour with the pair that starts at this table entry (1, 3, 5, 7 or 9).
void useColours(int firstEntry);

void resetDialogState();

}  // namespace wordsets
