// Start-up: prepares the console and runs the catalog loop until the
// program ends; a restart begins here again.
#pragma once

#include <string>
#include <vector>

#include "app/settings.h"
#include "editor/editor_state.h"
#include "spell/check_command.h"

namespace wordsets {

// Runs the program on the current backend; returns the exit status.
int startUp(Editor& editor, const Settings& settings);

// wordsets --check (the arguments after the program's name; see
// check_command.h), without a terminal: reads the catalog and the set's
// settings under the catalog's shared lock, where its lock file already
// exists (no lock file is made), and checks the files named, or every file
// of the catalog, as runCheck does. A catalog that cannot be read or has a
// line without a comma, and settings that cannot be used, end it with 2
// before any file is checked. Returns the exit status.
// The catalog's mode comes from the arguments; the rest of `settings` from
// the command line and environment as main read them.
int checkCommand(const std::vector<std::string>& arguments, Settings settings, const CheckOutput& output);

// Every piece of state back to its start-up value.
void resetAllState(Editor& editor);

// The screen as the program begins: text mode, cleared.
void prepareScreen();

}  // namespace wordsets
