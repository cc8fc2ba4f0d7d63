/*
 * Turns a failure that reached the catalog loop into how the loop ends: either the error text is
 * printed and the program exits with status 1, or the editor's text is kept in a file and the
 * program restarts.
 */
#include "app/recovery.h"

#include <string>

#include "safety/journal.h"
#include "safety/save_file.h"
#include "console/console.h"
#include "console/keys.h"
#include "text/numbers.h"
#include "dialogs/message_box.h"
#include "editor/editor_state.h"

namespace wordsets {

LoopEnd endWithFailure(const Failure& failure) {
  setColour(7, 0);
  clearScreen();
  printLine(errorText(failure.code) + " (error" + numberText(failure.code) + " at step" + numberText(failure.location) +
            ")");
  printLine("Hit any key to return to system");
  // Waits for a real keystroke, since a paste does not count as the user hitting a key.
  while (isPaste(waitForKey())) {
    // a paste is no key the user hit
  }
  return {LoopEnd::Exit, 1};
}

LoopEnd restartAfterMerge(const Editor& editor, const Failure& failure) {
  Message message{errorReference(failure)};
  if (editor.text.count() > 0) {
    std::string error;
    const std::string kept = keepEditorText(editor, aboutFromJournal(editor, KeptWhy::SessionEnded), error);
    message.line2 = kept.empty() ? "Text NOT kept: " + error : "Text kept in " + kept;
    // The journal is dropped only once the text is safely kept; when keeping fails it stays, so
    // the text can still be recovered from it.
    if (!kept.empty()) forgetJournalOfKeptText(editor);
  }
  showMessage(message);
  return {LoopEnd::Restart};
}

}  // namespace wordsets
