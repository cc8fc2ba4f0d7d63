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
#include "dialogs/box.h"
#include "dialogs/dialog_state.h"
#include "dialogs/menu_picker.h"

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

void showCatalogMenu() {
  catalog.longestEntry = 1;
  for (int k = 1; k <= catalog.catalogCount; ++k) {
    menu.MenuItems[k] = catalog.catalogNames[k] + " " + catalog.catalogDescriptions[k];
    catalog.longestEntry = std::max(catalog.longestEntry, static_cast<int>(textLength(menu.MenuItems[k])));
  }
  const int n = catalog.catalogCount + 3;
  menu.MenuItems[n - 2] = "ADD NEW " + app.CatalogMode + " FILE";
  menu.MenuItems[n - 1] = "Delete a " + app.CatalogMode + " file";
  menu.MenuItems[n] = "End This Procedure";
  placeCatalogMenu(n, 75);
  dialog.MenuTitle = "Choose file to EDIT OR ADD";
  dialog.MenuFooter = "Highlight option, Press Enter";
  MenuPicker();
  if (dialog.DialogStatus == Status::Cancelled) dialog.DialogChoice = n;
  clearBoxArea();
}

}  // namespace

void catalogPass() {
  useColours(1);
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
  showCatalogMenu();
  const int choice = dialog.DialogChoice;
  if (choice == catalog.catalogCount + 1) {
    addFlow();
  } else if (choice == catalog.catalogCount + 2) {
    deleteFlow();
  } else if (choice == catalog.catalogCount + 3) {
    clearScreen();
    throw ProgramEnd{0};
  } else {
    editFlow(catalog.catalogNames[choice]);
  }
}

void catalogLoop() {
  for (;;) {
    try {
      catalogPass();
    } catch (const Failure& failure) {
      handleUnrecoveredFailure(failure);
    }
  }
}

}  // namespace wordsets
