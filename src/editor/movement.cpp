#include "editor/movement.h"

#include <algorithm>
#include <array>
#include <string>

#include "console/console.h"
#include "text/numbers.h"
#include "editor/editor_state.h"
#include "editor/line_buffer.h"

namespace wordsets {

namespace {

// Tab moves the cursor to the next of these columns.
constexpr std::array<int, 14> kTabStops = {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70};

void placeCursor(Editor& e) { locate(e.editRow, e.editColumn, true); }

// One row up; at the top row the view scrolls by one line instead.
void stepUp(Editor& e) {
  e.editRow -= 1;
  if (e.editRow < kFirstWindowRow) {
    e.editRow = kFirstWindowRow;
    scrollUp(e, 1);
  }
}

// Accented letters change case too, when the file's encoding holds the result.
void changeCase(Editor& e, char32_t (*convert)(char32_t)) {
  e.lineDirty = true;
  const char32_t shown = screenChar(e.editRow, e.editColumn);
  const char32_t changed = convert(shown);
  const bool fits = takesOneCell(changed) && canEncode(changed, e.fileEncoding.encoding);
  locate(e.editRow, e.editColumn);
  print(fits ? changed : shown);
}

}  // namespace

Next cursorUp(Editor& e) {
  commitLine(e);
  stepUp(e);
  placeCursor(e);
  return Next::Status;
}

void rowUp(Editor& e) {
  stepUp(e);
  locate(e.editRow, e.editColumn);
}

Next cursorDown(Editor& e) {
  commitLine(e);
  e.editRow += 1;
  if (e.editRow > kLastWindowRow) {
    e.editRow = kLastWindowRow + 1;
    scrollDown(e, 1);
    return Next::Status;
  }
  placeCursor(e);
  return Next::Status;
}

Next cursorLeft(Editor& e) {
  e.editColumn -= 1;
  if (e.editColumn < kLeftMargin) {
    e.editColumn = columnAfterLine(e, e.viewTop + e.editRow - 2);
    cursorUp(e);
  }
  placeCursor(e);
  return Next::Status;
}

Next cursorRight(Editor& e) {
  if (e.editColumn < e.rightMargin) {
    e.editColumn += 1;
    placeCursor(e);
    return Next::Status;
  }
  e.editColumn = kLeftMargin;
  cursorDown(e);
  return Next::Status;
}

Next tabRight(Editor& e) {
  for (int stop : kTabStops) {
    if (stop > e.editColumn) {
      e.editColumn = stop;
      break;
    }
  }
  locate(e.editRow, std::min(e.editColumn, 80));
  return Next::Status;
}

Next lineHome(Editor& e) {
  if (e.editColumn == kLeftMargin) {
    e.lineDirty = true;
    commitLine(e);
    e.editRow = kFirstWindowRow;
  } else {
    e.editColumn = kLeftMargin;
  }
  locate(e.editRow, e.editColumn);
  return Next::Column;
}

Next lineEnd(Editor& e) {
  e.lineDirty = true;
  commitLine(e);
  e.editColumn = static_cast<int>(trimRight(e.text.line(e.cursorLine())).size()) + 1;
  if (e.editColumn > kWidestMargin) e.editColumn = kWidestMargin;
  locate(e.editRow, e.editColumn);
  return Next::Status;
}

int scrollRoom(Editor& e, int step) { return std::clamp(kLastViewTop - e.viewTop, 0, step); }

// At the wall the view moves only as far as it may, and a cursor that would
// go on stays on the bottom row, on line kMaxLines.
void scrollDown(Editor& e, int step) {
  commitLine(e);
  const int oldTop = e.viewTop;
  step = scrollRoom(e, step);
  e.viewTop += step;
  if (step < e.editRow) e.editRow -= step;
  e.editRow = std::min(e.editRow, kLastWindowRow);
  scrollWindow(e, oldTop);
}

// The steps run in this order: near the top of the text the view is clamped
// after the row has moved.
void scrollUp(Editor& e, int step) {
  commitLine(e);
  const int oldTop = e.viewTop;
  e.viewTop -= step;
  if (step > e.editRow) e.editRow += step;
  if (e.text.count() < e.editRow) e.editRow = e.text.count();
  if (e.viewTop < 0) e.viewTop = 0;
  scrollWindow(e, oldTop);
}

Next goTop(Editor& e) {
  commitLine(e);
  e.viewTop = 0;
  redrawWindow(e);
  return Next::Status;
}

Next goBottom(Editor& e) {
  commitLine(e);
  if (e.text.count() > kLastWindowRow - 1) {
    e.viewTop = e.text.count() - kLastWindowRow + 1;
    e.editRow = kLastWindowRow;
  }
  redrawWindow(e);
  return Next::Status;
}

void upperCaseChar(Editor& e) { changeCase(e, upperCaseOf); }
void lowerCaseChar(Editor& e) { changeCase(e, lowerCaseOf); }

}  // namespace wordsets
