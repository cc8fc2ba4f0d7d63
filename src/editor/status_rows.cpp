#include "editor/status_rows.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "text/numbers.h"
#include "text/text.h"
#include "dialogs/palette.h"
#include "editor/editor_state.h"

namespace wordsets {

namespace {

const char* const kHelpRow24 = "Press Esc to End without saving, or F7 to end and save                         ";
const char* const kHelpRow25 = "Ctrl-Y:delete a line  Ctrl-S:Search  F2:Delete lines   F3:TOP   F4:BOTTOM      ";

}  // namespace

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
  printNumber(kMaxLines);
  print(" lines");
  useColours(Palette::Box);
  locate(kLastWindowRow + 1, 1);
  print(kHelpRow24);
  locate(kLastWindowRow + 2, 1);
  print(kHelpRow25);
  useColours(Palette::Editor);
  if (editor.editColumn < kLeftMargin || editor.editColumn > editor.rightMargin) editor.editColumn = kLeftMargin;
  if (editor.editRow < kFirstWindowRow) editor.editRow = kFirstWindowRow;
  if (editor.editRow > kLastWindowRow) editor.editRow = kLastWindowRow;
  locate(editor.editRow, editor.editColumn, false);
}

}  // namespace wordsets
