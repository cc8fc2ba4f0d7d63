#include "dialogs/box.h"

#include <string>

#include "console/console.h"
#include "text/numbers.h"
#include "dialogs/dialog_state.h"

namespace wordsets {

BoxGeometry lastBox() { return {dialog.boxTop, dialog.boxLeft, dialog.boxWidth, dialog.boxRows}; }

void setBoxArea() {
  dialog.area = {dialog.boxTop, dialog.boxLeft, dialog.boxTop + dialog.boxRows + 2,
                 dialog.boxLeft + dialog.boxWidth + 2};
}

void drawBox() {
  const int top = dialog.boxTop, left = dialog.boxLeft, width = dialog.boxWidth, rows = dialog.boxRows;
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
  for (int i = 1; i <= width + 2; ++i) {
    locate(top + rows + 2, left + i);
    shadowCell();
  }
}

// The shadow keeps the characters that were behind it and shows them grey on
// black, so it reads the cell before writing it.
void shadowCell() {
  const char32_t shown = screenChar(cursorRow(), cursorColumn());
  setColour(7, 0);
  print(shown);
  useColours(3);
}

void centreText(std::string_view text, int rowOffset) {
  int column =
      static_cast<int>(roundHalfEven(dialog.boxLeft + (dialog.boxWidth - static_cast<double>(textLength(text))) / 2));
  locate(dialog.boxTop + rowOffset, column);
  print(text);
}

void clearBoxArea() {
  useColours(1);
  const BoxArea& a = dialog.area;
  for (int r = a.areaTop; r <= a.areaBottom; ++r) {
    locate(r, a.areaLeft);
    print(std::string(a.areaRight - a.areaLeft + 1, ' '));
  }
}

}  // namespace wordsets
