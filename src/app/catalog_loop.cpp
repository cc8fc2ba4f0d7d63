#include "app/catalog_loop.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/catalog.h"
#include "app/flows.h"
#include "app/locations.h"
#include "app/recovery.h"
#include "console/console.h"
#include "text/numbers.h"
#include "files/text_files.h"
#include "dialogs/menu_picker.h"
#include "dialogs/palette.h"
#include "editor/editor_state.h"

namespace wordsets {

namespace {

// The catalog's error screens: the text at the top of the plain screen, a
// prompt, a line typed by the user, and the program ends.
[[noreturn]] void catalogErrorScreen(const std::string& text, const std::string& detail = {}) {
  printLine(text);
  if (!detail.empty()) printLine(detail);
  print(app.PressEnterPrompt);
  inputLine();
  throw ProgramEnd{0};
}

// Reads the catalog into the tables; false with a reason on a format error.
bool readCatalog(std::string& detail) {
  setLocation(loc::kCatalogOpen);
  closeAllFiles();
  openForInput(1, catalogFileName());
  setLocation(loc::kCatalogRead);
  catalog.encoding = keptEncoding(inputEncoding(1));
  catalog.catalogCount = 0;
  while (!atEndOfFile(1)) {
    CatalogLine line = parseCatalogLine(toUtf8(readLine(1)));
    if (line.kind == CatalogLine::FormatError) return false;
    if (line.kind == CatalogLine::Skip) continue;
    if (catalog.catalogCount == kMaxCatalogEntries) {
      detail = "The file has more than " + std::to_string(kMaxCatalogEntries) + " entries.";
      return false;
    }
    ++catalog.catalogCount;
    catalog.catalogNames[catalog.catalogCount] = line.name;
    catalog.catalogDescriptions[catalog.catalogCount] = line.description;
  }
  return true;
}

// The number of the item chosen; Esc chooses the last, "End This Procedure".
int showCatalogMenu(int menuRow) {
  std::vector<std::string> items = catalogMenuItems();
  catalog.longestEntry = 1;
  for (const std::string& item : items)
    catalog.longestEntry = std::max(catalog.longestEntry, static_cast<int>(textLength(item)));
  items.push_back("ADD NEW " + app.CatalogMode + " FILE");
  items.push_back("Delete a " + app.CatalogMode + " file");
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

}  // namespace

int catalogPass(int menuRow) {
  useColours(Palette::Plain);
  clearScreen();
  bool wellFormed = false;
  std::string detail;
  try {
    wellFormed = readCatalog(detail);
  } catch (const Failure&) {
    discardAllFiles();
    catalogErrorScreen(app.CatalogMode + ".IDX FILE NOT FOUND");
  }
  if (!wellFormed) catalogErrorScreen("ERROR IN " + app.CatalogMode + ".IDX FILE", detail);
  setLocation(loc::kCatalogMenu);
  const int choice = showCatalogMenu(menuRow);
  if (choice == catalog.catalogCount + 1) {
    addFlow();
  } else if (choice == catalog.catalogCount + 2) {
    return deleteFlow(choice);
  } else if (choice == catalog.catalogCount + 3) {
    clearScreen();
    throw ProgramEnd{0};
  } else {
    editor.fileName = catalog.catalogNames[choice];
    editFlow();
  }
  return choice;
}

void catalogLoop() {
  int menuRow = 0;  // the last choice: all that a pass hands the next, besides the files
  for (;;) {
    try {
      menuRow = catalogPass(menuRow);
    } catch (const Failure& failure) {
      handleUnrecoveredFailure(failure);
    }
  }
}

}  // namespace wordsets
