#include "console/renderer.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "text/cp437.h"
#include "text/numbers.h"

namespace wordsets {

namespace {

// PC palette order to ECMA-48's (PC 1 is blue, ECMA-48 colour 1 is red).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A cell an erase can make: no character and no underline (terminals erase
// in the background colour alone).
bool blank(const Cell& c) { return (c.ch == 32 || c.ch == 0) && c.underline == 0; }

// ESC [ n final, n left out when it is `omitted` (the sequence's default).
// Control sequences are appended in place: the cursor moves on most updates
// and the window scrolls on many, and temporaries cost more than the bytes.
void appendSequence(std::string& out, int n, char final, int omitted = -1) {
  out += "\x1b[";
  if (n != omitted) appendDecimal(out, n);
  out += final;
}

// The decimal length of n, for n from 0 to 999.
size_t digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// The bytes of c in UTF-8.
size_t utf8Bytes(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// A cell as one word less its byte of padding: ch, fg, bg and underline,
// which are compared and hashed a word at a time.
uint64_t cellBits(const Cell* cell) {
  static_assert(sizeof(Cell) == 8 && offsetof(Cell, fg) == 4 && offsetof(Cell, bg) == 5 &&
                offsetof(Cell, underline) == 6);
  static_assert(std::endian::native == std::endian::little);
  uint64_t word;
  std::memcpy(&word, cell, sizeof word);
  return word & 0xFF'FFFF'FFFF'FFFFull;
}

// A row's cells (kScreenColumns of them from `row`) as one number, four
// running products side by side so that the multiplications overlap. Only a
// guide: a scroll it suggests is checked cell by cell before it is sent.
uint64_t rowHash(const Cell* row) {
  static_assert(kScreenColumns % 4 == 0);
  constexpr uint64_t kPrime = 1099511628211ull;
  uint64_t h[4] = {1469598103934665603ull, 0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull};
  for (int c = 0; c < kScreenColumns; c += 4)
    for (int k = 0; k < 4; ++k) h[k] = (h[k] ^ cellBits(row + c + k)) * kPrime;
  uint64_t all = h[0];
  for (int k = 1; k < 4; ++k) all = (all ^ (h[k] >> 29) ^ h[k]) * 0xBF58476D1CE4E5B9ull;
  return all ^ (all >> 31);
}

Sgr sgrOf(int fg, int bg, int colours) {
  Sgr s;
  if (colours == 0) {  // monochrome: bright is bold, any background is reverse video
    s.bold = fg >= 8;
    s.reverse = bg != 0;
  } else if (colours >= 16) {
    s.fg = fg < 8 ? 30 + kAnsiColour[fg] : 90 + kAnsiColour[fg - 8];
    s.bg = bg == 15 ? 107 : 40 + kAnsiColour[bg & 7];
  } else if (bg == 15) {  // no bright backgrounds: the text's colour on white, reversed
    s.fg = 37;
    s.bg = 40 + kAnsiColour[fg & 7];
    s.reverse = true;
    s.bold = true;
  } else {
    s.fg = 30 + kAnsiColour[fg & 7];
    s.bg = 40 + kAnsiColour[bg & 7];
    s.bold = fg >= 8;
  }
  return s;
}

}  // namespace

namespace {

// The byte of a character in an 8-bit set, or -1. Bytes 80-9F are never
// sent: a terminal in an 8-bit locale may take them for C1 controls (9B
// starts a control sequence), so what a set keeps there is not shown.
int eightBitByte(const Charset* charset, char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  const int byte = charset ? charset->byteOf(c) : -1;
  return byte >= 0xA0 ? byte : -1;
}

}  // namespace

std::string terminalText(std::string_view bytes, bool utf8, const Charset* charset) {
  std::string out;
  for (char32_t c : fromUtf8(bytes)) {
    const char32_t shown = c == U'\n' ? c : c == U'\uFFFD' ? U'?' : drawnCharacter(cellCharacter(c));
    if (utf8) {
      appendUtf8(out, shown);
      continue;
    }
    const int byte = eightBitByte(charset, shown);
    out.push_back(byte >= 0 ? static_cast<char>(byte) : '?');
  }
  return out;
}

void Renderer::invalidate() {
  for (ShownRow& row : shownRows_) {
    row.known.fill(false);
    row.hashed = false;
  }
  synced_.fill(0);
  row_ = column_ = 0;
  pen_ = Pen{};
  cursorShown_ = -1;
  lineDrawingOn_ = false;
}

std::string Renderer::reset() {
  std::string out;
  if (lineDrawingOn_) out += traits_.exitLineDrawing;
  out += "\x1b[0m";
  invalidate();
  return out;
}

bool Renderer::wholeRowKnown(int row) const {
  return std::memchr(shown(row).known.data(), false, kScreenColumns) == nullptr;
}

// Whether the terminal's row `from` is wholly known and holds the cells
// `row` (a row's worth). Updates ask this of every row written since it was
// shown, so the cells are compared as words, eight at a time.
bool Renderer::shownAt(int from, const Cell* row) const {
  static_assert(kScreenColumns % 8 == 0);
  const Cell* shown = this->shown(from).cells.data();
  for (int c = 0; c < kScreenColumns; c += 8) {  // rows that differ mostly do so early
    uint64_t differ = 0;
    for (int k = c; k < c + 8; ++k) differ |= cellBits(shown + k) ^ cellBits(row + k);
    if (differ != 0) return false;
  }
  return wholeRowKnown(from);
}

// The SGR sequence that takes the terminal from `have` (unknown when null)
// to `want`; "" when nothing changes.
std::string sgrChange(const Sgr* have, const Sgr& want) {
  std::string params;
  auto add = [&params](int p) {
    if (!params.empty()) params += ';';
    appendDecimal(params, p);
  };
  if (have && !(have->bold && !want.bold)) {
    if (have->reverse && !want.reverse) add(27);
    if (have->underline && !want.underline) add(24);
    if (want.fg != have->fg) add(want.fg);
    if (want.bg != have->bg) add(want.bg);
    if (want.bold && !have->bold) add(1);
    if (want.reverse && !have->reverse) add(7);
    if (want.underline && !have->underline) add(4);
    return params.empty() ? std::string() : "\x1b[" + params + "m";
  }
  add(0);
  if (want.fg) add(want.fg);
  if (want.bg) add(want.bg);
  if (want.bold) add(1);
  if (want.reverse) add(7);
  if (want.underline) add(4);
  return "\x1b[" + params + "m";
}

// A pair of colours is shown either as itself or, when it is the current
// pair turned round (the highlight over the text, the text after it), as the
// current colours in reverse video, which is one short parameter. Erasing
// takes the plain form: terminals differ in what reverse video does to the
// cells an erase or a scroll fills. The underline is sent only where the
// terminal has one, and never for erasing (an erase fills in colours alone).
void Renderer::usePen(const Cell& cell, std::string& out, bool forErasing) {
  const bool underline = cell.underline != 0 && traits_.underline && !forErasing;
  if (pen_.fg == cell.fg && pen_.bg == cell.bg && pen_.underline == underline &&
      !(forErasing && sgr_.reverse && traits_.colours >= 8))
    return;
  const bool fromKnown = pen_.fg >= 0;
  for (const PenChange& p : penChanges_) {
    if (p.used && p.fromKnown == fromKnown && (!fromKnown || p.from == sgr_) && p.fg == cell.fg && p.bg == cell.bg &&
        p.underline == underline && p.forErasing == forErasing) {
      out += p.bytes;
      sgr_ = p.to;
      pen_ = {cell.fg, cell.bg, underline};
      return;
    }
  }
  const Sgr* have = fromKnown ? &sgr_ : nullptr;
  Sgr want = sgrOf(cell.fg, cell.bg, traits_.colours);
  want.underline = underline;
  std::string change = sgrChange(have, want);
  if (have && traits_.colours >= 8 && !forErasing && cell.fg < 8 && cell.bg < 8) {  // plain colours turn round exactly
    Sgr turned = sgrOf(cell.bg, cell.fg, traits_.colours);
    turned.underline = underline;
    if (!turned.bold && !turned.reverse) {
      turned.reverse = true;
      const std::string viaReverse = sgrChange(have, turned);
      if (viaReverse.size() < change.size()) {
        change = viaReverse;
        want = turned;
      }
    }
  }
  penChanges_[nextPenChange_++ % penChanges_.size()] = {true, fromKnown, forErasing, sgr_,    want,
                                                        cell.fg, cell.bg,  underline, change};
  out += change;
  sgr_ = want;
  pen_ = {cell.fg, cell.bg, underline};
}

// A cell's character as the terminal can show it: in UTF-8; else in the
// locale's 8-bit set, through the line-drawing set, or as an ASCII stand-in.
void Renderer::putGlyph(char32_t c, std::string& out) {
  c = drawnCharacter(c);
  if (traits_.utf8) {
    appendUtf8(out, c);
    return;
  }
  const bool ascii = c >= 32 && c < 127;
  const int own = ascii ? -1 : eightBitByte(traits_.charset, c);
  const int code = ascii || own >= 0 ? -1 : cp437Code(c);
  const char drawing = code > 0 ? traits_.lineDrawing[static_cast<size_t>(code)] : 0;
  if (drawing) {
    if (!lineDrawingOn_) out += traits_.enterLineDrawing;
    lineDrawingOn_ = true;
    out.push_back(drawing);
    return;
  }
  if (lineDrawingOn_) out += traits_.exitLineDrawing;
  lineDrawingOn_ = false;
  out.push_back(ascii ? static_cast<char>(c) : own >= 0 ? static_cast<char>(own) : asciiStandIn(c));
}

// Without UTF-8 and without a line-drawing set, the box and its marks in
// plain ASCII; any other character the terminal cannot show is '?' (the text
// itself keeps it).
char Renderer::asciiStandIn(char32_t c) {
  switch (c) {
    case 0:
    case U'\u00A0': return ' ';
    case U'\u250C':
    case U'\u2510':
    case U'\u2514':
    case U'\u2518': return '+';
    case U'\u2500': return '-';
    case U'\u2502': return '|';
    case U'\u2591': return '#';
    case U'\u2190': return '<';
    default: return '?';
  }
}

// The cheapest way from the terminal's cursor to the cell: an absolute
// position, a relative move, a line break, or writing again the cells in
// between when they are known and in the current colours. The ways are
// priced first (the first of equal prices wins) and only the cheapest is
// written: the cursor moves on most updates.
void Renderer::moveTo(int row, int column, std::string& out) {
  if (row_ == row && column_ == column) return;
  enum class Way { Absolute, Forward, Again, ToColumn, ReturnForward, Back, ReturnDown, Down, ToRow };
  Way way = Way::Absolute;
  size_t price = 3 + digits(row) + (column > 1 ? 1 + digits(column) : 0);  // ESC [ row ; column H
  auto consider = [&](Way w, size_t p) {
    if (p < price) way = w, price = p;
  };
  if (row_ == row && column_ > 0) {
    if (column > column_) {
      const int n = column - column_;
      consider(Way::Forward, 3 + (n > 1 ? digits(n) : 0));
      bool possible = n <= 8 && !lineDrawingOn_;
      size_t bytes = 0;
      const ShownRow& terminal = shown(row);
      for (int c = column_; possible && c < column; ++c) {
        const Cell& cell = terminal.cells[static_cast<size_t>(c - 1)];
        possible = terminal.known[static_cast<size_t>(c - 1)] && cell.fg == pen_.fg && cell.bg == pen_.bg &&
                   (cell.underline != 0 && traits_.underline) == pen_.underline &&
                   (traits_.utf8 || (cell.ch >= 32 && cell.ch < 127));
        bytes += traits_.utf8 ? utf8Bytes(drawnCharacter(cell.ch)) : 1;
      }
      if (possible) consider(Way::Again, bytes);
    } else {
      consider(Way::ToColumn, 3 + digits(column));
      consider(Way::ReturnForward, 1 + (column > 1 ? 3 + (column > 2 ? digits(column - 1) : 0) : 0));
      if (column_ - column <= 3) consider(Way::Back, static_cast<size_t>(column_ - column));
    }
  } else if (row_ > 0 && column_ > 0 && row > row_) {
    if (column == 1) consider(Way::ReturnDown, 1 + static_cast<size_t>(row - row_));
    if (column == column_) consider(Way::Down, static_cast<size_t>(row - row_));
    if (column == column_) consider(Way::ToRow, 3 + digits(row));
  } else if (row_ > 0 && column_ > 0 && column == column_) {
    consider(Way::ToRow, 3 + digits(row));
  }
  switch (way) {
    case Way::Absolute:
      out += "\x1b[";
      appendDecimal(out, row);
      if (column > 1) {
        out += ';';
        appendDecimal(out, column);
      }
      out += 'H';
      break;
    case Way::Forward: appendSequence(out, column - column_, 'C', 1); break;
    case Way::Again:
      for (int c = column_; c < column; ++c) putGlyph(shown(row).cells[static_cast<size_t>(c - 1)].ch, out);
      break;
    case Way::ToColumn: appendSequence(out, column, 'G'); break;
    case Way::ReturnForward:
      out += '\r';
      if (column > 1) appendSequence(out, column - 1, 'C', 1);
      break;
    case Way::Back: out.append(static_cast<size_t>(column_ - column), '\b'); break;
    case Way::ReturnDown:
      out += '\r';
      out.append(static_cast<size_t>(row - row_), '\n');
      break;
    case Way::Down: out.append(static_cast<size_t>(row - row_), '\n'); break;
    case Way::ToRow: appendSequence(out, row, 'd'); break;
  }
  row_ = row;
  column_ = column;
}

void Renderer::drawRow(const Screen& next, int row, std::string& out) {
  // The cells the terminal does not show as `next` has them, found in one pass.
  const Cell* want = &next.cell(row, 1);
  ShownRow& terminal = shown(row);
  std::array<bool, kScreenColumns + 1> differs{};  // by column, 1-based
  int first = 0, last = 0;
  for (int c = 1; c <= kScreenColumns; ++c) {
    differs[c] = !(terminal.known[static_cast<size_t>(c - 1)] && terminal.cells[static_cast<size_t>(c - 1)] == want[c - 1]);
    if (!differs[c]) continue;
    if (!first) first = c;
    last = c;
  }
  if (!first) return;
  terminal.hashed = false;
  // A blank tail in one colour is erased with one sequence, where the
  // terminal erases in the current background.
  int eraseFrom = kScreenColumns + 1;
  const Cell& end = want[kScreenColumns - 1];
  if (traits_.backColourErase && blank(end)) {
    int e = kScreenColumns;
    while (e > 1 && blank(want[e - 2]) && want[e - 2].fg == end.fg && want[e - 2].bg == end.bg) --e;
    e = std::max(e, first);
    int changed = 0;
    for (int c = e; c <= kScreenColumns; ++c) changed += differs[c];
    if (changed >= 4) eraseFrom = e;
  }
  const int lastWritten = std::min(last, eraseFrom - 1);
  const bool lastCell = row == kScreenRows;
  for (int c = first; c <= lastWritten; ++c) {
    if (!differs[c]) continue;
    const Cell& cell = want[c - 1];
    if (lastCell && c == kScreenColumns && !traits_.lastCellSafe) continue;
    moveTo(row, c, out);
    usePen(cell, out);
    putGlyph(cell.ch, out);
    terminal.cells[static_cast<size_t>(c - 1)] = cell;
    terminal.known[static_cast<size_t>(c - 1)] = true;
    column_ = c == kScreenColumns ? 0 : c + 1;  // after column 80 the terminal's wrap is pending
    if (column_ == 0) row_ = 0;
  }
  if (eraseFrom <= kScreenColumns) {
    moveTo(row, eraseFrom, out);
    usePen(end, out, true);
    if (lineDrawingOn_) out += traits_.exitLineDrawing;
    lineDrawingOn_ = false;
    out += "\x1b[K";
    for (int c = eraseFrom; c <= kScreenColumns; ++c) {
      terminal.cells[static_cast<size_t>(c - 1)] = next.cell(row, c);
      terminal.known[static_cast<size_t>(c - 1)] = true;
    }
  }
}

// Rows top..bottom move by `shift` (up when positive): margins, line feeds at
// the bottom (or reverse index at the top), margins back to the whole screen.
// Where the terminal erases in the current background, the rows brought in
// are blank in the colours of `fill` and need no erasing of their own.
void Renderer::scrollRegion(int top, int bottom, int shift, const Cell& fill, std::string& out) {
  const bool whole = top == 1 && bottom == kScreenRows;
  if (traits_.backColourErase) usePen(fill, out, true);
  if (!whole) {
    out += "\x1b[";
    appendDecimal(out, top);
    out += ';';
    appendDecimal(out, bottom);
    out += 'r';
  }
  row_ = column_ = 0;
  const int lines = std::abs(shift);
  if (traits_.scrollByCount && lines > 1) {
    appendSequence(out, lines, shift > 0 ? 'S' : 'T');  // wherever the cursor is
  } else if (shift > 0) {
    appendSequence(out, bottom, 'H');
    out.append(static_cast<size_t>(shift), '\n');
  } else {
    appendSequence(out, top, 'H');
    for (int i = 0; i < -shift; ++i) out += "\x1bM";
  }
  if (!whole) out += "\x1b[r";
  row_ = column_ = 0;
  // The model follows: the rows moved take their slots along, and the slots
  // of the rows moved out come in at the other end, blank in the colours of
  // `fill` where the terminal erases in them, else unknown.
  rotateRows(slots_, top, bottom, shift);
  std::fill(synced_.begin() + (top - 1), synced_.begin() + bottom, 0);
  const RowRange brought = rowsBroughtIn(top, bottom, shift);
  for (int r = brought.first; r <= brought.last; ++r) {
    ShownRow& row = shown(r);
    row.cells.fill(Cell{32, fill.fg, fill.bg});
    row.known.fill(traits_.backColourErase);
    row.hashed = false;
  }
}

// Finds rows of the new screen that the terminal shows elsewhere, shifted
// up or down as one band, and scrolls them there when that saves rewriting.
uint64_t Renderer::shownHash(int row) {
  ShownRow& was = shown(row);
  if (!was.hashed) was.hash = rowHash(was.cells.data());
  was.hashed = true;
  return was.hash;
}

// The band of rows that shifting the terminal's rows by one amount brings
// where `now` wants them, with the most rows gained: rows not `inPlace`
// that the terminal shows elsewhere (`was`, where `wasKnown`). Only a shift
// that brings some such row from where the terminal shows it is tried.
Renderer::Band Renderer::bestBand(const RowNumbers& now, const RowNumbers& was, const RowFlags& wasKnown,
                                  const RowFlags& inPlace) {
  std::array<bool, 2 * kScreenRows> tried{};  // by shift + kScreenRows
  for (int r = 1; r <= kScreenRows; ++r) {
    if (inPlace[r]) continue;
    bool* const byFrom = &tried[static_cast<size_t>(kScreenRows - r)];  // by from: no branch, many at a time
    for (int from = 1; from <= kScreenRows; ++from) byFrom[from] |= wasKnown[from] & (now[r] == was[from]);
  }
  Band best;
  for (int shift = -(kScreenRows - 1); shift <= kScreenRows - 1; ++shift) {
    if (shift == 0 || !tried[static_cast<size_t>(shift + kScreenRows)]) continue;
    int start = 0, gain = 0;
    for (int r = 1; r <= kScreenRows + 1; ++r) {
      const int from = r + shift;
      const bool match = r <= kScreenRows && from >= 1 && from <= kScreenRows && wasKnown[from] && now[r] == was[from];
      if (match) {
        if (!start) start = r, gain = 0;
        if (!inPlace[r]) ++gain;
        continue;
      }
      if (start && gain > best.gain) best = {shift, start, r - 1, gain};
      start = 0;
    }
  }
  return best;
}

std::pair<int, int> Renderer::scrollWhereRowsMoved(const Screen& next, RowFlags& inPlace, std::string& out) {
  if (!traits_.scrollMargins) return {0, 0};
  RowNumbers now{}, was{};
  RowFlags wasKnown{};
  // Rows the screen moved as rows (a scroll of the editor's window) keep
  // their numbers: a row whose number the terminal shows at another row is
  // shown there exactly, and their band is found without reading a cell.
  // (A row alike where it stands keeps its own number here, so that a band
  // of moved rows runs on through rows that happen to match their
  // neighbours; such a row gains nothing.) Looked for only when two rows
  // or more are known elsewhere by their numbers: most updates have none.
  int byNumber = 0;
  for (int r = 1; r <= kScreenRows && byNumber < 2; ++r) {
    if (inPlace[r]) continue;
    for (int from = 1; from <= kScreenRows; ++from)
      if (from != r && synced_[from - 1] != 0 && synced_[from - 1] == next.rowStamp(r)) {
        ++byNumber;
        break;
      }
  }
  Band band;
  if (byNumber >= 2) {
    for (int r = 1; r <= kScreenRows; ++r) {
      was[r] = synced_[r - 1];
      wasKnown[r] = was[r] != 0 && wholeRowKnown(r);
      now[r] = next.rowStamp(r);
    }
    band = bestBand(now, was, wasKnown, inPlace);
  }
  if (band.gain < 2) {
    // Rows written again: found by their cells. A scroll gains only rows
    // that the terminal does not show where they are and shows elsewhere;
    // with fewer than two of them (a typed character, a cursor move: most
    // updates) the search cannot choose one.
    int movable = 0;
    for (int r = 1; r <= kScreenRows && movable < 2; ++r) {
      const Cell* row = &next.cell(r, 1);
      if (inPlace[r]) continue;
      for (int from = 1; from <= kScreenRows; ++from) {
        if (from != r && shown(from).cells[0] == row[0] && shownAt(from, row)) {
          ++movable;
          break;
        }
      }
    }
    if (movable < 2) return {0, 0};
    for (int r = 1; r <= kScreenRows; ++r) {
      was[r] = shownHash(r);
      now[r] = inPlace[r] ? was[r] : rowHash(&next.cell(r, 1));
      wasKnown[r] = wholeRowKnown(r);
    }
    band = bestBand(now, was, wasKnown, inPlace);
    if (band.gain < 2) return {0, 0};
    for (int r = band.start; r <= band.end; ++r)
      if (!shownAt(r + band.shift, &next.cell(r, 1))) return {0, 0};  // numbers alike, cells not
  }
  // The rows brought in take the colours of the first one's last cell.
  const int firstNew = band.shift > 0 ? band.end + 1 : band.start + band.shift;
  const Cell& fill = next.cell(firstNew, kScreenColumns);
  if (band.shift > 0)
    scrollRegion(band.start, band.end + band.shift, band.shift, fill, out);
  else
    scrollRegion(band.start + band.shift, band.end, band.shift, fill, out);
  // The band now shows its rows where `next` has them; the rows brought in
  // are still to be drawn; rows outside the margins did not move.
  const int lastNew = firstNew + std::abs(band.shift) - 1;
  for (int r = band.start; r <= band.end; ++r) inPlace[r] = true;
  for (int r = firstNew; r <= lastNew; ++r) inPlace[r] = false;
  return {firstNew, lastNew};
}

std::string Renderer::update(const Screen& next) {
  std::string out;
  // Most rows, after most keys, are not even written: known by their stamp.
  // The rest are compared once, and those shown as they are skipped.
  RowFlags inPlace{};
  for (int r = 1; r <= kScreenRows; ++r)
    inPlace[r] = (synced_[r - 1] != 0 && synced_[r - 1] == next.rowStamp(r)) || shownAt(r, &next.cell(r, 1));
  // The rows a scroll brought in go first, one under the other, while the
  // pen still holds the colours the scroll filled them with.
  const auto [firstNew, lastNew] = scrollWhereRowsMoved(next, inPlace, out);
  for (int r = firstNew; r >= 1 && r <= lastNew; ++r) drawRow(next, r, out);
  for (int r = 1; r <= kScreenRows; ++r)
    if (!inPlace[r] && (r < firstNew || r > lastNew)) drawRow(next, r, out);
  // Every row is now shown as `next` has it, but for a last cell the
  // terminal could not be given.
  for (int r = 1; r <= kScreenRows; ++r)
    synced_[r - 1] = r == kScreenRows && !traits_.lastCellSafe ? 0 : next.rowStamp(r);
  if (lineDrawingOn_) out += traits_.exitLineDrawing;
  lineDrawingOn_ = false;
  moveTo(next.rawRow(), next.rawColumn(), out);
  const int visible = next.cursorVisible() ? 1 : 0;
  if (visible != cursorShown_) out += visible ? traits_.cursorVisible : traits_.cursorInvisible;
  cursorShown_ = visible;
  return out;
}

}  // namespace wordsets
