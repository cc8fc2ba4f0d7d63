#include "app/catalog_loop.h"

#include <sys/stat.h>

#include <algorithm>

#include "app/catalog.h"
#include "app/flows.h"
#include "app/locations.h"
#include "app/recovery.h"
#include "app/word_file.h"
#include "console/console.h"
#include "dialogs/menu_picker.h"
#include "dialogs/palette.h"
#include "files/text_files.h"
#include "safety/journal.h"
#include "safety/leftovers.h"
#include "text/numbers.h"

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

// The catalog as the pass shows it. One that is UTF-8 but for a few bytes
// is asked about as a word file is, once a run (never under the lock): yes
// reads them as Latin-1, and an add then writes UTF-8; no reads it as code
// page 437 as it always was. A catalog guessed to be code page 437 is named
// once a run, with the option that reads it otherwise.
CatalogRead readCatalogAsked(Settings& settings) {
  CatalogRead read = readCatalog(settings);
  if (read.stray.line > 0 && !settings.catalogReadAs) {
    const bool latin1 = askAboutStrayBytes(read.stray, settings.catalogFileName());
    clearScreen();
    settings.catalogReadAs = latin1 ? ReadAs::Utf8OrLatin1 : settings.readAs;
    if (latin1) read = readCatalog(settings);
  }
  if (read.guessedCp437) tellReadAs(settings, settings.catalogFileName());
  return read;
}

// Why the catalog could not be read, for the second line of its error
// screen: what stands under its name when that is no file (a directory, a
// FIFO, a device), else the failure's reason; nothing for a missing catalog,
// whose first line says it all.
std::string whyUnreadable(const std::string& catalogFile, const Failure& failure) {
  struct stat st {};
  if (::stat(catalogFile.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    const char* kind = S_ISDIR(st.st_mode)    ? "a directory"
                       : S_ISFIFO(st.st_mode) ? "a FIFO (named pipe)"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                                              : "a device";
    return catalogFile + " is " + kind + ", not a file.";
  }
  if (failure.code == kFileNotFound) return {};
  return catalogFile + ": " + plainText(failure);
}

// The number of the item chosen; Esc chooses the last, "End This Procedure".
int showCatalogMenu(const Settings& settings, const Catalog& catalog, int menuRow) {
  std::vector<std::string> items = catalog.menuItems();
  items.push_back("ADD NEW " + settings.catalogMode + " FILE");
  items.push_back("Delete a " + settings.catalogMode + " file");
  items.push_back("End This Procedure");
  const int n = static_cast<int>(items.size());
  const MenuAnswer answer = pickFromMenu({.items = items,
                                          .title = "Choose file to EDIT OR ADD",
                                          .footer = "Highlight option, Press Enter",
                                          .placement = placeCatalogMenu(n, 75, catalog.longestItem()),
                                          .highlightedRow = menuRow,
                                          .clearAfter = true});
  return answer.exit == MenuExit::Esc ? n : answer.choice;
}

// Text left by sessions that ended, for files the catalog does not list:
// those are never opened from the menu, so it is kept now, and an add that
// never got its line is offered. True when the catalog changed.
bool settleJournalsOfUnlisted(Settings& settings, const Catalog& catalog) {
  std::vector<std::string> listed;
  for (const CatalogEntry& entry : catalog.entries) listed.push_back(entry.disk);
  const auto linesOf = [&settings](const std::string& disk) {
    try {
      return loadWordFile(disk, settings.readAs, settings.plainEncoding).lines;
    } catch (const Failure&) {
      return std::vector<Text>{};
    }
  };
  // One listing of the set's places for both: what the journals' keeping
  // changes there (journals only) is nothing the claims' sweep looks at.
  const std::vector<Place> places = listSetPlaces();
  const bool changed = offerAddsCutShort(settings, catalog, keepUnlistedJournals(places, listed, linesOf));
  removeEndedClaimsOfUnlisted(places, listed);
  clearScreen();
  return changed;
}

// What interrupted saves of the catalog left, settled before it is read.
void settleCatalogLeftovers(Settings& settings) {
  offerInterruptedCatalogSave(settings.catalogFileName(), [&settings](const std::function<void()>& work) {
    const CatalogLock lock(settings, LockMode::Exclusive);
    work();
  }, settings.said);
}

}  // namespace

PassEnd catalogPass(Editor& editor, Settings& settings, int menuRow, PassKind kind) {
  useColours(Palette::Plain);
  clearScreen();
  settleCatalogLeftovers(settings);
  const std::string mode = settings.catalogMode;
  CatalogRead read;
  try {
    read = readCatalogAsked(settings);
  } catch (const Failure& failure) {
    clearScreen();  // a message shown while another copy held the catalog goes
    if (failure.code == kBadFileMode)  // not UTF-8, as --read-as utf8 wants: the reason names the line
      return {catalogErrorScreen("ERROR IN " + mode + ".IDX FILE", plainText(failure))};
    return {catalogErrorScreen(mode + ".IDX FILE NOT FOUND", whyUnreadable(settings.catalogFileName(), failure))};
  }
  clearScreen();
  if (!read.error.empty()) return {catalogErrorScreen("ERROR IN " + mode + ".IDX FILE", read.error)};
  const Catalog& catalog = read.catalog;
  if (kind == PassKind::StartOfRun && settleJournalsOfUnlisted(settings, catalog))
    return {std::nullopt, menuRow};  // the next pass reads it anew
  tellNoLocksOnce(settings);
  const FailureStep step(loc::kCatalogMenu);
  const int choice = showCatalogMenu(settings, catalog, menuRow);
  if (choice == catalog.count() + 1) {
    addFlow(editor, settings, catalog);
  } else if (choice == catalog.count() + 2) {
    return {std::nullopt, deleteFlow(settings, catalog, choice)};
  } else if (choice == catalog.count() + 3) {
    clearScreen();
    return {0};
  } else {
    editFlow(editor, settings, catalog, catalog.entry(choice).name);
  }
  return {std::nullopt, choice};
}

LoopEnd catalogLoop(Editor& editor, const Settings& startSettings) {
  Settings settings = startSettings;  // the run's own: what it learns from the user goes in
  int menuRow = 0;  // the last choice: all that a pass hands the next, besides the files
  for (PassKind kind = PassKind::StartOfRun;; kind = PassKind::Later) {
    try {
      const PassEnd pass = catalogPass(editor, settings, menuRow, kind);
      if (pass.exitStatus) return {LoopEnd::Exit, *pass.exitStatus};
      menuRow = pass.menuRow;
    } catch (const RestartAfterMerge& restart) {
      return restartAfterMerge(editor, restart.failure);
    } catch (const Failure& failure) {
      return endWithFailure(failure);
    }
  }
}

}  // namespace wordsets
