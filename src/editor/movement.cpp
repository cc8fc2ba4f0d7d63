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

void placeCursor() { locate(editor.editRow, editor.editColumn, true); }

// One row up; at the top row the view scrolls by one line instead.
void stepUp() {
  editor.editRow -= 1;
  if (editor.editRow < kFirstWindowRow) {
    editor.editRow = kFirstWindowRow;
    scrollUp(1);
  }
}

// Accented letters change case too, when the file's encoding holds the result.
void changeCase(char32_t (*convert)(char32_t)) {
  editor.lineDirty = true;
  const char32_t shown = screenChar(editor.editRow, editor.editColumn);
  const char32_t changed = convert(shown);
  const bool fits = takesOneCell(changed) && canEncode(changed, editor.fileEncoding.encoding);
  locate(editor.editRow, editor.editColumn);
  print(fits ? changed : shown);
}

}  // namespace

void cursorUp() {
  commitLine();
  stepUp();
  placeCursor();
}

void rowUp() {
  stepUp();
  locate(editor.editRow, editor.editColumn);
}

void cursorDown() {
  commitLine();
  editor.editRow += 1;
  if (editor.editRow > kLastWindowRow) {
    editor.editRow = kLastWindowRow + 1;
    scrollDown(1);
    return;
  }
  placeCursor();
}

void cursorLeft() {
  editor.editColumn -= 1;
  if (editor.editColumn < kLeftMargin) {
    editor.editColumn = columnAfterLine(editor.viewTop + editor.editRow - 2);
    cursorUp();
  }
  placeCursor();
}

void cursorRight() {
  if (editor.editColumn < editor.rightMargin) {
    editor.editColumn += 1;
    placeCursor();
    return;
  }
  editor.editColumn = kLeftMargin;
  cursorDown();
}

void tabRight() {
  for (int stop : kTabStops) {
    if (stop > editor.editColumn) {
      editor.editColumn = stop;
      break;
    }
  }
  locate(editor.editRow, std::min(editor.editColumn, 80));
}

void lineHome() {
  if (editor.editColumn == kLeftMargin) {
    editor.lineDirty = true;
    commitLine();
    editor.editRow = kFirstWindowRow;
  } else {
    editor.editColumn = kLeftMargin;
  }
  locate(editor.editRow, editor.editColumn);
}

void lineEnd() {
  editor.lineDirty = true;
  commitLine();
  editor.editColumn = static_cast<int>(trimRight(bufferLine(cursorLine())).size()) + 1;
  if (editor.editColumn > kWidestMargin) editor.editColumn = kWidestMargin;
  locate(editor.editRow, editor.editColumn);
}

int scrollRoom(int step) { return std::clamp(kLastViewTop - editor.viewTop, 0, step); }

// At the wall the view moves only as far as it may, and a cursor that would
// go on stays on the bottom row, on line kMaxLines.
void scrollDown(int step) {
  commitLine();
  const int oldTop = editor.viewTop;
  step = scrollRoom(step);
  editor.viewTop += step;
  if (step < editor.editRow) editor.editRow -= step;
  editor.editRow = std::min(editor.editRow, kLastWindowRow);
  scrollWindow(oldTop);
}

// The steps run in this order: near the top of the text the view is clamped
// after the row has moved.
void scrollUp(int step) {
  commitLine();
  const int oldTop = editor.viewTop;
  editor.viewTop -= step;
  if (step > editor.editRow) editor.editRow += step;
  if (editor.lineCount < editor.editRow) editor.editRow = editor.lineCount;
  if (editor.viewTop < 0) editor.viewTop = 0;
  scrollWindow(oldTop);
}

void goTop() {
  commitLine();
  editor.viewTop = 0;
  redrawWindow();
}

void goBottom() {
  commitLine();
  if (editor.lineCount > kLastWindowRow - 1) {
    editor.viewTop = editor.lineCount - kLastWindowRow + 1;
    editor.editRow = kLastWindowRow;
  }
  redrawWindow();
}

void upperCaseChar() { changeCase(upperCaseOf); }
void lowerCaseChar() { changeCase(lowerCaseOf); }

}  // namespace wordsets
