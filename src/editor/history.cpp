#include "editor/history.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "console/console.h"
#include "text/numbers.h"
#include "editor/line_buffer.h"

namespace wordsets {

namespace {

size_t sizeOf(int n) { return static_cast<size_t>(n); }

// The memory a change's lines take: their characters and each text's own.
size_t bytesOf(const LineChange& c) {
  size_t bytes = sizeof(LineChange);
  for (const auto* lines : {&c.removed, &c.inserted})
    for (const Text& line : *lines) bytes += sizeof(Text) + line.size() * sizeof(char32_t);
  return bytes;
}

// A change cut down to the lines it really changes.
void trimSame(LineChange& c) {
  size_t head = 0;
  while (head < c.removed.size() && head < c.inserted.size() && c.removed[head] == c.inserted[head]) ++head;
  size_t tail = 0;
  while (tail < c.removed.size() - head && tail < c.inserted.size() - head &&
         c.removed[c.removed.size() - 1 - tail] == c.inserted[c.inserted.size() - 1 - tail])
    ++tail;
  if (head == 0 && tail == 0) return;
  c.removed.erase(c.removed.end() - static_cast<std::ptrdiff_t>(tail), c.removed.end());
  c.inserted.erase(c.inserted.end() - static_cast<std::ptrdiff_t>(tail), c.inserted.end());
  c.removed.erase(c.removed.begin(), c.removed.begin() + static_cast<std::ptrdiff_t>(head));
  c.inserted.erase(c.inserted.begin(), c.inserted.begin() + static_cast<std::ptrdiff_t>(head));
  c.first += static_cast<int>(head);
}

// Appends a change, made one with the last where they touch; a change that
// changes nothing (or undoes the last) leaves nothing behind.
void addChange(std::vector<LineChange>& changes, LineChange change) {
  if (change.removed == change.inserted) return;
  if (!changes.empty() && composeChanges(changes.back(), change)) {
    trimSame(changes.back());
    if (changes.back().removed == changes.back().inserted) changes.pop_back();
    return;
  }
  trimSame(change);
  changes.push_back(std::move(change));
}

// The row being typed, as the text holds it now (what a hang-up or the
// journal would keep): the cursor's row read back, with its line in
// TextLines and the line count beside it.
struct RowNow {
  TypedRow typed;
  Text under;  // line `typed.line` of TextLines
  int count = 0;
};

RowNow rowNow(const Editor& e) {
  const int line = e.cursorLine();
  if (!e.lineDirty || line < 1 || line > kMaxLines) return {{}, {}, e.text.count()};
  return {{line, trimRight(readScreenRow(e))}, e.text.line(line), e.text.count()};
}

// The row over TextLines as a change: line `line` (or, past the end, the
// empty lines up to it and the line) from what TextLines holds to the row.
LineChange rowOver(const TypedRow& typed, const Text& under, int count) {
  if (typed.line <= count) return {typed.line, {under}, {typed.row}};
  std::vector<Text> lines(sizeOf(typed.line - count - 1));
  lines.push_back(typed.row);
  return {count + 1, {}, std::move(lines)};
}

LineChange inverse(const LineChange& c) { return {c.first, c.inserted, c.removed}; }

UndoStep::Place placeOf(const Editor& e) { return {e.viewTop, e.editRow, e.editColumn}; }

void putPlace(Editor& e, const UndoStep::Place& p) {
  e.viewTop = p.viewTop;
  e.editRow = p.editRow;
  e.editColumn = p.editColumn;
}

void dropOldSteps(UndoHistory& h) {
  while (h.bytes > kHistoryBytes && !h.undo.empty()) {
    h.bytes -= h.undo.front().bytes;
    h.undo.erase(h.undo.begin());
    h.stepOpen = h.stepOpen && !h.undo.empty();
  }
}

void clearRedo(UndoHistory& h) {
  for (const UndoStep& s : h.redo) h.bytes -= s.bytes;
  h.redo.clear();
}

size_t stepBytes(const UndoStep& s) {
  size_t bytes = sizeof(UndoStep);
  for (const LineChange& c : s.changes) bytes += bytesOf(c);
  return bytes;
}

// What typing on the row of line `line` changes: that line, and below the
// end of the text the empty lines it brings in before it.
bool changesTypedRow(const std::vector<LineChange>& changes, int line) {
  if (changes.size() != 1) return false;
  const LineChange& c = changes[0];
  if (c.first + static_cast<int>(c.inserted.size()) - 1 != line) return false;
  if (c.removed.size() == 1 && c.inserted.size() == 1) return true;
  return c.removed.empty() && std::all_of(c.inserted.begin(), c.inserted.end() - 1, [](const Text& t) { return t.empty(); });
}

// A typed key on the row a typing run is on, changing that row only.
bool joinsTypingRun(const UndoHistory& h, bool typed, const std::vector<LineChange>& changes, int line) {
  if (!typed || !h.stepOpen || h.undo.empty() || !h.undo.back().typing || h.undo.back().typingLine != line)
    return false;
  return changes.size() == 1 && changes[0].first == line && changes[0].removed.size() == 1 &&
         changes[0].inserted.size() == 1;
}

void addStep(Editor& e, std::vector<LineChange> changes, bool typed) {
  UndoHistory& h = e.history;
  const int line = e.cursorLine();
  if (joinsTypingRun(h, typed, changes, line)) {
    UndoStep& step = h.undo.back();
    h.bytes -= step.bytes;
    for (LineChange& c : changes) addChange(step.changes, std::move(c));
    step.after = placeOf(e);
    step.bytes = stepBytes(step);
    h.bytes += step.bytes;
    return;
  }
  UndoStep step{std::move(changes), h.lastPlace, placeOf(e)};
  step.typing = typed && changesTypedRow(step.changes, line);
  step.typingLine = line;
  step.bytes = stepBytes(step);
  clearRedo(h);
  h.bytes += step.bytes;
  h.stepOpen = step.typing;
  h.undo.push_back(std::move(step));
  dropOldSteps(h);
}

// The text back or forward by a step's changes, none of it logged as new.
void applyChanges(Editor& e, const std::vector<LineChange>& changes, bool backwards) {
  if (backwards) {
    for (auto c = changes.rbegin(); c != changes.rend(); ++c)
      e.text.replace(c->first, static_cast<int>(c->inserted.size()), c->removed);
  } else {
    for (const LineChange& c : changes) e.text.replace(c.first, static_cast<int>(c.removed.size()), c.inserted);
  }
  e.text.takeLog();
}

// Before undo or redo: the row being typed goes into the text, and what it
// and the keys before changed closes as a step of its own.
void settle(Editor& e) {
  commitLine(e);
  recordChanges(e, false);
  e.history.stepOpen = false;
}

void showStep(Editor& e, const UndoStep::Place& place) {
  putPlace(e, place);
  e.history.lastPlace = place;
  e.history.typed = {};
  e.block.shown = false;
  redrawWindow(e);
}

}  // namespace

bool composeChanges(LineChange& a, const LineChange& b) {
  const int aEnd = a.first + static_cast<int>(a.inserted.size());  // after a: its lines end here
  const int bEnd = b.first + static_cast<int>(b.removed.size());
  if (b.first > aEnd || bEnd < a.first) return false;
  LineChange c{std::min(a.first, b.first), {}, {}};
  // What stood before a: b's lines before a's, a's own, b's lines after a's.
  const auto bRemoved = [&b](int from, int to) {
    return std::vector<Text>(b.removed.begin() + (from - b.first), b.removed.begin() + (to - b.first));
  };
  if (b.first < a.first) c.removed = bRemoved(b.first, a.first);
  c.removed.insert(c.removed.end(), a.removed.begin(), a.removed.end());
  if (bEnd > aEnd) {
    const std::vector<Text> after = bRemoved(aEnd, bEnd);
    c.removed.insert(c.removed.end(), after.begin(), after.end());
  }
  // What stands after b: a's lines before b's, b's own, a's lines after b's.
  if (a.first < b.first) c.inserted.assign(a.inserted.begin(), a.inserted.begin() + (b.first - a.first));
  c.inserted.insert(c.inserted.end(), b.inserted.begin(), b.inserted.end());
  if (aEnd > bEnd) c.inserted.insert(c.inserted.end(), a.inserted.begin() + (bEnd - a.first), a.inserted.end());
  a = std::move(c);
  return true;
}

namespace {

// The row being typed, read back (trailing blanks removed) into `row`,
// whose storage is reused.
void readTypedRow(const Editor& e, Text& row) {
  const RowCells& cells = rowCells(e.editRow);
  size_t length = static_cast<size_t>(kLineColumns);
  while (length > 0 && cells[length - 1].ch == U' ') --length;
  row.resize(length);
  for (size_t i = 0; i < length; ++i) row[i] = cells[i].ch;
}

// The common key, a character typed on the row a typing run is on with the
// text itself untouched: the run's change now ends at the row as it stands.
// False when the key is any other (the general path then takes it).
bool extendTypingRun(Editor& e, bool typed) {
  UndoHistory& h = e.history;
  const int line = e.cursorLine();
  if (!typed || !e.lineDirty || !h.stepOpen || h.undo.empty() || !e.text.logEmpty() || h.typed.line != line ||
      line > e.text.count() || h.typedCount != e.text.count())
    return false;
  UndoStep& step = h.undo.back();
  if (!step.typing || step.typingLine != line || step.changes.size() != 1) return false;
  LineChange& change = step.changes.back();
  if (change.first != line || change.removed.size() != 1 || change.inserted.size() != 1) return false;
  readTypedRow(e, h.typed.row);
  if (h.typed.row == change.removed[0]) return false;  // back to where the run began: the general path drops it
  const size_t before = change.inserted[0].size();
  change.inserted[0] = h.typed.row;
  h.bytes = h.bytes - step.bytes;
  step.bytes = step.bytes - before * sizeof(char32_t) + change.inserted[0].size() * sizeof(char32_t);
  h.bytes += step.bytes;
  step.after = placeOf(e);
  h.lastPlace = step.after;
  return true;
}

}  // namespace

// The text as the user knows it is TextLines with the row being typed over
// it. What the last key changed is therefore: the row as it was taken off,
// the changes logged in TextLines since, and the row as it is now put over.
void recordChanges(Editor& e, bool typed) {
  if (extendTypingRun(e, typed)) return;
  UndoHistory& h = e.history;
  const RowNow now = rowNow(e);
  std::vector<LineChange> changes;
  if (h.typed.line != 0) addChange(changes, inverse(rowOver(h.typed, h.typedUnder, h.typedCount)));
  for (LineChange& c : e.text.takeLog()) addChange(changes, std::move(c));
  if (now.typed.line != 0) addChange(changes, rowOver(now.typed, now.under, now.count));
  h.typed = now.typed;
  h.typedUnder = now.under;
  h.typedCount = now.count;
  if (changes.empty()) {
    if (!typed || h.lastPlace.viewTop + h.lastPlace.editRow != e.viewTop + e.editRow) h.stepOpen = false;
  } else {
    addStep(e, std::move(changes), typed);
  }
  h.lastPlace = placeOf(e);
}

Next undoKey(Editor& e) {
  settle(e);
  UndoHistory& h = e.history;
  if (h.undo.empty()) {
    playTune("o1c64");
    return Next::Status;
  }
  UndoStep step = std::move(h.undo.back());
  h.undo.pop_back();
  applyChanges(e, step.changes, true);
  showStep(e, step.before);
  h.redo.push_back(std::move(step));
  return Next::Status;
}

Next redoKey(Editor& e) {
  settle(e);
  UndoHistory& h = e.history;
  if (h.redo.empty()) {
    playTune("o1c64");
    return Next::Status;
  }
  UndoStep step = std::move(h.redo.back());
  h.redo.pop_back();
  applyChanges(e, step.changes, false);
  showStep(e, step.after);
  h.undo.push_back(std::move(step));
  return Next::Status;
}

}  // namespace wordsets
