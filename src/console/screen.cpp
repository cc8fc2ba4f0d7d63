#include "console/screen.h"

#include "text/cp437.h"
#include "text/failure.h"

namespace wordsets {

void Screen::reset() {
  fg_ = 7;
  bg_ = 0;
  clear();
  cursorVisible_ = true;
}

void Screen::blankRow(int r) {
  for (Cell& c : cells_[r - 1]) c = Cell{32, static_cast<unsigned char>(fg_), static_cast<unsigned char>(bg_)};
}

void Screen::clear() {
  for (int r = 1; r <= kScreenRows; ++r) blankRow(r);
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

void Screen::print(TextView text) {
  for (char32_t c : text) putCode(c);
}

void Screen::printLine(TextView text) {
  print(text);
  lineBreak();
}

void Screen::print(std::string_view utf8) {
  for (char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0x80) {  // the rare case: decode
      print(fromUtf8(utf8));
      return;
    }
  }
  for (char c : utf8) putCode(static_cast<unsigned char>(c));
}

void Screen::printLine(std::string_view utf8) {
  print(utf8);
  lineBreak();
}

void Screen::scrollTextWindow() {
  for (int r = 1; r < kTextWindowBottom; ++r) cells_[r - 1] = cells_[r];
  blankRow(kTextWindowBottom);
}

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

char32_t shownCharacter(char32_t code) {
  if (code == U'\t') return U' ';
  if (code < 0x20 || code == 0x7F) return cp437Glyph(static_cast<unsigned char>(code));
  if (code >= 0x80 && code <= 0x9F) return U'?';
  return code;
}

void Screen::putCode(char32_t code) {
  if (wrapPending_) lineBreak();
  cells_[row_ - 1][column_ - 1] = Cell{shownCharacter(code), static_cast<unsigned char>(fg_), static_cast<unsigned char>(bg_)};
  if (column_ == kScreenColumns)
    wrapPending_ = true;
  else
    ++column_;
}

int Screen::cursorRow() const {
  if (!wrapPending_) return row_;
  return row_ >= kTextWindowBottom ? kTextWindowBottom : row_ + 1;
}

int Screen::cursorColumn() const { return wrapPending_ ? 1 : column_; }

char32_t Screen::screenChar(int row, int column) const {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) fail(kIllegalFunctionCall);
  return cells_[row - 1][column - 1].ch;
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
  for (int c = 1; c <= kScreenColumns; ++c) appendUtf8(text, cell(r, c).ch);
  return text;
}

std::string Screen::toText() const {
  std::string text;
  for (int r = 1; r <= kScreenRows; ++r) text += rowUtf8(r) + "\n";
  return text;
}

}  // namespace wordsets
