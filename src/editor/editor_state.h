// The editor as a value: the text it edits (TextLines, whose replace is the
// one door for changes), the window onto it, the cursor, the margins and
// modes, and what outlives one text (the block and copy buffer, the last
// search, wrapJoin); the editor's constants; and the app's way in (openText,
// letGoOfText).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "console/screen.h"
#include "files/text_files.h"
#include "text/text.h"

namespace wordsets {

constexpr int kMaxLines = 1000;            // the most lines a word file may have; the status row shows it
constexpr int kFirstWindowRow = 2;         // rows 2 to kLastWindowRow show the text
constexpr int kLastWindowRow = 23;         // rows 24 and 25 hold the help
constexpr int kLineColumns = 79;           // columns 1-79 hold a line; 80 is the end-of-text column
constexpr int kLeftMargin = 1;             // the first editable column
constexpr int kNarrowestMargin = 20;       // the right margin Ctrl-L allows: 20..75
constexpr int kWidestMargin = 75;          // also the margin at the start, and End's last column
constexpr char32_t kEndArrow = U'\u2190';  // code page 437's 27, shown in column 80 below the last line

// PgUp and PgDn move the view by half the window, and so does a wrap on its
// bottom row.
constexpr int kPageStep = 11;

// The view goes no further down than line kMaxLines on the bottom row, so the
// cursor never stands on a line the text cannot hold.
constexpr int kLastViewTop = kMaxLines - (kLastWindowRow - kFirstWindowRow + 1);

// Where a wrap was refused for want of line room: the cursor's line and
// column, and the line count then.
struct WrapRefusal {
  int line = 0;
  int column = 0;
  int lineCount = 0;
  bool operator==(const WrapRefusal&) const = default;
};

// What the window showed when redrawWindow (or a scroll) last painted it,
// so that a scroll can move its rows instead of painting them all again.
struct PaintedWindow {
  bool valid = false;
  int viewTop = 0, lineCount = 0;
  bool blockShown = false;
  int blockFirstLine = 0, blockLastLine = 0, blockFirstColumn = 0, blockLastColumn = 0;
  int clearFg = 0, clearBg = 0;                         // the colours its blank rows were cleared in
  std::array<std::uint64_t, kLastWindowRow + 1> rows{};  // each window row's rowStamp
};

// What drawStatusLines last drew, so that after a key that changed none of
// it the status row is put back (the cursor's readout goes over it after
// every key) and the help rows, not written since, are left as they stand.
struct PaintedStatus {
  bool valid = false;
  bool insertMode = false;
  std::string fileName;
  int lineCount = 0;
  RowCells statusRow{};                       // row 1 as drawn
  std::uint64_t helpRow24 = 0, helpRow25 = 0;  // the help rows' rowStamps as drawn
};

// One change of a text: from line `first` on, the lines `removed` were
// replaced by the lines `inserted`.
struct LineChange {
  int first = 1;
  std::vector<Text> removed;
  std::vector<Text> inserted;
};

// The text: lines 1..count(). Every change of its lines and of their number
// goes through replace (the other changes are made of it), so that what the
// text was before a change is known in one place: each change is logged
// there, for the undo history to take (takeLog).
class TextLines {
 public:
  int count() const { return static_cast<int>(lines_.size()); }
  // Line n, numbered from 1; "" for any other n (0 is the empty line before
  // line 1, and lines past the end read as empty).
  const Text& line(int n) const;
  const std::vector<Text>& lines() const { return lines_; }  // line n is lines()[n - 1]

  // Lines first..first+n-1 become `with` (n = 0 inserts before line first,
  // an empty `with` deletes). A first past the end brings the lines before
  // it into the text, empty. A text of more than kMaxLines lines is failure
  // 9, as is a first below 1.
  void replace(int first, int n, std::vector<Text> with);
  void set(int n, Text text);                    // line n becomes `text` (the text grows to n lines if shorter)
  void insert(int at, std::vector<Text> lines);  // before line `at`
  void erase(int first, int n);                  // lines first..first+n-1 go, those after move up
  void resize(int n);                            // the text ends after line n (empty lines added or lines cut)

  // The changes made since the log was last taken, in order; a change
  // that brought empty lines in before its first is logged as two.
  std::vector<LineChange> takeLog() { return std::exchange(log_, {}); }
  bool logEmpty() const { return log_.empty(); }

