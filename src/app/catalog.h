// The catalog file (<MODE>.idx: one "name, description" line per word file):
// its lines, its rewriting, the names it may give, the menus' items and placement.
#pragma once

#include <string>
#include <vector>

#include "dialogs/menu_picker.h"
#include "text/text.h"

namespace wordsets {

struct CatalogLine {
  enum Kind { Entry, Skip, FormatError } kind;
  std::string name;
  std::string description;
};

// One line of the catalog: name before the first comma, description after
// it, both without trailing blanks; the description also without leading
// blanks, so that a rewrite (which writes ", ") keeps the line stable.
CatalogLine parseCatalogLine(const std::string& line);

// The catalog file's name for the current mode.
std::string catalogFileName();

// Whether a name may be used as a word file of this set: a plain file in the
// catalog's directory (no path, not "." or "..", no control codes, no comma,
// not empty) that is neither a catalog file (SPELL.idx, TYPE.idx in any case)
// nor a kept text (*.save) nor a claim (*.claim, claims.h). Catalog lines
// that fail it are never opened.
bool isSetFileName(const std::string& name);

// Writes the catalog entries back, one "name, description" line each,
// skipping entry `except` (0 = none) and adding `extraName, extraDescription`
// when extraName is not empty. Atomic.
void writeCatalog(int except, const std::string& extraName, const std::string& extraDescription);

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
