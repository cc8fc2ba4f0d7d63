#include "app/catalog_loop.h"

#include <sys/stat.h>

#include <algorithm>

#include "app/app_state.h"
#include "app/catalog.h"
#include "app/flows.h"
#include "app/journal.h"
#include "app/leftovers.h"
#include "app/locations.h"
#include "app/recovery.h"
#include "console/console.h"
#include "text/numbers.h"
#include "files/text_files.h"
#include "dialogs/menu_picker.h"
#include "dialogs/palette.h"

namespace wordsets {

namespace {

const char* const kPressEnterPrompt = "Press Enter: ";  // before the wait on the error screens

// The catalog's error screens: the text at the top of the plain screen, a
// prompt, a line typed by the user, and the program ends: its exit status.
int catalogErrorScreen(const std::string& text, const std::string& detail = {}) {
  printLine(text);
  if (!detail.empty()) printLine(detail);
  print(kPressEnterPrompt);
  inputLine();
  return 0;
}

// Reads the catalog into its state; false, with the line and the reason,
// when a line has no comma or the entries pass kMaxCatalogEntries.
bool readCatalog(std::string& detail) {
  setLocation(loc::kCatalogOpen);
  CatalogFile file;
  {
    const CatalogLock lock(LockMode::Shared);
    file = readCatalogFile();
  }
  setLocation(loc::kCatalogRead);
  catalog.encoding = keptEncoding(file.encoding);
  catalog.entries.clear();
  for (size_t i = 0; i < file.lines.size(); ++i) {
    const CatalogFile::Line& line = file.lines[i];
    const std::string lineNumber = "Line" + numberText(static_cast<long long>(i + 1));
    if (line.parsed.kind == CatalogLine::FormatError) {
      detail = lineNumber + " has no comma between a name and its description.";
      return false;
    }
    if (line.parsed.kind == CatalogLine::Skip) continue;
    if (catalog.count() == kMaxCatalogEntries) {
      detail = lineNumber + " holds entry" + numberText(kMaxCatalogEntries + 1) + "; a catalog holds at most" +
               numberText(kMaxCatalogEntries) + " entries.";
      return false;
    }
    catalog.entries.push_back({line.parsed.name, line.parsed.description,
                               file.bytes.substr(line.span.begin, line.span.end - line.span.begin)});
  }
  return true;
}

// Why the catalog could not be read, for the second line of its error
// screen: what stands under its name when that is no file (a directory, a
// FIFO, a device), else the failure's reason; nothing for a missing catalog,
// whose first line says it all.
std::string whyUnreadable(const Failure& failure) {
  struct stat st {};
  if (::stat(catalogFileName().c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    const char* kind = S_ISDIR(st.st_mode)    ? "a directory"
                       : S_ISFIFO(st.st_mode) ? "a FIFO (named pipe)"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                                              : "a device";
    return catalogFileName() + " is " + kind + ", not a file.";
  }
  if (failure.code == kFileNotFound) return {};
  return catalogFileName() + ": " + plainText(failure);
}

// The number of the item chosen; Esc chooses the last, "End This Procedure".
int showCatalogMenu(int menuRow) {
  std::vector<std::string> items = catalogMenuItems();
  catalog.longestEntry = 1;
  for (const std::string& item : items)
    catalog.longestEntry = std::max(catalog.longestEntry, static_cast<int>(textLength(item)));
  items.push_back("ADD NEW " + app.catalogMode + " FILE");
  items.push_back("Delete a " + app.catalogMode + " file");
  items.push_back("End This Procedure");
  const int n = static_cast<int>(items.size());
  const MenuAnswer answer = pickFromMenu({.items = items,
                                          .title = "Choose file to EDIT OR ADD",
                                          .footer = "Highlight option, Press Enter",
                                          .placement = placeCatalogMenu(n, 75),
                                          .highlightedRow = menuRow,
                                          .clearAfter = true});
  return answer.exit == MenuExit::Esc ? n : answer.choice;
}

// Text left by sessions that ended, for files the catalog does not list:
// those are never opened from the menu, so it is kept now, and an add that
// never got its line is offered. True when the catalog changed.
bool settleJournalsOfUnlisted() {
  std::vector<std::string> listed;
  for (const CatalogEntry& entry : catalog.entries) listed.push_back(diskName(entry.name));
  const bool changed = offerAddsCutShort(keepUnlistedJournals(listed));
  clearScreen();
  return changed;
}

}  // namespace

PassEnd catalogPass(Editor& editor, int menuRow, bool startOfRun) {
  useColours(Palette::Plain);
  clearScreen();
  bool wellFormed = false;
  std::string detail;
  offerInterruptedCatalogSave();
  try {
    wellFormed = readCatalog(detail);
  } catch (const Failure& failure) {
    clearScreen();  // a message shown while another copy held the catalog goes
    if (failure.code == kBadFileMode)  // not UTF-8, as --read-as utf8 wants: the reason names the line
      return {catalogErrorScreen("ERROR IN " + app.catalogMode + ".IDX FILE", plainText(failure))};
    return {catalogErrorScreen(app.catalogMode + ".IDX FILE NOT FOUND", whyUnreadable(failure))};
  }
  clearScreen();
  if (!wellFormed) return {catalogErrorScreen("ERROR IN " + app.catalogMode + ".IDX FILE", detail)};
  if (startOfRun && settleJournalsOfUnlisted()) return {std::nullopt, menuRow};  // the next pass reads it anew
  tellNoLocksOnce();
  setLocation(loc::kCatalogMenu);
  const int choice = showCatalogMenu(menuRow);
  if (choice == catalog.count() + 1) {
    addFlow(editor);
  } else if (choice == catalog.count() + 2) {
    return {std::nullopt, deleteFlow(choice)};
  } else if (choice == catalog.count() + 3) {
    clearScreen();
    return {0};
  } else {
    editFlow(editor, catalog.entry(choice).name);
  }
  return {std::nullopt, choice};
}

LoopEnd catalogLoop(Editor& editor) {
  int menuRow = 0;  // the last choice: all that a pass hands the next, besides the files
  for (bool first = true;; first = false) {
    try {
      const PassEnd pass = catalogPass(editor, menuRow, first);
      if (pass.exitStatus) return {LoopEnd::Exit, *pass.exitStatus};
      menuRow = pass.menuRow;
    } catch (const Failure& failure) {
      return handleUnrecoveredFailure(editor, failure);
    }
  }
}

}  // namespace wordsets
