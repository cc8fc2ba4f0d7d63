#include "console/screen.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "text/cp437.h"
#include "text/failure.h"

namespace wordsets {

void Screen::reset() {
  fg_ = 7;
  bg_ = 0;
  underline_ = false;
  clear();
  cursorVisible_ = true;
}

// One count for every screen of the process, so that a number is never
// given to two different contents of a row.
void Screen::touch(int row) {
  static uint64_t written = 0;
  stamps_[row - 1] = ++written;
}

void Screen::blankRow(int r) {
  touch(r);
  cells(r).fill(Cell{32, static_cast<unsigned char>(fg_), static_cast<unsigned char>(bg_)});
}

void Screen::clear() {
  blankRow(1);  // then copied whole: the editor clears the screen on every scroll
  for (int r = 2; r <= kScreenRows; ++r) {
    cells(r) = cells(1);
    stamps_[r - 1] = stamps_[0];
  }
  row_ = column_ = 1;
  wrapPending_ = false;
}

void Screen::setColour(int fg, int bg) {
  fg_ = fg & 15;
  bg_ = bg == 15 ? 15 : (bg & 7);
}

void Screen::locate(int row, int column) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) fail(kIllegalFunctionCall);
  row_ = row;
  column_ = column;
  wrapPending_ = false;
}

namespace {
char32_t codeOf(char c) { return static_cast<unsigned char>(c); }
char32_t codeOf(char32_t c) { return c; }

// Whether every code is printable ASCII, which shows as itself. No early
// exit, so that the compiler tests many codes at a time.
template <typename Char>
bool printableAscii(std::basic_string_view<Char> text) {
  uint32_t odd = 0;
  for (const Char c : text) odd |= static_cast<uint32_t>(codeOf(c) - 0x20) >= 0x5F ? 1u : 0u;
  return odd == 0;
}

}  // namespace

static_assert(sizeof(Cell) == 8 && offsetof(Cell, fg) == 4 && offsetof(Cell, bg) == 5 &&
              offsetof(Cell, underline) == 6 && std::endian::native == std::endian::little);

// A row's run at a time, the cursor and the colours read once a run: the
// editor repaints its whole window after a scroll, 22 rows of 80 cells.
// `plain`: the text is printable ASCII (nearly every print), its own glyphs.
template <typename Char>
void Screen::printCodes(std::basic_string_view<Char> text, bool plain) {
  size_t i = 0;
  while (i < text.size()) {
    if (wrapPending_) lineBreak();
    const size_t run = std::min(text.size() - i, static_cast<size_t>(kScreenColumns - column_ + 1));
    Cell* cell = &cells(row_)[static_cast<size_t>(column_ - 1)];
    // Each cell stored as one word, the colours and the underline put in once.
    const uint64_t pen = static_cast<uint64_t>(fg_) << 32 | static_cast<uint64_t>(bg_) << 40 |
                         static_cast<uint64_t>(underline_ ? 1 : 0) << 48;
    const Char* const from = text.data() + i;
    // A row written over with what it holds (the cursor's cell printed
    // again after every key) keeps its number: nothing there changed.
    uint64_t changed = 0;
    for (size_t k = 0; k < run; ++k) {
      const char32_t code = codeOf(from[k]);
      const uint64_t word = pen | (plain ? code : cellCharacter(code));
      uint64_t old;
      std::memcpy(&old, static_cast<const void*>(cell + k), sizeof old);
      changed |= (old ^ word) & 0xFF'FFFF'FFFF'FFFFull;  // not the byte of padding
      std::memcpy(static_cast<void*>(cell + k), &word, sizeof word);  // Cell is trivially copyable
    }
    if (changed != 0) touch(row_);
    i += run;
    column_ += static_cast<int>(run);
    if (column_ > kScreenColumns) {  // a character went into column 80: the next one wraps first
      column_ = kScreenColumns;
      wrapPending_ = true;
    }
  }
}

void Screen::print(TextView text) { printCodes(text, printableAscii(text)); }

void Screen::printLine(TextView text) {
  print(text);
  lineBreak();
}

void Screen::print(std::string_view utf8) {
  if (printableAscii(utf8)) return printCodes(utf8, true);
  for (const char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x80) return print(fromUtf8(utf8));  // the rare case: decode
  printCodes(utf8, false);  // ASCII with control codes, shown as glyphs
}

void Screen::printLine(std::string_view utf8) {
  print(utf8);
  lineBreak();
}

// The rows that stay take their new places by their slots and numbers
// alone (a scroll of the editor's window moves 21 rows); the slots of the
// rows moved out come in at the other end, blanked.
void Screen::moveRows(int top, int bottom, int shift) {
  if (top < 1 || bottom > kScreenRows || top > bottom) fail(kIllegalFunctionCall);
  rotateRows(slots_, top, bottom, shift);
  rotateRows(stamps_, top, bottom, shift);
  const RowRange brought = rowsBroughtIn(top, bottom, shift);
  for (int r = brought.first; r <= brought.last; ++r) blankRow(r);
}

void Screen::putRow(int row, const RowCells& wanted) {
  if (row < 1 || row > kScreenRows) fail(kIllegalFunctionCall);
  if (cells(row) == wanted) return;
  cells(row) = wanted;
  touch(row);
}

void Screen::underlineRow(int row, const RowUnderline& marks) {
  if (row < 1 || row > kScreenRows) fail(kIllegalFunctionCall);
  RowCells& r = cells(row);
  unsigned changed = 0;  // no early exit: the cells are set as they are compared
  for (size_t c = 0; c < r.size(); ++c) {
    const unsigned char want = marks[c] ? 1 : 0;
    changed |= static_cast<unsigned>(r[c].underline ^ want);
    r[c].underline = want;
  }
  if (changed != 0) touch(row);
}

void Screen::scrollTextWindow() { moveRows(1, kTextWindowBottom, 1); }

// A line break from rows 24 and 25 lands on row 24 and scrolls rows 1-24.
// A break while a wrap is pending is that same wrap, not a second one.
void Screen::lineBreak() {
  wrapPending_ = false;
  column_ = 1;
  if (row_ >= kTextWindowBottom) {
    row_ = kTextWindowBottom;
    scrollTextWindow();
  } else {
    ++row_;
  }
}

int Screen::cursorRow() const {
  if (!wrapPending_) return row_;
  return row_ >= kTextWindowBottom ? kTextWindowBottom : row_ + 1;
}

int Screen::cursorColumn() const { return wrapPending_ ? 1 : column_; }

char32_t Screen::screenChar(int row, int column) const {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) fail(kIllegalFunctionCall);
  return cell(row, column).ch;
}

std::string Screen::row(int r) const {
  std::string text(kScreenColumns, ' ');
  for (int c = 1; c <= kScreenColumns; ++c) {
    const char32_t ch = cell(r, c).ch;
    const int code = ch < 0x80 ? static_cast<int>(ch) : cp437Code(ch);
    text[c - 1] = code > 0 ? static_cast<char>(code) : '?';
  }
  return text;
}

std::string Screen::rowUtf8(int r) const {
  std::string text;
  for (int c = 1; c <= kScreenColumns; ++c) appendUtf8(text, drawnCharacter(cell(r, c).ch));
  return text;
}

std::string Screen::toText() const {
  std::string text;
  for (int r = 1; r <= kScreenRows; ++r) text += rowUtf8(r) + "\n";
  return text;
}

}  // namespace wordsets
