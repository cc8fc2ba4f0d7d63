/*
 * Carries out the typing keys against both the screen row and the line buffer. insertChar and
 * wrapAtMargin read the cursor's row back from the screen, split it at the cursor or at the last
 * blank, and write the pieces to the buffer and the display. Both wrap paths go through refuseWrap
 * when the buffer would reach kMaxLines. setLineLength commits the line before its dialog, and
 * centreLine and alignRight share placeRowText, differing only in how many leading blanks they ask
 * for.
 */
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

InsertOutcome insertChar(Editor& e, char32_t c) {
  const Text typed(1, c);
  const Text row = readScreenRow(e);
  // Trailing blanks are not text: with the cursor past the last non-blank character the key is
  // typed over instead.
  const int n = static_cast<int>(trimRight(row).size());
  if (n < e.editColumn) return InsertOutcome::TypeOver;
  const Text head = textBefore(row, e.editColumn);
  // The tail runs from the cursor to the last non-blank character, n - editColumn + 1 characters:
  // n = 30 and editColumn 25 give 6.
  const Text tail =
      row.substr(static_cast<size_t>(e.editColumn - 1), static_cast<size_t>(n - e.editColumn + 1));
  const int t = static_cast<int>(tail.size());
  // No wrap while the shifted tail still ends left of the margin: with editColumn 10 and margin
  // 20, a 9-character tail fits (19 < 20), a 10-character one wraps.
  if (t + e.editColumn < e.rightMargin) {
    locate(e.editRow, e.editColumn);
    print(typed + tail);
    e.editColumn += 1;
    return InsertOutcome::Done;
  }
  // The line wraps: the words of the tail that no longer fit go to the next line.
  const int m = e.rightMargin < t ? e.rightMargin - 1 : t - 1;
  int p = 1;
  for (int pos = m; pos >= 1; --pos) {
    if (charAt(tail, pos) == U' ') {
      p = pos;
      break;
    }
  }
  const Text carried = p == 1 ? tail : textFrom(tail, p + 1);
  const Text kept = p < 2 ? Text() : textBefore(tail, p);
  const int line = e.cursorLine();
  const Text next = e.text.line(line + 1);
  // A join needs the flag and the next line plus the carried words within margin minus one
  // characters; the blank added between them is not counted.
  const bool join = e.wrapJoin && static_cast<int>(next.size() + carried.size()) <= e.rightMargin - 1;
  const int newCount = join ? std::max(e.text.count(), line + 1) : std::max(e.text.count() + 1, line + 1);
  // A join adds no line, an insert adds one; the buffer must stay below kMaxLines.
  if (line + 1 > kMaxLines || (!join && newCount >= kMaxLines)) {
    refuseWrap(e, row);
    return InsertOutcome::Done;
  }
  e.text.set(line, head + typed + kept);
  if (join) {
    e.text.set(line + 1, carried + U" " + textBefore(next, e.rightMargin));
  } else {
    // Each inserted line flips wrapJoin, which decides whether the next wrap joins or inserts.
    e.wrapJoin = !e.wrapJoin;
    e.text.insert(line + 1, {carried});
  }
  e.editColumn += 1;
  redrawWindow(e);
  return InsertOutcome::Done;
}

