// Turns the Screen into the bytes a terminal needs to show it, sending only
// what changed since the last update: cursor moves chosen by cost, colour
// changes only where the colours change, erase-to-end-of-line for blank
// tails, and the terminal's own scrolling (ECMA-48 scroll margins) when rows
// moved up or down. Pure: bytes out, no I/O.
//
// Its bare line feeds ("\n" moves straight down, "\r\n" to the next row's
// start) and backspaces rely on the terminal's output processing being off
// (raw mode, no ONLCR): the terminal backend sets that before it draws.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "text/charsets.h"

namespace wordsets {

struct TerminalTraits {
  bool utf8 = true;             // glyphs as UTF-8; otherwise the 8-bit set, ASCII and line drawing
  const Charset* charset = nullptr;  // without UTF-8: the locale's 8-bit set (none: ASCII alone)
  int colours = 256;            // 0 (monochrome), 8, 16 or more
  bool backColourErase = true;  // erasing fills with the current background
  bool scrollMargins = true;    // DECSTBM scroll margins can be set
  bool scrollByCount = true;    // SU and SD scroll n lines in one sequence (terminfo indn, rin)
  bool lastCellSafe = true;     // writing row 25, column 80 does not scroll
  bool underline = true;        // SGR 4 underlines (terminfo smul); otherwise underlined cells show plain
  std::string cursorInvisible = "\x1b[?25l";
  std::string cursorVisible = "\x1b[?25h";
  std::string enterLineDrawing;  // without UTF-8: switch to the line-drawing set (none: ASCII +, -, |)
  std::string exitLineDrawing;
  std::array<char, 256> lineDrawing{};  // code page 437 code -> line-drawing character, 0 = none
};

// A terminal's graphic rendition: SGR colour parameters (0 = none), bold,
// reverse, underline.
struct Sgr {
  int fg = 0, bg = 0;
  bool bold = false, reverse = false, underline = false;
  bool operator==(const Sgr&) const = default;
};

// Text written to the terminal outside the screen (the note printed after
// the terminal is given back, which names files; a message before it is
// taken): its characters as a cell would draw them (drawnText), its line
// ends kept; a byte that is no UTF-8 (a code page 437 file name) as '?';
// without UTF-8, in the 8-bit set with '?' for what it cannot show.
std::string terminalText(std::string_view bytes, bool utf8, const Charset* charset = nullptr);

class Renderer {
 public:
  explicit Renderer(TerminalTraits traits) : traits_(std::move(traits)) { invalidate(); }

  // The bytes that bring the terminal from what it shows to `next`.
  std::string update(const Screen& next);

  // The terminal's content is unknown (start, resize, something else wrote).
  void invalidate();

  // Colours and modes back to the terminal's defaults (before the program ends).
  std::string reset();

  bool utf8() const { return traits_.utf8; }
  const Charset* charset() const { return traits_.charset; }

 private:
  struct Pen {
    int fg = -1, bg = -1;    // PC colours; -1 unknown
    bool underline = false;  // as the terminal shows it (false where it has no underline)
  };
  // A change of colours worked out before: the same change (the readout's
  // colours and back, on every key) is not worked out again.
  struct PenChange {
    bool used = false, fromKnown = false, forErasing = false;
    Sgr from, to;
    int fg = 0, bg = 0;
    bool underline = false;
    std::string bytes;
  };
  using RowFlags = std::array<bool, kScreenRows + 1>;       // by row, 1-based
  using RowNumbers = std::array<uint64_t, kScreenRows + 1>;  // by row, 1-based
  // Rows start..end, shifted by `shift` (up when positive), gain `gain` rows.
  struct Band {
    int shift = 0, start = 0, end = 0, gain = 0;
  };
  static Band bestBand(const RowNumbers& now, const RowNumbers& was, const RowFlags& wasKnown,
                       const RowFlags& inPlace);
  // The rows the scroll brought in, first and last (0, 0 when none);
  // `inPlace`: the rows the terminal shows as `next` has them, before the
  // scroll and after it.
  std::pair<int, int> scrollWhereRowsMoved(const Screen& next, RowFlags& inPlace, std::string& out);
  uint64_t shownHash(int row);
  void scrollRegion(int top, int bottom, int shift, const Cell& fill, std::string& out);
  void drawRow(const Screen& next, int row, std::string& out);
  void moveTo(int row, int column, std::string& out);
  void usePen(const Cell& cell, std::string& out, bool forErasing = false);
  void putGlyph(char32_t c, std::string& out);
  static char asciiStandIn(char32_t c);
  bool wholeRowKnown(int row) const;
  bool shownAt(int from, const Cell* row) const;

  TerminalTraits traits_;
  // What the terminal shows of a row, kept in a slot (by row: slots_) so that
  // a scroll moves slot numbers, not cells.
  struct ShownRow {
    RowCells cells{};
    std::array<bool, kScreenColumns> known{};  // which cells are known
    uint64_t hash = 0;                         // rowHash of the cells, while `hashed` says so
    bool hashed = false;
  };
  ShownRow& shown(int row) { return shownRows_[slots_[static_cast<size_t>(row - 1)]]; }
  const ShownRow& shown(int row) const { return shownRows_[slots_[static_cast<size_t>(row - 1)]]; }

  std::array<ShownRow, kScreenRows> shownRows_{};  // by slot
  RowSlots slots_ = kRowsInOrder;
  // By row: the stamp of the screen row the terminal shows exactly (0: none
  // known), so that a row not written since it was shown is not compared.
  std::array<uint64_t, kScreenRows> synced_{};
  int row_ = 0, column_ = 0;  // terminal cursor; 0 = unknown (also after writing column 80)
  Pen pen_;  // the colours the terminal writes in
  Sgr sgr_;  // how: its graphic rendition (valid while pen_ is known)
  std::array<PenChange, 4> penChanges_{};
  size_t nextPenChange_ = 0;
  int cursorShown_ = -1;  // -1 unknown
  bool lineDrawingOn_ = false;
};

}  // namespace wordsets
