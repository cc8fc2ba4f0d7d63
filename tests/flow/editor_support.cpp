#include "flow/editor_support.h"

#include "app/catalog_loop.h"
#include "editor/editor_loop.h"

namespace wordsets::test {

void EditorTest::text(const std::vector<std::string>& lines) {
  for (auto& line : editor.LineBuffer) line.clear();
  for (size_t i = 0; i < lines.size(); ++i) editor.LineBuffer[i + 1] = fromUtf8(lines[i]);
  editor.lineCount = static_cast<int>(lines.size());
  editor.lineCapacity = kMaxLines;
  editor.fileName = "WORDS";
  editor.fileEncoding = {};
}

int EditorTest::edit(const std::string& script) {
  keys(script);
  return run([] { runEditor(); });
}

void EditorTest::expectEdit(const EditCase& c) {
  text(c.text);
  edit(c.script);
  EXPECT_EQ(editor.editRow, c.row) << c.name;
  EXPECT_EQ(editor.editColumn, c.column) << c.name;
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
  for (int k = 1; k <= editor.lineCount; ++k) out.push_back(toUtf8(editor.LineBuffer[static_cast<size_t>(k)]));
  return out;
}

std::string EditorTest::shownRow(int row) const {
  std::string text = screenRow(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int EditorTest::menuPass(const std::string& script) {
  keys(script);
  return run([] { catalogPass(0); });
}

std::vector<std::string> numbered(int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back("line " + std::to_string(i));
  return v;
}

}  // namespace wordsets::test