bool wrapAtMargin(Editor& e, bool blankTyped) {
  setCursorVisible(false);
  const Text row = readScreenRow(e);
  int p = 0;
  for (int column = e.rightMargin - 1; column >= 1; --column) {
    if (charAt(row, column) == ' ') {
      p = column;
      break;
    }
  }
  const int line = e.cursorLine();
  const bool lastLine = line >= e.text.count();
  const bool bottomRow = e.editRow >= kLastWindowRow;
  const int newCount = std::max(line, e.text.count()) + (lastLine && !bottomRow ? 0 : 1);
  // Only a wrap that moves a word needs a line, so a row without blanks is never refused.
  if (p > 0 && (line + 1 > kMaxLines || newCount >= kMaxLines)) {
    refuseWrap(e, row);
    locate(e.editRow, e.editColumn);
    return false;
  }
  if (p == 0) {
    // A row with no blank is not broken: the cursor is held one column before the margin.
    e.editColumn = e.rightMargin - 1;
    locate(e.editRow, e.editColumn);
    return true;
  }
  e.wrapText = trimLeft(trimRight(textFrom(row, p)));
  if (blankTyped) e.wrapText += U' ';
  locate(e.editRow, p);
  print(std::string(static_cast<size_t>(80 - p), ' '));
  // The buffer keeps the row up to and including the blank at p, while the screen is blanked from
  // p to column 80.
  e.text.set(line, textBefore(row, p + 1));
  if (!bottomRow) {
    locate(e.editRow + 1, 1);
    print(std::string(80, ' '));
    if (!lastLine) {
      e.text.insert(line + 1, {Text()});
      // Rows from the cursor down are repainted to show the inserted empty line, stopping after
      // the first row past the buffer's end.
      for (int r = e.editRow; r <= kLastWindowRow; ++r) {
        paintRow(e, r, e.viewTop + r - 1);
        if (e.viewTop + r - 1 > e.text.count()) break;
      }
    }
    e.editRow += 1;
    locate(e.editRow, kLeftMargin);
    print(e.wrapText);
    return true;
  }
  e.text.insert(line + 1, {e.wrapText});
  e.pendingWrapRow = kLastWindowRow + 1 - scrollRoom(e, kPageStep);  // the new line's row once the view moved
  e.editColumn = static_cast<int>(e.wrapText.size()) + kLeftMargin;
  scrollDown(e, kPageStep);
  locate(e.editRow, e.editColumn);
  return true;
}

Next toggleInsert(Editor& e) {
  // Row 1 shows the mode, so the status rows are redrawn at once.
  e.insertMode = e.insertMode ? 0 : 1;
  drawStatusLines(e);
  return Next::Key;
}

void setLineLength(Editor& e) {
  commitLine(e);  // the box covers the window: what was typed goes into the buffer first
  for (;;) {
    const std::optional<std::string> answer = askLine(
        {.line1 = "Current line length is " + numberText(e.rightMargin) + " Enter new length", .fieldLength = 5});
    if (!answer) return;
    // Rounded half to even, so 64.5 becomes 64. A cancelled box or 0 keeps the margin, and a value
    // outside kNarrowestMargin to kWidestMargin asks again.
    const double v = static_cast<double>(roundHalfEven(textNumber(*answer)));
    if (v == 0) return;
    if (v < kNarrowestMargin || v > kWidestMargin) continue;
    e.rightMargin = static_cast<int>(v);
    return;
  }
}

namespace {

// The row's text, without blanks at either end, placed after `blanks` blanks
// when it fits between the margins. False (and nothing changed) when it does not.
bool placeRowText(Editor& e, int (*blanksFor)(int width, int length)) {
  const Text row = readScreenRow(e);
  e.lineDirty = true;
  const Text s = trimLeft(trimRight(row));
  const int n = static_cast<int>(s.size());
  // w counts the columns from the left margin to the right one inclusive; text wider than that is
  // left as it is.
  const int w = e.rightMargin - kLeftMargin + 1;
  if (w < n) return false;
  locate(e.editRow, 1);
  print(std::string(80, ' '));
  locate(e.editRow, 1);
  print(blanks(blanksFor(w, n)) + s);
  return true;
}

}  // namespace

Next centreLine(Editor& e) {
  // Half the spare width, rounded half to even, plus the columns left of the left margin: w = 60
  // and n = 20 give 20 + kLeftMargin - 1 blanks.
  if (placeRowText(e, [](int w, int n) { return static_cast<int>(roundHalfEven((w - n) / 2.0 + (kLeftMargin - 1))); }))
    e.editColumn = cursorColumn();  // right after the text
  return Next::CellRefresh;
}

// A text exactly as wide as the margins starts in column 1.
Next alignRight(Editor& e) {
  // Since w = rightMargin - kLeftMargin + 1, w - n + kLeftMargin - 2 blanks put the text's last
  // character at column rightMargin - 1.
  placeRowText(e, [](int w, int n) { return n < w ? w - n + kLeftMargin - 2 : 0; });
  return Next::Column;
}

}  // namespace wordsets
