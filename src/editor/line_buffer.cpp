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

int columnAfterLine(const Editor& e, int n) {
  const int column = static_cast<int>(e.text.line(n).size()) + 1;
  return column > 80 ? kLeftMargin : column;
}

// One pass: printable ASCII, most of any word list, needs no further look.
LineFit lineFit(TextView line, Encoding encoding) {
  bool tab = false;
  for (char32_t c : line) {
    if (c >= 0x20 && c < 0x7F) continue;
    if (c < 0x80)
      tab = tab || c == U'\t';
    else if (!takesOneCell(c) && !(encoding == Encoding::Cp437 && c < 0x100))
      return LineFit::NotOneCell;
  }
  if (line.size() > static_cast<size_t>(kLineColumns)) return LineFit::TooLong;
  return tab ? LineFit::Tab : LineFit::Fits;
}

char32_t firstNotOneCell(TextView line, Encoding encoding) {
  for (char32_t c : line)
    if (c >= 0x80 && !takesOneCell(c) && !(encoding == Encoding::Cp437 && c < 0x100)) return c;
  return 0;
}

Text fittedLine(Text line) {
  if (line.size() > static_cast<size_t>(kLineColumns)) line.resize(kLineColumns);
  std::replace(line.begin(), line.end(), U'\t', U' ');
  return line;
}

// Straight from the screen's cells, which are the truth of what the row shows.
Text readScreenRow(const Editor& e, const Screen& s) {
  Text row(kLineColumns, U' ');
  for (int column = 1; column <= kLineColumns; ++column)
    row[static_cast<size_t>(column) - 1] = s.screenChar(e.editRow, column);
  return row;
}

void storeRow(Editor& e, const Screen& s) {
  const Text row = readScreenRow(e, s);
  const int line = e.cursorLine();
  const bool longer = line > e.text.count();
  e.text.set(line, trimRight(row));
  if (longer) drawEndMarker(e);
}

Text rowTextOf(const Editor& e, const Text& row, int line) {
  size_t length = trimRight(row).size();
  if (!e.lineDirty) length = std::max(length, std::min(e.text.line(line).size(), row.size()));
  return row.substr(0, length);
}

void visitTextNow(const Editor& e, const std::function<void(TextView)>& visit) {
  const int line = e.cursorLine();
  const bool typed = e.lineDirty && e.waitingInWindow && line >= 1 && line <= kMaxLines;
  const Text row = typed ? trimRight(readScreenRow(e)) : Text();
  for (int k = 1; k <= std::max(e.text.count(), typed ? line : 0); ++k)
    visit(typed && k == line ? TextView(row) : TextView(e.text.line(k)));
}

void commitLine(Editor& e) {
  if (!e.lineDirty) return;
  e.lineDirty = false;
  storeRow(e);
  if (e.block.shown) {
    e.block.shown = false;
    redrawWindow(e);
  }
}

void drawEndMarker(Editor& e) {
  for (int r = kFirstWindowRow; r <= kLastWindowRow; ++r) {
    locate(r, 80);
    print(r + e.viewTop - 2 == e.text.count() ? kEndArrow : U' ');
  }
}

// The line is cut at column 79: a longer one must not run on over the rows
// below it (loading and merging keep lines to 79; this keeps the window whole).
void paintRow(Editor& e, int row, int line) {
  static const Text kBlanks(80, U' ');
  const TextView text = TextView(e.text.line(line)).substr(0, kLineColumns);
  locate(row, 1);
  print(text);
  print(TextView(kBlanks).substr(text.size()));
}

