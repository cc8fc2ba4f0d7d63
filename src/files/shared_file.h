// A small file that every copy of the program changes, one change at a time
// (the catalog, a set's settings), from one machine or several.
//
// Each change is a function of the file as it stands: it is read afresh,
// the one change is made, and the new bytes are written atomically. Under
// the exclusive lock (file_lock.h) no other copy can come between. Where the
// folder offers no lock (an NFS or SMB share without a lock service), the
// change is checked instead, so that it keeps every line:
// - it is installed only while the file is still what was read (identity
//   and hash, looked at immediately before the replace); a file changed
//   meanwhile is read again and the change made anew;
// - after the replace the file is read back, at once and once more a moment
//   later, and the change made again when it is not there: another copy
//   that looked just before our replace may replace the file just after it
//   with its own change of the older text. That copy reads back too, and
//   redoes its own change when ours took its place.
// What no check can close is a copy that ends between its replace and its
// read-back, while another's replace came in between: a window of
// milliseconds, against the lost lines of the unchecked way.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "files/file_lock.h"
#include "files/text_files.h"

namespace wordsets {

struct SharedFile {
  std::string name;      // the file changed (SPELL.idx, SPELL.lang)
  std::string lockName;  // the lock every copy takes to change the set (SPELL.idx.lock)
  std::string guarded;   // the file whose presence the lock needs (the catalog: no set, no lock file)
  WriteTrail trail;      // how an interrupted write is named
};

// One change as made from the file as read.
struct Change {
  FileBase base;                     // the file as read (see TextFileReader::base)
  std::optional<std::string> bytes;  // its new bytes; none: nothing to write
};

// How the change went: `refusal` says why no lock could be had ("" when it
// was made under the lock), `written` whether any bytes were written.
struct SharedChange {
  std::string refusal;
  bool written = false;
};

// Makes the change: `make` reads the file afresh and makes it (`again`: the
// change was written before and found lost, or the file changed under it);
// `stands` reads the file afresh and says whether the change is in it. Fails
// as the writer does, and with 75 when the file changes under every try.
// `waiting`: as FileLock takes it.
SharedChange changeSharedFile(const SharedFile& file, const std::function<Change(bool again)>& make,
                              const std::function<bool()>& stands, const std::function<void()>& waiting);

}  // namespace wordsets
