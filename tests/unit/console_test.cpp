// The screen's printing rules, number conversions and rounding, tune lengths,
// the terminal's bracketed paste.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "text/failure.h"
#include "text/numbers.h"
#include "console/screen.h"
#include "console/terminal_backend.h"
#include "console/tune.h"

namespace wordsets {
namespace {

TEST(Screen, WrapPendingAtRow25NeverScrollsUntilTheNextCharacter) {
  Screen s;
  s.locate(1, 1);
  s.print("top");
  s.locate(25, 1);
  s.print(std::string(80, 'x'));
  EXPECT_TRUE(s.wrapPending());
  EXPECT_EQ(s.cursorRow(), 24);
  EXPECT_EQ(s.cursorColumn(), 1);
  EXPECT_EQ(s.row(1).substr(0, 3), "top") << "nothing scrolled yet";
  EXPECT_EQ(s.rawColumn(), 80) << "the cursor stays shown at column 80";
  s.print("y");
  EXPECT_EQ(s.row(1).substr(0, 3), "   ") << "rows 1-24 scrolled up";
  EXPECT_EQ(s.row(24)[0], 'y');
  EXPECT_EQ(s.row(25), std::string(80, 'x')) << "row 25 never scrolls";
}

TEST(Screen, LineBreakRules) {
  struct Case {
    int row;
    int expectRow;
    bool scrolls;
  } cases[] = {{1, 2, false}, {23, 24, false}, {24, 24, true}, {25, 24, true}};
  for (const Case& c : cases) {
    Screen s;
    s.locate(1, 1);
    s.print("a");
    s.locate(c.row, 5);
    s.printLine("b");
    EXPECT_EQ(s.cursorRow(), c.expectRow) << "from row " << c.row;
    EXPECT_EQ(s.cursorColumn(), 1) << "from row " << c.row;
    EXPECT_EQ(s.row(1)[0] == 'a', !c.scrolls) << "from row " << c.row;
  }
}

// One print call may run over row ends, and at row 24 scroll the rows above
// it, as printing it a character at a time would.
TEST(Screen, ATextLongerThanItsRowRunsOn) {
  struct Case {
    const char* name;
    int row, column, length;
    std::vector<std::pair<int, std::string>> rows;  // row, its text from column 1
    int cursorRow, cursorColumn;
    bool pending;
  } cases[] = {
      {"into the next row", 10, 76, 10, {{10, std::string(75, ' ') + "abcde"}, {11, "fghij"}}, 11, 6, false},
      {"two whole rows, the wrap pending", 23, 1, 160,
       {{1, "top"}, {23, std::string(80, 'a')}, {24, std::string(80, 'b')}}, 24, 1, true},
      {"one more: the rows scroll", 23, 1, 161,
       {{1, "   "}, {22, std::string(80, 'a')}, {23, std::string(80, 'b')}, {24, "c "}}, 24, 2, false},
  };
  for (const Case& c : cases) {
    Screen s;
    s.locate(1, 1);
    s.print("top");
    s.locate(c.row, c.column);
    std::string text;
    for (int i = 0; i < c.length; ++i) text.push_back(static_cast<char>('a' + (c.column == 1 ? i / 80 : i)));
    s.print(text);
    for (const auto& [row, want] : c.rows) EXPECT_EQ(s.row(row).substr(0, want.size()), want) << c.name << ", row " << row;
    EXPECT_EQ(s.cursorRow(), c.cursorRow) << c.name;
    EXPECT_EQ(s.cursorColumn(), c.cursorColumn) << c.name;
    EXPECT_EQ(s.wrapPending(), c.pending) << c.name;
  }
}

// Rows moved as rows: each row moved shows the row it came from, with that
// row's number; the rows left behind are blank in the current colours and
// newly numbered; rows outside the band, and the cursor, stay. Printing
// after the moves lands where the cursor is.
TEST(Screen, RowsMoveWithTheirNumbers) {
  struct Case {
    int top, bottom, shift;
  } cases[] = {{2, 23, 1},  {2, 23, -1}, {2, 23, 11}, {2, 23, -11}, {2, 23, 21}, {2, 23, 22},
               {2, 23, 40}, {1, 25, -3}, {5, 5, 1},   {5, 9, 0},    {24, 25, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.top << ".." << c.bottom << " by " << c.shift);
    Screen s;
    s.moveRows(1, 25, 3);  // first moved once, so that rows are no longer where they started
    for (int r = 1; r <= kScreenRows; ++r) {
      s.locate(r, 1);
      s.print("row " + std::to_string(r));
    }
    const Screen before = s;
    s.setColour(3, 5);
    s.locate(7, 9);
    s.moveRows(c.top, c.bottom, c.shift);
    for (int r = 1; r <= kScreenRows; ++r) {
      const int from = r + c.shift;
      if (r < c.top || r > c.bottom || (from >= c.top && from <= c.bottom)) {
        const int was = r < c.top || r > c.bottom ? r : from;
        EXPECT_EQ(s.row(r), before.row(was)) << "row " << r;
        EXPECT_EQ(s.rowStamp(r), before.rowStamp(was)) << "row " << r;
      } else {
        EXPECT_EQ(s.row(r), std::string(80, ' ')) << "row " << r;
        EXPECT_EQ(s.cell(r, 80).fg * 10 + s.cell(r, 80).bg, 35) << "row " << r;
        for (int other = 1; other <= kScreenRows; ++other)
          EXPECT_NE(s.rowStamp(r), before.rowStamp(other)) << "row " << r;
      }
    }
    EXPECT_EQ(s.cursorRow(), 7);
    s.print("here");
    EXPECT_EQ(s.row(7).substr(8, 4), "here");
  }
}

TEST(Screen, CursorRowWhilePendingGoesToTheNextRow) {
  Screen s;
  s.locate(10, 71);
  s.print("0123456789");
  EXPECT_EQ(s.cursorRow(), 11);
  EXPECT_EQ(s.cursorColumn(), 1);
  s.locate(10, 5);
  EXPECT_FALSE(s.wrapPending()) << "locate ends a pending wrap";
}

// Nothing printed acts on the screen or reaches the terminal as a control:
// each code takes one cell and shows a glyph, so that texts from files and
// keyboards keep their columns. A cell keeps a code 1-31 or 127 as printed
// (the editor reads its row back) and draws its glyph.
TEST(Screen, EveryCodeShowsAGlyphInOneCell) {
  struct Case {
    const char* name;
    std::u32string printed;
    std::u32string shown;
  } cases[] = {
      {"bell", U"a\u0007b", U"a\u2022b"},
      {"tab as one blank", U"a\tb", U"a b"},
      {"line feed and carriage return", U"a\n\rb", U"a\u25D9\u266Ab"},
      {"home and form feed", U"a\u000B\u000Cb", U"a\u2642\u2640b"},
      {"cursor moves 28-31", U"\u001C\u001D\u001E\u001F", U"\u221F\u2194\u25B2\u25BC"},
      {"escape and the house", U"\u001B]0;x\u007F", U"\u2190]0;x\u2302"},
      {"C1 controls", U"\u0080\u009B6n\u009D\u009F", U"??6n??"},
      {"wide, invisible, combining, direction", U"\u4E00\U0001F600\u200D\u202E\u00AD\u0301e", U"??????e"},
      {"Latin-1 stays", U"\u00A0\u00E9", U"\u00A0\u00E9"},
      {"zero as a blank", std::u32string(1, U'\0') + U"z", U" z"},
  };
  for (const Case& c : cases) {
    Screen s;
    s.locate(3, 5);
    s.print(TextView(c.printed));
    std::u32string cells;
    for (size_t i = 0; i < c.shown.size(); ++i) cells += drawnCharacter(s.screenChar(3, 5 + static_cast<int>(i)));
    EXPECT_EQ(cells, c.shown) << c.name;
    EXPECT_EQ(s.cursorRow(), 3) << c.name;
    EXPECT_EQ(s.cursorColumn(), 5 + static_cast<int>(c.printed.size())) << c.name << ": one cell a code";
    EXPECT_EQ(s.row(1), std::string(80, ' ')) << c.name;
  }
}

TEST(Screen, ScreenCharReadsZeroAsBlankAndRangeIsChecked) {
  Screen s;
  s.locate(2, 2);
  s.print(std::string(1, '\0'));
  EXPECT_EQ(s.screenChar(2, 2), 32);
  s.print(U"\u0007");
  EXPECT_EQ(s.screenChar(2, 3), 7u) << "a control code reads back as itself";
  EXPECT_EQ(s.rowUtf8(2).substr(0, 5), "  \u2022") << "and shows its glyph";
  for (auto [r, c] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}}) {
    try {
      s.screenChar(r, c);
      ADD_FAILURE() << "screenChar(" << r << "," << c << ") did not fail";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, 5);
    }
    EXPECT_THROW(s.locate(r, c), Failure);
  }
}

