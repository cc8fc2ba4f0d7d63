#include "editor/editor_loop.h"

#include <algorithm>
#include <array>

#include "console/console.h"
#include "text/failure.h"
#include "console/keys.h"
#include "text/numbers.h"
#include "dialogs/dialog_state.h"
#include "dialogs/message_box.h"
#include "dialogs/palette.h"
#include "editor/blocks.h"
#include "editor/editor_state.h"
#include "editor/line_buffer.h"
#include "editor/line_edit.h"
#include "editor/merge.h"
#include "editor/movement.h"
#include "editor/search.h"
#include "editor/status_rows.h"
#include "editor/typing.h"

namespace wordsets {

namespace {

constexpr int kLocationKey = 501;
constexpr int kLocationCommand = 503;

const char* const kHelpLine1 = "Press Esc to End without saving, or F7 to end and save                         ";
const char* const kHelpLine2 = "Ctrl-Y:delete a line  Ctrl-S:Search  F2:Delete lines   F3:TOP   F4:BOTTOM      ";

// Where the key loop goes on after an action.
enum class Next { Repaint, Status, Column, CellRefresh, Key, Leave };

void textColours() { useColours(Palette::Editor); }
void highlightColours() { useColours(Palette::Box); }

void pageUp() {
  editor.scrollStep = 11;
  scrollUp();
}
void pageDown() {
  editor.scrollStep = 11;
  scrollDown();
}
void upperCaseAndRight() {
  upperCaseChar();
  cursorRight();
}
void lowerCaseAndRight() {
  lowerCaseChar();
  cursorRight();
}
void searchAndRepaint() {
  findText();
  redrawWindow();
}
void lineLengthAndRepaint() {
  setLineLength();
  redrawWindow();
}
void help() {
  commitLine();
  showHelp();
  redrawWindow();
}
void mergeAndRepaint() {
  mergeFile();
  redrawWindow();
}
void markAndRepaint() {
  markBlock();
  redrawWindow();
}
void pasteOver() {
  if (block.copyCount == 0) return;
  block.pasteInserts = false;
  pasteBlock();
}
void pasteInserting() {
  if (!block.copyReady) return;
  block.pasteInserts = true;
  pasteBlock();
}
void leave() {
  commitLine();
  dialog.DialogStatus = Status::Normal;
}
void abandon() {
  confirmAbandon();
  if (dialog.DialogStatus == Status::Normal) redrawWindow();
}

struct Binding {
  std::string key;
  void (*action)();
  Next then;
};

const std::array<Binding, 33>& keyTable() {
  static const std::array<Binding, 33> table = {{
      {key::Enter, newLine, Next::Status},
      {key::Backspace, backspaceKey, Next::CellRefresh},
      {key::ctrl('D'), deleteRestOfLine, Next::Status},
      {key::ctrl('Y'), deleteLine, Next::Status},
      {key::ctrl('W'), deleteWord, Next::Key},
      {key::ctrl('C'), pasteOver, Next::Status},
      {key::ctrl('J'), alignRight, Next::Column},
      {key::ctrl('S'), searchAndRepaint, Next::Status},
      {key::ctrl('L'), lineLengthAndRepaint, Next::Status},
      {key::ctrl('A'), upperCaseAndRight, Next::Status},
      {key::ctrl('Z'), lowerCaseAndRight, Next::Status},
      {key::Esc, abandon, Next::Status},  // leaves when the answer was not "no"
      {key::Tab, tabRight, Next::Status},
      {key::PgUp, pageUp, Next::Status},
      {key::PgDn, pageDown, Next::Status},
      {key::Ins, toggleInsert, Next::Key},
      {key::Del, deleteKey, Next::CellRefresh},
      {key::End, lineEnd, Next::Status},
      {key::Home, lineHome, Next::Column},
      {key::Left, cursorLeft, Next::Status},
      {key::Right, cursorRight, Next::Status},
      {key::Down, cursorDown, Next::Status},
      {key::Up, cursorUp, Next::Status},
      {key::F(1), help, Next::Status},
      {key::F(2), deleteLines, Next::Status},
      {key::F(3), goTop, Next::Status},
      {key::F(4), goBottom, Next::Status},
      {key::F(5), mergeAndRepaint, Next::Status},
      {key::F(6), centreLine, Next::CellRefresh},
      {key::F(7), leave, Next::Leave},
      {key::F(8), clearEditor, Next::Repaint},
      {key::F(9), markAndRepaint, Next::Status},
      {key::F(10), pasteInserting, Next::Status},
  }};
  return table;
}

void startEditor() {
  editor.mergedThisRun = false;
  editor.helpLine1 = kHelpLine1;
  editor.helpLine2 = kHelpLine2;
  editor.insertMode = false;
  editor.rightMargin = 75;
  editor.leftMargin = 1;
  for (int i = 1; i <= 14; ++i) editor.TabStops[i] = 5 * i;
  editor.tabStopCount = 14;
  textColours();
  clearScreen();
  editor.windowBottom = 23;
  editor.lineLimit = editor.lineCapacity;
  editor.viewTop = 0;
}

// Typing a key: in insert mode insertChar may finish the job; otherwise the
// key's text goes over the cursor.
// A character that does not take one cell, or that the file's encoding
// cannot hold (the euro sign in a code page 437 file), is refused with a beep.
Next typeKey() {
  const char32_t c = keyCharacter(editor.lastKey);
  if (!takesOneCell(c) || !canEncode(c, editor.fileEncoding.encoding)) {
    playTune("o1c64");
    return Next::Key;
  }
  if (editor.insertMode) {
    editor.lineDirty = true;
    insertChar();
    if (editor.insertOutcome == InsertOutcome::Done) return Next::Status;
  }
  print(editor.lastKey);
  editor.lineDirty = true;
  return Next::Column;
}

// Only printable characters are typed: a key the table does not bind (an
// extended key such as F11, or a control code such as Ctrl-Q) is no text the
// user means, and typing it would put a glyph into the word.
Next dispatch() {
  if (keyCharacter(editor.lastKey) >= 32) return typeKey();
  for (const Binding& b : keyTable()) {
    if (b.key != editor.lastKey) continue;
    b.action();
    if (b.key == key::Esc && dialog.DialogStatus != Status::Normal) return Next::Leave;
    return b.then;
  }
  return Next::Key;
}

// Repaints the cell under the cursor in its proper colours (the block's, or
// the text's), then either wraps or waits for the next key.
Next cellRefresh() {
  const char32_t ch = screenChar(editor.editRow, editor.editColumn);
  const int line = cursorLine();
  const bool inBlock = editor.blockShown && editor.blockFirstLine <= line && line <= editor.blockLastLine &&
                       editor.blockFirstColumn <= editor.editColumn && editor.editColumn <= editor.blockLastColumn;
  if (inBlock) highlightColours();
  print(ch);
  if (inBlock) textColours();
  if (editor.editColumn > editor.rightMargin) {
    wrapAtMargin();
    return Next::Column;
  }
  locate(editor.editRow, editor.editColumn);
  return Next::Key;
}

Next keyPoint() {
  highlightColours();
  locate(1, 12, false);
  print(" ");
  printNumber(cursorLine());
  print(",");
  printNumber(editor.editColumn);
  print("    ");
  locate(editor.editRow, editor.editColumn, true);
  textColours();
  editor.lastKey = waitForKey();
  setLocation(kLocationCommand);
  Next next = dispatch();
  setLocation(kLocationKey);
  return next;
}

void keyLoop() {
  Next next = Next::Repaint;
  for (;;) {
    switch (next) {
      case Next::Repaint:
        clearScreen();
        redrawWindow();
        editor.editColumn = editor.leftMargin;
        editor.editRow = kFirstWindowRow;
        locate(editor.editRow, editor.editColumn);
        next = Next::Status;
        break;
      case Next::Status:
        drawStatusLines();
        next = Next::CellRefresh;
        break;
      case Next::Column:
        editor.editColumn = cursorColumn();
        next = Next::CellRefresh;
        break;
      case Next::CellRefresh: next = cellRefresh(); break;
      case Next::Key: next = keyPoint(); break;
      case Next::Leave: return;
    }
  }
}

}  // namespace

void confirmAbandon() {
  dialog.DialogStatus = Status::Normal;
  commitLine();
  const YesNo answer = askYesNo({.line2 = "Abandon edit, no changes "});
  if (answer == YesNo::Yes) dialog.DialogStatus = Status::Cancelled;
  if (answer == YesNo::Esc) dialog.DialogStatus = Status::Sideways;  // the editor ends, as after F7
}

// Each pass is one start of the editor. A failure inside it runs the editor's
// recovery: the message, then the editor again from line 1 with the text kept.
// Any other active recovery (the restart after a merge) belongs to the caller.
// When the program is told to end, the row being typed goes into the buffer
// and `running` stays set, so that the text can still be kept.
void runEditor() {
  editor.running = true;
  for (;;) {
    try {
      startEditor();
      setLocation(kLocationKey);
      keyLoop();
      return;  // `running` stays: the caller's questions still hold the text
    } catch (const Termination&) {
      try {
        if (editor.lineDirty) storeRow();
      } catch (const Failure&) {
        // a row beyond the buffer's last line cannot be kept
      }
      throw;
    } catch (const Failure& failure) {
      if (editor.mergedThisRun) {  // after a merge the program starts afresh instead (the caller's)
        editor.running = false;
        throw;
      }
      showMessage({errorReference(failure), plainText(failure)});
    }
  }
}

}  // namespace wordsets
