#include "dialogs/message_box.h"

#include <algorithm>
#include <optional>

#include "console/console.h"
#include "console/keys.h"
#include "text/numbers.h"
#include "dialogs/box.h"
#include "dialogs/input_box.h"
#include "dialogs/palette.h"

namespace wordsets {

namespace {

// The box with its lines; the caller adds "Press Enter" or leaves it up.
BoxGeometry drawMessage(const Message& message) {
  const std::string line1 = cutText(message.line1, kBoxLineMax);
  const std::string line2 = cutText(message.line2, kBoxLineMax);
  const int m = static_cast<int>(std::max(textLength(line1), textLength(line2)));
  useColours(Palette::Box);
  const BoxGeometry box = onScreen(
      {.top = 10, .left = static_cast<int>(roundHalfEven((68 - m) / 2.0)), .width = std::max(m + 10, 15), .rows = 5});
  drawBox(box);
  centreText(box, line1, 2);
  if (!line2.empty()) centreText(box, line2, 3);
  return box;
}

}  // namespace

Reply showMessage(const Message& message) {
  const BoxGeometry box = drawMessage(message);
  centreText(box, "Press Enter", 4);
  std::string k = waitForKey();
  while (isPaste(k)) k = waitForKey();  // a paste is no key press: the message waits to be read
  const Reply reply = k == key::Esc ? Reply::Esc : Reply::Enter;
  clearBoxArea(box);
  return reply;
}

void showMessageNoWait(const Message& message) { drawMessage(message); }

TypedAnswer askYesNoTyped(const Message& question) {
  Prompt prompt{.line1 = question.line1, .line2 = question.line2, .fieldLength = 3, .inlineField = true};
  std::string& asked = prompt.line2.empty() ? prompt.line1 : prompt.line2;
  asked = cutText(asked, kQuestionLineMax) + " (y/N)";  // " (y/N)" stays in sight
  const std::optional<std::string> answer = askLine(prompt);
  if (!answer) return TypedAnswer::Esc;
  const std::string first = answer->empty() ? std::string() : upperCase(answer->substr(0, 1));
  if (first == "Y") return TypedAnswer::Yes;
  if (first == "N") return TypedAnswer::No;
  return TypedAnswer::Other;
}

YesNo askYesNo(const Message& question) {
  switch (askYesNoTyped(question)) {
    case TypedAnswer::Yes: return YesNo::Yes;
    case TypedAnswer::Esc: return YesNo::Esc;
    case TypedAnswer::No:
    case TypedAnswer::Other: return YesNo::No;
  }
  return YesNo::No;
}

void showHelp() { showMessage({"Sorry, No Help Available"}); }

std::string lineNaming(const std::string& before, const std::string& name, const std::string& after) {
  const size_t rest = textLength(before) + textLength(after);
  return before + cutText(name, kBoxLineMax > rest ? kBoxLineMax - rest : 0) + after;
}

// A path and a full stop as a message line, the path's start cut where it
// is too long (its end, the file's own name, is what tells it).
std::string pathLine(const std::string& path, const std::string& before) {
  const size_t room = kBoxLineMax - 1 - textLength(before);
  const size_t length = textLength(path);
  if (length <= room) return before + path + ".";
  const std::string start = cutText(path, length - (room - 3));
  return before + "..." + path.substr(start.size()) + ".";
}

}  // namespace wordsets
