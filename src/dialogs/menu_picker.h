// The scrolling pick list: a framed box with title and footer, a highlight bar
// moved by the cursor keys and a scroll-bar mark when the list is longer than
// the window. F1 shows the help box, after which the picker draws itself again.
#pragma once

#include <string>
#include <vector>

namespace wordsets {

// Where the picker's box goes. The picker moves a box that would run off the
// screen and fits the window to the list.
struct MenuPlacement {
  int top = 0;    // row of the top border; 0: row 1
  int left = 0;   // column of the left border
  int width = 0;  // inner columns; 0: the longest item's length
  int rows = 0;   // window rows; 0: as many as the screen holds
};

struct MenuRequest {
  std::vector<std::string> items{};  // UTF-8; a leading U+00A0 shows an item emphasised
  std::string title{};               // in the top border; not drawn again after the help box
  std::string footer{};              // in the bottom border; likewise
  MenuPlacement placement{};
  int highlightedRow = 0;   // window row highlighted first; outside 1 to rows: row 1
  bool clearAfter = false;  // blank the box before returning; otherwise it stays on the screen
};

// How the picker was left: Enter on an item, Esc, or Left/Right.
enum class MenuExit { Chosen, Esc, Sideways };

struct MenuAnswer {
  MenuExit exit = MenuExit::Esc;
  // Chosen: the item's number (from 1); Sideways: 1; Esc: the highlighted
  // row. Passed back as the next highlightedRow, it puts the highlight on the
  // row numbered like the last choice (the catalog menu does so).
  int choice = 0;
};

// An empty list returns at once, as after Esc, with the choice it was given.
MenuAnswer pickFromMenu(const MenuRequest& request);

}  // namespace wordsets
