// What happens to a failure that no flow handles itself. The flows' own
// try/catch blocks are the recoveries (the catalog's error screens, the edit
// flow's load, the editor's restart with the text kept, the merge); what gets
// past them reaches the catalog loop, which ends the program with the error's
// text, or, for a failure after a merge in the editor's run
// (RestartAfterMerge, word_file.h), starts it afresh with the text kept.
#pragma once

#include "editor/editor_state.h"
#include "text/failure.h"

namespace wordsets {

// How the catalog loop ends: the program ends with an exit status, or starts
// afresh from start-up (the restart recovery, after a failure that followed a
// merge; the text is kept first).
struct LoopEnd {
  enum Kind { Exit, Restart } kind;
  int status = 0;  // the exit status (Exit)
};

// A failure that reached the catalog loop: shown, and the program ends.
LoopEnd endWithFailure(const Failure& failure);

// A failure after a merge: the editor's text is kept in a file first, the
// message names it, and the program starts afresh.
LoopEnd restartAfterMerge(const Editor& editor, const Failure& failure);

}  // namespace wordsets
