#include "editor/editor_state.h"

#include <algorithm>
#include <iterator>

#include "text/failure.h"
#include "text/numbers.h"

namespace wordsets {

namespace {

const Text kNoLine;

}  // namespace

const Text& TextLines::line(int n) const {
  if (n < 1 || n > count()) return kNoLine;
  return lines_[static_cast<size_t>(n) - 1];
}

// One line for one, the most common change (a row written back), is made in
// place; any other moves the lines after it once.
void TextLines::replace(int first, int n, std::vector<Text> with) {
  if (first < 1 || n < 0) fail(kSubscriptOutOfRange);
  const int gap = std::max(0, first - 1 - count());  // lines brought in empty before `first`
  const int kept = std::min(n, std::max(0, count() - first + 1));
  const long long after = static_cast<long long>(count()) + gap - kept + static_cast<long long>(with.size());
  if (after > kMaxLines) fail(kSubscriptOutOfRange);
  if (gap > 0) {
    log_.push_back({count() + 1, {}, std::vector<Text>(static_cast<size_t>(gap))});
    lines_.resize(static_cast<size_t>(first - 1));
  }
  LineChange change{first, {}, with};
  const auto at = lines_.begin() + (first - 1);
  if (kept == 1 && with.size() == 1) {
    change.removed.push_back(std::exchange(*at, std::move(with.front())));
  } else {
    change.removed.assign(std::make_move_iterator(at), std::make_move_iterator(at + kept));
    const auto end = lines_.erase(at, at + kept);
    lines_.insert(end, std::make_move_iterator(with.begin()), std::make_move_iterator(with.end()));
  }
  if (change.removed != change.inserted) log_.push_back(std::move(change));
}

void TextLines::set(int n, Text text) {
  std::vector<Text> one;
  one.push_back(std::move(text));
  replace(n, n <= count() ? 1 : 0, std::move(one));
}

void TextLines::insert(int at, std::vector<Text> lines) { replace(at, 0, std::move(lines)); }

void TextLines::erase(int first, int n) { replace(first, n, {}); }

void TextLines::resize(int n) {
  if (n < count())
    erase(n + 1, count() - n);
  else if (n > count())
    replace(count() + 1, 0, std::vector<Text>(static_cast<size_t>(n - count())));
}

void openText(Editor& e, EditorText text) {
  if (text.lines.size() > static_cast<size_t>(kMaxLines)) fail(kSubscriptOutOfRange);
  e.text.replace(1, e.text.count(), std::move(text.lines));
  e.text.takeLog();  // a new text: its history starts here
  e.history = UndoHistory{};
  e.wrapRefused.reset();
  e.fileDiskName = text.diskName.empty() ? text.fileName : std::move(text.diskName);
  e.fileName = std::move(text.fileName);
  e.journalLeft.clear();
  e.fileEncoding = text.encoding;
  e.mergeReadAs = text.mergeReadAs;
  e.textHeld = true;
  e.painted.valid = false;  // other lines: the window is painted anew
  e.spelling.text.reset();  // another file: its languages and the set's accepted words are read again
}

void letGoOfText(Editor& e) {
  e.textHeld = false;
  e.mergedThisRun = false;
  e.history = UndoHistory{};
  e.text.takeLog();
}

void trimTrailingBlanks(Editor& e) {
  for (int k = 1; k <= e.text.count(); ++k) {
    const Text& line = e.text.line(k);
    if (!line.empty() && line.back() == U' ') e.text.set(k, trimRight(line));
  }
}

}  // namespace wordsets
