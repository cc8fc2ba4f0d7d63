#include "editor/line_buffer.h"

#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "text/failure.h"
#include "text/numbers.h"
#include "dialogs/palette.h"
#include "editor/status_rows.h"
#include "editor/editor_state.h"

namespace wordsets {

namespace {

const Text kNoLine;

// A code that is no letter of a word: a screen control, or (in a UTF-8 file)
// any control code, which the screen shows as a glyph and so would change on
// saving.
bool isControl(char32_t c, Encoding encoding) {
  return isScreenControl(c) || (encoding == Encoding::Utf8 && (c < 0x20 || c == 0x7F));
}

}  // namespace

bool isScreenControl(char32_t c) { return c == 7 || (c >= 9 && c <= 13) || (c >= 28 && c <= 31); }

const Text& bufferLine(int n) {
  if (n < 0 || n > kMaxLines) return kNoLine;
  return lineAt(n);
}

void setLine(int n, Text text) {
  if (n < 0 || n > kMaxLines) fail(kSubscriptOutOfRange);
  lineAt(n) = std::move(text);
}

int columnAfterLine(int n) {
  const int column = static_cast<int>(bufferLine(n).size()) + 1;
  return column > 80 ? kLeftMargin : column;
}

// One pass: printable ASCII, most of any word list, needs no further look.
LineFit lineFit(TextView line, Encoding encoding) {
  bool control = false;
  for (char32_t c : line) {
    if (c >= 0x20 && c < 0x7F) continue;
    if (c < 0x80)
      control = control || isControl(c, encoding);
    else if (!takesOneCell(c) && !(encoding == Encoding::Cp437 && c < 0x100))
      return LineFit::NotOneCell;
  }
  if (line.size() > static_cast<size_t>(kLineColumns)) return LineFit::TooLong;
  return control ? LineFit::Control : LineFit::Fits;
}

char32_t firstNotOneCell(TextView line, Encoding encoding) {
  for (char32_t c : line)
    if (c >= 0x80 && !takesOneCell(c) && !(encoding == Encoding::Cp437 && c < 0x100)) return c;
  return 0;
}

Text fittedLine(Text line) {
  if (line.size() > static_cast<size_t>(kLineColumns)) line.resize(kLineColumns);
  for (char32_t& c : line)
    if (c < 0x20 || c == 0x7F) c = isScreenControl(c) || c == 0x7F ? U' ' : c;
  return line;
}

// Straight from the screen's cells, which are the truth of what the row shows.
Text readScreenRow() {
  Text row(kLineColumns, U' ');
  for (int column = 1; column <= kLineColumns; ++column)
    row[static_cast<size_t>(column) - 1] = screenChar(editor.editRow, column);
  return row;
}

void storeRow() {
  const Text row = readScreenRow();
  const int line = cursorLine();
  if (line < 0 || line > kMaxLines) fail(kSubscriptOutOfRange);
  lineAt(line) = trimRight(row);
  if (line > editor.lineCount) {
    editor.lineCount = line;
    drawEndMarker();
  }
}

Text rowTextOf(const Text& row, int line) {
  size_t length = trimRight(row).size();
  if (!editor.lineDirty) length = std::max(length, std::min(bufferLine(line).size(), row.size()));
  return row.substr(0, length);
}

void visitTextNow(const std::function<void(TextView)>& visit) {
  const int line = cursorLine();
  const bool typed = editor.lineDirty && editor.waitingInWindow && line >= 1 && line <= kMaxLines;
  const Text row = typed ? trimRight(readScreenRow()) : Text();
  for (int k = 1; k <= std::max(editor.lineCount, typed ? line : 0); ++k)
    visit(typed && k == line ? TextView(row) : k <= editor.lineCount ? TextView(lineAt(k)) : TextView());
}

void commitLine() {
  if (!editor.lineDirty) return;
  editor.lineDirty = false;
  storeRow();
  if (editor.blockShown) {
    editor.blockShown = false;
    redrawWindow();
  }
}

void drawEndMarker() {
  for (int r = kFirstWindowRow; r <= kLastWindowRow; ++r) {
    locate(r, 80);
    print(r + editor.viewTop - 2 == editor.lineCount ? kEndArrow : U' ');
  }
}

// The line is cut at column 79: a longer one must not run on over the rows
// below it (loading and merging keep lines to 79; this keeps the window whole).
void paintRow(int row, int line) {
  static const Text kBlanks(80, U' ');
  const TextView text = TextView(bufferLine(line)).substr(0, kLineColumns);
  locate(row, 1);
  print(text);
  print(TextView(kBlanks).substr(text.size()));
}

namespace {

// A row of the marked block: the line cut or filled to 79 characters, the
// block's columns in the highlight colours; column 80 stays blank.
void paintBlockRow(int line) {
  Text text = bufferLine(line).substr(0, kLineColumns);
  text.resize(kLineColumns, U' ');
  const size_t first = static_cast<size_t>(std::clamp(editor.blockFirstColumn, 1, kLineColumns + 1) - 1);
  const size_t last = static_cast<size_t>(std::clamp(editor.blockLastColumn, 0, kLineColumns));
  useColours(Palette::Editor);
  print(text.substr(0, first));
  useColours(Palette::Box);
  if (last > first) print(text.substr(first, last - first));
  useColours(Palette::Editor);
  printLine(last >= first ? text.substr(last) : Text());
}

}  // namespace

namespace {

// The window as it is now painted, with the colours its blank rows took.
void notePainted(int clearFg, int clearBg) {
  PaintedWindow& p = editor.painted;
  p = {true,
       editor.viewTop,
       editor.lineCount,
       editor.blockShown,
       editor.blockFirstLine,
       editor.blockLastLine,
       editor.blockFirstColumn,
       editor.blockLastColumn,
       clearFg,
       clearBg,
       {}};
  for (int row = kFirstWindowRow; row <= kLastWindowRow; ++row) p.rows[static_cast<size_t>(row)] = rowStamp(row);
}

// Whether the window rows show what was painted for the view from line
// `top` + 1 (no row written since: no typing, no box left on them) and a
// repaint would paint them alike (the same lines, block and colours).
bool paintedFrom(int top, int clearFg, int clearBg) {
  const PaintedWindow& p = editor.painted;
  if (!p.valid || p.viewTop != top || p.lineCount != editor.lineCount || p.blockShown != editor.blockShown ||
      p.clearFg != clearFg || p.clearBg != clearBg || editor.pendingWrapRow != 0)
    return false;
  if (p.blockShown && (p.blockFirstLine != editor.blockFirstLine || p.blockLastLine != editor.blockLastLine ||
                       p.blockFirstColumn != editor.blockFirstColumn || p.blockLastColumn != editor.blockLastColumn))
    return false;
  for (int row = kFirstWindowRow; row <= kLastWindowRow; ++row)
    if (p.rows[static_cast<size_t>(row)] != rowStamp(row)) return false;
  return true;
}

}  // namespace

void redrawWindow() {
  const int clearFg = currentForeground(), clearBg = currentBackground();
  int rowCounter = 1;
  clearScreen();
  drawStatusLines();
  locate(kFirstWindowRow, 1, false);
  for (int line = editor.viewTop + 1; line <= editor.lineCount; ++line) {
    ++rowCounter;
    if (editor.blockShown && editor.blockFirstLine <= line && line <= editor.blockLastLine)
      paintBlockRow(line);
    else
      paintRow(rowCounter, line);
    if (rowCounter >= kLastWindowRow) break;
  }
  const int arrowRow = editor.lineCount - editor.viewTop + 2;
  if (arrowRow >= kFirstWindowRow && arrowRow <= kLastWindowRow) {
    locate(arrowRow, 80);
    print(kEndArrow);
  }
  if (editor.pendingWrapRow != 0) {
    editor.editRow = editor.pendingWrapRow;
    editor.pendingWrapRow = 0;
    locate(editor.editRow, 1);
    print(editor.wrapText + U" ");
  }
  notePainted(clearFg, clearBg);
}

void scrollWindow(int oldTop) {
  const int shift = editor.viewTop - oldTop;
  constexpr int kWindowRows = kLastWindowRow - kFirstWindowRow + 1;
  const int clearFg = currentForeground(), clearBg = currentBackground();
  if (shift == 0 || std::abs(shift) >= kWindowRows || !paintedFrom(oldTop, clearFg, clearBg)) {
    redrawWindow();
    return;
  }
  // What redrawWindow does, but for the rows that only move: the status
  // rows drawn (whole rows, so not cleared first: drawn as they stood they
  // keep their numbers and cost the renderer nothing), the rows brought in
  // painted, the end arrow if one of them is its row (on a moved row it
  // moved with its line).
  moveRows(kFirstWindowRow, kLastWindowRow, shift);
  drawStatusLines();
  const int firstNew = shift > 0 ? kLastWindowRow - shift + 1 : kFirstWindowRow;
  const int lastNew = shift > 0 ? kLastWindowRow : kFirstWindowRow - shift - 1;
  for (int row = firstNew; row <= lastNew; ++row) {
    const int line = editor.viewTop + row - 1;
    if (line > editor.lineCount) break;
    if (editor.blockShown && editor.blockFirstLine <= line && line <= editor.blockLastLine) {
      locate(row, 1, false);
      paintBlockRow(line);
    } else {
      paintRow(row, line);
    }
  }
  const int arrowRow = editor.lineCount - editor.viewTop + 2;
  if (arrowRow >= firstNew && arrowRow <= lastNew) {
    locate(arrowRow, 80);
    print(kEndArrow);
  }
  notePainted(clearFg, clearBg);
}

}  // namespace wordsets
