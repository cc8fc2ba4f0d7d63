#include "app/recovery.h"

#include <string>

#include "app/app_state.h"
#include "console/console.h"
#include "console/numbers.h"
#include "console/text_files.h"
#include "dialogs/dialog_state.h"
#include "dialogs/message_box.h"

namespace wordsets {

namespace {

[[noreturn]] void endWithFailure(const Failure& failure) {
  discardAllFiles();
  setColour(7, 0);
  clearScreen();
  printLine(errorText(failure.code) + " (error" + numberText(failure.code) + " at step" +
            numberText(failure.location) + ")");
  printLine("Hit any key to return to system");
  waitForKey();
  throw ProgramEnd{1};
}

}  // namespace

std::string errorReference(const Failure& failure) {
  return "Error Detected Ref:" + numberText(failure.code) + ":" + numberText(failure.location);
}

void handleUnrecoveredFailure(const Failure& failure) {
  if (app.failureRecovery == Recovery::Restart) {
    dialog.DialogLine1 = errorReference(failure);
    MessageBox();
    throw ProgramRestart{};
  }
  endWithFailure(failure);
}

}  // namespace wordsets
