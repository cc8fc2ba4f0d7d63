// Files of the program's own kind that did not parse (a journal, a claim, a
// kept text's sidecar that is garbage or of no version of ours), remembered
// by name, size, modification time and inode in the state directory
// (`unparsable-files`), so that a folder full of them is not read again at
// every start: such a file is skipped while it stands as it was, and read
// again once any of the four changed. The memory is read once a run (again
// when the state directory changes) and rewritten whole, atomically, only
// when it learnt something; entries whose files are gone or changed are
// forgotten then, so that it holds no more than the files still there.
// Losing it costs one more read of each such file, nothing else.
#pragma once

#include <sys/stat.h>

#include <string>

namespace wordsets {

// Whether the file `path` (a full path, or one relative to the current
// directory), whose lstat is `st`, was found not to parse as it stands.
bool knownUnparsable(const std::string& path, const struct stat& st);

// Remembers that the file, as `st` describes it, did not parse. Only a
// plain file read whole is remembered: one that could not be read may
// parse once it can.
void rememberUnparsable(const std::string& path, const struct stat& st);

// Writes what this run learnt since the last write (nothing when it learnt
// nothing, or without a state directory).
void saveUnparsableMemory();

}  // namespace wordsets
