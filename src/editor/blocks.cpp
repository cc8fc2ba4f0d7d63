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

int blockWidth() { return editor.blockLastColumn - editor.blockFirstColumn + 1; }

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

void markBlock() {
  editor.blockShown = false;
  commitLine();
  if (!block.markPending) {
    editor.blockFirstLine = editor.blockLastLine = cursorLine();
    editor.blockFirstColumn = editor.blockLastColumn = editor.editColumn;
    editor.blockShown = true;
    editor.editColumn += 1;
    block.markPending = true;
    block.copyReady = false;
    return;
  }
  editor.blockLastLine = cursorLine();
  editor.blockLastColumn = editor.editColumn;
  if (editor.blockLastLine < editor.blockFirstLine) std::swap(editor.blockFirstLine, editor.blockLastLine);
  if (editor.blockLastColumn < editor.blockFirstColumn) std::swap(editor.blockFirstColumn, editor.blockLastColumn);
  block.copyCount = editor.blockLastLine - editor.blockFirstLine + 1;
  if (block.copyCount > kCopyBufferSize) {
    editor.blockLastLine = editor.blockFirstLine + kCopyBufferSize - 1;
    block.copyCount = kCopyBufferSize;
    warnOnlyHundredLines();
  }
  const size_t first = static_cast<size_t>(editor.blockFirstColumn - 1);
  for (int i = editor.blockFirstLine; i <= editor.blockLastLine; ++i) {
    const Text& line = bufferLine(i);
    block.copyBuffer[i - editor.blockFirstLine + 1] =
        first < line.size() ? line.substr(first, static_cast<size_t>(blockWidth())) : Text();
  }
  block.markPending = false;
  editor.blockShown = true;
  block.copyReady = true;
}

void pasteBlock(Paste how) {
  commitLine();
  locate(1, 1);
  print("Copying   ");
  editor.blockShown = false;
  const int w = blockWidth();
  const int first = cursorLine();
  const int last = first + block.copyCount - 1;
  if (how == Paste::Inserted && first <= editor.lineCount) {
    if (!shiftLines(first, block.copyCount)) {
      redrawWindow();
      return;
    }
  } else if (last > kMaxLines) {
    // Below the end of the text the block would run past the last line the
    // buffer holds: refused whole rather than cut.
    warnNoLineRoom();
    redrawWindow();
    return;
  }
  if (last > editor.lineCount) editor.lineCount = last;
  const size_t column = static_cast<size_t>(editor.editColumn - 1);
  const size_t length = static_cast<size_t>(editor.editColumn + w);  // lines shorter than this are filled
  for (int i = 1; i <= block.copyCount; ++i) {
    Text line = bufferLine(first + i - 1);
    const Text& piece = block.copyBuffer[i];
    // The blanks that fill a short line out to the block are no text of its
    // own: they stay only where a piece stands after them.
    const size_t kept = piece.empty() ? line.size() : std::max(line.size(), column + piece.size());
    if (line.size() < length) line.resize(length, ' ');
    line.replace(column, piece.size(), piece);
    line.resize(kept);
    setLine(first + i - 1, line);
  }
  redrawWindow();
}

void deleteLines() {
  commitLine();  // the box covers the window: what was typed goes into the buffer first
  editor.blockShown = false;
  const int first = cursorLine();
  const std::optional<std::string> answer = askLine({.line1 = "Delete how many lines:", .fieldLength = 5});
  const double n = static_cast<double>(roundHalfEven(textNumber(answer.value_or(""))));
  // Cancelled, no number, below 1 or beyond what a line count can be: nothing goes.
  if (!answer || n < 1 || n > 32767) {
    redrawWindow();
    return;
  }
  const int count = static_cast<int>(n);
  if (editor.lineCount - first + 1 > count) {
    shiftLines(first + count, -count);
  } else {
    if (first - 1 > kMaxLines) fail(kSubscriptOutOfRange);
    for (int i = first; i <= editor.lineCount; ++i) setLine(i, {});
    editor.lineCount = first - 1;
  }
  redrawWindow();
}

void clearEditor() {
  commitLine();
  if (askYesNo({.line2 = "Clear contents of editor"}) == YesNo::Yes) {
    for (auto& line : editor.lines) line.clear();
    block.markPending = false;
    editor.blockShown = false;
    editor.lineCount = 0;
    editor.viewTop = 0;
    useColours(Palette::Editor);
  } else {
    redrawWindow();
  }
}

}  // namespace wordsets
