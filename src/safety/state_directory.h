// Where the program keeps what belongs beside a word file when the word
// file's directory cannot take it: $XDG_STATE_HOME/wordsets, else
// ~/.local/state/wordsets. Files there are named by the word file's full path.
#pragma once

#include <string>

namespace wordsets {

// The state directory's path; "" without a home directory ($HOME).
std::string stateDirectory();
// Makes it (and what is missing above it, mode 0700); false when it cannot be.
bool makeStateDirectory(const std::string& dir);

// This user's own directory under $TMPDIR (else /tmp) for copies that
// neither a file's directory nor the state directory can take:
// "wordsets-<uid>", mode 0700, made with `make`. "" when it is not there or
// is not this user's alone: a directory someone else made under that name
// is never used, since a copy found there may be written back into a file.
// Looking in it instead of /tmp itself spares listing a directory that may
// hold thousands of names at every opening.
std::string privateTempDirectory(bool make);
// Its path, whether or not it is there (nor whose it is).
std::string privateTempPath();

// A file's full path: its directory's real path and its name.
std::string fullPathOf(const std::string& name);

// A full path as one file name: '%' and '/' escaped, a path too long for a
// name cut to its end and told apart by a hash of the whole.
std::string stateKey(const std::string& fullPath);

}  // namespace wordsets
