#include "dialogs/message_box.h"

#include <algorithm>

#include "console/console.h"
#include "text/numbers.h"
#include "dialogs/box.h"
#include "dialogs/dialog_state.h"
#include "dialogs/input_box.h"

namespace wordsets {

namespace {

constexpr size_t kMessageMax = 66;      // the longest line a message box holds on the screen
constexpr size_t kInputPromptMax = 68;  // and an input box

}  // namespace

void MessageBox() {
  // A text longer than the screen's box can hold (a long file name) is cut,
  // so that the box stays on the screen.
  for (std::string* line : {&dialog.DialogLine1, &dialog.DialogLine2})
    *line = cutText(*line, kMessageMax);
  const int m = static_cast<int>(std::max(textLength(dialog.DialogLine1), textLength(dialog.DialogLine2)));
  useColours(3);
  dialog.boxLeft = static_cast<int>(roundHalfEven((68 - m) / 2.0));
  dialog.boxWidth = std::max(m + 10, 15);
  dialog.boxTop = 10;
  dialog.boxRows = 5;
  setBoxArea();
  drawBox();
  centreText(dialog.DialogLine1, 2);
  if (!dialog.DialogLine2.empty()) centreText(dialog.DialogLine2, 3);
  if (!dialog.MessageNoWait) {
    centreText("Press Enter", 4);
    dialog.DialogStatus = Status::Normal;
    if (waitForKey() == "\x1b") dialog.DialogStatus = Status::Cancelled;
    clearBoxArea();
  }
  dialog.DialogLine1.clear();
  dialog.DialogLine2.clear();
}

void MessageBoxNoWait() {
  dialog.MessageNoWait = true;
  MessageBox();
  dialog.MessageNoWait = false;
}

void ConfirmBox() {
  std::string& question = dialog.DialogLine2.empty() ? dialog.DialogLine1 : dialog.DialogLine2;
  question = cutText(question, kInputPromptMax - 6);  // " (y/N)" stays in sight
  question += " (y/N)";
  dialog.InputLength = 3;
  dialog.InlineAnswer = true;
  InputBox();
  dialog.InlineAnswer = false;
  dialog.ConfirmYes = !dialog.DialogAnswer.empty() && upperCase(dialog.DialogAnswer.substr(0, 1)) == "Y";
}

void HelpBox() {
  dialog.DialogLine1 = "Sorry, No Help Available";
  MessageBox();
}

Reply showMessage(const Message& message) {
  dialog.DialogLine1 = message.line1;
  dialog.DialogLine2 = message.line2;
  MessageBox();
  return dialog.DialogStatus == Status::Cancelled ? Reply::Esc : Reply::Enter;
}

void showMessageNoWait(const Message& message) {
  dialog.DialogLine1 = message.line1;
  dialog.DialogLine2 = message.line2;
  MessageBoxNoWait();
}

YesNo askYesNo(const Message& question) {
  dialog.DialogLine1 = question.line1;
  dialog.DialogLine2 = question.line2;
  ConfirmBox();
  if (dialog.DialogStatus == Status::Sideways) return YesNo::Esc;
  return dialog.ConfirmYes ? YesNo::Yes : YesNo::No;
}

void showHelp() { HelpBox(); }

}  // namespace wordsets
