// Start-up: prepares the console and the shared tables, chooses the mode word
// and runs the catalog loop until the program ends; a restart begins here again.
#pragma once

#include <string>

namespace wordsets {

// Runs the program on the current backend and command line; returns the exit status.
int startUp();

// The mode word for a command line: "TYPE" if it contains TYPE, else "SPELL".
std::string catalogModeFor(const std::string& commandLine);

// Every piece of state back to its start-up value.
void resetAllState();

// One start-up without the loop: the tables and colours as the program begins.
void prepareTables();

}  // namespace wordsets
