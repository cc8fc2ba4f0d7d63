// What happens to a failure that no flow handles itself. The flows' own
// try/catch blocks are the recoveries (the catalog's error screens, the edit
// flow's load, the editor's restart with the text kept, the merge); what gets
// past them reaches the catalog loop, which ends the program with the error's
// text, or, after a merge in the editor's run (editor.mergedThisRun), starts
// it afresh with the text kept.
#pragma once

#include "editor/editor_state.h"

#include "app/app_state.h"
#include "text/failure.h"

namespace wordsets {

// For a failure that reached the catalog loop: shows it and says how the loop ends.
LoopEnd handleUnrecoveredFailure(const Editor& editor, const Failure& failure);

}  // namespace wordsets
