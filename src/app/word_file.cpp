#include "app/word_file.h"

#include "app/locations.h"
#include "app/recovery.h"
#include "console/console.h"
#include "console/failure.h"
#include "console/numbers.h"
#include "console/text_files.h"
#include "dialogs/dialog_state.h"
#include "dialogs/message_box.h"
#include "editor/editor_loop.h"
#include "editor/editor_state.h"

namespace wordsets {

int loadWordFile(const std::string& name) {
  closeAllFiles();
  setLocation(loc::kEditOpen);
  openForInput(1, name);
  setLocation(loc::kEditRead);
  int count = 0, beyond = 0;
  while (!atEndOfFile(1)) {
    std::string line = readLine(1);
    if (line.empty()) continue;
    if (count < kMaxLines)
      editor.LineBuffer[static_cast<size_t>(++count)] = std::move(line);
    else
      ++beyond;
  }
  closeFile(1);
  for (int k = count + 1; k <= kMaxLines; ++k) editor.LineBuffer[static_cast<size_t>(k)].clear();
  editor.lineCount = count;
  editor.lineCapacity = kMaxLines;
  return beyond;
}

void saveWordFile(const std::string& name, SaveForm form) {
  closeAllFiles();
  openForOutput(1, name);
  for (int k = 1; k <= editor.lineCount; ++k) {
    std::string& line = editor.LineBuffer[static_cast<size_t>(k)];
    if (form == SaveForm::TrimBlanks) line = trimRight(line);
    if (!line.empty()) writeLine(1, line);
  }
  closeFile(1);
}

bool editAndSave(const std::string& saveLine2, void (*save)()) {
  for (;;) {
    runEditor();
    if (dialog.DialogStatus == kStatusCancelled) return false;
    dialog.DialogLine1 = "Save Edited File";
    dialog.DialogLine2 = saveLine2;
    ConfirmBox();
    if (dialog.ConfirmYes == 0) {
      dialog.DialogLine1 = "NOT SAVED";
      MessageBox();
      return false;
    }
    dialog.DialogLine1 = "Saving edited file. . .";
    MessageBoxNoWait();
    try {
      save();
      return true;
    } catch (const Failure& failure) {
      discardAllFiles();
      if (failureRecovery != Recovery::Editor) handleUnrecoveredFailure(failure);
      dialog.DialogLine1 = errorReference(failure);
      MessageBox();
    }
  }
}

}  // namespace wordsets
