// How this process names what its writes of a word file or the catalog may
// leave (a crash, kill -9, a power cut in the middle of a save), and what
// writers that are gone left.
//
// Every write names its temporary file and the copy it makes before a write
// in place with this process's mark (claims.h: host, pid, start time), so
// that a leftover of a process that is gone (its write was interrupted) is
// told apart from one of a copy of the program writing right now, which is
// never touched. A copy outside the file's directory is named by the file's
// full path (its symbolic links followed).
#pragma once

#include <string>
#include <vector>

#include "files/text_files.h"

namespace wordsets {

// How this process's writes of the file `diskName` name what they may
// leave: its mark, and where a copy goes when the file's directory cannot
// take it: the state directory, then this user's private directory under
// $TMPDIR (else /tmp).
WriteTrail writeTrail(const std::string& diskName);

// Whose leftovers: only those of writers that are gone, or this process's
// own earlier writes' too (a write in place that failed).
enum class LeftoversOf { TheGone, TheGoneAndOurs };

// What such writers left of the file, the newest first.
std::vector<Leftover> leftoversOf(const std::string& diskName, LeftoversOf whose);

// After a write of the file ended whole: a copy an interrupted or failed
// write left could only undo it, so the copies of writers that are gone, and
// this process's own, go.
void removeStaleCopies(const std::string& diskName);

}  // namespace wordsets