TEST(Numbers, TextAndRounding) {
  EXPECT_EQ(numberText(53), " 53");
  EXPECT_EQ(numberText(-12), "-12");
  EXPECT_EQ(numberText(0), " 0");
  struct Case {
    const char* text;
    double value;
  } texts[] = {{"  42abc", 42}, {"abc", 0}, {"", 0}, {"-7", -7}, {" 2.5x", 2.5}, {"+3", 3}, {"-", 0}, {".5", 0.5}};
  for (const Case& c : texts) EXPECT_EQ(textNumber(c.text), c.value) << '"' << c.text << '"';
  struct Round {
    double in;
    long long out;
  } rounds[] = {{2.5, 2},
                {3.5, 4},
                {9.5, 10},
                {10.5, 10},
                {-2.5, -2},
                {2.4, 2},
                {2.6, 3},
                {20.5, 20},
                {-3.0, -3},
                {-2.6, -3},
                {0.5, 0},
                {-0.5, 0},
                {1e300, 1000000000000000}};
  for (const Round& r : rounds) EXPECT_EQ(roundHalfEven(r.in), r.out) << r.in;
  EXPECT_EQ(upperCase("aZ7\xe9q"), "AZ7\xe9Q");
}

TEST(Tune, LengthsAndPitches) {
  struct Case {
    const char* tune;
    double seconds;
    size_t notes;
  } cases[] = {
      {"o1c64", 0.03125, 1},      // the field-full beep
      {"O1A64P1P1", 4.03125, 3},  // about 4 s
      {"p2p2", 2.0, 2},           // about 2 s
      {"T240 L8 CDE", 0.375, 3},  // tempo and default length
      {"C4.", 0.75, 1},           // a dot adds half
      {"C4..", 0.875, 1},        {"MN MS ML N0 N40", 1.0, 2},
  };
  for (const Case& c : cases) {
    auto notes = parseTune(c.tune);
    EXPECT_EQ(notes.size(), c.notes) << c.tune;
    EXPECT_NEAR(tuneSeconds(notes), c.seconds, 1e-9) << c.tune;
  }
  EXPECT_NEAR(parseTune("o1c64")[0].hertz, 65.41, 0.01);
  EXPECT_NEAR(parseTune("O1A64")[0].hertz, 110.0, 0.01);
  EXPECT_NEAR(parseTune("O3C")[0].hertz, 261.63, 0.01) << "octave 3 starts at middle C";
  EXPECT_EQ(parseTune("P1")[0].hertz, 0);
  for (const char* bad : {"X", "O9", "L0", "T10", "P", "C65"}) EXPECT_THROW(parseTune(bad), Failure) << bad;
}

