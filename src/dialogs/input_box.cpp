#include "dialogs/input_box.h"

#include <algorithm>

#include "console/console.h"
#include "console/keys.h"
#include "text/numbers.h"
#include "dialogs/box.h"
#include "dialogs/dialog_state.h"

namespace wordsets {

FieldState field;

namespace {

int textLength() { return static_cast<int>(field.fieldText.size()); }

// Only a character that takes one cell is typed; a wide or combining one
// beeps like a full field.
void typeCharacter(char32_t k) {
  const int col = cursorColumn();
  const int n = textLength();
  // A full field beeps; so does typing past its last cell (after Right, each
  // character typed beyond the text moves the cursor on, and it must not
  // write over the box or run off the row).
  if (n >= field.fieldLength || col < field.fieldStart || col > field.fieldStart + field.fieldLength - 1 ||
      !takesOneCell(k)) {
    playTune("o1c64");
    return;
  }
  if (col > field.fieldStart + n) {
    // Beyond the end of the text (after Right): stored right after the text,
    // shown at the cursor's cell.
    field.fieldText += k;
    print(k);
    return;
  }
  const size_t p = static_cast<size_t>(col - field.fieldStart);
  const Text text = field.fieldText.substr(0, p) + k + field.fieldText.substr(p);
  locate(field.fieldRow, field.fieldStart);
  print(text);
  field.fieldText = text;
  locate(field.fieldRow, col + 1);
}

void backspace() {
  if (field.fieldText.empty()) return;
  const int col = cursorColumn();
  if (col < field.fieldStart + 1) return;
  const size_t p = static_cast<size_t>(col - field.fieldStart);  // the character left of the cursor
  if (p <= field.fieldText.size()) field.fieldText.erase(p - 1, 1);
  locate(field.fieldRow, field.fieldStart);
  print(field.fieldText + U" ");
  locate(field.fieldRow, col - 1);
}

void deleteUnderCursor() {
  const int col = cursorColumn();
  const size_t p = static_cast<size_t>(col - field.fieldStart);  // characters before the cursor
  if (p < field.fieldText.size()) field.fieldText.erase(p, 1);
  print(" ");
  locate(field.fieldRow, field.fieldStart);
  print(field.fieldText + U" ");
  locate(field.fieldRow, col);
}

void cancel() {
  locate(field.fieldRow, field.fieldStart);
  print(std::string(static_cast<size_t>(field.fieldLength), ' '));
  field.fieldText.clear();
  dialog.DialogStatus = Status::Sideways;
}

void accept() {
  Text text;
  for (int c = 0; c < field.fieldLength; ++c) text.push_back(screenChar(field.fieldRow, field.fieldStart + c));
  field.fieldText = trimLeft(text);
}

}  // namespace

void InputBox() {
  // Prompts and fields longer than the screen's box can hold are cut, so
  // that the box stays on the screen.
  for (std::string* line : {&dialog.DialogLine1, &dialog.DialogLine2})
    *line = cutText(*line, 68);
  if (dialog.InputLength > 66) dialog.InputLength = 66;
  useColours(3);
  int w = static_cast<int>(std::max(textLength(dialog.DialogLine1), textLength(dialog.DialogLine2)));
  if (w < 20) w = 20;
  if (dialog.InputLength > w) w = dialog.InputLength + 2;
  if (dialog.InputLength == 0) dialog.InputLength = w - 6;
  dialog.boxLeft = static_cast<int>(roundHalfEven((70 - w) / 2.0));
  dialog.boxWidth = w + 8;
  dialog.boxTop = 10;
  dialog.boxRows = 5;
  setBoxArea();
  drawBox();
  centreText(dialog.DialogLine1, 2);
  centreText(dialog.DialogLine2, 3);
  int row = cursorRow(), column = cursorColumn();
  if (!dialog.InlineAnswer) {
    row = dialog.boxTop + 4;
    column = static_cast<int>(
        roundHalfEven(dialog.boxLeft + (dialog.boxWidth - static_cast<double>(dialog.InputLength)) / 2));
    locate(row, column);
    setColour(7, 0);  // the field bar, in whose colours the typed text shows
    print(std::string(static_cast<size_t>(dialog.InputLength), ' '));
  }
  locate(row, column, true);
  field.fieldText.clear();
  field.fieldLength = dialog.InputLength;
  FieldEditor();
  dialog.DialogAnswer = dialog.DialogStatus == Status::Sideways ? std::string() : toUtf8(field.fieldText);
  clearBoxArea();
  dialog.DialogLine1.clear();
  dialog.DialogLine2.clear();
}

void FieldEditor() {
  field.fieldRow = cursorRow();
  field.fieldStart = cursorColumn() - textLength();
  dialog.DialogStatus = Status::Normal;
  locate(field.fieldRow, cursorColumn(), true);
  for (;;) {
    const std::string k = waitForKey();
    const int col = cursorColumn();
    if (const char32_t c = keyCharacter(k); c >= 32) {
      typeCharacter(c);
    } else if (k == key::Esc) {
      cancel();
      return;
    } else if (k == key::Enter) {
      accept();
      return;
    } else if (k == key::Backspace) {
      backspace();
    } else if (k == key::Left) {
      if (col > field.fieldStart) locate(field.fieldRow, col - 1, true);
    } else if (k == key::Right) {
      if (col < field.fieldStart + field.fieldLength - 1) locate(field.fieldRow, col + 1, true);
    } else if (k == key::Home) {
      locate(field.fieldRow, field.fieldStart);
    } else if (k == key::End) {
      locate(field.fieldRow, field.fieldStart + textLength());
    } else if (k == key::Del) {
      deleteUnderCursor();
    } else {
      playTune("o1c64");  // a key without a meaning here (F11, Ctrl-Q...) is no text: beep, as for a full field
    }
  }
}

std::optional<std::string> askLine(const Prompt& prompt) {
  dialog.DialogLine1 = prompt.line1;
  dialog.DialogLine2 = prompt.line2;
  dialog.InputLength = prompt.fieldLength;
  dialog.InlineAnswer = prompt.inlineField;
  InputBox();
  dialog.InlineAnswer = false;
  if (dialog.DialogStatus == Status::Sideways) return std::nullopt;
  return dialog.DialogAnswer;
}

}  // namespace wordsets
