/*
 * Deletes, joins and splits lines. Typing happens on the screen: a key reads the cursor's row back
 * (readScreenRow), trims it and stores it into its line, and lineDirty marks a row that may differ
 * from its line. Changes to the line count pass through shiftLines, which asks checkLineRoom
 * first. A wrap refused for want of lines is remembered by the cursor's place and the line count,
 * so that repeats only beep.
 */
#include "editor/line_edit.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "text/numbers.h"
#include "dialogs/message_box.h"
#include "editor/editor_state.h"
#include "editor/line_buffer.h"
#include "editor/movement.h"

namespace wordsets {

namespace {

int lineLength(const TextLines& text, int n) { return static_cast<int>(text.line(n).size()); }

// A row read back goes into the cursor's line, trailing blanks removed.
void storeRowText(Editor& e, const Text& row) { e.text.set(e.cursorLine(), trimRight(row)); }

// A refusal matches only while line, column and line count all stand, so any change in the count
// ends it.
WrapRefusal here(const Editor& e) { return {e.cursorLine(), e.editColumn, e.text.count()}; }

}  // namespace

void warnNoLineRoom() {
  showMessage({"WARNING:Maximum Lines Exceeded"});
}

bool checkLineRoom(int newCount) {
  // A count equal to kMaxLines is already refused.
  if (newCount < kMaxLines) return true;
  warnNoLineRoom();
  return false;
}

void refuseForLineRoom(Editor& e, const Text& row) {
  storeRowText(e, row);
  // The row is now its line, so the window is repainted from the buffer.
  e.lineDirty = false;
  warnNoLineRoom();
  redrawWindow(e);
}

bool wrapRefusedHere(const Editor& e) { return e.wrapRefused == here(e); }

void refuseWrap(Editor& e, const Text& row) {
  if (wrapRefusedHere(e)) {
    playTune("o1c64");
    return;
  }
  const int column = e.editColumn;  // the repaint puts a column past the margin back to its start
  refuseForLineRoom(e, row);
  e.editColumn = column;
  e.wrapRefused = here(e);
}

bool shiftLines(TextLines& text, int from, int by) {
  // Removing lines (by < 0) asks as well, passing whenever the smaller count is under kMaxLines.
  if (!checkLineRoom(text.count() + by)) return false;
  if (by > 0)
    text.insert(from, std::vector<Text>(static_cast<size_t>(by)));
  else if (by < 0)
    text.erase(from + by, -by);
  return true;
}

Next deleteRestOfLine(Editor& e) {
  const int first = e.cursorLine();
  e.block.shown = false;
  locate(e.editRow, e.editColumn, false);
  // From column 10 this prints 70 blanks, clearing columns 10 to 79.
  print(blanks(80 - e.editColumn));
  e.lineDirty = true;
  // A cursor below the text's end has no line to change.
  if (e.text.count() < first) return Next::Status;
  // At the left margin the whole line goes: shiftLines(first + 1, -1) erases line `first`.
  if (e.editColumn == kLeftMargin) {
    shiftLines(e.text, first + 1, -1);
    redrawWindow(e);
    return Next::Status;
  }
  e.text.set(first, textBefore(e.text.line(first), e.editColumn));
  locate(e.editRow, e.editColumn);
  print(blanks(80 - e.editColumn));
  return Next::Status;
}

Next deleteLine(Editor& e) {
  e.editColumn = 1;
  deleteRestOfLine(e);
  return Next::Status;
}

void joinLines(Editor& e, int u, int d) {
  const int a = lineLength(e.text, u);
  const int b = lineLength(e.text, d);
  // Only a sum below the right margin joins whole; otherwise a word boundary is sought.
  if (a + b < e.rightMargin) {
    e.text.set(u, e.text.line(u) + e.text.line(d));
    e.block.shown = false;
    shiftLines(e.text, d + 1, -1);
  } else {
    // With a = 60 and a right margin of 70, room is 10; a blank at position 7 of the lower line
    // moves its first 7 characters up. With no blank in range, nothing moves.
    const int room = e.rightMargin - a;
    const Text& lower = e.text.line(d);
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
      e.text.set(u, e.text.line(u) + moved);
      e.text.set(d, rest);
    }
  }
  // The cursor lands just after the upper line's old end.
  e.editColumn = a + 1 > 80 ? kLeftMargin : a + 1;
  redrawWindow(e);
}

