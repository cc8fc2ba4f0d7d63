#include "editor/line_edit.h"

#include <algorithm>

#include "console/console.h"
#include "text/numbers.h"
#include "dialogs/message_box.h"
#include "editor/editor_state.h"
#include "editor/line_buffer.h"
#include "editor/movement.h"

namespace wordsets {

namespace {

int lineLength(int n) { return static_cast<int>(bufferLine(n).size()); }

// A row read back goes into the cursor's line, trailing blanks removed.
void storeRowText(const Text& row) {
  const int line = cursorLine();
  setLine(line, trimRight(row));
  if (line > editor.lineCount) editor.lineCount = line;
}

WrapRefusal here() { return {cursorLine(), editor.editColumn, editor.lineCount}; }

}  // namespace

void warnNoLineRoom() {
  showMessage({"WARNING:Maximum Lines Exceeded"});
}

bool checkLineRoom(int newCount) {
  if (newCount < kMaxLines) return true;
  warnNoLineRoom();
  return false;
}

void refuseForLineRoom(const Text& row) {
  storeRowText(row);
  editor.lineDirty = false;
  warnNoLineRoom();
  redrawWindow();
}

bool wrapRefusedHere() { return editor.wrapRefused == here(); }

void refuseWrap(const Text& row) {
  if (wrapRefusedHere()) {
    playTune("o1c64");
    return;
  }
  const int column = editor.editColumn;  // the repaint puts a column past the margin back to its start
  refuseForLineRoom(row);
  editor.editColumn = column;
  editor.wrapRefused = here();
}

bool shiftLines(int from, int by) {
  const int n = editor.lineCount - from + 1;
  if (!checkLineRoom(editor.lineCount + by)) return false;
  if (by > 0) {
    for (int i = editor.lineCount; i >= from; --i) {
      setLine(i + by, bufferLine(i));
      setLine(i, {});
    }
  } else if (by < 0) {
    for (int i = 1; i <= n; ++i) {
      setLine(from + by + i - 1, bufferLine(from + i - 1));
      setLine(from + i - 1, {});
    }
  }
  editor.lineCount = std::max(0, editor.lineCount + by);
  for (int i = editor.lineCount + 1; i <= kMaxLines; ++i) setLine(i, {});
  return true;
}

void deleteRestOfLine() {
  const int first = cursorLine();
  editor.blockShown = false;
  locate(editor.editRow, editor.editColumn, false);
  print(blanks(80 - editor.editColumn));
  editor.lineDirty = true;
  if (editor.lineCount < first) return;
  if (editor.editColumn == kLeftMargin) {
    shiftLines(first + 1, -1);
    redrawWindow();
    return;
  }
  setLine(first, textBefore(bufferLine(first), editor.editColumn));
  locate(editor.editRow, editor.editColumn);
  print(blanks(80 - editor.editColumn));
}

void deleteLine() {
  editor.editColumn = 1;
  deleteRestOfLine();
}

void joinLines(int u, int d) {
  const int a = lineLength(u);
  const int b = lineLength(d);
  if (a + b < editor.rightMargin) {
    setLine(u, bufferLine(u) + bufferLine(d));
    editor.blockShown = false;
    shiftLines(d + 1, -1);
  } else {
    const int room = editor.rightMargin - a;
    const Text& lower = bufferLine(d);
    int p = 0;
    for (int pos = std::min(room, b); pos >= 1; --pos) {
      if (charAt(lower, pos) == U' ') {
        p = pos;
        break;
      }
    }
    if (p > 0) {
      Text moved = textBefore(lower, p + 1);
      Text rest = textFrom(lower, p + 1);
      setLine(u, bufferLine(u) + moved);
      setLine(d, rest);
    }
  }
  editor.editColumn = a + 1 > 80 ? kLeftMargin : a + 1;
  redrawWindow();
}

void backspaceKey() {
  editor.lineDirty = true;
  if (editor.editColumn > kLeftMargin) {
    editor.editColumn -= 1;
    const Text row = readScreenRow();
    locate(editor.editRow, editor.editColumn, false);
    print(textFrom(row, editor.editColumn + 1) + U" ");
    locate(editor.editRow, editor.editColumn, true);
    return;
  }
  storeRow();
  const int d = cursorLine();
  const int u = d - 1;
  if (bufferLine(d).empty()) {
    deleteRestOfLine();
    editor.editColumn = u >= 1 ? columnAfterLine(u) : 1;
  } else if (u >= 1) {
    joinLines(u, d);
  } else {
    editor.editColumn = 1;
    redrawWindow();
  }
  rowUp();
}

void deleteKey() {
  const Text row = readScreenRow();
  locate(editor.editRow, editor.editColumn, false);
  const int n = static_cast<int>(trimRight(row).size());
  if (n < editor.editColumn) {
    // Right of the last character: the next line joins this one.
    storeRow();
    const int u = cursorLine();
    const int d = u + 1;
    if (trimLeft(bufferLine(d)).empty()) {
      if (d <= editor.lineCount) {
        editor.blockShown = false;
        shiftLines(d + 1, -1);
      }
      redrawWindow();
      editor.editColumn = columnAfterLine(u);
    } else {
      joinLines(u, d);
    }
    editor.lineDirty = true;
    locate(editor.editRow, editor.editColumn);
    return;
  }
  const Text after = textFrom(row, editor.editColumn + 1);
  print(after + U"  ");
  locate(editor.editRow, editor.editColumn);
  if (trimLeft(after).empty())
    deleteRestOfLine();
  else
    editor.lineDirty = true;
}

void deleteWord() {
  commitLine();
  setCursorVisible(false);
  const Text row = readScreenRow();
  if (editor.editColumn > kLineColumns) return;
  int p = 80;
  for (int column = editor.editColumn + 1; column <= kLineColumns; ++column) {
    if (charAt(row, column) == ' ') {
      p = column;
      break;
    }
  }
  const Text text = rowTextOf(row, cursorLine());
  Text line = textBefore(text, editor.editColumn) + textFrom(text, p);
  setLine(cursorLine(), line);
  locate(editor.editRow, 1);
  print(line + Text(static_cast<size_t>(kLineColumns) - line.size(), ' '));
}

// Enter: the row splits at the cursor into the cursor's line and a new line
// below it. With no room for a line the row is kept as it was typed.
// Only the row's text splits: the blanks that fill the row to column 79 were
// never typed, and kept they would be saved as a "word" of blanks.
void splitLine() {
  setCursorVisible(false);
  const Text row = readScreenRow();
  const int line = cursorLine();
  const int newCount = line > editor.lineCount ? line + 1 : editor.lineCount + 1;
  if (!checkLineRoom(newCount)) {
    storeRowText(row);
    return;
  }
  const Text text = rowTextOf(row, line);
  editor.lineCount = newCount;
  setLine(line, textBefore(text, editor.editColumn));
  locate(editor.editRow, 1);
  print(Text(80, ' '));
  for (int i = editor.lineCount; i >= line + 1; --i) {
    setLine(i + 1, bufferLine(i));
    setLine(i, {});
  }
  const Text rest = textFrom(text, editor.editColumn);
  setLine(line + 1, rest.empty() ? Text() : blanks(kLeftMargin - 1) + rest);
}

void newLine() {
  if (editor.blockShown) editor.blockShown = false;
  splitLine();
  redrawWindow();
  editor.lineDirty = false;
  editor.editColumn = kLeftMargin;
  if (editor.editRow >= kLastWindowRow) {
    editor.editRow = kLastWindowRow;
    scrollDown(1);
  }
  cursorDown();
}

}  // namespace wordsets
