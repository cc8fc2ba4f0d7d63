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
#include "editor/history.h"
#include "editor/line_buffer.h"
#include "editor/line_edit.h"
#include "editor/merge.h"
#include "editor/movement.h"
#include "editor/paste.h"
#include "editor/search.h"
#include "editor/spelling.h"
#include "editor/status_rows.h"
#include "editor/typing.h"

namespace wordsets {

namespace {

constexpr int kLocationKey = 501;
constexpr int kLocationCommand = 503;

void textColours() { useColours(Palette::Editor); }
void highlightColours() { useColours(Palette::Box); }

Next pageUp(Editor& e) {
  scrollUp(e, kPageStep);
  return Next::Status;
}
Next pageDown(Editor& e) {
  scrollDown(e, kPageStep);
  return Next::Status;
}
Next upperCaseAndRight(Editor& e) {
  upperCaseChar(e);
  return cursorRight(e);
}
Next lowerCaseAndRight(Editor& e) {
  lowerCaseChar(e);
  return cursorRight(e);
}
Next searchAndRepaint(Editor& e) {
  findText(e);
  redrawWindow(e);
  return Next::Status;
}
Next lineLengthAndRepaint(Editor& e) {
  setLineLength(e);
  redrawWindow(e);
  return Next::Status;
}
Next help(Editor& e) {
  commitLine(e);
  showHelp();
  redrawWindow(e);
  return Next::Status;
}
Next mergeAndRepaint(Editor& e) {
  mergeFile(e);
  redrawWindow(e);
  return Next::Status;
}
Next markAndRepaint(Editor& e) {
  markBlock(e);
  redrawWindow(e);
  return Next::Status;
}
Next pasteOver(Editor& e) {
  if (e.block.copyCount > 0) pasteBlock(e, Paste::Over);
  return Next::Status;
}
Next pasteInserting(Editor& e) {
  if (e.block.copyReady) pasteBlock(e, Paste::Inserted);
  return Next::Status;
}
Next finish(Editor& e) {
  commitLine(e);
  return Next::Finish;
}

// Esc: the row goes back into its line, then the question. Y abandons the
// edit; Esc on the question itself ends the editor as F7 does (the caller
// then asks whether to save); any other answer goes on editing.
Next abandonOrGoOn(Editor& e) {
  commitLine(e);
  const YesNo answer = askYesNo({.line2 = "Abandon edit, no changes "});
  if (answer == YesNo::Yes) return Next::Abandon;
  if (answer == YesNo::Esc) return Next::Finish;
  redrawWindow(e);
  return Next::Status;
}

// A key and its command, which returns where the key loop goes on.
struct Binding {
  std::string key;
  Next (*command)(Editor&);
};

// Every command key.
const std::array<Binding, 36>& keyTable() {
  static const std::array<Binding, 36> table = {{
      {key::Enter, newLine},
      {key::Backspace, backspaceKey},
      {key::ctrl('D'), deleteRestOfLine},
      {key::ctrl('Y'), deleteLine},
      {key::ctrl('W'), deleteWord},
      {key::ctrl('C'), pasteOver},
      {key::ctrl('J'), alignRight},
      {key::ctrl('S'), searchAndRepaint},
      {key::ctrl('L'), lineLengthAndRepaint},
      {key::ctrl('A'), upperCaseAndRight},
      {key::ctrl('Z'), lowerCaseAndRight},
      {key::ctrl('U'), undoKey},
      {key::ctrl('R'), redoKey},
      {key::ctrl('T'), nextUnknownWord},
      {key::Tab, tabRight},
      {key::PgUp, pageUp},
      {key::PgDn, pageDown},
      {key::Ins, toggleInsert},
      {key::Del, deleteKey},
      {key::End, lineEnd},
      {key::Home, lineHome},
      {key::Left, cursorLeft},
      {key::Right, cursorRight},
      {key::Down, cursorDown},
      {key::Up, cursorUp},
      {key::Esc, abandonOrGoOn},
      {key::F(1), help},
      {key::F(2), deleteLines},
      {key::F(3), goTop},
      {key::F(4), goBottom},
      {key::F(5), mergeAndRepaint},
      {key::F(6), centreLine},
      {key::F(7), finish},
      {key::F(8), clearEditor},
      {key::F(9), markAndRepaint},
      {key::F(10), pasteInserting},
  }};
  return table;
}

// Where the key loop begins: a fresh start puts the view, the mode and the
// margin back and paints the window from line 1 with the cursor at its top
// left (Next::Repaint); a resumed run keeps them all, the cursor's row and
// column too, and paints the window as it stands. The boxes of the questions
// since the last run were not saved under them, so every row is painted anew.
Next startEditor(Editor& e, EditorStart start) {
  textColours();
  if (start == EditorStart::Resumed) {
    redrawWindow(e);
    return Next::Status;
  }
  e.mergedThisRun = false;
  e.insertMode = false;
  e.rightMargin = kWidestMargin;
  clearScreen();
  e.viewTop = 0;
  return Next::Repaint;
}

// Typing a key: in insert mode insertChar may finish the job; otherwise the
// key's text goes over the cursor.
// A character that does not take one cell is refused with a beep; one that
// the file's encoding cannot hold (the euro sign in a code page 437 file)
// with a message that names it, over the window, which then comes back as
// it was.
Next typeKey(Editor& e, const std::string& key) {
  const char32_t c = keyCharacter(key);
  if (!takesOneCell(c)) {
    playTune("o1c64");
    return Next::Key;
  }
  if (!canEncode(c, e.fileEncoding.encoding)) {
    const Screen window = screen();
    showMessage({"This file is in " + std::string(encodingName(e.fileEncoding.encoding)) + ", which cannot hold " +
                     toUtf8(Text(1, c)) + ";",
                 "nothing was typed."});
    putBackScreen(window);
    locate(e.editRow, e.editColumn);
    return Next::Key;
  }
  if (e.insertMode) {
    e.lineDirty = true;
    if (insertChar(e, c) == InsertOutcome::Done) return Next::Status;
  }
  // Typed over the cursor from the margin on, the key needs a wrap.
  if (e.editColumn >= e.rightMargin && wrapRefusedHere(e)) {
    playTune("o1c64");
    return Next::Key;
  }
  print(key);
  e.lineDirty = true;
  return Next::Column;
}

// Only printable characters are typed: a key the table does not bind (an
// extended key such as F11, or a control code such as Ctrl-Q) is no text the
// user means, and typing it would put a glyph into the word.
Next dispatch(Editor& e, const std::string& key) {
  if (keyCharacter(key) >= 32) return typeKey(e, key);
  if (isPaste(key)) return pasteKey(e, pastedText(key));
  for (const Binding& b : keyTable())
    if (b.key == key) return b.command(e);
  return Next::Key;
}

// Repaints the cell under the cursor in its proper colours (the block's, or
// the text's) and its underline as it stands, then either wraps (the key just typed passed the margin) or
// waits for the next key. Where a wrap was refused the cursor stays past the
// margin, and no wrap is tried again until it moves or a line is freed.
Next cellRefresh(Editor& e, const std::string& key) {
  const char32_t ch = screenChar(e.editRow, e.editColumn);
  const int line = e.cursorLine();
  const bool inBlock = e.block.shown && e.block.firstLine <= line && line <= e.block.lastLine &&
                       e.block.firstColumn <= e.editColumn && e.editColumn <= e.block.lastColumn;
  if (inBlock) highlightColours();
  setUnderline(screen().cell(e.editRow, e.editColumn).underline != 0);
  print(ch);
  setUnderline(false);
  if (inBlock) textColours();
  if (e.editColumn > e.rightMargin && !wrapRefusedHere(e) && wrapAtMargin(e, key == " ")) return Next::Column;
  locate(e.editRow, e.editColumn);
  return Next::Key;
}

// What the last key changed goes into the history; the unknown words
// marked; the cursor's line and column in the status row; then the next key.
std::string nextKey(Editor& e, const std::string& lastKey) {
  recordChanges(e, keyCharacter(lastKey) >= 32);
  if (!wrapRefusedHere(e)) e.wrapRefused.reset();
  markUnknownWords(e);
  highlightColours();
  locate(1, 12, false);
  std::string readout = " ";  // one print of what printNumber would print twice
  appendNumberText(readout, e.cursorLine());
  readout += " ,";
  appendNumberText(readout, e.editColumn);
  readout += "     ";
  print(readout);
  locate(e.editRow, e.editColumn, true);
  textColours();
  struct Waiting {
    explicit Waiting(Editor& e) : e_(e) { e_.waitingInWindow = true; }
    ~Waiting() { e_.waitingInWindow = false; }
    Editor& e_;
  } waiting(e);
  return waitForKey();
}

EditorEnd keyLoop(Editor& e, Next next) {
  std::string key;  // the key just read
  for (;;) {
    switch (next) {
      case Next::Repaint:
        clearScreen();
        redrawWindow(e);
        e.editColumn = kLeftMargin;
        e.editRow = kFirstWindowRow;
        locate(e.editRow, e.editColumn);
        next = Next::Status;
        break;
      case Next::Status:
        drawStatusLines(e);
        next = Next::CellRefresh;
        break;
      case Next::Column:
        e.editColumn = cursorColumn();
        next = Next::CellRefresh;
        break;
      case Next::CellRefresh: next = cellRefresh(e, key); break;
      case Next::Key: {
        key = nextKey(e, key);
        const FailureStep command(kLocationCommand);
        next = dispatch(e, key);
        break;
      }
      case Next::Finish: return EditorEnd::Finished;
      case Next::Abandon: return EditorEnd::Abandoned;
    }
  }
}

// The row being typed goes into its line, where the text can have one.
void storeTypedRow(Editor& e) {
  const int line = e.cursorLine();
  if (!e.lineDirty || line < 1 || line > kMaxLines) return;
  storeRow(e);
  e.lineDirty = false;
}

// Before the editor starts again from line 1 the journal is written: the
// text as it stood when the failure came, the row being typed with it, is on
// disk whatever the next keys do.
void keepTextBeforeRestart(Editor& e) {
  storeTypedRow(e);
  runIdleWorkNow();
}

}  // namespace

// Each pass is one start of the editor. A failure inside it runs the editor's
// recovery: the message, then the editor again from line 1 with the text kept
// (a resumed run too: where it was may be what failed). Any other active
// recovery (the restart after a merge) belongs to the caller.
// When the program is told to end, the row being typed goes into the buffer,
// so that the text held can still be kept.
EditorRun runEditor(Editor& e, EditorStart start) {
  for (;;) {
    try {
      const Next first = startEditor(e, start);
      const FailureStep key(kLocationKey);
      return {keyLoop(e, first), e.mergedThisRun};  // the text stays held: the caller's questions come next
    } catch (const Termination&) {
      storeTypedRow(e);
      throw;
    } catch (const Failure& failure) {
      keepTextBeforeRestart(e);
      if (e.mergedThisRun) {  // after a merge the program starts afresh instead (the caller's),
        e.textHeld = false;   // keeping the text itself
        return {.end = EditorEnd::FailedAfterMerge, .merged = true, .failure = failure};
      }
      showMessage({errorReference(failure), plainText(failure)});
      start = EditorStart::Fresh;
    }
  }
}

}  // namespace wordsets