TEST(Failures, CodeTexts) {
  EXPECT_EQ(errorText(53), "File not found");
  EXPECT_EQ(errorText(75), "Path/File access error");
  EXPECT_EQ(errorText(61), "Disk full");
  EXPECT_EQ(errorCodeForErrno(ENOENT), 53);
  EXPECT_EQ(errorCodeForErrno(ENOSPC), 61);
  EXPECT_EQ(errorCodeForErrno(EACCES), 70);
}

// Which sequences turn bracketed paste on and off, by the terminal's name
// and its terminfo entry: the entry's own where it has them, xterm's for
// xterm's kind, none elsewhere.
TEST(Terminal, BracketedPasteByTerminal) {
  const BracketedPaste xterm{"\x1b[?2004h", "\x1b[?2004l", {"\x1b[200~", "\x1b[201~"}};
  const BracketedPaste own{"<on>", "<off>", {"<start>", "<end>"}};
  const BracketedPaste none{};
  struct Case {
    const char* term;
    bool xtermFlag;
    BracketedPaste fromTerminfo;
    BracketedPaste expected;
  } cases[] = {
      {"xterm-256color", true, own, own},
      {"tmux-256color", false, own, own},
      {"vt100", false, own, own},  // the entry knows best
      {"tmux", false, {"<on>", "<off>", {}}, {"<on>", "<off>", xterm.markers}},  // markers missing: xterm's
      {"xterm-256color", false, {"<on>", {}, {}}, xterm},                        // half a pair is none
      {"xterm", false, none, xterm},
      {"screen", false, none, xterm},
      {"screen.xterm-256color", false, none, xterm},
      {"rxvt-unicode-256color", false, none, xterm},
      {"xterm-kitty", false, none, xterm},
      {"foot", false, none, xterm},
      {"alacritty", false, none, xterm},
      {"st-256color", false, none, xterm},
      {"my-own-terminal", true, none, xterm},  // terminfo's XT: of xterm's kind
      {"linux", false, none, none},
      {"linux-16color", false, none, none},
      {"vt100", false, none, none},
      {"ansi", false, none, none},
      {"sterm", false, none, none},  // a name that only begins like one
      {"", false, none, none},
  };
  for (const Case& c : cases) {
    const BracketedPaste b = bracketedPaste(c.term, c.xtermFlag, c.fromTerminfo);
    EXPECT_EQ(b.on, c.expected.on) << c.term;
    EXPECT_EQ(b.off, c.expected.off) << c.term;
    EXPECT_EQ(b.markers.start, c.expected.markers.start) << c.term;
    EXPECT_EQ(b.markers.end, c.expected.markers.end) << c.term;
  }
}

}  // namespace
}  // namespace wordsets
