#include "editor/typing.h"

#include <algorithm>
#include <optional>
#include <string>

#include "console/console.h"
#include "text/failure.h"
#include "text/numbers.h"
#include "dialogs/input_box.h"
#include "editor/editor_state.h"
#include "editor/line_buffer.h"
#include "editor/line_edit.h"
#include "editor/movement.h"
#include "editor/status_rows.h"

namespace wordsets {

namespace {

// Lines i..lineCount move down one place (line i is then free to be set).
void openLineAt(int i) {
  for (int k = editor.lineCount; k >= i; --k) setLine(k + 1, bufferLine(k));
}

}  // namespace

InsertOutcome insertChar(char32_t c) {
  const Text typed(1, c);
  const Text row = readScreenRow();
  const int n = static_cast<int>(trimRight(row).size());
  if (n < editor.editColumn) return InsertOutcome::TypeOver;
  const Text head = textBefore(row, editor.editColumn);
  const Text tail =
      row.substr(static_cast<size_t>(editor.editColumn - 1), static_cast<size_t>(n - editor.editColumn + 1));
  const int t = static_cast<int>(tail.size());
  if (t + editor.editColumn < editor.rightMargin) {
    locate(editor.editRow, editor.editColumn);
    print(typed + tail);
    editor.editColumn += 1;
    return InsertOutcome::Done;
  }
  // The line wraps: the words of the tail that no longer fit go to the next line.
  const int m = editor.rightMargin < t ? editor.rightMargin - 1 : t - 1;
  int p = 1;
  for (int pos = m; pos >= 1; --pos) {
    if (charAt(tail, pos) == U' ') {
      p = pos;
      break;
    }
  }
  const Text carried = p == 1 ? tail : textFrom(tail, p + 1);
  const Text kept = p < 2 ? Text() : textBefore(tail, p);
  const int line = cursorLine();
  const Text& next = bufferLine(line + 1);
  const bool join = editor.wrapJoin && static_cast<int>(next.size() + carried.size()) <= editor.rightMargin - 1;
  const int newCount = join ? std::max(editor.lineCount, line + 1) : std::max(editor.lineCount + 1, line + 1);
  if (line + 1 > kMaxLines || (!join && newCount >= kMaxLines)) {
    refuseWrap(row);
    return InsertOutcome::Done;
  }
  setLine(line, head + typed + kept);
  if (join) {
    setLine(line + 1, carried + U" " + textBefore(next, editor.rightMargin));
    editor.lineCount = newCount;
  } else {
    editor.wrapJoin = !editor.wrapJoin;
    openLineAt(line);
    editor.lineCount = newCount;
    setLine(line + 1, carried);
  }
  editor.editColumn += 1;
  redrawWindow();
  return InsertOutcome::Done;
}

bool wrapAtMargin(bool blankTyped) {
  setCursorVisible(false);
  const Text row = readScreenRow();
  int p = 0;
  for (int column = editor.rightMargin - 1; column >= 1; --column) {
    if (charAt(row, column) == ' ') {
      p = column;
      break;
    }
  }
  const int line = cursorLine();
  const bool lastLine = line >= editor.lineCount;
  const bool bottomRow = editor.editRow >= kLastWindowRow;
  const int newCount = std::max(line, editor.lineCount) + (lastLine && !bottomRow ? 0 : 1);
  if (p > 0 && (line + 1 > kMaxLines || newCount >= kMaxLines)) {
    refuseWrap(row);
    locate(editor.editRow, editor.editColumn);
    return false;
  }
  if (p == 0) {
    editor.editColumn = editor.rightMargin - 1;
    locate(editor.editRow, editor.editColumn);
    return true;
  }
  editor.wrapText = trimLeft(trimRight(textFrom(row, p)));
  if (blankTyped) editor.wrapText += U' ';
  locate(editor.editRow, p);
  print(std::string(static_cast<size_t>(80 - p), ' '));
  setLine(line, textBefore(row, p + 1));
  if (lastLine) editor.lineCount = line;
  if (!bottomRow) {
    locate(editor.editRow + 1, 1);
    print(std::string(80, ' '));
    if (!lastLine) {
      openLineAt(line + 1);
      editor.lineCount += 1;
      setLine(line + 1, {});
      for (int r = editor.editRow; r <= kLastWindowRow; ++r) {
        paintRow(r, editor.viewTop + r - 1);
        if (editor.viewTop + r - 1 > editor.lineCount) break;
      }
    }
    editor.editRow += 1;
    locate(editor.editRow, kLeftMargin);
    print(editor.wrapText);
    return true;
  }
  openLineAt(line + 1);
  editor.lineCount += 1;
  editor.pendingWrapRow = kLastWindowRow + 1 - scrollRoom(kPageStep);  // the new line's row once the view moved
  setLine(line + 1, editor.wrapText);
  editor.editColumn = static_cast<int>(editor.wrapText.size()) + kLeftMargin;
  scrollDown(kPageStep);
  locate(editor.editRow, editor.editColumn);
  return true;
}

void toggleInsert() {
  editor.insertMode = editor.insertMode ? 0 : 1;
  drawStatusLines();
}

void setLineLength() {
  commitLine();  // the box covers the window: what was typed goes into the buffer first
  for (;;) {
    const std::optional<std::string> answer = askLine(
        {.line1 = "Current line length is " + numberText(editor.rightMargin) + " Enter new length", .fieldLength = 5});
    if (!answer) return;
    const double v = static_cast<double>(roundHalfEven(textNumber(*answer)));
    if (v == 0) return;
    if (v < kNarrowestMargin || v > kWidestMargin) continue;
    editor.rightMargin = static_cast<int>(v);
    return;
  }
}

namespace {

// The row's text, without blanks at either end, placed after `blanks` blanks
// when it fits between the margins. False (and nothing changed) when it does not.
bool placeRowText(int (*blanksFor)(int width, int length)) {
  const Text row = readScreenRow();
  editor.lineDirty = true;
  const Text s = trimLeft(trimRight(row));
  const int n = static_cast<int>(s.size());
  const int w = editor.rightMargin - kLeftMargin + 1;
  if (w < n) return false;
  locate(editor.editRow, 1);
  print(std::string(80, ' '));
  locate(editor.editRow, 1);
  print(blanks(blanksFor(w, n)) + s);
  return true;
}

}  // namespace

void centreLine() {
  if (placeRowText([](int w, int n) { return static_cast<int>(roundHalfEven((w - n) / 2.0 + (kLeftMargin - 1))); }))
    editor.editColumn = cursorColumn();  // right after the text
}

// A text exactly as wide as the margins starts in column 1.
void alignRight() {
  placeRowText([](int w, int n) { return n < w ? w - n + kLeftMargin - 2 : 0; });
}

}  // namespace wordsets
