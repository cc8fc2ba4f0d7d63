#include "app/flows.h"

#include <sys/stat.h>

#include <string>

#include "app/app_state.h"
#include "app/catalog.h"
#include "app/locations.h"
#include "app/word_file.h"
#include "console/console.h"
#include "console/failure.h"
#include "console/numbers.h"
#include "console/text_files.h"
#include "dialogs/box.h"
#include "dialogs/dialog_state.h"
#include "dialogs/input_box.h"
#include "dialogs/menu_picker.h"
#include "dialogs/message_box.h"
#include "editor/editor_state.h"

namespace wordsets {

namespace {

void message(const std::string& line1, const std::string& line2 = {}) {
  dialog.DialogLine1 = line1;
  dialog.DialogLine2 = line2;
  MessageBox();
}

bool confirm(const std::string& line1, const std::string& line2) {
  dialog.DialogLine1 = line1;
  dialog.DialogLine2 = line2;
  ConfirmBox();
  return dialog.ConfirmYes == 1;
}

// ---- editing ----

void saveEditedFile() {
  setLocation(loc::kEditSave);
  saveWordFile(editor.fileName, SaveForm::KeepBlanks);
}

// ---- adding ----

std::string newDescription;

// A name is a plain file in the catalog's directory, never a path, and it
// must fit in a catalog line.
bool validFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ',' || u < 32 || u == 127) return false;
  }
  return true;
}

bool inCatalog(const std::string& name) {
  for (int k = 1; k <= catalog.catalogCount; ++k)
    if (catalog.catalogNames[static_cast<size_t>(k)] == name) return true;
  return false;
}

// The word file first; the catalog line is added only when it was written.
void saveNewFile() {
  setLocation(loc::kAddWriteWordFile);
  saveWordFile(editor.fileName, SaveForm::TrimBlanks);
  setLocation(loc::kAddWriteCatalog);
  writeCatalog(0, editor.fileName, newDescription);
}

// Checks the typed name; false (after saying why) when the flow must stop.
bool acceptNewName(const std::string& name) {
  if (!validFileName(name)) {
    message("Not a valid file name:", name);
    return false;
  }
  if (inCatalog(name)) {
    message(name + " is already in the catalog;", "choose it in the menu to edit it");
    return false;
  }
  struct stat existing {};
  if (::stat(name.c_str(), &existing) == 0) {
    clearScreen();
    return confirm("A file named " + name + " exists.", "Replace it with the new text?");
  }
  return true;
}

}  // namespace

void editFlow() {
  failureRecovery = Recovery::Load;
  if (!confirm("Edit file the file named", editor.fileName)) return;
  int beyond = 0;
  try {
    beyond = loadWordFile(editor.fileName);
  } catch (const Failure&) {
    discardAllFiles();
    message("ERROR READING FILE " + editor.fileName);
    return;
  }
  if (beyond > 0 && !confirm("Only the first 1000 lines can be edited; saving",
                             "would drop the other " + std::to_string(beyond) + ". Edit anyway?"))
    return;
  editAndSave(" to Disk", saveEditedFile);
}

void addFlow() {
  setLocation(loc::kAddAsk);
  clearScreen();
  dialog.DialogLine1 = "Enter a filename for new file";
  dialog.DialogLine2 = "Must be a valid DOS filename";
  dialog.InputLength = 20;
  InputBox();
  const std::string newName = trimRight(dialog.DialogAnswer);
  if (!acceptNewName(newName)) return;
  if (catalog.catalogCount >= kMaxCatalogEntries) {
    message("The catalog is full: it holds " + std::to_string(kMaxCatalogEntries) + " entries.");
    return;
  }
  clearScreen();
  dialog.DialogLine1 = "Enter brief description of the";
  dialog.DialogLine2 = "words in the file " + newName;
  dialog.InputLength = 40;
  InputBox();
  newDescription = trimRight(dialog.DialogAnswer);
  clearScreen();
  if (!confirm("FILE=" + newName, "DESCRIPTION = " + newDescription + " OK?")) return;
  editor.fileName = newName;
  editor.lineCount = 0;
  editor.lineCapacity = kMaxLines;
  for (auto& line : editor.LineBuffer) line.clear();
  editAndSave("to Disk ", saveNewFile);
}

void deleteFlow() {
  placeCatalogMenu(catalog.catalogCount, 80);
  dialog.MenuTitle = "Choose file to Delete or Esc to Cancel";
  dialog.MenuFooter = "Highlight option, Press Enter";
  MenuPicker();
  if (dialog.DialogStatus == kStatusCancelled) return;
  const int k = dialog.DialogChoice;
  const std::string name = catalog.catalogNames[static_cast<size_t>(k)];
  if (!confirm("Delete " + app.CatalogMode + " File named", name)) {
    message("File NOT deleted");
    return;
  }
  std::string note;
  try {
    setLocation(loc::kDeleteFile);
    closeAllFiles();
    deleteFile(name);
  } catch (const Failure& failure) {
    if (failure.code != kFileNotFound) {
      message("Could not delete " + name + ":", errorText(failure.code));
      return;
    }
    note = "(its word file was already missing)";
  }
  try {
    setLocation(loc::kDeleteWriteCatalog);
    writeCatalog(k, {}, {});
  } catch (const Failure& failure) {
    discardAllFiles();
    message("Could not rewrite " + catalogFileName() + ":", errorText(failure.code));
    return;
  }
  message("Deleted " + app.CatalogMode + " File named " + name, note);
}

}  // namespace wordsets
