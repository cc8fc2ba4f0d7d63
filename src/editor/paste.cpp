#include "editor/paste.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/message_box.h"
#include "editor/line_buffer.h"
#include "text/numbers.h"
#include "text/text.h"

namespace wordsets {

namespace {

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The pasted lines: line ends split them, a tab is a blank, other control
// codes go.
std::vector<Text> pastedLines(const Text& text) {
  std::vector<Text> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == U'\r' || c == U'\n') {
      if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
      lines.emplace_back();
    } else if (c == U'\t') {
      lines.back() += U' ';
    } else if (!isControl(c)) {
      lines.back() += c;
    }
  }
  return lines;
}

// Why the lines cannot go into this file as they are (the message's two
// lines); nothing when they can.
std::optional<Message> refusal(const std::vector<Text>& lines, Encoding encoding) {
  for (const Text& line : lines) {
    for (char32_t c : line) {
      if (!takesOneCell(c))
        return Message{"The pasted text holds " + characterInWords(c) + ";",
                       "this editor cannot show it; nothing was pasted."};
      if (!canEncode(c, encoding))
        return Message{"The pasted text holds " + toUtf8(Text(1, c)) + ", which this file cannot hold;",
                       "nothing was pasted."};
    }
  }
  return std::nullopt;
}

// A line wrapped at the margin as typing wraps it: the words that pass it
// go on to the next line, the blank before them staying on this one; a word
// longer than the margin is cut there. `mark` is a place in the line (the
// end of the pasted text); it is followed into the line that holds it.
struct Wrapped {
  std::vector<Text> lines;
  size_t markLine = 0, markColumn = 1;
};

constexpr size_t kNoMark = Text::npos;

void wrapInto(Wrapped& out, Text line, size_t mark, int margin) {
  const size_t width = static_cast<size_t>(margin);
  for (;;) {
    if (line.size() <= width) {
      if (mark != kNoMark) out.markLine = out.lines.size(), out.markColumn = mark + 1;
      out.lines.push_back(std::move(line));
      return;
    }
    const size_t blank = line.find_last_of(U' ', width - 1);
    const size_t cut = blank == Text::npos || blank == 0 ? width : blank + 1;
    size_t next = cut;
    while (next < line.size() && line[next] == U' ') ++next;
    if (mark != kNoMark && mark < next) {
      out.markLine = out.lines.size(), out.markColumn = std::min(mark, cut) + 1;
      mark = kNoMark;
    }
    out.lines.push_back(line.substr(0, cut));
    line.erase(0, next);
    if (mark != kNoMark) mark -= next;
  }
}

void refuse(const std::string& why) { showMessage({why, "nothing was pasted."}); }

// The cursor on line `line`, column `column`, the window moved down when
// the line is below it (never past line kMaxLines on the bottom row).
void placeCursor(Editor& e, int line, int column) {
  constexpr int kRows = kLastWindowRow - kFirstWindowRow + 1;
  if (line > e.viewTop + kRows) e.viewTop = std::min(line - kRows, kLastViewTop);
  e.editRow = line - e.viewTop + kFirstWindowRow - 1;
  e.editColumn = std::clamp(column, kLeftMargin, e.rightMargin);
}

}  // namespace

Next pasteKey(Editor& e, std::string_view utf8) {
  commitLine(e);
  if (utf8.size() > kMaxPastedBytes) {
    refuse("The pasted text is larger than " + std::to_string(kMaxPastedBytes / 1024) + " KiB;");
    redrawWindow(e);
    return Next::Status;
  }
  const std::vector<Text> pasted = pastedLines(fromUtf8(utf8));
  if (const std::optional<Message> why = refusal(pasted, e.fileEncoding.encoding)) {
    showMessage(*why);
    redrawWindow(e);
    return Next::Status;
  }
  // The line at the cursor takes the paste between what stands before the
  // cursor and what stands from it on.
  const int line = e.cursorLine();
  const Text& current = e.text.line(line);
  Text head = textBefore(current, e.editColumn);
  head.resize(static_cast<size_t>(e.editColumn - 1), U' ');
  const Text tail = textFrom(current, e.editColumn);
  Wrapped wrapped;
  for (size_t i = 0; i < pasted.size(); ++i) {
    Text piece = (i == 0 ? head : Text()) + pasted[i];
    const bool last = i + 1 == pasted.size();
    const size_t mark = last ? piece.size() : kNoMark;
    if (last) piece += tail;
    wrapInto(wrapped, std::move(piece), mark, e.rightMargin);
  }
  const int replaced = line <= e.text.count() ? 1 : 0;
  const int before = std::max(e.text.count(), line - 1);
  const int after = before - replaced + static_cast<int>(wrapped.lines.size());
  if (after > e.text.count() && after >= kMaxLines) {
    refuse("The pasted text needs " + std::to_string(after - before + replaced) + " lines; there is room for " +
           std::to_string(std::max(0, kMaxLines - 1 - before + replaced)) + ";");
    redrawWindow(e);
    return Next::Status;
  }
  e.block.shown = false;
  e.text.replace(line, replaced, std::move(wrapped.lines));
  placeCursor(e, line + static_cast<int>(wrapped.markLine), static_cast<int>(wrapped.markColumn));
  redrawWindow(e);
  return Next::Status;
}

}  // namespace wordsets
