// The catalog file (<MODE>.idx: one "name, description" line per word file):
// its lines, its rewriting, the names it may give, the menus' items and placement.
#pragma once

#include <string>
#include <vector>

#include "dialogs/menu_picker.h"
#include "files/file_lock.h"
#include "files/text_files.h"
#include "text/text.h"

namespace wordsets {

struct CatalogLine {
  enum Kind { Entry, Skip, FormatError } kind;
  std::string name;
  std::string description;
};

// One line of the catalog: name before the first comma, description after
// it, both without trailing blanks; the description also without leading
// blanks, so that a rewrite (which writes ", ") keeps the line stable. A line
// with an empty name, an empty line and a line of blanks are skipped; any
// other line without a comma is a format error.
CatalogLine parseCatalogLine(const std::string& line);

// The catalog file's name for the current mode.
std::string catalogFileName();

// The catalog's lock file beside it (SPELL.idx.lock, TYPE.idx.lock): a
// permanent empty file, never removed, whose lock every copy of the program
// takes to read the catalog (shared: a catalog written in place is not
// whole until its write ends) or to change it (exclusive).
std::string catalogLockName();

// The catalog locked for as long as the object lives, never across a
// question or a key wait. A copy that another keeps waiting says so in a
// message box that stays up while it waits.
class CatalogLock {
 public:
  explicit CatalogLock(LockMode mode);

 private:
  bool waited_ = false;  // the waiting message was shown
  FileLock lock_;
};

// The catalog as it is on disk, every byte (read under a CatalogLock), with
// its lines parsed and where each stands in the bytes.
struct CatalogFile {
  struct Line {
    CatalogLine parsed;
    TextFileReader::LineSpan span;
  };
  std::string bytes;
  size_t textBegin = 0;  // after a byte-order mark
  size_t textEnd = 0;    // at the code-26 end mark, or the end
  FileEncoding encoding;  // as read
  std::vector<Line> lines;
  FileBase base;          // the file as read: a change is installed only over it
};
CatalogFile readCatalogFile();

// Tells the user, once a run, that the set's folder offers no file locks
// (a change of the catalog found none), and why; the catalog's changes are
// then checked instead (shared_file.h).
void tellNoLocksOnce();

// Whether a name may be used as a word file of this set: a plain file in the
// catalog's directory (no path, not "." or "..", no control codes, no comma,
// not empty) that is neither a catalog file nor its lock file (SPELL.idx,
// TYPE.idx, SPELL.idx.lock, TYPE.idx.lock in any case) nor a kept text
// (*.save) nor a claim (*.claim, *.claim.new: claims.h) nor a journal
// (*.journal, *.journal.new: journal.h) nor a settings file of the set
// (SPELL.lang, SPELL.accepted: spell/set_settings.h). Catalog lines that fail
// it are never opened.
bool isSetFileName(const std::string& name);

// The catalog changes one line at a time, each change made under the
// exclusive lock on a fresh read and written atomically, so that two copies
// never undo each other's lines. Every other byte stays as it was: blank and
// odd lines, a byte-order mark, the file's own line ends, anything after a
// code-26 end mark.

// Adds "name, description" after the last entry line, with the file's line
// end, unless the name was added meanwhile or the catalog holds
// kMaxAddedEntries or more.
struct Addition {
  enum Kind { Added, AlreadyListed, Full } kind;
  int entries = 0;  // Full: the entries the catalog holds
};
Addition addCatalogLine(const std::string& name, const std::string& description);

// Removes the nth (1-based) entry line whose bytes are `line` (the last such
// when there are fewer now). Found false: the line is no longer there and
// nothing changed. otherName: another entry still naming the same file
// (through a link or another spelling), which must then stay.
struct Removal {
  bool found = false;
  std::string otherName;
};
Removal removeCatalogLine(const std::string& line, int nth);

// Whether the catalog file as it stands now (not as the menu's pass read it)
// has an entry for the name; true when it cannot be read, which no save
// could change.
bool catalogHasEntry(const std::string& name);

// The entries as menu items: name, a blank, description.
std::vector<std::string> catalogMenuItems();

// Where a menu of n items built from the catalog goes: centred on the rows,
// and across `centreWidth` columns (75 for the catalog menu, 80 for the
// delete menu) by the longest entry.
MenuPlacement placeCatalogMenu(int n, int centreWidth);

// How a file read in `read` is written back: as it was, except that a file
// of plain ASCII takes the encoding chosen for new files (UTF-8 unless
// --cp437 or WORDSETS_ENCODING=cp437 chose code page 437).
FileEncoding keptEncoding(FileEncoding read);

// A word file's name on disk: the name as the catalog holds it, in the
// catalog's encoding (a code page 437 catalog names its files in its bytes).
std::string diskName(const std::string& name);


}  // namespace wordsets
