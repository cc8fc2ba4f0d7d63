// The editing keys: movement and paging, typing with word wrap, alignment,
// joining, splitting and deleting. Each case checks the screen and the buffer.
#include "console/console.h"
#include "editor/line_edit.h"
#include "flow/editor_support.h"

namespace wordsets::test {
namespace {

TEST_F(EditorTest, MovementAndPaging) {
  struct Case {
    const char* name;
    int lines;
    std::string script;
    Place expected;
  } cases[] = {
      {"Up on line 1", 5, "{Up}", {0, 2, 1}},
      {"Down on row 23", 100, times("{Down}", 22), {1, 23, 1}},
      {"PgDn from row 5", 100, times("{Down}", 3) + "{PgDn}", {11, 5, 1}},
      {"PgDn from row 15", 100, times("{Down}", 13) + "{PgDn}", {11, 4, 1}},
      {"PgUp from row 4, view 5", 100, times("{Down}", 26) + times("{Up}", 19) + "{PgUp}", {0, 15, 1}},
      {"PgUp in a 5-line text", 5, "{Down}{Down}{PgUp}", {0, 5, 1}},
      {"F4", 100, "{F4}", {78, 23, 1}},
      {"F4 then F3", 100, "{F4}{F3}", {0, 23, 1}},
      {"F4 on 22 lines", 22, "{Down}{F4}", {0, 3, 1}},
      {"Right at the margin", 5, times("{Right}", 75), {0, 3, 1}},
      {"Right at the margin of row 23", 30, times("{Down}", 21) + times("{Right}", 75), {1, 23, 1}},
      {"Left at column 1 of line 7", 10, times("{Down}", 6) + "{Left}", {0, 7, 7}},
      {"Home at column 9 of row 14", 20, times("{Down}", 12) + times("{Right}", 8) + "{Home}", {0, 14, 1}},
      {"Home twice", 20, times("{Down}", 12) + times("{Right}", 8) + "{Home}{Home}", {0, 2, 1}},
      {"Tab", 5, "{Tab}", {0, 2, 5}},
      {"Tab twice", 5, "{Tab}{Tab}", {0, 2, 10}},
      {"Enter", 5, "{Enter}", {0, 3, 1}},
      {"Enter on row 23", 30, times("{Down}", 21) + "{Enter}", {1, 23, 1}},
  };
  for (const Case& c : cases) {
    text(numbered(c.lines));
    edit(c.script);
    const Place p = place();
    EXPECT_EQ(p.viewTop, c.expected.viewTop) << c.name;
    EXPECT_EQ(p.editRow, c.expected.editRow) << c.name;
    EXPECT_EQ(p.editColumn, c.expected.editColumn) << c.name;
  }
}

// Tab from the end of 67 or 69 letters lands on column 70 either way, and End on a 78-letter line
// stops at the margin, 75. Ctrl-A and Ctrl-Z change the case of the letter under the cursor and
// step right, and Ctrl-A leaves a digit as it is.
TEST_F(EditorTest, TabEndAndCaseColumns) {
  struct Case {
    const char* name;
    std::string line;
    std::string script;
    int column;
    std::string shown;
  } cases[] = {
      {"Tab from 68", std::string(67, 'a'), "{End}{Tab}", 70, ""},
      {"Tab from 70", std::string(69, 'a'), "{End}{Tab}", 70, ""},
      {"End on an empty line", "", "{End}", 1, ""},
      {"End at 78 stops at 75", std::string(78, 'a'), "{End}", 75, ""},
      {"Ctrl-A on q", "quiet", "{Ctrl-A}", 2, "Quiet"},
      {"Ctrl-A on 7", "7up", "{Ctrl-A}", 2, "7up"},
      {"Ctrl-Z on Q", "QUIET", "{Right}{Ctrl-Z}{Ctrl-Z}", 4, "QuiET"},
  };
  for (const Case& c : cases) {
    text({c.line, "next"});
    edit(c.script);
    EXPECT_EQ(place().editColumn, c.column) << c.name;
    // An empty shown skips the screen check for the Tab and End cases.
    if (!c.shown.empty()) {
      EXPECT_EQ(shownRow(2), c.shown) << c.name;
    }
  }
}

TEST_F(EditorTest, LeftBelowALongLoadedLineStaysOnTheScreen) {
  text({std::string(85, 'L'), "x"});
  edit("{Down}{Left}");
  EXPECT_EQ(place().editRow, 2);
  EXPECT_EQ(place().editColumn, 1);
}

TEST_F(EditorTest, OverwriteWraps) {
  const std::string crossing = std::string(68, 'x') + " abcde";  // "abcde" in columns 70-74
  // Each case lists the text before, the keys, the text after, and the cursor's row and column.
  // Typing f after abcde carries abcdef down to row 3, with the cursor at column 7.
  const EditCase cases[] = {
      // The wrapped line ends with the blank before the carried word.
      {"last line: no line inserted", {crossing}, "{End}f", {std::string(68, 'x') + " ", "abcdef"}, 3, 7},
      {"inside the text: a line inserted",
       {crossing, "next"},
       "{End}f",
       {std::string(68, 'x') + " ", "abcdef", "next"},
       3,
       7},
      {"a blank at the margin carries a blank", {crossing}, "{End} g", {std::string(68, 'x') + " ", "abcde g"}, 3, 8},
      {"a row without blanks", {std::string(74, 'y')}, "{End}z", {std::string(74, 'y') + "z"}, 2, 74},
  };
  for (const EditCase& c : cases) expectEdit(c);
}

TEST_F(EditorTest, BottomRowWrapMovesTheViewElevenLines) {
  auto t = numbered(40);
  t[21] = std::string(68, 'x') + " abcde";  // line 22
  text(t);
  edit(times("{Down}", 21) + "{End}f");
  const Place p = place();
  EXPECT_EQ(p.viewTop, 11);
  EXPECT_EQ(p.editRow, 13);
  EXPECT_EQ(p.editColumn, 7);
  EXPECT_EQ(shownRow(13), "abcdef");
  EXPECT_EQ(line(23), "abcdef");
  EXPECT_EQ(line(24), "line 23");
  EXPECT_EQ(lines().size(), 41u);
}

// The first wrap in insert mode opens a line for the carried words; from then
// on a wrap puts them before the next line's words when they fit there.
TEST_F(EditorTest, InsertModeWrapsAndWrapJoin) {
  struct Case {
    const char* typed;
    std::vector<std::string> after;
    int column;
  } cases[] = {
      {"X", {"Xaaaa bbbb cccc", "dddd"}, 2},
      {"XYZWVU", {"XYZWVUaaaa bbbb", "cccc dddd"}, 7},             // the second wrap joins
      {"XYZWVUTSRQP", {"XYZWVUTSRQPaaaa", "bbbb cccc dddd"}, 12},  // and so does the third
  };
  for (const Case& c : cases) {
    startAfresh();
    text({"aaaa bbbb cccc dddd"});
    // The Ctrl-L answer sets the margin to 20, then Ins turns on insert mode. The first, sixth and
    // eleventh letters each push the line's last word past the margin: dddd, then cccc and then
    // bbbb, and the cursor ends one column after the typed letters.
    edit(std::string("{Ctrl-L}20\r{Ins}") + c.typed);
    EXPECT_EQ(lines(), c.after) << c.typed;
    EXPECT_EQ(place().editColumn, c.column) << c.typed;
    EXPECT_EQ(screen().row(1).substr(0, 6), "Insert");
  }
}

TEST_F(EditorTest, InsertModeSimpleAndPastTheEnd) {
  text({"abcdef"});
  edit("{Right}{Ins}XY");
  EXPECT_EQ(shownRow(2), "aXYbcdef");
  EXPECT_EQ(line(1), "abcdef") << "the buffer waits for the write-back";
  EXPECT_EQ(place().editColumn, 4);
  // F7 in this script writes the row back, so line(1) then shows the edit.
  edit("{End}{Ins}  Z{F7}");
  EXPECT_EQ(line(1), "abcdef  Z") << "right of the text insert types over";
}

TEST_F(EditorTest, LineLengthQuestion) {
  struct Case {
    const char* answers;
    int margin;
  } cases[] = {{"20\r", 20},     {"0\r", 75},         {"\r", 75},   {"19\r30\r", 30},
               {"76\r45\r", 45}, {"99999\r50\r", 50}, {"{Esc}", 75}};
  // The cases fit a range of 20 to 75. 19, 76 and 99999 bring the question back and the next
  // answer is taken, while 0, Enter alone and Esc leave 75. The closing Ctrl-L reopens the
  // question so the length can be read on row 12.
  for (const Case& c : cases) {
    text({"a"});
    edit(std::string("{Ctrl-L}") + c.answers + "{Ctrl-L}");
    EXPECT_TRUE(rowHas(12, "Current line length is  " + std::to_string(c.margin) + " Enter new length")) << c.answers;
  }
  text({"a"});
  edit("{Ctrl-L}");
  EXPECT_TRUE(rowHas(12, "Current line length is  75 Enter new length"));
}

// F6 centres within 75 columns. The cases fit (75 - length) / 2 blanks rounded down (36 for 3
// letters, 32 for 10, 31 for 13), with the cursor just after the text; a 77-letter line stays as
// it is, with the cursor in column 1.
TEST_F(EditorTest, CentreAndAlignRight) {
  struct Case {
    const char* name;
    std::string line;
    const char* key;
    std::string shown;
    int column;
  } cases[] = {
      {"F6 abc", "abc", "{F6}", std::string(36, ' ') + "abc", 40},
      {"F6 10 characters", "0123456789", "{F6}", std::string(32, ' ') + "0123456789", 43},
      {"F6 13 characters", "0123456789abc", "{F6}", std::string(31, ' ') + "0123456789abc", 45},
      {"Ctrl-J abc", "  abc", "{Ctrl-J}", std::string(71, ' ') + "abc", 75},
      {"Ctrl-J as wide as the margins", std::string(75, 'w'), "{Ctrl-J}", std::string(74, 'w'), 74},
      {"F6 too long", std::string(77, 'w'), "{F6}", std::string(77, 'w'), 1},
  };
  for (const Case& c : cases) {
    text({c.line});
    edit(c.key);
    EXPECT_EQ(shownRow(2).substr(0, c.shown.size()), c.shown) << c.name;
    EXPECT_EQ(place().editColumn, c.column) << c.name;
  }
}

TEST_F(EditorTest, BackspaceAndDelJoins) {
  // A 60-letter line leaves room for only some of the next line's words. Backspace at column 1
  // joins them up to the last blank that fits and puts the cursor at column 61, just after the old
  // text.
  const std::string upper60(60, 'x');
  const EditCase cases[] = {
      {"Backspace inside a line", {"abcdefg"}, times("{Right}", 4) + "{Bksp}", {"abcefg"}, 2, 4},
      {"Backspace at column 1 joins", {"hello", "world"}, "{Down}{Bksp}", {"helloworld"}, 2, 6},
      {"Backspace joins what fits",
       {upper60, "aaa bbb ccc ddd eee fff"},
       "{Down}{Bksp}",
       {upper60 + "aaa bbb ccc", "ddd eee fff"},
       2,
       61},
      {"Backspace moves nothing without a blank",
       {upper60, std::string(30, 'z')},
       "{Down}{Bksp}",
       {upper60, std::string(30, 'z')},
       2,
       61},
      {"Backspace on an empty row", {"hello", "", "next"}, "{Down}{Bksp}", {"hello", "next"}, 2, 6},
      {"Backspace on line 1", {"hello"}, "{Bksp}", {"hello"}, 2, 1},
      {"Del right of the text joins", {"hello", "world"}, times("{Right}", 5) + "{Del}", {"helloworld"}, 2, 6},
      {"Del on a lone character", {"a", "b"}, "{Del}", {"b"}, 2, 1},
      {"Del on the last character cuts", {"abc", "d"}, "{Right}{Right}{Del}", {"ab", "d"}, 2, 3},
      {"Del inside", {"abc"}, "{Right}{Del}", {"ac"}, 2, 2},
  };
  for (const EditCase& c : cases) expectEdit(c);
}

// Ctrl-W removes the word under the cursor, or on a blank the blank and the word after it. Ctrl-D
// removes from the cursor to the end, or the whole line from column 1, and Ctrl-Y removes the line
// itself.
TEST_F(EditorTest, DeletingWordsAndLines) {
  const TextCase cases[] = {
      // The word's line keeps the row's trailing blanks, as the row read back holds them.
      {"Ctrl-W", {"one two three"}, times("{Right}", 4) + "{Ctrl-W}", {"one  three"}},
      {"Ctrl-W on a blank", {"one two three"}, times("{Right}", 3) + "{Ctrl-W}", {"one three"}},
      {"Ctrl-W keeps a line's own trailing blanks", {"one two  "}, "{Ctrl-W}", {" two  "}},
      {"Ctrl-D in the line", {"one two", "x"}, times("{Right}", 3) + "{Ctrl-D}", {"one", "x"}},
      {"Ctrl-D in column 1", {"one", "two"}, "{Ctrl-D}", {"two"}},
      {"Ctrl-Y", {"one", "two", "three"}, "{Down}{Right}{Ctrl-Y}", {"one", "three"}},
      {"Ctrl-Y below the end blanks the row only", {"one"}, "{Down}{Down}{Ctrl-Y}", {"one", "", ""}},
  };
  for (const TextCase& c : cases) expectText(c);
}

TEST_F(EditorTest, EnterSplits) {
  text({"abc def"});
  edit(times("{Right}", 4) + "{Enter}");
  EXPECT_EQ(lines(), (std::vector<std::string>{"abc ", "def"})) << "the blank before the cursor is the line's own";
  EXPECT_EQ(place().editRow, 3);
  text({"abc"});
  // F7 writes the rows back before lines() is read; the F9 corner below shows in 0/7 until Enter.
  edit(times("{Right}", 5) + "{Enter}{F7}");
  EXPECT_EQ(lines(), (std::vector<std::string>{"abc", ""})) << "right of the end: an empty line, no blanks";
  text({"abc", "def"});
  edit("{F9}");
  EXPECT_EQ(colourAt(2, 1), "0/7") << "the first corner of a block";
  edit("{Enter}");
  EXPECT_EQ(colourAt(2, 1), "7/0") << "Enter ends the highlight";
}

TEST_F(EditorTest, TheBufferNeverReaches1000Lines) {
  text(numbered(999));
  edit("X{Enter}");
  EXPECT_TRUE(rowHas(12, "WARNING:Maximum Lines Exceeded"));
  edit("X{Enter}{Enter}");
  EXPECT_EQ(lines().size(), 999u);
  EXPECT_EQ(line(1), "Xine 1") << "the typed row is kept";
  EXPECT_EQ(place().editRow, 3);

  text(numbered(5));
  // It still reports success for a zero shift.
  EXPECT_TRUE(shiftLines(editor_.text, 2, 0));
  EXPECT_EQ(lines(), numbered(5)) << "shifting by 0 changes nothing";
}

// A wrap that needs a line beyond the limit is refused: the first time with
// the warning, whose closing key is swallowed; the text and the cursor then
// stay as they were (the cursor past the margin, after the letter typed), and
// further keys that need a wrap only beep, until the cursor moves or a line
// is freed. No letter is ever overwritten.
TEST_F(EditorTest, ARefusedWrapKeepsEveryLetter) {
  // Seventy-four letters, so End puts the cursor on column 75 and the next letter needs a wrap.
  const std::string word = std::string(68, 'x') + " abcde";  // End stops at 75, the margin
  struct Case {
    const char* name;
    int lines;
    std::string script;
    std::string line1, line2;
    int column;    // where the cursor stands after the keys
    size_t beeps;  // the box came back instead of a beep: the key after it would be swallowed
  } cases[] = {
      {"overwrite at the margin", 999, "{End}f{Enter}", word + "f", "line 2", 76, 0},
      {"then letters and a blank", 999, "{End}f{Enter}gh i", word + "f", "line 2", 76, 4},
      {"a text of 1000 lines", 1000, "{End}f{Enter}gh", word + "f", "line 2", 76, 2},
      {"insert mode at the margin", 999, "{Ins}{End}f{Enter}gh", word + "f", "line 2", 76, 2},
      {"insert mode inside the line", 999, "{Ins}Q{Enter}RS", word, "line 2", 1, 2},
      {"Backspace moves: the warning again", 999, "{End}f{Enter}{Bksp}g{Enter}h", word + "g", "line 2", 76, 1},
      {"a line freed: the wrap goes ahead", 999, "{End}f{Enter}{Down}{Ctrl-Y}{Up}{End}f", std::string(68, 'x') + " ",
       "abcdef", 7, 0},
  };
  // Each case runs twice on the same text: first to read the cursor and the beeps with tunes
  // cleared, then reloaded with F7 added so the rows reach the buffer before the lines are
  // compared.
  for (const Case& c : cases) {
    auto t = numbered(c.lines);
    t[0] = word;
    text(t);
    backend_.tunes.clear();
    edit(c.script);
    EXPECT_EQ(place().editColumn, c.column) << c.name;
    EXPECT_EQ(backend_.tunes.size(), c.beeps) << c.name;
    text(t);
    edit(c.script + "{F7}");
    EXPECT_EQ(lines().size(), static_cast<size_t>(c.lines)) << c.name;
    EXPECT_EQ(line(1), c.line1) << c.name;
    EXPECT_EQ(line(2), c.line2) << c.name;
  }
}

}  // namespace
}  // namespace wordsets::test
