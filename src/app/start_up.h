// Start-up: prepares the console and the shared tables, chooses the mode word
// and runs the catalog loop until the program ends; a restart begins here again.
#pragma once

#include "editor/editor_state.h"

#include <string>
#include <vector>

#include "files/text_files.h"
#include "spell/check_command.h"

namespace wordsets {

// Runs the program on the current backend and command line; returns the exit status.
int startUp(Editor& editor);

// The mode word for a command line: "TYPE" if it contains TYPE, else "SPELL".
std::string catalogModeFor(const std::string& commandLine);

// How files without a byte-order mark are read: --read-as cp437|utf8|latin1|cp1252 (or
// --read-as=...) on the command line, else the environment's
// WORDSETS_READ_AS, else guessed. A value that is neither is an error, which
// main reports before the terminal is taken.
struct ReadAsChoice {
  ReadAs readAs = ReadAs::Guess;
  std::string error;  // what is wrong; empty when nothing is
};
ReadAsChoice readAsChoice(const std::string& commandLine, const char* environment);

// The encoding of new and plain-ASCII files: code page 437 for --cp437 on
// the command line, else what the environment's WORDSETS_ENCODING names
// (cp437, utf8, latin1, cp1252), else UTF-8. An unknown value is an error,
// which main reports as it reports a wrong --read-as.
struct NewFileEncodingChoice {
  Encoding encoding = Encoding::Utf8;
  std::string error;  // what is wrong; empty when nothing is
};
NewFileEncodingChoice newFileEncodingChoice(const std::string& commandLine, const char* environment);

// wordsets --check (the arguments after the program's name; see
// check_command.h), without a terminal: reads the catalog and the set's
// settings under the catalog's shared lock, where its lock file already
// exists (no lock file is made), and checks the files named, or every file
// of the catalog, as runCheck does. A catalog that cannot be read or has a
// line without a comma, and settings that cannot be used, end it with 2
// before any file is checked. Returns the exit status.
int checkCommand(const std::vector<std::string>& arguments, const CheckOutput& output);

// Every piece of state back to its start-up value.
void resetAllState(Editor& editor);

// One start-up without the loop: the tables and colours as the program begins.
void prepareTables();

}  // namespace wordsets
