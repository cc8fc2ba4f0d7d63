#include "editor/status_rows.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "text/numbers.h"
#include "text/text.h"
#include "dialogs/palette.h"
#include "editor/editor_state.h"

namespace wordsets {

// Colours 3/4 are the highlight of the status and help rows, 9/10 the text.
void drawStatusLines() {
  useColours(Palette::Box);
  locate(1, 1);
  print(std::string(80, ' '));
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
  printNumber(editor.lineCapacity);
  print(" lines");
  useColours(Palette::Box);
  locate(editor.windowBottom + 1, 1);
  print(editor.helpLine1);
  locate(editor.windowBottom + 2, 1);
  print(editor.helpLine2);
  useColours(Palette::Editor);
  if (editor.editColumn < editor.leftMargin || editor.editColumn > editor.rightMargin)
    editor.editColumn = editor.leftMargin;
  if (editor.editRow < kFirstWindowRow) editor.editRow = kFirstWindowRow;
  if (editor.editRow > editor.windowBottom) editor.editRow = editor.windowBottom;
  locate(editor.editRow, editor.editColumn, false);
}

}  // namespace wordsets
