#include "app/catalog_loop.h"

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

// Reads the catalog into the tables; false with a reason on a format error.
bool readCatalog(std::string& detail) {
  setLocation(loc::kCatalogOpen);
  CatalogFile file;
  {
    const CatalogLock lock(LockMode::Shared);
    file = readCatalogFile();
  }
  setLocation(loc::kCatalogRead);
  catalog.encoding = keptEncoding(file.encoding);
  catalog.catalogCount = 0;
  for (const CatalogFile::Line& line : file.lines) {
    if (line.parsed.kind == CatalogLine::FormatError) return false;
    if (line.parsed.kind == CatalogLine::Skip) continue;
    if (catalog.catalogCount == kMaxCatalogEntries) {
      detail = "The file has more than " + std::to_string(kMaxCatalogEntries) + " entries.";
      return false;
    }
    const int k = ++catalog.catalogCount;
    catalog.catalogNames[k] = line.parsed.name;
    catalog.catalogDescriptions[k] = line.parsed.description;
    catalog.catalogLines[k] = file.bytes.substr(line.span.begin, line.span.end - line.span.begin);
  }
  return true;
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
// those are never opened from the menu, so it is kept now.
void keepJournalsOfUnlisted() {
  std::vector<std::string> listed;
  for (int k = 1; k <= catalog.catalogCount; ++k) listed.push_back(diskName(catalog.catalogNames[k]));
  keepUnlistedJournals(listed);
  clearScreen();
}

}  // namespace

PassEnd catalogPass(int menuRow, bool startOfRun) {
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
    return {catalogErrorScreen(app.catalogMode + ".IDX FILE NOT FOUND")};
  }
  clearScreen();
  if (!wellFormed) return {catalogErrorScreen("ERROR IN " + app.catalogMode + ".IDX FILE", detail)};
  if (startOfRun) keepJournalsOfUnlisted();
  setLocation(loc::kCatalogMenu);
  const int choice = showCatalogMenu(menuRow);
  if (choice == catalog.catalogCount + 1) {
    addFlow();
  } else if (choice == catalog.catalogCount + 2) {
    return {std::nullopt, deleteFlow(choice)};
  } else if (choice == catalog.catalogCount + 3) {
    clearScreen();
    return {0};
  } else {
    editFlow(catalog.catalogNames[choice]);
  }
  return {std::nullopt, choice};
}

LoopEnd catalogLoop() {
  int menuRow = 0;  // the last choice: all that a pass hands the next, besides the files
  for (bool first = true;; first = false) {
    try {
      const PassEnd pass = catalogPass(menuRow, first);
      if (pass.exitStatus) return {LoopEnd::Exit, *pass.exitStatus};
      menuRow = pass.menuRow;
    } catch (const Failure& failure) {
      return handleUnrecoveredFailure(failure);
    }
  }
}

}  // namespace wordsets
