/*
 * Draws a framed box with a blank inside and a shadow down its right side and along the row below.
 * The shadow keeps the characters already there but shows them grey on black. The geometry drawn
 * last is kept for lastBox.
 */
#include "dialogs/box.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "text/numbers.h"
#include "dialogs/palette.h"

namespace wordsets {

namespace {

BoxGeometry last;

// The shadow keeps the characters that were behind it and shows them grey on
// black, so it reads the cell before writing it.
void shadowCell() {
  const char32_t shown = screenChar(cursorRow(), cursorColumn());
  setColour(7, 0);
  print(shown);
  useColours(Palette::Box);
}

}  // namespace

BoxGeometry lastBox() { return last; }

BoxGeometry onScreen(BoxGeometry box) {
  // A box moves only when its left is below column 1; it then goes to column 1, at most kWidestBox
  // wide.
  if (box.left >= 1) return box;
  return {.top = box.top, .left = 1, .width = std::min(box.width, kWidestBox), .rows = box.rows};
}

void drawBox(const BoxGeometry& box) {
  last = box;
  const int top = box.top, left = box.left, width = box.width, rows = box.rows;
  locate(top, left);
  const std::string across = repeatText(kHorizontal, static_cast<size_t>(width));
  print(std::string(kTopLeft) + across + std::string(kTopRight));
  const std::string inside = std::string(kVertical) + std::string(static_cast<size_t>(width), ' ') + std::string(kVertical);
  for (int i = 1; i <= rows; ++i) {
    locate(top + i, left);
    print(inside);
    shadowCell();
  }
  locate(top + rows + 1, left);
  print(std::string(kBottomLeft) + across + std::string(kBottomRight));
  shadowCell();
  // The bottom shadow runs width + 2 cells from one column right of the frame, ending under the
  // side shadow.
  for (int i = 1; i <= width + 2; ++i) {
    locate(top + rows + 2, left + i);
    shadowCell();
  }
}

void centreText(const BoxGeometry& box, std::string_view text, int rowOffset) {
  // Left 10, width 20 and a 5-column text give 17.5, which half-even rounding makes 18.
  int column = static_cast<int>(roundHalfEven(box.left + (box.width - static_cast<double>(textLength(text))) / 2));
  locate(box.top + rowOffset, column);
  print(text);
}

void clearBoxArea(const BoxGeometry& box) {
  useColours(Palette::Plain);
  for (int r = box.top; r <= box.top + box.rows + 2; ++r) {
    locate(r, box.left);
    // width + 3 covers both frame columns, the inside and the shadow column.
    print(std::string(static_cast<size_t>(box.width + 3), ' '));
  }
}

}  // namespace wordsets
