#include "editor/blocks.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "console/console.h"
#include "text/failure.h"
#include "text/numbers.h"
#include "dialogs/input_box.h"
#include "dialogs/message_box.h"
#include "dialogs/palette.h"
#include "editor/editor_state.h"
#include "editor/line_buffer.h"
#include "editor/line_edit.h"

namespace wordsets {

namespace {

int blockWidth(Editor& e) { return e.block.lastColumn - e.block.firstColumn + 1; }

void warnOnlyHundredLines() {
  locate(kLastWindowRow + 1, 1);
  setColour(0, 15);
  std::string warning = "WARNING...ONLY 100 LINES PLACED IN COPY BUFFER";
  warning.resize(kLineColumns, ' ');
  print(warning);
  useColours(Palette::Editor);
  playTune("O1A64P1P1");
}

}  // namespace

void markBlock(Editor& e) {
  e.block.shown = false;
  commitLine(e);
  if (!e.block.markPending) {
    e.block.firstLine = e.block.lastLine = e.cursorLine();
    e.block.firstColumn = e.block.lastColumn = e.editColumn;
    e.block.shown = true;
    e.editColumn += 1;
    e.block.markPending = true;
    e.block.copyReady = false;
    return;
  }
  e.block.lastLine = e.cursorLine();
  e.block.lastColumn = e.editColumn;
  if (e.block.lastLine < e.block.firstLine) std::swap(e.block.firstLine, e.block.lastLine);
  if (e.block.lastColumn < e.block.firstColumn) std::swap(e.block.firstColumn, e.block.lastColumn);
  e.block.copyCount = e.block.lastLine - e.block.firstLine + 1;
  if (e.block.copyCount > kCopyBufferSize) {
    e.block.lastLine = e.block.firstLine + kCopyBufferSize - 1;
    e.block.copyCount = kCopyBufferSize;
    warnOnlyHundredLines();
  }
  const size_t first = static_cast<size_t>(e.block.firstColumn - 1);
  for (int i = e.block.firstLine; i <= e.block.lastLine; ++i) {
    const Text& line = e.text.line(i);
    e.block.copyBuffer[i - e.block.firstLine + 1] =
        first < line.size() ? line.substr(first, static_cast<size_t>(blockWidth(e))) : Text();
  }
  e.block.markPending = false;
  e.block.shown = true;
  e.block.copyReady = true;
}

void pasteBlock(Editor& e, Paste how) {
  commitLine(e);
  locate(1, 1);
  print("Copying   ");
  e.block.shown = false;
  const int w = blockWidth(e);
  const int first = e.cursorLine();
  const int last = first + e.block.copyCount - 1;
  if (how == Paste::Inserted && first <= e.text.count()) {
    if (!shiftLines(e.text, first, e.block.copyCount)) {
      redrawWindow(e);
      return;
    }
  } else if (last > kMaxLines) {
    // Below the end of the text the block would run past the last line the
    // buffer holds: refused whole rather than cut.
    warnNoLineRoom();
    redrawWindow(e);
    return;
  }
  const size_t column = static_cast<size_t>(e.editColumn - 1);
  const size_t length = static_cast<size_t>(e.editColumn + w);  // lines shorter than this are filled
  for (int i = 1; i <= e.block.copyCount; ++i) {
    Text line = e.text.line(first + i - 1);
    const Text& piece = e.block.copyBuffer[i];
    // The blanks that fill a short line out to the block are no text of its
    // own: they stay only where a piece stands after them.
    const size_t kept = piece.empty() ? line.size() : std::max(line.size(), column + piece.size());
    if (line.size() < length) line.resize(length, ' ');
    line.replace(column, piece.size(), piece);
    line.resize(kept);
    e.text.set(first + i - 1, line);
  }
  redrawWindow(e);
}

Next deleteLines(Editor& e) {
  commitLine(e);  // the box covers the window: what was typed goes into the buffer first
  e.block.shown = false;
  const int first = e.cursorLine();
  const std::optional<std::string> answer = askLine({.line1 = "Delete how many lines:", .fieldLength = 5});
  const double n = static_cast<double>(roundHalfEven(textNumber(answer.value_or(""))));
  // Cancelled, no number, below 1 or beyond what a line count can be: nothing goes.
  if (!answer || n < 1 || n > 32767) {
    redrawWindow(e);
    return Next::Status;
  }
  const int count = static_cast<int>(n);
  if (e.text.count() - first + 1 > count) {
    shiftLines(e.text, first + count, -count);
  } else {
    e.text.resize(first - 1);
  }
  redrawWindow(e);
  return Next::Status;
}

Next clearEditor(Editor& e) {
  commitLine(e);
  if (askYesNo({.line2 = "Clear contents of editor"}) == YesNo::Yes) {
    e.text.resize(0);
    e.block.markPending = false;
    e.block.shown = false;
    e.viewTop = 0;
    useColours(Palette::Editor);
  } else {
    redrawWindow(e);
  }
  return Next::Repaint;
}

}  // namespace wordsets
