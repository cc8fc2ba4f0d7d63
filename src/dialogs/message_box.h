// Small dialogs on a centred box: a message that waits for a key, one that
// stays up while a file is written, a yes/no question answered in line (on
// the input box) and the help box.
#pragma once

#include <string>

#include "dialogs/input_box.h"

namespace wordsets {

// The longest question line shown whole: its line keeps room for " (y/N)".
constexpr size_t kQuestionLineMax = kBoxLineMax - 6;

// Up to two centred lines of text (UTF-8); a line longer than kBoxLineMax
// (kQuestionLineMax for the line a question's " (y/N)" follows) is cut, so
// that the box stays on the screen. (The requests' members all have
// initialisers: a request names only what it sets, and -Wextra stays quiet.)
struct Message {
  std::string line1{};
  std::string line2{};
};

// How a message box was closed: Esc, or any other key.
enum class Reply { Enter, Esc };

// The answer to a yes/no question. Esc is a no that the editor's abandon
// question tells apart: it leaves the editor without abandoning the text.
enum class YesNo { No, Yes, Esc };

// The answer to a yes/no question as it was typed: its first character y or
// Y (Yes), n or N (No), anything else or nothing at all (Other), or Esc.
// askYesNo reads Other as no; a question whose no lets the user's text go
// takes only a typed n for no, and Enter, Esc or a slip leave the text alone.
enum class TypedAnswer { Yes, No, Other, Esc };

Reply showMessage(const Message& message);       // "Press Enter"; any key closes and blanks the box
void showMessageNoWait(const Message& message);  // leaves the box up while a file is written
YesNo askYesNo(const Message& question);         // " (y/N)" after the last line that has text
// The same question, the answer told apart as typed.
TypedAnswer askYesNoTyped(const Message& question);
void showHelp();

// A message or question line that names a file: the name cut so that the
// rest of the line stays in the box (which shows kBoxLineMax characters).
std::string lineNaming(const std::string& before, const std::string& name, const std::string& after);

// A path and a full stop as a message line (after `before`), the path's
// start cut where it is too long (its end, the file's own name, is what
// tells it).
std::string pathLine(const std::string& path, const std::string& before = {});

}  // namespace wordsets
