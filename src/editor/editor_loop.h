// The editor: start-up, the key loop with its continuation points, the key
// table and the editor's recovery from failures. The top of editor/: nothing
// else in it includes this header.
#pragma once

#include "editor/editor_state.h"
#include "text/failure.h"

namespace wordsets {

// How the editor ended: Finished by F7 (or by Esc on the abandon question:
// the text goes on to be saved or not, as after F7), Abandoned by Esc and Y,
// or FailedAfterMerge: a failure after a merge in the run, which the editor's
// own recovery does not take (the program starts afresh, the text kept).
enum class EditorEnd { Finished, Abandoned, FailedAfterMerge };

// A run of the editor as it ended. `merged`: a merge ran in the run (a
// resumed run counts the merges of the runs it resumes), so that a failure
// of the save that follows starts the program afresh too.
struct EditorRun {
  EditorEnd end = EditorEnd::Finished;
  bool merged = false;
  Failure failure{};  // FailedAfterMerge: what failed
};

// How a run of the editor begins. Fresh: at line 1, the cursor on row 2,
// column 1, in overwrite mode with the right margin at 75 (a text's first run,
// and every start after a failure). Resumed: where the run that ended last left
// off, for a user who went back to the text from the question after it: the
// window, the cursor, the mode and the margin as they were, the window and
// status rows painted again from the state, and a merge earlier in that run
// still counted (a failure then starts the program afresh).
enum class EditorStart { Fresh, Resumed };

// Edits the text until it ends. A failure inside shows its message and starts
// the editor again from line 1 with the text kept, however this run began;
// after a merge the run ends FailedAfterMerge instead, and the caller starts
// the program afresh.
EditorRun runEditor(Editor& e, EditorStart start = EditorStart::Fresh);

}  // namespace wordsets
