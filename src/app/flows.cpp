#include "app/flows.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <utility>

#include "app/app_state.h"
#include "app/catalog.h"
#include "app/claims.h"
#include "app/locations.h"
#include "app/word_file.h"
#include "console/console.h"
#include "text/failure.h"
#include "text/numbers.h"
#include "files/text_files.h"
#include "dialogs/input_box.h"
#include "dialogs/menu_picker.h"
#include "dialogs/message_box.h"
#include "editor/editor_state.h"

namespace wordsets {

namespace {

void message(const std::string& line1, const std::string& line2 = {}) { showMessage({line1, line2}); }

bool confirm(const std::string& line1, const std::string& line2) { return askYesNo({line1, line2}) == YesNo::Yes; }

// ---- editing ----

void saveEditedFile() {
  setLocation(loc::kEditSave);
  saveWordFile(diskName(editor.fileName), SaveForm::KeepBlanks);
}

// ---- adding ----

bool inCatalog(const std::string& name) {
  for (int k = 1; k <= catalog.catalogCount; ++k)
    if (catalog.catalogNames[k] == name) return true;
  return false;
}

// The word file first; the catalog line is added only when it was written.
void saveNewFile(const std::string& description) {
  setLocation(loc::kAddWriteWordFile);
  saveWordFile(diskName(editor.fileName), SaveForm::TrimBlanks);
  setLocation(loc::kAddWriteCatalog);
  writeCatalog(0, editor.fileName, description);
}

// Checks the typed name; false (after saying why) when the flow must stop.
bool acceptNewName(const std::string& name) {
  std::string bytes;
  if (!isSetFileName(name) || !encode(fromUtf8(name), catalog.encoding.encoding, bytes)) {
    message("Not a valid file name:", name);
    return false;
  }
  if (inCatalog(name)) {
    message(name + " is already in the catalog;", "choose it in the menu to edit it");
    return false;
  }
  struct stat existing {};
  if (::lstat(diskName(name).c_str(), &existing) == 0) {
    clearScreen();
    return confirm("A file named " + name + " exists.", "Replace it with the new text?");
  }
  return true;
}

}  // namespace

void editFlow(const std::string& name) {
  if (!isSetFileName(name)) {
    message("Not a file of this set: " + name, "Nothing was opened or changed.");
    return;
  }
  if (!confirm("Edit file the file named", name)) return;
  // Held from before loading until the flow ends, whichever way it ends.
  const std::optional<Claim> claim = claimWordFile(diskName(name), name);
  if (!claim) return;
  LoadedFile file;
  try {
    file = loadWordFile(diskName(name));
  } catch (const Failure& failure) {
    message("ERROR READING FILE " + name, plainText(failure));
    return;
  }
  const LoadReport& report = file.report;
  if (report.firstWideLine > 0) {
    message("Line" + numberText(report.firstWideLine) + " holds a character wider than a cell;",
            "the file was not opened and nothing was changed.");
    return;
  }
  openText({name, file.encoding, std::move(file.lines)});  // a hang-up from here keeps what was loaded
  const UnsavedText held;
  if (!report.whole()) {
    if (!askAboutLosses(report)) return;
  }
  editAndSave(" to Disk", saveEditedFile);
}

void addFlow() {
  setLocation(loc::kAddAsk);
  clearScreen();
  const std::optional<std::string> name =
      askLine({.line1 = "Enter a filename for new file", .line2 = "Must be a valid DOS filename", .fieldLength = 20});
  const std::string newName = trimRight(name.value_or(""));  // after Esc empty, which the checks refuse
  if (!acceptNewName(newName)) return;
  if (catalog.catalogCount >= kMaxCatalogEntries) {
    message("The catalog is full: it holds " + std::to_string(kMaxCatalogEntries) + " entries.");
    return;
  }
  clearScreen();
  const std::optional<std::string> description =
      askLine({.line1 = "Enter brief description of the", .line2 = "words in the file " + newName, .fieldLength = 40});
  const std::string newDescription = trimRight(description.value_or(""));
  clearScreen();
  if (!confirm("FILE=" + newName, "DESCRIPTION = " + newDescription + " OK?")) return;
  openText({newName, {app.plainEncoding, false, true}, {}});
  editAndSave("to Disk ", [&newDescription] { saveNewFile(newDescription); });
}

namespace {

// Asks, then takes entry k out of the catalog and its word file off the disk.
void deleteEntry(int k) {
  const std::string name = catalog.catalogNames[k];
  if (!confirm("Delete " + app.catalogMode + " File named", name)) {
    message("File NOT deleted");
    return;
  }
  // The catalog goes first: a word file is deleted only when no catalog line
  // names it any more, so that a failure never leaves a line without its file.
  try {
    setLocation(loc::kDeleteWriteCatalog);
    writeCatalog(k, {}, {});
  } catch (const Failure& failure) {
    message("Could not rewrite " + catalogFileName() + ":", plainText(failure));
    return;
  }
  if (!isSetFileName(name)) {
    message("Removed " + name + " from the catalog.", "No file was touched: it is not a file of this set.");
    return;
  }
  std::string note;
  try {
    setLocation(loc::kDeleteFile);
    deleteFile(diskName(name));
  } catch (const Failure& failure) {
    if (failure.code != kFileNotFound) {
      message("Removed from the catalog, but " + name + " stays:", plainText(failure));
      return;
    }
    note = "(its word file was already missing)";
  }
  message("Deleted " + app.catalogMode + " File named " + name, note);
}

}  // namespace

int deleteFlow(int menuRow) {
  const MenuAnswer answer = pickFromMenu({.items = catalogMenuItems(),
                                          .title = "Choose file to Delete or Esc to Cancel",
                                          .footer = "Highlight option, Press Enter",
                                          .placement = placeCatalogMenu(catalog.catalogCount, 80),
                                          .highlightedRow = menuRow});
  if (answer.exit != MenuExit::Esc) deleteEntry(answer.choice);
  return answer.choice;
}

}  // namespace wordsets
