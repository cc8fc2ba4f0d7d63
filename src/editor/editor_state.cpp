#include "editor/editor_state.h"

#include <algorithm>
#include <iterator>

#include "text/failure.h"
#include "text/numbers.h"

namespace wordsets {

EditorState editor;
BlockState block;
SearchState search;

void resetEditorState() {
  editor = EditorState{};
  block = BlockState{};
  search = SearchState{};
}

void openText(EditorText text) {
  if (text.lines.size() > static_cast<size_t>(kMaxLines)) fail(kSubscriptOutOfRange);
  for (Text& line : editor.lines) line.clear();
  std::move(text.lines.begin(), text.lines.end(), std::next(editor.lines.begin()));
  editor.lineCount = static_cast<int>(text.lines.size());
  editor.wrapRefused.reset();
  editor.fileName = std::move(text.fileName);
  editor.fileEncoding = text.encoding;
  editor.mergeReadAs = text.mergeReadAs;
  editor.textHeld = true;
}

void letGoOfText() {
  editor.textHeld = false;
  editor.mergedThisRun = false;
}

void trimTrailingBlanks() {
  for (int k = 1; k <= editor.lineCount; ++k) lineAt(k) = trimRight(lineAt(k));
}

}  // namespace wordsets