 private:
  std::vector<Text> lines_;
  std::vector<LineChange> log_;
};

// One undoable step: the changes it made to the text, in order, and where
// the cursor stood before and after it (undo and redo put it back there).
struct UndoStep {
  struct Place {
    int viewTop = 0, editRow = 2, editColumn = 1;
  };
  std::vector<LineChange> changes;
  Place before, after;
  bool typing = false;  // a run of typing on one row, which the next typed key on that row joins
  int typingLine = 0;
  size_t bytes = 0;  // the memory its lines take, for the history's bound
};

// The row being typed as the text holds it between keys: line `line`
// shows `row` (trimmed), though its line in TextLines may differ until the
// row is written back.
struct TypedRow {
  int line = 0;  // 0: no row being typed
  Text row;
};

// The text's history: the steps that undo goes back through (the last one
// first) and those that redo goes forward through, for as long as the
// editor holds the text.
struct UndoHistory {
  std::vector<UndoStep> undo;
  std::vector<UndoStep> redo;
  size_t bytes = 0;                 // of every step held, undo and redo
  TypedRow typed;                   // the row being typed at the last key,
  Text typedUnder;                  // its line in TextLines then,
  int typedCount = 0;               // and TextLines' line count then
  UndoStep::Place lastPlace;        // where the cursor stood at the last key
  bool stepOpen = false;            // undo.back() may still grow (a typing run)
};

constexpr int kCopyBufferSize = 100;

// The marked block (shown highlighted between its corners) and the copy
// buffer that the second F9 fills; both outlive the text they came from.
struct Block {
  bool shown = false;                 // the marked block is highlighted
  int firstLine = 0, lastLine = 0;      // inclusive, first <= last
  int firstColumn = 0, lastColumn = 0;  // inclusive, first <= last
  std::array<Text, kCopyBufferSize + 1> copyBuffer;  // entries 1..copyCount
  int copyCount = 0;                                 // lines in the copy buffer
  bool copyReady = false;                            // a block was completed by the second F9
  bool markPending = false;                          // between the first and the second F9
};

struct Search {
  Text lastSearch;  // the last non-empty search text, for the whole run
};

// Checking the words of the text (spelling.h): the set and its
// dictionaries, for the whole run, and what was found for the text.
struct SpellingRun;
struct SpellingText;
struct Spelling {
  std::shared_ptr<SpellingRun> run;    // none: no word is checked (useSpellingSet gives one)
  std::shared_ptr<SpellingText> text;  // made on the first need; openText lets it go
};

// The editor: the text it edits, the window onto it, the cursor, the margins
// and modes, and what outlives one text (the block and copy buffer, the last
// search, wrapJoin). Whoever runs the editor owns it and hands it to every
// command.
struct Editor {
  TextLines text;
  std::string fileName;                           // the word file being edited (UTF-8), in the status row
  std::string fileDiskName;                       // its name on disk (the catalog's bytes); "" for no file
  std::string journalLeft;                        // the journal an unwind left for whoever keeps the text
  FileEncoding fileEncoding;                      // how it is written back; what typing may put in it
  ReadAs mergeReadAs = ReadAs::Guess;             // how F5 reads a file without a byte-order mark (--read-as)
  int viewTop = 0;                                // lines above the window; row r shows line viewTop + r - 1
  int editRow = 2;                                // cursor row, 2..kLastWindowRow between keys
  int editColumn = 1;                             // cursor column, kLeftMargin..rightMargin between keys
  bool lineDirty = false;                         // the cursor's row may differ from its line
  int pendingWrapRow = 0;                         // row redrawWindow moves to after a bottom-row wrap
  Text wrapText;                                  // the words a wrap carries to the next line
  bool insertMode = false;                        // typing inserts (else it overwrites)
  int rightMargin = kWidestMargin;                // last editable column (Ctrl-L: 20..75)
  bool wrapJoin = false;                          // the next insert-mode wrap puts carried words before the next line
  std::optional<WrapRefusal> wrapRefused;         // while it stands, a key that needs a wrap only beeps
  bool textHeld = false;                          // from openText until letGoOfText: a hang-up keeps the text
  bool waitingInWindow = false;                   // the key loop waits: the cursor's row is on the screen
  bool mergedThisRun = false;  // a merge ran since the editor started: a failure restarts the program
  Block block;
  Search search;
  Spelling spelling;
  UndoHistory history;  // the text's, from openText until letGoOfText
  PaintedWindow painted;        // the window as last painted (redrawWindow, scrollWindow)
  PaintedStatus paintedStatus;  // the status and help rows as last drawn

  // The cursor's line.
  int cursorLine() const { return viewTop + editRow - 1; }
};

// Where the key loop goes on after a command, or how the editor ends: a
// command returns it.
enum class Next { Repaint, Status, Column, CellRefresh, Key, Finish, Abandon };

// A text the app hands the editor.
struct EditorText {
  std::string fileName;     // the word file's name (UTF-8), shown in the status row
  FileEncoding encoding;    // how the file is written back; what typing may put in it
  std::vector<Text> lines;  // at most kMaxLines, each one the window shows as it stands (lineFit)
  ReadAs mergeReadAs = ReadAs::Guess;  // how F5 reads a file without a byte-order mark (--read-as)
  std::string diskName{};   // the file's name on disk, where it is not fileName's UTF-8 bytes
};

// The app's one way in: the text becomes lines 1..n. From here until
// letGoOfText the text is held: a hang-up keeps it in a file. The window,
// the margins and the block stay as the last run of the editor left them.
void openText(Editor& e, EditorText text);

// The text is on disk or let go: nothing is kept any more, and a failure no
// longer restarts the program.
void letGoOfText(Editor& e);

// A new file's save form: every line of the text loses its trailing blanks.
void trimTrailingBlanks(Editor& e);

}  // namespace wordsets
