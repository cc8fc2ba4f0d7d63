#include "editor/editor_loop.h"

#include <algorithm>
#include <array>

#include "console/console.h"
#include "text/failure.h"
#include "console/keys.h"
#include "text/numbers.h"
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

// Where the key loop goes on after an action, or how it ends.
enum class Next { Repaint, Status, Column, CellRefresh, Key, Finish, Abandon };

void textColours() { useColours(Palette::Editor); }
void highlightColours() { useColours(Palette::Box); }

void pageUp() { scrollUp(kPageStep); }
void pageDown() { scrollDown(kPageStep); }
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
  pasteBlock(Paste::Over);
}
void pasteInserting() {
  if (!block.copyReady) return;
  pasteBlock(Paste::Inserted);
}

// Esc: the row goes back into its line, then the question. Y abandons the
// edit; Esc on the question itself ends the editor as F7 does (the caller
// then asks whether to save); any other answer goes on editing.
Next abandonOrGoOn() {
  commitLine();
  const YesNo answer = askYesNo({.line2 = "Abandon edit, no changes "});
  if (answer == YesNo::Yes) return Next::Abandon;
  if (answer == YesNo::Esc) return Next::Finish;
  redrawWindow();
  return Next::Status;
}

struct Binding {
  std::string key;
  void (*action)();
  Next then;
};

// Every command key but Esc, whose answer decides where the loop goes on.
const std::array<Binding, 32>& keyTable() {
  static const std::array<Binding, 32> table = {{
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
      {key::F(7), commitLine, Next::Finish},
      {key::F(8), clearEditor, Next::Repaint},
      {key::F(9), markAndRepaint, Next::Status},
      {key::F(10), pasteInserting, Next::Status},
  }};
  return table;
}

// Where the key loop begins: a fresh start puts the view, the mode and the
// margin back and paints the window from line 1 with the cursor at its top
// left (Next::Repaint); a resumed run keeps them all, the cursor's row and
// column too, and paints the window as it stands. The boxes of the questions
// since the last run were not saved under them, so every row is painted anew.
Next startEditor(EditorStart start) {
  textColours();
  if (start == EditorStart::Resumed) {
    redrawWindow();
    return Next::Status;
  }
  editor.mergedThisRun = false;
  editor.insertMode = false;
  editor.rightMargin = kWidestMargin;
  clearScreen();
  editor.viewTop = 0;
  return Next::Repaint;
}

// Typing a key: in insert mode insertChar may finish the job; otherwise the
// key's text goes over the cursor.
// A character that does not take one cell, or that the file's encoding
// cannot hold (the euro sign in a code page 437 file), is refused with a beep.
Next typeKey(const std::string& key) {
  const char32_t c = keyCharacter(key);
  if (!takesOneCell(c) || !canEncode(c, editor.fileEncoding.encoding)) {
    playTune("o1c64");
    return Next::Key;
  }
  if (editor.insertMode) {
    editor.lineDirty = true;
    if (insertChar(c) == InsertOutcome::Done) return Next::Status;
  }
  // Typed over the cursor from the margin on, the key needs a wrap.
  if (editor.editColumn >= editor.rightMargin && wrapRefusedHere()) {
    playTune("o1c64");
    return Next::Key;
  }
  print(key);
  editor.lineDirty = true;
  return Next::Column;
}

// Only printable characters are typed: a key the table does not bind (an
// extended key such as F11, or a control code such as Ctrl-Q) is no text the
// user means, and typing it would put a glyph into the word.
Next dispatch(const std::string& key) {
  if (keyCharacter(key) >= 32) return typeKey(key);
  if (key == key::Esc) return abandonOrGoOn();
  for (const Binding& b : keyTable()) {
    if (b.key != key) continue;
    b.action();
    return b.then;
  }
  return Next::Key;
}

// Repaints the cell under the cursor in its proper colours (the block's, or
// the text's), then either wraps (the key just typed passed the margin) or
// waits for the next key. Where a wrap was refused the cursor stays past the
// margin, and no wrap is tried again until it moves or a line is freed.
Next cellRefresh(const std::string& key) {
  const char32_t ch = screenChar(editor.editRow, editor.editColumn);
  const int line = cursorLine();
  const bool inBlock = editor.blockShown && editor.blockFirstLine <= line && line <= editor.blockLastLine &&
                       editor.blockFirstColumn <= editor.editColumn && editor.editColumn <= editor.blockLastColumn;
  if (inBlock) highlightColours();
  print(ch);
  if (inBlock) textColours();
  if (editor.editColumn > editor.rightMargin && !wrapRefusedHere() && wrapAtMargin(key == " ")) return Next::Column;
  locate(editor.editRow, editor.editColumn);
  return Next::Key;
}

// The cursor's line and column in the status row, then the next key.
std::string nextKey() {
  if (!wrapRefusedHere()) editor.wrapRefused.reset();
  highlightColours();
  locate(1, 12, false);
  std::string readout = " ";  // one print of what printNumber would print twice
  appendNumberText(readout, cursorLine());
  readout += " ,";
  appendNumberText(readout, editor.editColumn);
  readout += "     ";
  print(readout);
  locate(editor.editRow, editor.editColumn, true);
  textColours();
  struct Waiting {
    Waiting() { editor.waitingInWindow = true; }
    ~Waiting() { editor.waitingInWindow = false; }
  } waiting;
  return waitForKey();
}

EditorEnd keyLoop(Next next) {
  std::string key;  // the key just read
  for (;;) {
    switch (next) {
      case Next::Repaint:
        clearScreen();
        redrawWindow();
        editor.editColumn = kLeftMargin;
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
      case Next::CellRefresh: next = cellRefresh(key); break;
      case Next::Key:
        key = nextKey();
        setLocation(kLocationCommand);
        next = dispatch(key);
        setLocation(kLocationKey);
        break;
      case Next::Finish: return EditorEnd::Finished;
      case Next::Abandon: return EditorEnd::Abandoned;
    }
  }
}

// Before the editor starts again from line 1, the row being typed goes into
// its line where the buffer has one, and the journal is written: the text as
// it stood when the failure came is on disk whatever the next keys do.
void keepTextBeforeRestart() {
  const int line = cursorLine();
  if (editor.lineDirty && line >= 1 && line <= kMaxLines) {
    storeRow();
    editor.lineDirty = false;
  }
  runIdleWorkNow();
}

}  // namespace

// Each pass is one start of the editor. A failure inside it runs the editor's
// recovery: the message, then the editor again from line 1 with the text kept
// (a resumed run too: where it was may be what failed). Any other active
// recovery (the restart after a merge) belongs to the caller.
// When the program is told to end, the row being typed goes into the buffer,
// so that the text held can still be kept.
EditorEnd runEditor(EditorStart start) {
  for (;;) {
    try {
      const Next first = startEditor(start);
      setLocation(kLocationKey);
      return keyLoop(first);  // the text stays held: the caller's questions come next
    } catch (const Termination&) {
      try {
        if (editor.lineDirty) storeRow();
      } catch (const Failure&) {
        // a row beyond the buffer's last line cannot be kept
      }
      throw;
    } catch (const Failure& failure) {
      keepTextBeforeRestart();
      if (editor.mergedThisRun) {  // after a merge the program starts afresh instead (the caller's),
        editor.textHeld = false;   // keeping the text itself
        throw;
      }
      showMessage({errorReference(failure), plainText(failure)});
      start = EditorStart::Fresh;
    }
  }
}

}  // namespace wordsets
