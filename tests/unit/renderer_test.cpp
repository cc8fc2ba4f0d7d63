// The renderer checked against a real terminal emulator: whatever sequence of
// screens it is given, the bytes it sends make libvterm show exactly the
// screen, cell by cell, with the cursor in place; and it sends little.
#include "console/renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <string>

#include "common/terminal_controls.h"
#include "text/cp437.h"
#include "console/screen.h"

namespace wordsets {
namespace {

constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // ECMA-48 colour index -> PC colour

class Emulator {
 public:
  Emulator() : vt_(vterm_new(kScreenRows, kScreenColumns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // The first difference from the screen, or "" when the emulator shows it
  // (`underlines`: the terminal has an underline, so underlined cells show one).
  std::string differenceFrom(const Screen& s, bool compareColours, bool underlines = true) const {
    for (int r = 1; r <= kScreenRows; ++r) {
      for (int c = 1; c <= kScreenColumns; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &cell);
        const Cell& want = s.cell(r, c);
        const char32_t glyph = drawnCharacter(want.ch);
        const char32_t shown = cell.chars[0] == 0 ? U' ' : cell.chars[0];
        const std::string where = "row " + std::to_string(r) + " column " + std::to_string(c);
        if (shown != glyph) return where + ": glyph " + std::to_string(shown) + " instead of " + std::to_string(glyph);
        if (!compareColours) continue;
        int bg = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? 0 : colour(cell.bg.indexed.idx);
        int fg = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? 7 : colour(cell.fg.indexed.idx);
        if (cell.attrs.reverse) std::swap(fg, bg);  // reverse video shows the pair turned round
        if (bg != (want.bg == 15 ? 15 : want.bg)) return where + ": background " + std::to_string(bg);
        const bool blank = glyph == U' ';
        if (!blank && fg != want.fg) return where + ": foreground " + std::to_string(fg);
        if ((cell.attrs.underline != 0) != (want.underline != 0 && underlines))
          return where + (cell.attrs.underline ? ": underlined" : ": not underlined");
      }
    }
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    if (pos.row + 1 != s.rawRow() || pos.col + 1 != s.rawColumn())
      return "cursor at " + std::to_string(pos.row + 1) + "," + std::to_string(pos.col + 1);
    return {};
  }

 private:
  static int colour(int index) { return kPc[index & 7] + (index >= 8 ? 8 : 0); }
  VTerm* vt_;
  VTermScreen* screen_;
};

// Random edits of the kinds the program makes: text in colours anywhere,
// blank tails, rows moved up or down as a band (paging), whole clears.
void randomEdit(Screen& s, std::mt19937& rng) {
  auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  switch (pick(0, 11)) {
    case 0: {  // a band of rows moves, new rows come in
      Screen before = s;
      const int top = pick(1, 10), bottom = pick(top + 2, 25), shift = pick(-(bottom - top), bottom - top);
      for (int r = top; r <= bottom; ++r) {
        const int from = r + shift;
        s.locate(r, 1);
        if (from >= top && from <= bottom) {
          for (int c = 1; c <= 80; ++c) {
            const Cell& cell = before.cell(from, c);
            s.setColour(cell.fg, cell.bg);
            s.locate(r, c);
            s.print(TextView(&cell.ch, 1));
          }
        } else {
          s.setColour(7, 0);
          s.print(std::string(static_cast<size_t>(pick(0, 40)), static_cast<char>('a' + pick(0, 25))));
        }
      }
      break;
    }
    case 1:
      s.setColour(pick(0, 15), pick(0, 7));
      s.clear();
      break;
    case 2: {  // rows moved as rows (the editor's scroll): they keep their numbers
      const int top = pick(1, 10), bottom = pick(top + 2, 25);
      s.moveRows(top, bottom, pick(-(bottom - top), bottom - top));
      break;
    }
    case 3: {  // words of a row underlined, or no longer (the editor's unknown words)
      RowUnderline marks{};
      for (int at = pick(1, 70), n = pick(0, 10); n > 0 && at <= 80; --n, ++at) marks[static_cast<size_t>(at - 1)] = true;
      s.underlineRow(pick(1, 25), marks);
      break;
    }
    default: {
      s.setColour(pick(0, 15), pick(0, 4) == 0 ? 15 : pick(0, 7));
      s.locate(pick(1, 25), pick(1, 80));
      std::string text;
      for (int n = pick(1, 30); n > 0; --n) {
        const int kind = pick(0, 5);
        text.push_back(static_cast<char>(kind == 0   ? ' '
                                         : kind == 1 ? pick(128, 255)
                                         : kind == 2 ? 179
                                                     : pick(33, 126)));
      }
      if (s.rawRow() == 25) text.resize(std::min<size_t>(text.size(), static_cast<size_t>(81 - s.rawColumn())));
      s.setUnderline(pick(0, 5) == 0);
      s.print(fromCp437(text));
      s.setUnderline(false);
    }
  }
  s.locate(pick(1, 25), pick(1, 80));
  s.setCursorVisible(pick(0, 3) != 0);
}

TEST(Renderer, TheEmulatorShowsTheScreenAfterEveryUpdate) {
  struct Case {
    const char* name;
    bool backColourErase;
    bool scrollMargins;
    bool underline = true;
  } cases[] = {{"xterm", true, true},
               {"no erase in colour", false, true},
               {"no scroll margins", true, false},
               {"no underline", true, true, false}};
  for (const Case& c : cases) {
    TerminalTraits traits;
    traits.backColourErase = c.backColourErase;
    traits.scrollMargins = c.scrollMargins;
    traits.underline = c.underline;
    Renderer renderer(traits);
    Emulator emulator;
    Screen screen, saved;
    std::mt19937 rng(7);
    for (int step = 0; step < 400; ++step) {
      randomEdit(screen, rng);
      // Now and then a copy kept earlier comes back, as the screen under a
      // box does: rows the renderer has seen before, and changed since.
      if (step % 7 == 0) saved = screen;
      if (step % 11 == 0) screen = saved;
      emulator.feed(renderer.update(screen));
      const std::string difference = emulator.differenceFrom(screen, true, c.underline);
      ASSERT_EQ(difference, "") << c.name << ", step " << step;
    }
  }
}

TEST(Renderer, LineDrawingWithoutUtf8) {
  TerminalTraits traits;
  traits.utf8 = false;
  traits.enterLineDrawing = "\x1b(0";
  traits.exitLineDrawing = "\x1b(B";
  for (auto [code, vt100] : {std::pair{218, 'l'}, {191, 'k'}, {192, 'm'}, {217, 'j'}, {196, 'q'}, {179, 'x'}})
    traits.lineDrawing[static_cast<size_t>(code)] = vt100;
  Renderer renderer(traits);
  Emulator emulator;
  Screen screen;
  screen.locate(3, 5);
  screen.print(fromCp437("\xda\xc4\xc4\xbf ok \xb3"));
  emulator.feed(renderer.update(screen));
  EXPECT_EQ(emulator.differenceFrom(screen, true), "");
}

TEST(Renderer, SendsOnlyWhatChanged) {
  Renderer renderer(TerminalTraits{});
  Screen screen;
  screen.setColour(7, 0);
  screen.clear();
  for (int r = 2; r <= 23; ++r) {
    screen.locate(r, 1);
    screen.print("line " + std::to_string(r));
  }
  renderer.update(screen);
  EXPECT_EQ(renderer.update(screen), "") << "nothing changed, nothing sent";

  screen.locate(5, 3);
  screen.print("X");
  EXPECT_EQ(renderer.update(screen), "\x1b[5;3HX") << "one cell: a move and the character";

  // The window's rows 2-23 move up 11 lines, as after PgDn.
  Screen paged = screen;
  for (int r = 2; r <= 23; ++r) {
    paged.locate(r, 1);
    paged.print(std::string(80, ' '));
    paged.locate(r, 1);
    paged.print("line " + std::to_string(r + 11));
  }
  const std::string bytes = renderer.update(paged);
  EXPECT_NE(bytes.find("\x1b[2;23r"), std::string::npos) << "the terminal scrolls the window";
  EXPECT_LT(bytes.size(), 11 * 12u + 60) << "eleven new short rows and the scrolling";
}

// An underlined word is sent as SGR 4 around it, where the terminal has an
// underline, and costs nothing where it has none; a cell printed again as it
// stands (the cursor's cell after every key) keeps its underline and its row
// its number.
TEST(Renderer, UnderlinedCellsOnlyWhereTheTerminalHasAnUnderline) {
  Screen screen;
  screen.locate(4, 1);
  screen.print("the cta sat");
  Renderer plain(TerminalTraits{});
  TerminalTraits noUnderline;
  noUnderline.underline = false;
  Renderer without(noUnderline);
  plain.update(screen);
  without.update(screen);
  RowUnderline marks{};
  for (int c = 5; c <= 7; ++c) marks[static_cast<size_t>(c - 1)] = true;
  screen.underlineRow(4, marks);
  screen.locate(4, 12);
  Emulator emulator;
  const std::string bytes = plain.update(screen);
  EXPECT_NE(bytes.find("\x1b[4mcta"), std::string::npos) << bytes;
  Renderer fresh(TerminalTraits{});
  emulator.feed(fresh.update(screen));
  EXPECT_EQ(emulator.differenceFrom(screen, true), "");
  EXPECT_EQ(without.update(screen).find('m'), std::string::npos) << "no rendition sent where nothing shows";

  const uint64_t stamp = screen.rowStamp(4);
  screen.locate(4, 6);
  screen.setUnderline(screen.cell(4, 6).underline != 0);
  screen.print("t");
  screen.setUnderline(false);
  EXPECT_EQ(screen.rowStamp(4), stamp);
  screen.underlineRow(4, RowUnderline{});
  EXPECT_NE(screen.rowStamp(4), stamp);
  EXPECT_EQ(plain.update(screen).find("\x1b[4m"), std::string::npos);
}

// Rows moved as rows (Screen::moveRows, the editor's scroll) are found by
// their numbers, and must be sent as rows found by their cells are: the
// same bytes, also where moved rows match their neighbours ("1" under "1").
TEST(Renderer, RowsMovedAsRowsAreSentAsRowsFoundByTheirCells) {
  const auto lineOf = [](int n) { return n % 7 < 3 ? std::string("1") : "line " + std::to_string(n); };
  struct Case {
    const char* name;
    int shift;
  } cases[] = {{"a line down", 1}, {"a page down", 11}, {"a line up", -1}, {"a page up", -11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    for (int r = 2; r <= 23; ++r) {
      screen.locate(r, 1);
      screen.print(lineOf(r));
    }
    Screen moved = screen, reprinted = screen;
    moved.moveRows(2, 23, c.shift);
    const int firstNew = c.shift > 0 ? 24 - c.shift : 2, lastNew = c.shift > 0 ? 23 : 1 - c.shift;
    for (int r = 2; r <= 23; ++r) {
      reprinted.locate(r, 1);
      reprinted.print(std::string(80, ' '));
      reprinted.locate(r, 1);
      reprinted.print(lineOf(r + c.shift));
      if (r < firstNew || r > lastNew) continue;
      moved.locate(r, 1);
      moved.print(lineOf(r + c.shift));
    }
    moved.locate(1, 1);
    reprinted.locate(1, 1);
    std::string sent[2];
    for (int k = 0; k < 2; ++k) {
      Renderer renderer(TerminalTraits{});
      Emulator emulator;
      emulator.feed(renderer.update(screen));
      const Screen& next = k == 0 ? moved : reprinted;
      sent[k] = renderer.update(next);
      emulator.feed(sent[k]);
      EXPECT_EQ(emulator.differenceFrom(next, true), "");
    }
    EXPECT_EQ(sent[0], sent[1]);
    EXPECT_NE(sent[0].find("\x1b[2;23r"), std::string::npos) << "the terminal scrolls the window";
  }
}

// A terminal with neither UTF-8 nor a line-drawing set gets its boxes in
// ASCII; other glyphs it cannot show are '?'.
TEST(Renderer, AsciiBoxesWithoutALineDrawingSet) {
  TerminalTraits traits;
  traits.utf8 = false;
  traits.colours = 0;
  Renderer renderer(traits);
  Screen s;
  s.locate(1, 1);
  s.print(fromCp437(std::string("\xda\xc4\xbf") + "\xb3\x1b\xb3" + "\xc0\xc4\xd9" + "\x82"));
  const std::string out = renderer.update(s);
  EXPECT_NE(out.find("+-+|<|+-+?"), std::string::npos) << out;
}

// Text from files and keyboards reaches the terminal as glyphs only: nothing
// in it sets a title, writes the clipboard, asks for a report, rings or
// clears, on a UTF-8 terminal or on one with a line-drawing set.
TEST(Renderer, HostileTextReachesTheTerminalOnlyAsGlyphs) {
  for (const bool utf8 : {true, false}) {
    TerminalTraits traits;
    traits.utf8 = utf8;
    if (!utf8) {
      traits.enterLineDrawing = "\x1b(0";
      traits.exitLineDrawing = "\x1b(B";
      traits.lineDrawing[196] = 'q';
      traits.charset = Charset::named("KOI8-R");  // its box characters at 80-9F are never sent
    }
    for (const test::HostileText& h : test::hostileTexts()) {
      const std::string name = std::string(h.name) + (utf8 ? ", UTF-8" : ", line drawing");
      EXPECT_FALSE(test::strayControls(h.text, utf8).empty()) << name << ": written as it stands, it would act";
      Renderer renderer(traits);
      Emulator emulator;
      Screen screen;
      screen.locate(3, 5);
      screen.print(h.text);
      screen.setColour(0, 7);
      screen.locate(24, 60);
      screen.print(fromCp437("\xc4") + fromUtf8(h.text));
      const std::string bytes = renderer.update(screen);
      EXPECT_EQ(test::strayControls(bytes, utf8), std::vector<std::string>{}) << name;
      if (!utf8) continue;
      emulator.feed(bytes);
      EXPECT_EQ(emulator.differenceFrom(screen, true), "") << name;
    }
  }
}

// The note after the terminal is given back names files, whose names come
// from catalogs: shown as the screen shows characters, never obeyed.
TEST(Renderer, TerminalTextOutsideTheScreen) {
  struct Case {
    const char* name;
    std::string bytes;
    bool utf8;
    std::string shown;
  } cases[] = {
      {"plain", "wordsets: the text is kept in W.save\nnext", true, "wordsets: the text is kept in W.save\nnext"},
      {"title and bell", "a\x1b]0;t\x07", true, "a\u2190]0;t\u2022"},
      {"tab and form feed", "a\tb\x0c", true, "a b\u2640"},
      {"C1 CSI as a character", "a\xc2\x9b" "6n", true, "a?6n"},
      {"a code page 437 byte", "a\x9b" "6n\x82", true, "a?6n?"},
      {"accents kept", "caf\xc3\xa9", true, "caf\xc3\xa9"},
      {"without UTF-8", "caf\xc3\xa9 \x1b[6n", false, "caf? ?[6n"},
      {"wide, invisible, direction", "a\u4e00\u200d\u202e\u00adb", true, "a????b"},
  };
  for (const Case& c : cases) {
    const std::string shown = terminalText(c.bytes, c.utf8);
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(test::strayControls(shown, c.utf8), std::vector<std::string>{}) << c.name;
  }
}

// In an 8-bit locale the terminal gets the locale's own bytes for what its
// set holds, '?' for the rest, and never a byte 80-9F (a C1 control to an
// 8-bit terminal, whatever the set keeps there).
TEST(Renderer, EightBitLocalesGetTheirOwnBytes) {
  struct Case {
    const char* set;
    std::string text;   // UTF-8
    std::string shown;  // in the set
  } cases[] = {
      {"ISO-8859-1", "caf\u00e9 \u20ac \u00a0", "caf\xe9 ? \xa0"},
      {"ISO-8859-15", "\u20ac \u0153", "\xa4 \xbd"},
      {"CP1252", "\u00e9\u20ac\u201c", "\xe9??"},
      {"KOI8-R", "\u0449\u2550", "\xdd\xa0"},
      {"KOI8-U", "\u0456", "\xa6"},
      {"ISO-8859-16", "\u0219", "\xba"},
      {"ISO-8859-2", "\u0142\u00e9", "\xb3\xe9"},
  };
  for (const Case& c : cases) {
    const Charset* set = Charset::named(c.set);
    ASSERT_NE(set, nullptr) << c.set;
    EXPECT_EQ(terminalText(c.text, false, set), c.shown) << c.set;
    TerminalTraits traits;
    traits.utf8 = false;
    traits.charset = set;
    Renderer renderer(traits);
    Screen screen;
    screen.print(c.text);
    const std::string bytes = renderer.update(screen);
    EXPECT_NE(bytes.find(c.shown), std::string::npos) << c.set;
  }
}

}  // namespace
}  // namespace wordsets
