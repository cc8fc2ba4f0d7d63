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
  TextFileReader file(catalogFileName());
  setLocation(loc::kCatalogRead);
  catalog.encoding = keptEncoding(file.encoding());
  catalog.catalogCount = 0;
  while (!file.atEnd()) {
    CatalogLine line = parseCatalogLine(toUtf8(file.readLine()));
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
  menu.MenuItems[n - 2] = "ADD NEW " + app.catalogMode + " FILE";
  menu.MenuItems[n - 1] = "Delete a " + app.catalogMode + " file";
  menu.MenuItems[n] = "End This Procedure";
  placeCatalogMenu(n, 75);
  dialog.MenuTitle = "Choose file to EDIT OR ADD";
  dialog.MenuFooter = "Highlight option, Press Enter";
  MenuPicker();
  if (dialog.DialogStatus == Status::Cancelled) dialog.DialogChoice = n;
  clearBoxArea();
}

}  // namespace

std::optional<int> catalogPass() {
  useColours(1);
  clearScreen();
  bool wellFormed = false;
  std::string detail;
  try {
    wellFormed = readCatalog(detail);
  } catch (const Failure&) {
    return catalogErrorScreen(app.catalogMode + ".IDX FILE NOT FOUND");
  }
  if (!wellFormed) return catalogErrorScreen("ERROR IN " + app.catalogMode + ".IDX FILE", detail);
  setLocation(loc::kCatalogMenu);
  showCatalogMenu();
  const int choice = dialog.DialogChoice;
  if (choice == catalog.catalogCount + 1) {
    addFlow();
  } else if (choice == catalog.catalogCount + 2) {
    deleteFlow();
  } else if (choice == catalog.catalogCount + 3) {
    clearScreen();
    return 0;
  } else {
    editFlow(catalog.catalogNames[choice]);
  }
  return std::nullopt;
}

LoopEnd catalogLoop() {
  for (;;) {
    try {
      if (const std::optional<int> status = catalogPass()) return {LoopEnd::Exit, *status};
    } catch (const Failure& failure) {
      return handleUnrecoveredFailure(failure);
    }
  }
}

}  // namespace wordsets
