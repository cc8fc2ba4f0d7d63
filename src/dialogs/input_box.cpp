#include "dialogs/input_box.h"

#include <algorithm>

#include "console/console.h"
#include "console/keys.h"
#include "text/numbers.h"
#include "text/text.h"
#include "dialogs/box.h"
#include "dialogs/palette.h"

namespace wordsets {

namespace {

// The field being typed: where it stands on the screen and its text as kept
// in memory, which after Right and typing lacks the gap the cells show.
struct Field {
  int row = 0;     // screen row of the field
  int start = 0;   // column of its first cell
  int length = 0;  // cells
  Text text;       // the text as kept in memory
  bool takesPastes = true;  // false for a yes/no answer: a paste never answers a question

  int size() const { return static_cast<int>(text.size()); }

  // Only a character that takes one cell is typed; a wide or combining one
  // beeps like a full field.
  void type(char32_t k) {
    if (!put(k)) playTune("o1c64");
  }

  // Types the character as the key would; false where there is no room for
  // it (a full field, the cursor past the last cell) or it takes other than
  // one cell.
  bool put(char32_t k) {
    const int col = cursorColumn();
    const int n = size();
    // After Right, each character typed beyond the text moves the cursor on,
    // and it must not write over the box or run off the row.
    if (n >= length || col < start || col > start + length - 1 || !takesOneCell(k)) return false;
    if (col > start + n) {
      // Beyond the end of the text (after Right): stored right after the text,
      // shown at the cursor's cell.
      text += k;
      print(k);
      return true;
    }
    const size_t p = static_cast<size_t>(col - start);
    const Text typed = text.substr(0, p) + k + text.substr(p);
    locate(row, start);
    print(typed);
    text = typed;
    locate(row, col + 1);
    return true;
  }

  // A paste is typed as its characters would be, up to the field's length,
  // and stops at its first line end: a field holds one line, and a pasted
  // line end is no Enter. A tab is a blank; other controls are dropped. One
  // beep says something was left out (a character past the field's length
  // or not one cell wide, a further line); a last line end alone is nothing.
  void paste(const std::string& utf8) {
    if (!takesPastes) {
      playTune("o1c64");
      return;
    }
    const size_t lineEnd = std::min(utf8.find_first_of("\r\n"), utf8.size());
    bool leftOut = utf8.find_first_not_of("\r\n", lineEnd) != std::string::npos;
    for (char32_t c : fromUtf8(std::string_view(utf8).substr(0, lineEnd))) {
      if (c == U'\t') c = U' ';
      if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
      if (put(c)) continue;
      leftOut = true;
      if (takesOneCell(c)) break;  // no room for more
    }
    if (leftOut) playTune("o1c64");
  }

  void backspace() {
    if (text.empty()) return;
    const int col = cursorColumn();
    if (col < start + 1) return;
    const size_t p = static_cast<size_t>(col - start);  // the character left of the cursor
    if (p <= text.size()) text.erase(p - 1, 1);
    locate(row, start);
    print(text + U" ");
    locate(row, col - 1);
  }

  void deleteUnderCursor() {
    const int col = cursorColumn();
    const size_t p = static_cast<size_t>(col - start);  // characters before the cursor
    if (p < text.size()) text.erase(p, 1);
    print(" ");
    locate(row, start);
    print(text + U" ");
    locate(row, col);
  }

  void cancel() {
    locate(row, start);
    print(std::string(static_cast<size_t>(length), ' '));
    text.clear();
  }

  Text readBack() const {
    Text shown;
    for (int c = 0; c < length; ++c) shown.push_back(screenChar(row, start + c));
    return trimLeft(shown);
  }

  // Keys until Enter (the text the cells show) or Esc (nullopt).
  std::optional<Text> edit() {
    for (;;) {
      const std::string k = waitForKey();
      const int col = cursorColumn();
      if (const char32_t c = keyCharacter(k); c >= 32) {
        type(c);
      } else if (isPaste(k)) {
        paste(pastedText(k));
      } else if (k == key::Esc) {
        cancel();
        return std::nullopt;
      } else if (k == key::Enter) {
        return readBack();
      } else if (k == key::Backspace) {
        backspace();
      } else if (k == key::Left) {
        if (col > start) locate(row, col - 1, true);
      } else if (k == key::Right) {
        if (col < start + length - 1) locate(row, col + 1, true);
      } else if (k == key::Home) {
        locate(row, start);
      } else if (k == key::End) {
        locate(row, start + size());
      } else if (k == key::Del) {
        deleteUnderCursor();
      } else {
        playTune("o1c64");  // a key without a meaning here (F11, Ctrl-Q...) is no text: beep, as for a full field
      }
    }
  }
};

}  // namespace

std::optional<std::string> askLine(const Prompt& prompt) {
  // Prompts and fields longer than the screen's box can hold are cut, so
  // that the box stays on the screen.
  const std::string line1 = cutText(prompt.line1, kBoxLineMax);
  const std::string line2 = cutText(prompt.line2, kBoxLineMax);
  int length = std::min(prompt.fieldLength, 66);
  useColours(Palette::Box);
  int w = static_cast<int>(std::max(textLength(line1), textLength(line2)));
  if (w < 20) w = 20;
  if (length > w) w = length + 2;
  if (length == 0) length = w - 6;
  const BoxGeometry box =
      onScreen({.top = 10, .left = static_cast<int>(roundHalfEven((70 - w) / 2.0)), .width = w + 8, .rows = 5});
  drawBox(box);
  centreText(box, line1, 2);
  centreText(box, line2, 3);
  int row = cursorRow(), column = cursorColumn();
  if (!prompt.inlineField) {
    row = box.top + 4;
    column = static_cast<int>(roundHalfEven(box.left + (box.width - static_cast<double>(length)) / 2));
    locate(row, column);
    setColour(7, 0);  // the field bar, in whose colours the typed text shows
    print(std::string(static_cast<size_t>(length), ' '));
  }
  locate(row, column, true);
  Field field{.row = row, .start = column, .length = length, .text = {}, .takesPastes = !prompt.inlineField};
  const std::optional<Text> answer = field.edit();
  clearBoxArea(box);
  if (!answer) return std::nullopt;
  return toUtf8(*answer);
}

}  // namespace wordsets
