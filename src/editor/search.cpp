#include "editor/search.h"

#include <algorithm>
#include <optional>
#include <string>

#include "console/console.h"
#include "text/numbers.h"
#include "dialogs/input_box.h"
#include "dialogs/palette.h"
#include "editor/editor_state.h"
#include "editor/line_buffer.h"

namespace wordsets {

namespace {

// The first line from `start` on holding the search text, with the column of
// its first occurrence; an empty text matches the first non-empty line.
bool findFrom(int start, int& line, int& column) {
  for (int i = start; i <= editor.lineCount; ++i) {
    const Text& text = bufferLine(i);
    if (search.lastSearch.empty()) {
      if (text.empty()) continue;
      line = i;
      column = 1;
      return true;
    }
    const size_t at = text.find(search.lastSearch);
    if (at == Text::npos) continue;
    line = i;
    column = static_cast<int>(at) + 1;
    return true;
  }
  return false;
}

void showNoMatch() {
  editor.viewTop = std::max(1, editor.lineCount - kLastWindowRow - 1);
  locate(kLastWindowRow + 2, 1, false);
  print(std::string(30, ' ') + "NO MATCH" + std::string(40, ' '));
  playTune("p2p2");
}

// A fresh window with the matched line on one of rows 2 to 12 (lower near
// line kMaxLines, which the view never passes).
void showMatch(int line, int column) {
  editor.viewTop = std::min(kPageStep * (line / kPageStep), kLastViewTop);
  if (editor.viewTop >= line) editor.viewTop = line - 1;
  useColours(Palette::Editor);
  clearScreen();
  for (int r = kFirstWindowRow; r <= kLastWindowRow && editor.viewTop + r - 1 <= editor.lineCount; ++r)
    paintRow(r, editor.viewTop + r - 1);
  editor.editRow = line - editor.viewTop + 1;
  editor.editColumn = column;
  locate(editor.editRow, std::min(column, 80));
  useColours(Palette::Box);
  print(search.lastSearch);
  locate(1, 15);
  print("At line ");
  printNumber(line);
  useColours(Palette::Editor);
}

}  // namespace

void findText() {
  commitLine();
  Prompt prompt{.line1 = "Enter search string", .fieldLength = 60};
  if (!search.lastSearch.empty()) prompt.line1 += "(" + toUtf8(search.lastSearch) + ")";
  const std::optional<std::string> answer = askLine(prompt);
  if (!answer) return;
  const Text entered = trimRight(fromUtf8(*answer));
  if (!entered.empty()) search.lastSearch = entered;
  int start = std::max(1, cursorLine());
  for (;;) {
    int line = 0, column = 0;
    if (!findFrom(start, line, column)) {
      showNoMatch();
      return;
    }
    showMatch(line, column);
    editor.editColumn = column + static_cast<int>(entered.size());
    if (!askOnBottomRow("Continue")) return;
    start = line + 1;
  }
}

bool askOnBottomRow(const std::string& prompt) {
  const int row = kLastWindowRow + 2;
  locate(row, 1, false);
  print(std::string(80, ' '));
  locate(row, 1, true);
  print(prompt + " (Y/N)");
  for (;;) {
    const std::string k = upperCase(waitForKey());
    if (static_cast<unsigned char>(k[0]) <= 32) continue;
    print(k);
    if (k == "Y") return true;
    if (k == "N") return false;
  }
}

}  // namespace wordsets