namespace {

// A row of the marked block: the line cut or filled to 79 characters, the
// block's columns in the highlight colours; column 80 stays blank.
void paintBlockRow(Editor& e, int line) {
  Text text = e.text.line(line).substr(0, kLineColumns);
  text.resize(kLineColumns, U' ');
  const size_t first = static_cast<size_t>(std::clamp(e.block.firstColumn, 1, kLineColumns + 1) - 1);
  const size_t last = static_cast<size_t>(std::clamp(e.block.lastColumn, 0, kLineColumns));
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
void notePainted(Editor& e, int clearFg, int clearBg) {
  PaintedWindow& p = e.painted;
  p = {true,
       e.viewTop,
       e.text.count(),
       e.block.shown,
       e.block.firstLine,
       e.block.lastLine,
       e.block.firstColumn,
       e.block.lastColumn,
       clearFg,
       clearBg,
       {}};
  for (int row = kFirstWindowRow; row <= kLastWindowRow; ++row) p.rows[static_cast<size_t>(row)] = rowStamp(row);
}

// Whether the window rows show what was painted for the view from line
// `top` + 1 (no row written since: no typing, no box left on them) and a
// repaint would paint them alike (the same lines, block and colours).
bool paintedFrom(Editor& e, int top, int clearFg, int clearBg) {
  const PaintedWindow& p = e.painted;
  if (!p.valid || p.viewTop != top || p.lineCount != e.text.count() || p.blockShown != e.block.shown ||
      p.clearFg != clearFg || p.clearBg != clearBg || e.pendingWrapRow != 0)
    return false;
  if (p.blockShown && (p.blockFirstLine != e.block.firstLine || p.blockLastLine != e.block.lastLine ||
                       p.blockFirstColumn != e.block.firstColumn || p.blockLastColumn != e.block.lastColumn))
    return false;
  for (int row = kFirstWindowRow; row <= kLastWindowRow; ++row)
    if (p.rows[static_cast<size_t>(row)] != rowStamp(row)) return false;
  return true;
}

}  // namespace

void redrawWindow(Editor& e) {
  const int clearFg = currentForeground(), clearBg = currentBackground();
  int rowCounter = 1;
  clearScreen();
  drawStatusLines(e);
  locate(kFirstWindowRow, 1, false);
  for (int line = e.viewTop + 1; line <= e.text.count(); ++line) {
    ++rowCounter;
    if (e.block.shown && e.block.firstLine <= line && line <= e.block.lastLine)
      paintBlockRow(e, line);
    else
      paintRow(e, rowCounter, line);
    if (rowCounter >= kLastWindowRow) break;
  }
  const int arrowRow = e.text.count() - e.viewTop + 2;
  if (arrowRow >= kFirstWindowRow && arrowRow <= kLastWindowRow) {
    locate(arrowRow, 80);
    print(kEndArrow);
  }
  if (e.pendingWrapRow != 0) {
    e.editRow = e.pendingWrapRow;
    e.pendingWrapRow = 0;
    locate(e.editRow, 1);
    print(e.wrapText + U" ");
  }
  notePainted(e, clearFg, clearBg);
}

void scrollWindow(Editor& e, int oldTop) {
  const int shift = e.viewTop - oldTop;
  constexpr int kWindowRows = kLastWindowRow - kFirstWindowRow + 1;
  const int clearFg = currentForeground(), clearBg = currentBackground();
  if (shift == 0 || std::abs(shift) >= kWindowRows || !paintedFrom(e, oldTop, clearFg, clearBg)) {
    redrawWindow(e);
    return;
  }
  // What redrawWindow does, but for the rows that only move: the status
  // rows drawn (whole rows, so not cleared first: drawn as they stood they
  // keep their numbers and cost the renderer nothing), the rows brought in
  // painted, the end arrow if one of them is its row (on a moved row it
  // moved with its line).
  moveRows(kFirstWindowRow, kLastWindowRow, shift);
  drawStatusLines(e);
  const int firstNew = shift > 0 ? kLastWindowRow - shift + 1 : kFirstWindowRow;
  const int lastNew = shift > 0 ? kLastWindowRow : kFirstWindowRow - shift - 1;
  for (int row = firstNew; row <= lastNew; ++row) {
    const int line = e.viewTop + row - 1;
    if (line > e.text.count()) break;
    if (e.block.shown && e.block.firstLine <= line && line <= e.block.lastLine) {
      locate(row, 1, false);
      paintBlockRow(e, line);
    } else {
      paintRow(e, row, line);
    }
  }
  const int arrowRow = e.text.count() - e.viewTop + 2;
  if (arrowRow >= firstNew && arrowRow <= lastNew) {
    locate(arrowRow, 80);
    print(kEndArrow);
  }
  notePainted(e, clearFg, clearBg);
}

}  // namespace wordsets
