// The catalog file (<MODE>.idx: one "name, description" line per word file):
// its lines, its rewriting, the names it may give, the menus' items and placement.
#pragma once

#include <string>
#include <vector>

#include "app/settings.h"
#include "dialogs/menu_picker.h"
#include "files/file_lock.h"
#include "files/text_files.h"
#include "text/text.h"

namespace wordsets {

// Adding stops at 97 entries: the menu the drills build from the catalog
// holds 100 items, three of them fixed, and they may rely on it.
constexpr int kMaxAddedEntries = 97;

// The most entries a catalog may hold to be opened (the menu scrolls through
// them all); a longer one is refused, so that memory stays bounded.
constexpr int kMaxCatalogEntries = 10000;

struct CatalogEntry {
  std::string name;         // UTF-8
  std::string description;  // UTF-8
  std::string line;         // the line's bytes as the file holds them
  std::string disk;         // the name's bytes as the file holds them: the word file's name on disk
};

// The catalog as one pass read it, handed to the flows that pass runs.
struct Catalog {
  std::vector<CatalogEntry> entries;  // file order, at most kMaxCatalogEntries
  FileEncoding encoding;              // the catalog file's, kept when it is written back

  int count() const { return static_cast<int>(entries.size()); }
  // Entry k as the menu numbers it, from 1.
  const CatalogEntry& entry(int k) const { return entries[static_cast<size_t>(k - 1)]; }
  const CatalogEntry* find(const std::string& name) const;
  // A word file's name on disk: a listed name's bytes as the catalog holds
  // them (never re-encoded), a new name in the bytes its line will be written
  // in; "" for a new name the catalog's encoding cannot hold.
  std::string diskName(const std::string& name) const;
  // The name as the catalog gives it, from a name on disk.
  std::string nameOf(const std::string& disk) const;
  // The entries as menu items: name, a blank, description.
  std::vector<std::string> menuItems() const;
  // The longest menu item built from an entry, at least 1.
  int longestItem() const;
};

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

// The catalog locked for as long as the object lives, never across a
// question or a key wait. A copy that another keeps waiting says so in a
// message box that stays up while it waits.
class CatalogLock {
 public:
  CatalogLock(const Settings& settings, LockMode mode);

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
  StrayByte stray;            // a mixed catalog read as code page 437: the first stray byte
  bool guessedCp437 = false;  // read as code page 437 by the guess alone
  FileBase base;              // the file as read: a change is installed only over it

  std::string_view bytesOf(const Line& line) const;
};
CatalogFile readCatalogFile(const Settings& settings);

// The catalog read under its shared lock, as a pass shows it; `error` names
// the line when one has no comma or the entries pass kMaxCatalogEntries.
// A catalog that cannot be read fails as the read did.
struct CatalogRead {
  Catalog catalog;
  std::string error;          // empty when the catalog is well formed
  StrayByte stray;            // a mixed catalog read as code page 437: the first stray byte
  bool guessedCp437 = false;  // read as code page 437 by the guess alone
};
CatalogRead readCatalog(const Settings& settings);

// Tells the user, once a run, that the set's folder offers no file locks
// (a change of the catalog found none: settings.locksRefused says why); the
// catalog's changes are then checked instead (shared_file.h).
void tellNoLocksOnce(Settings& settings);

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
  int entries = 0;           // Full: the entries the catalog holds
  std::string locksRefused{};  // why the change found no lock; "" when it had one
};
Addition addCatalogLine(const Settings& settings, const std::string& name, const std::string& description);

// Removes the nth (1-based) entry line whose bytes are `line` (the last such
// when there are fewer now). Found false: the line is no longer there and
// nothing changed. otherName: another entry still naming the same file
// (through a link or another spelling), which must then stay.
struct Removal {
  bool found = false;
  std::string otherName;
  std::string locksRefused{};  // why the change found no lock; "" when it had one
};
Removal removeCatalogLine(const Settings& settings, const std::string& line, int nth);

// Whether the catalog file as it stands now (not as the menu's pass read it)
// has an entry for the name; true when it cannot be read, which no save
// could change.
bool catalogHasEntry(const Settings& settings, const std::string& name);

// Where a menu of n items built from the catalog goes: centred on the rows,
// and across `centreWidth` columns (75 for the catalog menu, 80 for the
// delete menu) by `longestItem`, the longest item built from an entry.
MenuPlacement placeCatalogMenu(int n, int centreWidth, int longestItem);

// How a file read in `read` is written back: as it was, except that a file
// of plain ASCII takes the encoding chosen for new files (UTF-8 unless
// --cp437 or WORDSETS_ENCODING=cp437 chose code page 437: `plain`).
FileEncoding keptEncoding(FileEncoding read, Encoding plain);

}  // namespace wordsets
