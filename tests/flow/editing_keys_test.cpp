// The editing keys: movement and paging, typing with word wrap, alignment,
// joining, splitting and deleting. Each case checks the screen and the buffer.
#include "console/console.h"
#include "dialogs/dialog_state.h"
#include "editor/line_edit.h"
#include "flow/editor_support.h"

namespace wordsets::test {
namespace {

struct Place {
  int viewTop;
  int editRow;
  int editColumn;
};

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
    EXPECT_EQ(editor.viewTop, c.expected.viewTop) << c.name;
    EXPECT_EQ(editor.editRow, c.expected.editRow) << c.name;
    EXPECT_EQ(editor.editColumn, c.expected.editColumn) << c.name;
    EXPECT_EQ(screen().cursorRow(), c.expected.editRow) << c.name;
  }
}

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
    EXPECT_EQ(editor.editColumn, c.column) << c.name;
    if (!c.shown.empty()) {
      EXPECT_EQ(shownRow(2), c.shown) << c.name;
    }
  }
}

TEST_F(EditorTest, LeftBelowALongLoadedLineStaysOnTheScreen) {
  text({std::string(85, 'L'), "x"});
  edit("{Down}{Left}");
  EXPECT_EQ(editor.editRow, 2);
  EXPECT_EQ(editor.editColumn, 1);
}

TEST_F(EditorTest, OverwriteWraps) {
  const std::string crossing = std::string(68, 'x') + " abcde";  // "abcde" in columns 70-74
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
  EXPECT_EQ(editor.viewTop, 11);
  EXPECT_EQ(editor.editRow, 13);
  EXPECT_EQ(editor.editColumn, 7);
  EXPECT_EQ(shownRow(13), "abcdef");
  EXPECT_EQ(toUtf8(editor.LineBuffer[23]), "abcdef");
  EXPECT_EQ(toUtf8(editor.LineBuffer[24]), "line 23");
  EXPECT_EQ(editor.lineCount, 41);
}

TEST_F(EditorTest, InsertModeWrapsAndWrapJoin) {
  text({"aaaa bbbb cccc dddd"});
  edit("{Ctrl-L}20\r{Ins}X");
  EXPECT_EQ(lines(), (std::vector<std::string>{"Xaaaa bbbb cccc", "dddd"}));
  EXPECT_EQ(editor.wrapJoin, 1);
  EXPECT_EQ(screen().row(1).substr(0, 6), "Insert");
  text({"aaaa bbbb cccc dddd"});
  editor.wrapJoin = false;
  edit("{Ctrl-L}20\r{Ins}XYZWVU");
  EXPECT_EQ(lines(), (std::vector<std::string>{"XYZWVUaaaa bbbb", "cccc dddd"}))
      << "the second wrap puts its words before the new line";
  EXPECT_EQ(editor.wrapJoin, 1);
  EXPECT_EQ(editor.editColumn, 7);
}

TEST_F(EditorTest, InsertModeSimpleAndPastTheEnd) {
  text({"abcdef"});
  edit("{Right}{Ins}XY");
  EXPECT_EQ(shownRow(2), "aXYbcdef");
  EXPECT_EQ(toUtf8(editor.LineBuffer[1]), "abcdef") << "the buffer waits for the write-back";
  EXPECT_EQ(editor.editColumn, 4);
  edit("{End}{Ins}  Z{F7}");
  EXPECT_EQ(toUtf8(editor.LineBuffer[1]), "abcdef  Z") << "right of the text insert types over";
}

TEST_F(EditorTest, LineLengthQuestion) {
  struct Case {
    const char* answers;
    int margin;
  } cases[] = {{"20\r", 20},     {"0\r", 75},         {"\r", 75},   {"19\r30\r", 30},
               {"76\r45\r", 45}, {"99999\r50\r", 50}, {"{Esc}", 75}};
  for (const Case& c : cases) {
    text({"a"});
    edit(std::string("{Ctrl-L}") + c.answers);
    EXPECT_EQ(editor.rightMargin, c.margin) << c.answers;
  }
  text({"a"});
  edit("{Ctrl-L}");
  EXPECT_TRUE(rowHas(12, "Current line length is  75 Enter new length"));
}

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
    EXPECT_EQ(editor.editColumn, c.column) << c.name;
  }
}

TEST_F(EditorTest, BackspaceAndDelJoins) {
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

TEST_F(EditorTest, DeletingWordsAndLines) {
  const TextCase cases[] = {
      // The word's line keeps the row's trailing blanks, as the row read back holds them.
      {"Ctrl-W", {"one two three"}, times("{Right}", 4) + "{Ctrl-W}", {"one  three" + std::string(66, ' ')}},
      {"Ctrl-W on a blank", {"one two three"}, times("{Right}", 3) + "{Ctrl-W}", {"one three" + std::string(66, ' ')}},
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
  EXPECT_EQ(lines(), (std::vector<std::string>{"abc ", "def" + std::string(72, ' ')}));
  EXPECT_EQ(editor.editRow, 3);
  text({"abc"});
  edit(times("{Right}", 5) + "{Enter}{F7}");
  EXPECT_EQ(lines(), (std::vector<std::string>{"abc  ", std::string(74, ' ')})) << "right of the end: a line of blanks";
  text({"abc", "def"});
  editor.blockShown = true;
  editor.blockFirstLine = editor.blockLastLine = 1;
  editor.blockFirstColumn = editor.blockLastColumn = 1;
  edit("{Enter}");
  EXPECT_EQ(editor.blockShown, 0);
}

TEST_F(EditorTest, TheBufferNeverReaches1000Lines) {
  text(numbered(999));
  edit("X{Enter}");
  EXPECT_TRUE(rowHas(12, "WARNING:Maximum Lines Exceeded"));
  edit("X{Enter}{Enter}");
  EXPECT_EQ(editor.lineCount, 999);
  EXPECT_EQ(toUtf8(editor.LineBuffer[1]), "Xine 1") << "the typed row is kept";
  EXPECT_EQ(editor.lineDirty, 0);
  EXPECT_EQ(editor.editRow, 3);

  auto t = numbered(999);
  t[0] = std::string(68, 'x') + " abcde";
  text(t);
  edit("{End}f{Enter}");
  EXPECT_EQ(editor.lineCount, 999) << "a wrap that needs a line is refused";
  EXPECT_EQ(toUtf8(editor.LineBuffer[1]), std::string(68, 'x') + " abcdef") << "and the text stays as typed";
  EXPECT_EQ(toUtf8(editor.LineBuffer[2]), "line 2");

  text(numbered(5));
  dialog.DialogStatus = Status::Sideways;  // anything but Cancelled
  shiftLines(2, 0);
  EXPECT_EQ(lines(), numbered(5)) << "shifting by 0 changes nothing";
}

}  // namespace
}  // namespace wordsets::test
