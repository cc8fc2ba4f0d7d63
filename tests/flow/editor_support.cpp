/*
 * Helpers for the editor flow tests: text() loads lines into editor_ as a named file, edit() feeds
 * a key script to the editor, and the screen and buffer are then read back. expectEdit and
 * expectText build on these. The cursor is read from the screen while the editor waits for a key.
 */
#include "flow/editor_support.h"

#include <sstream>
#include <utility>

#include "app/catalog_loop.h"
#include "app/start_up.h"
#include "console/console.h"
#include "editor/editor_loop.h"
#include "editor/line_buffer.h"

namespace wordsets::test {

void EditorTest::startAfresh() {
  resetAllState(editor_);
  prepareScreen();
}

void EditorTest::text(const std::vector<std::string>& lines, const std::string& name, FileEncoding encoding) {
  EditorText text{name, encoding, {}};
  for (const std::string& line : lines) text.lines.push_back(fromUtf8(line));
  openText(editor_, std::move(text));
}

int EditorTest::edit(const std::string& script) {
  keys(script);
  // Cleared first, so a script that runs out inside the editor leaves ended_ empty rather than
  // holding the previous run's end.
  ended_.reset();
  return run([this] { ended_ = runEditor(editor_).end; });
}

void EditorTest::expectEdit(const EditCase& c) {
  text(c.text);
  edit(c.script);
  const Place p = place();
  EXPECT_EQ(p.editRow, c.row) << c.name;
  EXPECT_EQ(p.editColumn, c.column) << c.name;
  // The text is loaded again because the first run stopped without F7, which keeps the editor
  // waiting so its cursor can be read. The second run ends with F7 so the buffer can be checked.
  text(c.text);
  edit(c.script + "{F7}");
  EXPECT_EQ(lines(), c.after) << c.name;
}

void EditorTest::expectText(const TextCase& c) {
  text(c.text);
  edit(c.script + "{F7}");
  EXPECT_EQ(lines(), c.after) << c.name;
}

std::vector<std::string> EditorTest::lines() const {
  std::vector<std::string> out;
  for (int k = 1; k <= editor_.text.count(); ++k) out.push_back(line(k));
  return out;
}

std::string EditorTest::line(int n) const { return toUtf8(editor_.text.line(n)); }

Place EditorTest::place() const {
  int readLine = 0, readColumn = 0;
  char comma = 0;
  std::istringstream(screenRow(1).substr(11, 20)) >> readLine >> comma >> readColumn;
  EXPECT_EQ(comma, ',') << "no readout in row 1: " << screenRow(1);
  EXPECT_EQ(readColumn, screen().cursorColumn()) << "the readout's column is the cursor's";
  // Row 2 shows line viewTop + 1. So a readout of 120 with the cursor on row 23 gives viewTop 120
  // - 23 + 1 = 98.
  return {readLine - screen().cursorRow() + 1, screen().cursorRow(), screen().cursorColumn()};
}

std::string EditorTest::shownRow(int row) const {
  std::string text = screenRow(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int EditorTest::menuPass(const std::string& script) {
  keys(script);
  return run([this] { return catalogPass(editor_, settings_, 0); });
}

std::vector<std::string> numbered(int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back("line " + std::to_string(i));
  return v;
}

}  // namespace wordsets::test
