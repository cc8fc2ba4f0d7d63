// Undo and redo. The text's changes (its log, taken at the one door through
// which it changes) and the row being typed are gathered at every key into
// steps as a user thinks of them: a run of typing on one row is one step, a
// key that wraps is one step with its wrap, any other command is one step.
#pragma once

#include <vector>

#include "editor/editor_state.h"

namespace wordsets {

// What the key just handled changed goes into the history; called before
// every key the editor reads in its window. `typed`: the key typed a
// character (a run of those on one row is one step).
void recordChanges(Editor& e, bool typed);

// Ctrl-U and Ctrl-R: the last step undone, or the last undone step done
// again, the cursor and the window put back where the change was; with
// nothing to undo or redo, a beep and nothing else.
Next undoKey(Editor& e);
Next redoKey(Editor& e);

// `later` applied after `earlier` as one change where they touch; false when
// they stand apart (both are then kept, in order).
bool composeChanges(LineChange& earlier, const LineChange& later);

// The history's bound: past it the oldest steps are dropped.
constexpr size_t kHistoryBytes = 4 * 1024 * 1024;

}  // namespace wordsets
