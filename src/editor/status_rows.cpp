/*
 * Paints the status row (mode, file name, lines used) and the two help rows, then puts the cursor
 * at its window position. drawStatusLines repaints them only when something they show has changed.
 * Otherwise it puts back the cells of row 1 saved from the last paint.
 */
#include "editor/status_rows.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "console/console.h"
#include "text/numbers.h"
#include "text/text.h"
#include "dialogs/palette.h"
#include "editor/editor_state.h"

namespace wordsets {

namespace {

constexpr std::string_view kBlankRow =
    "                                                                                ";
constexpr std::string_view kHelpRow24 = "Press Esc to End without saving, or F7 to end and save                         ";
constexpr std::string_view kHelpRow25 = "Ctrl-Y:delete a line  Ctrl-S:Search  F2:Delete lines   F3:TOP   F4:BOTTOM      ";

// Colours 3/4 are the highlight of the status and help rows, 9/10 the text.
void drawStatusRows(Editor& e) {
  useColours(Palette::Box);
  locate(1, 1);
  print(kBlankRow);
  locate(1, 1, false);
  useColours(Palette::Box);
  print(e.insertMode ? "Insert" : "Editor");
  // A name too long for the row is cut so that the status row stays one row.
  const std::string name = cutText(e.fileName, 78);
  // The name is centred in 70 columns. An 11-character name gives (70 - 11) / 2 = 29.5, which
  // rounds half-even to 30. A name wider than 70 gives a negative value, and the max below turns
  // it into 1.
  const int column = static_cast<int>(roundHalfEven((70 - static_cast<double>(textLength(name))) / 2));
  locate(1, std::max(1, column));
  print("<");
  print(name);
  print(">");
  locate(1, 54, false);
  print("Used ");
  printNumber(e.text.count());
  print(" of ");
  printNumber(kMaxLines);
  print(" lines");
  useColours(Palette::Box);
  locate(kLastWindowRow + 1, 1);
  print(kHelpRow24);
  locate(kLastWindowRow + 2, 1);
  print(kHelpRow25);
}

}  // namespace

void drawStatusLines(Editor& e) {
  PaintedStatus& drawn = e.paintedStatus;
  // The help rows are compared by their stamps, so a row drawn over since the last paint forces a
  // full repaint.
  if (drawn.valid && drawn.insertMode == e.insertMode && drawn.lineCount == e.text.count() &&
      drawn.fileName == e.fileName && drawn.helpRow24 == rowStamp(kLastWindowRow + 1) &&
      drawn.helpRow25 == rowStamp(kLastWindowRow + 2)) {
    putRow(1, drawn.statusRow);
  } else {
    drawStatusRows(e);
    // Row 1's cells are saved only after it has been painted, ready for the next cached call.
    drawn = {true,          e.insertMode,           e.fileName, e.text.count(),
             rowCells(1), rowStamp(kLastWindowRow + 1), rowStamp(kLastWindowRow + 2)};
  }
  useColours(Palette::Editor);
  // A column outside the margins is reset to kLeftMargin rather than clamped to the nearer margin.
  if (e.editColumn < kLeftMargin || e.editColumn > e.rightMargin) e.editColumn = kLeftMargin;
  if (e.editRow < kFirstWindowRow) e.editRow = kFirstWindowRow;
  if (e.editRow > kLastWindowRow) e.editRow = kLastWindowRow;
  locate(e.editRow, e.editColumn, false);
}

}  // namespace wordsets
