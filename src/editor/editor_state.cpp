#include "editor/editor_state.h"

namespace wordsets {

EditorState editor;
BlockState block;
SearchState search;

void resetEditorState() {
  editor = EditorState{};
  block = BlockState{};
  search = SearchState{};
}

}  // namespace wordsets
