// Start-up state, the catalog as the current pass read it, the add flow's
// answers, and how the catalog loop ends.
#pragma once

#include <string>
#include <vector>

#include "files/text_files.h"
#include "text/text.h"

namespace wordsets {

struct AppState {
  std::string catalogMode;                  // "TYPE" or "SPELL": names the catalog file
  Encoding plainEncoding = Encoding::Utf8;  // new and plain-ASCII files (--cp437 / WORDSETS_ENCODING=cp437)
  ReadAs readAs = ReadAs::Guess;            // files without a byte-order mark (--read-as / WORDSETS_READ_AS)
  std::string locksRefused;                 // why a change of the catalog found no lock ("": it had one)
  bool toldNoLocks = false;                 // the user was told so (once a run)
};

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
};

struct CatalogState {
  std::vector<CatalogEntry> entries;  // file order, at most kMaxCatalogEntries
  int longestEntry = 1;               // longest menu item built from an entry, at least 1
  FileEncoding encoding;              // the catalog file's, kept when it is written back

  int count() const { return static_cast<int>(entries.size()); }
  // Entry k as the menu numbers it, from 1.
  const CatalogEntry& entry(int k) const { return entries[static_cast<size_t>(k - 1)]; }
};

extern AppState app;
extern CatalogState catalog;

// How the catalog loop ends: the program ends with an exit status, or starts
// afresh from start-up (the restart recovery, after a failure that followed a
// merge; the text is kept first).
struct LoopEnd {
  enum Kind { Exit, Restart } kind;
  int status = 0;  // the exit status (Exit)
};

}  // namespace wordsets
