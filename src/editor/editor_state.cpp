#include "editor/editor_state.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "text/failure.h"
#include "text/numbers.h"

namespace wordsets {

EditorState editor;
BlockState block;
SearchState search;

// Each state is made anew where it lies: a fresh copy to assign from would
// take the editor's 32 KB of lines on the stack at every start.
template <typename State>
void remake(State& state) {
  std::destroy_at(&state);
  std::construct_at(&state);
}

void resetEditorState() {
  remake(editor);
  remake(block);
  remake(search);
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
  editor.painted.valid = false;  // other lines: the window is painted anew
}

void letGoOfText() {
  editor.textHeld = false;
  editor.mergedThisRun = false;
}

void trimTrailingBlanks() {
  for (int k = 1; k <= editor.lineCount; ++k) lineAt(k) = trimRight(lineAt(k));
}

}  // namespace wordsets
