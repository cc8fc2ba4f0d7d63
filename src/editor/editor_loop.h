// The editor: start-up, the key loop with its continuation points, the key
// table and the editor's recovery from failures. The top of editor/: nothing
// else in it includes this header.
#pragma once

namespace wordsets {

// How the editor ended: Finished by F7 (or by Esc on the abandon question:
// the text goes on to be saved or not, as after F7), or Abandoned by Esc and Y.
enum class EditorEnd { Finished, Abandoned };

// Edits the text until it ends. A failure inside shows its message and starts
// the editor again from line 1 with the text kept; after a merge the failure
// goes on to the caller, which starts the program afresh.
EditorEnd runEditor();

}  // namespace wordsets
