#include "app/recovery.h"

#include <string>

#include "app/app_state.h"
#include "app/journal.h"
#include "app/save_file.h"
#include "console/console.h"
#include "text/numbers.h"
#include "dialogs/message_box.h"
#include "editor/editor_state.h"

namespace wordsets {

namespace {

LoopEnd endWithFailure(const Failure& failure) {
  setColour(7, 0);
  clearScreen();
  printLine(errorText(failure.code) + " (error" + numberText(failure.code) + " at step" + numberText(failure.location) +
            ")");
  printLine("Hit any key to return to system");
  waitForKey();
  return {LoopEnd::Exit, 1};
}

}  // namespace

// The program starts afresh, but the editor's text is kept in a file first
// and the message names it.
LoopEnd handleUnrecoveredFailure(const Editor& editor, const Failure& failure) {
  if (editor.mergedThisRun) {
    Message message{errorReference(failure)};
    if (editor.text.count() > 0) {
      std::string error;
      const std::string kept = keepEditorText(editor, error);
      message.line2 = kept.empty() ? "Text NOT kept: " + error : "Text kept in " + kept;
      if (!kept.empty()) forgetJournalOfKeptText();
    }
    showMessage(message);
    return {LoopEnd::Restart};
  }
  return endWithFailure(failure);
}

}  // namespace wordsets
