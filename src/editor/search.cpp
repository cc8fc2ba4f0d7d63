/*
 * Runs the Ctrl-S search. findText asks for the text and keeps it in e.search.lastSearch for the
 * next search. It then repeats findFrom, showMatch and askOnBottomRow until no further line
 * matches or the answer is N. showMatch clears the screen and paints the window rows itself.
 */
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
bool findFrom(Editor& e, int start, int& line, int& column) {
  // Lines are numbered from 1, so a start past e.text.count() finds nothing.
  for (int i = start; i <= e.text.count(); ++i) {
    const Text& text = e.text.line(i);
    if (e.search.lastSearch.empty()) {
      if (text.empty()) continue;
      line = i;
      column = 1;
      return true;
    }
    // Only a line's first occurrence counts: after a Y the search goes on from the next line.
    const size_t at = text.find(e.search.lastSearch);
    if (at == Text::npos) continue;
    line = i;
    column = static_cast<int>(at) + 1;
    return true;
  }
  return false;
}

void showNoMatch(Editor& e) {
  e.viewTop = std::max(1, e.text.count() - kLastWindowRow - 1);
  locate(kLastWindowRow + 2, 1, false);
  print(std::string(30, ' ') + "NO MATCH" + std::string(40, ' '));
  playTune("p2p2");
}

// A fresh window with the matched line on one of rows 2 to 12 (lower near
// line kMaxLines, which the view never passes).
void showMatch(Editor& e, int line, int column) {
  // This rounds the line down to a multiple of kPageStep. When that lands on the line itself, for
  // example a line equal to kPageStep, the view starts one line earlier so the match is still
  // shown.
  e.viewTop = std::min(kPageStep * (line / kPageStep), kLastViewTop);
  if (e.viewTop >= line) e.viewTop = line - 1;
  useColours(Palette::Editor);
  clearScreen();
  // Rows past the end of the text stay cleared.
  for (int r = kFirstWindowRow; r <= kLastWindowRow && e.viewTop + r - 1 <= e.text.count(); ++r)
    paintRow(e, r, e.viewTop + r - 1);
  e.editRow = line - e.viewTop + 1;
  e.editColumn = column;
  locate(e.editRow, std::min(column, 80));
  useColours(Palette::Box);
  // Printing the search text in box colours over the match highlights it.
  print(e.search.lastSearch);
  locate(1, 15);
  print("At line ");
  printNumber(line);
  useColours(Palette::Editor);
}

}  // namespace

void findText(Editor& e) {
  commitLine(e);
  Prompt prompt{.line1 = "Enter search string", .fieldLength = 60};
  // The previous search is shown in parentheses, and an empty or all-blank answer keeps it.
  if (!e.search.lastSearch.empty()) prompt.line1 += "(" + toUtf8(e.search.lastSearch) + ")";
  const std::optional<std::string> answer = askLine(prompt);
  // With no answer, nothing is searched.
  if (!answer) return;
  const Text entered = trimRight(fromUtf8(*answer));
  if (!entered.empty()) e.search.lastSearch = entered;
  int start = std::max(1, e.cursorLine());
  for (;;) {
    int line = 0, column = 0;
    if (!findFrom(e, start, line, column)) {
      showNoMatch(e);
      return;
    }
    showMatch(e, line, column);
    // The cursor goes just past the match, entered.size() columns on.
    e.editColumn = column + static_cast<int>(entered.size());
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
    // A key whose first byte is a control code or a blank is ignored and not echoed.
    if (static_cast<unsigned char>(k[0]) <= 32) continue;
    print(k);
    if (k == "Y") return true;
    if (k == "N") return false;
  }
}

}  // namespace wordsets
