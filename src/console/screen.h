// The 25 x 80 text screen: cells, cursor and the printing rules. Pure: no I/O.
// It is the truth the program reads back (screenChar, the editor's row
// read-back); a backend only presents it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/text.h"

namespace wordsets {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr int kTextWindowBottom = 24;  // rows 1-24 scroll; row 25 never does

// A cell holds what cellCharacter (text.h) makes of a printed character:
// printing never acts. The program's own texts hold no control codes, and
// the rest (descriptions, names, word file lines, typed and searched text)
// come from files and keyboards, where a bell, a form feed or an escape
// sequence must neither ring, clear nor reach the terminal, and a wide or
// invisible character must not move the cells after it. Codes 1-31 and 127
// stay in the cell as they were printed, and are drawn as their code page
// 437 glyphs (drawnCharacter): the editor reads its row back from the cells,
// and a control code in a word file must come back as itself.
struct Cell {
  char32_t ch = 32;            // the character shown
  unsigned char fg = 7;        // 0-15, PC palette
  unsigned char bg = 0;        // 0-7, or 15 for the one bright warning
  unsigned char underline = 0;  // 1: underlined (a word the dictionaries do not know)
  bool operator==(const Cell&) const = default;
};

// Which cells of a row are underlined, by column (index 0 is column 1).
using RowUnderline = std::array<bool, kScreenColumns>;

// A row's cells, as a program keeps a row it draws often to put it back.
using RowCells = std::array<Cell, kScreenColumns>;

// Where each row's cells are kept (by row, a slot number), so that moving
// rows (a scroll) moves their slot numbers, not their cells.
using RowSlots = std::array<uint8_t, kScreenRows>;
constexpr RowSlots kRowsInOrder = [] {
  RowSlots slots{};
  for (size_t r = 0; r < slots.size(); ++r) slots[r] = static_cast<uint8_t>(r);
  return slots;
}();

// Entries top..bottom (1-based rows) of a by-row array move up by `shift`
// (down when negative), those moved out at one end coming in at the other.
template <typename ByRow>
void rotateRows(ByRow& byRow, int top, int bottom, int shift) {
  const int count = bottom - top + 1, lines = std::min(std::abs(shift), count);
  if (lines == 0 || lines == count) return;
  const auto first = byRow.begin() + (top - 1), last = byRow.begin() + bottom;
  std::rotate(first, shift > 0 ? first + lines : last - lines, last);
}

// The rows that such a move brings in (at the bottom when they move up);
// empty (first > last) when shift is 0.
struct RowRange {
  int first, last;
};
inline RowRange rowsBroughtIn(int top, int bottom, int shift) {
  const int lines = std::min(std::abs(shift), bottom - top + 1);
  return shift > 0 ? RowRange{bottom - lines + 1, bottom} : RowRange{top, top + lines - 1};
}

class Screen {
 public:
  Screen() { reset(); }

  void reset();  // start-up state: blank, grey on black, cursor at 1,1 shown

  // Console operations; positions are 1-based. locate raises failure 5 outside the screen.
  void clear();
  void setColour(int fg, int bg);
  // Whether the next prints underline their cells (off after reset); like
  // the colours, a pen the prints take, so that a cell printed again as it
  // stands keeps its row's number.
  void setUnderline(bool on) { underline_ = on; }
  void locate(int row, int column);
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }
  void print(TextView text);
  void printLine(TextView text);
  // UTF-8 text (literals, names, messages).
  void print(std::string_view utf8);
  void printLine(std::string_view utf8);
  void lineBreak();
  // Rows top..bottom move up by `shift` rows (down when negative), each with
  // its cells and its number (rowStamp); the rows left behind are blank in
  // the current colours. The cursor does not move.
  void moveRows(int top, int bottom, int shift);
  // Rows top..bottom blank in the current colours, as clear() leaves them.
  void clearRows(int top, int bottom) { moveRows(top, bottom, bottom - top + 1); }
  // The row's cells become `wanted`; it keeps its number when they are the same.
  void putRow(int row, const RowCells& wanted);
  // The row's cells underlined as `marks` says, their characters and colours
  // kept; the row keeps its number when no cell changed.
  void underlineRow(int row, const RowUnderline& marks);

  // The row a pending wrap will move to, and column 1 while it is pending.
  int cursorRow() const;
  int cursorColumn() const;
  int rawRow() const { return row_; }  // where the cursor is shown
  int rawColumn() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  bool wrapPending() const { return wrapPending_; }
  int foreground() const { return fg_; }
  int background() const { return bg_; }
  bool underline() const { return underline_; }

  // The character shown in a cell; failure 5 outside the screen.
  char32_t screenChar(int row, int column) const;
  const Cell& cell(int row, int column) const { return rowCells(row)[static_cast<size_t>(column - 1)]; }
  const RowCells& rowCells(int row) const { return rows_[slots_[static_cast<size_t>(row - 1)]]; }
  // A number that changes whenever the row's cells may have changed, unique
  // in the process (copies of a screen carry their rows' numbers): a renderer
  // that has shown a row with this number need not compare it again.
  uint64_t rowStamp(int row) const { return stamps_[row - 1]; }

  // Test views: one row as code page 437 bytes ('?' where it has none), as
  // UTF-8, and the whole screen as UTF-8 lines (control codes as their glyphs).
  std::string row(int r) const;
  std::string rowUtf8(int r) const;
  std::string toText() const;

 private:
  template <typename Char>
  void printCodes(std::basic_string_view<Char> text, bool plain);
  void scrollTextWindow();
  void blankRow(int r);

  void touch(int row);
  RowCells& cells(int row) { return rows_[slots_[static_cast<size_t>(row - 1)]]; }

  std::array<RowCells, kScreenRows> rows_{};  // by slot
  RowSlots slots_ = kRowsInOrder;
  std::array<uint64_t, kScreenRows> stamps_{};
  int row_ = 1, column_ = 1;
  bool cursorVisible_ = true;
  bool wrapPending_ = false;  // a character went into column 80; the next one wraps first
  int fg_ = 7, bg_ = 0;
  bool underline_ = false;
};

}  // namespace wordsets