Next backspaceKey(Editor& e) {
  e.lineDirty = true;
  if (e.editColumn > kLeftMargin) {
    e.editColumn -= 1;
    const Text row = readScreenRow(e);
    locate(e.editRow, e.editColumn, false);
    // The trailing blank covers the cell the shift left empty.
    print(textFrom(row, e.editColumn + 1) + U" ");
    locate(e.editRow, e.editColumn, true);
    return Next::CellRefresh;
  }
  // At the margin the row is stored first, so what was typed is kept before lines join or go.
  storeRow(e);
  const int d = e.cursorLine();
  const int u = d - 1;
  if (e.text.line(d).empty()) {
    deleteRestOfLine(e);
    e.editColumn = u >= 1 ? columnAfterLine(e, u) : 1;
  } else if (u >= 1) {
    joinLines(e, u, d);
  } else {
    e.editColumn = 1;
    redrawWindow(e);
  }
  // The cursor ends on line u, the row above.
  rowUp(e);
  return Next::CellRefresh;
}

Next deleteKey(Editor& e) {
  const Text row = readScreenRow(e);
  locate(e.editRow, e.editColumn, false);
  const int n = static_cast<int>(trimRight(row).size());
  // n is the row's last non-blank column, so this is the cursor right of the text.
  if (n < e.editColumn) {
    // Right of the last character: the next line joins this one.
    storeRow(e);
    const int u = e.cursorLine();
    const int d = u + 1;
    // A blank next line is dropped only if it exists in the buffer.
    if (trimLeft(e.text.line(d)).empty()) {
      if (d <= e.text.count()) {
        e.block.shown = false;
        shiftLines(e.text, d + 1, -1);
      }
      redrawWindow(e);
      e.editColumn = columnAfterLine(e, u);
    } else {
      joinLines(e, u, d);
    }
    e.lineDirty = true;
    locate(e.editRow, e.editColumn);
    return Next::CellRefresh;
  }
  const Text after = textFrom(row, e.editColumn + 1);
  print(after + U"  ");
  locate(e.editRow, e.editColumn);
  // Nothing left after the cursor: the rest of the line goes through deleteRestOfLine.
  if (trimLeft(after).empty())
    deleteRestOfLine(e);
  else
    e.lineDirty = true;
  return Next::CellRefresh;
}

Next deleteWord(Editor& e) {
  commitLine(e);
  setCursorVisible(false);
  const Text row = readScreenRow(e);
  if (e.editColumn > kLineColumns) return Next::Key;
  // With no blank after the cursor, p stays 80 and the rest of the row goes.
  int p = 80;
  for (int column = e.editColumn + 1; column <= kLineColumns; ++column) {
    if (charAt(row, column) == ' ') {
      p = column;
      break;
    }
  }
  const Text text = rowTextOf(e, row, e.cursorLine());
  // Cursor at 5 and a blank at 9 removes columns 5 to 8, keeping the blank.
  Text line = textBefore(text, e.editColumn) + textFrom(text, p);
  e.text.set(e.cursorLine(), line);
  locate(e.editRow, 1);
  print(line + Text(static_cast<size_t>(kLineColumns) - line.size(), ' '));
  return Next::Key;
}

// Enter: the row splits at the cursor into the cursor's line and a new line
// below it. With no room for a line the row is kept as it was typed.
// Only the row's text splits: the blanks that fill the row to column 79 were
// never typed, and kept they would be saved as a "word" of blanks.
void splitLine(Editor& e) {
  setCursorVisible(false);
  const Text row = readScreenRow(e);
  const int line = e.cursorLine();
  // Below the text's end the text grows to the cursor's line, plus the new one.
  const int newCount = line > e.text.count() ? line + 1 : e.text.count() + 1;
  if (!checkLineRoom(newCount)) {
    storeRowText(e, row);
    return;
  }
  const Text text = rowTextOf(e, row, line);
  const Text rest = textFrom(text, e.editColumn);
  std::vector<Text> split;
  split.push_back(textBefore(text, e.editColumn));
  split.push_back(rest.empty() ? Text() : blanks(kLeftMargin - 1) + rest);
  // An existing line is replaced by the two parts; below the end they are inserted.
  e.text.replace(line, line <= e.text.count() ? 1 : 0, std::move(split));
  locate(e.editRow, 1);
  print(Text(80, ' '));
}

Next newLine(Editor& e) {
  if (e.block.shown) e.block.shown = false;
  splitLine(e);
  redrawWindow(e);
  // splitLine has already stored the row, so it matches its line.
  e.lineDirty = false;
  e.editColumn = kLeftMargin;
  // On the bottom row the view scrolls one line before the cursor moves down.
  if (e.editRow >= kLastWindowRow) {
    e.editRow = kLastWindowRow;
    scrollDown(e, 1);
  }
  cursorDown(e);
  return Next::Status;
}

}  // namespace wordsets
