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
void drawStatusRows() {
  useColours(Palette::Box);
  locate(1, 1);
  print(kBlankRow);
  locate(1, 1, false);
  useColours(Palette::Box);
  print(editor.insertMode ? "Insert" : "Editor");
  // A name too long for the row is cut so that the status row stays one row.
  const std::string name = cutText(editor.fileName, 78);
  const int column = static_cast<int>(roundHalfEven((70 - static_cast<double>(textLength(name))) / 2));
  locate(1, std::max(1, column));
  print("<");
  print(name);
  print(">");
  locate(1, 54, false);
  print("Used ");
  printNumber(editor.lineCount);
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

void drawStatusLines() {
  PaintedStatus& drawn = editor.paintedStatus;
  if (drawn.valid && drawn.insertMode == editor.insertMode && drawn.lineCount == editor.lineCount &&
      drawn.fileName == editor.fileName && drawn.helpRow24 == rowStamp(kLastWindowRow + 1) &&
      drawn.helpRow25 == rowStamp(kLastWindowRow + 2)) {
    putRow(1, drawn.statusRow);
  } else {
    drawStatusRows();
    drawn = {true,          editor.insertMode,           editor.fileName, editor.lineCount,
             rowCells(1), rowStamp(kLastWindowRow + 1), rowStamp(kLastWindowRow + 2)};
  }
  useColours(Palette::Editor);
  if (editor.editColumn < kLeftMargin || editor.editColumn > editor.rightMargin) editor.editColumn = kLeftMargin;
  if (editor.editRow < kFirstWindowRow) editor.editRow = kFirstWindowRow;
  if (editor.editRow > kLastWindowRow) editor.editRow = kLastWindowRow;
  locate(editor.editRow, editor.editColumn, false);
}

}  // namespace wordsets
