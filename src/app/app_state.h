// Start-up state, the catalog as the current pass read it, the add flow's
// answers, and how the catalog loop ends.
#pragma once

#include <array>
#include <string>

#include "files/text_files.h"
#include "text/text.h"

namespace wordsets {

struct AppState {
  std::string catalogMode;                  // "TYPE" or "SPELL": names the catalog file
  Encoding plainEncoding = Encoding::Utf8;  // new and plain-ASCII files (--cp437 / WORDSETS_ENCODING=cp437)
  ReadAs readAs = ReadAs::Guess;            // files without a byte-order mark (--read-as / WORDSETS_READ_AS)
};

// The menu holds 100 items; three are fixed, so a catalog has at most 97 entries.
constexpr int kMaxCatalogEntries = 97;

struct CatalogState {
  std::array<std::string, kMaxCatalogEntries + 1> catalogNames;         // 1-based, file order, UTF-8
  std::array<std::string, kMaxCatalogEntries + 1> catalogDescriptions;  // likewise
  std::array<std::string, kMaxCatalogEntries + 1> catalogLines;  // likewise, each line's bytes as the file holds them
  int catalogCount = 0;                                                 // entries read
  int longestEntry = 1;  // longest menu item built from an entry, at least 1
  FileEncoding encoding;  // the catalog file's, kept when it is written back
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
