// Undo (Ctrl-U) and redo (Ctrl-R): each command undone and done again, the
// grouping of typed keys into steps, and whole random sessions undone to
// the text as loaded and done again to the text as left.
#include <random>

#include "console/console.h"
#include "editor/history.h"
#include "flow/editor_support.h"

namespace wordsets::test {
namespace {

class UndoTest : public EditorTest {
 protected:
  // The text in an editor as the program starts it: what outlives a text
  // (the copy buffer, the insert-mode wrap's turn) must not carry over
  // from one run of the keys to the next.
  void fresh(const std::vector<std::string>& lines) {
    startAfresh();
    text(lines);
  }
  // The text as the user sees it (the row being typed over its line), and
  // the place the cursor and the window stand at, as one value.
  struct State {
    std::vector<std::string> lines;
    int viewTop, editRow, editColumn;
    bool operator==(const State&) const = default;
  };
  State state() const {
    const Place p = place();
    std::vector<std::string> shownText = lines();
    if (editor_.lineDirty) {
      std::string row = screenRow(p.editRow).substr(0, 79);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      const size_t line = static_cast<size_t>(editor_.cursorLine());
      if (shownText.size() < line) shownText.resize(line);
      shownText[line - 1] = row;
    }
    return {shownText, p.viewTop, p.editRow, p.editColumn};
  }
  // The state the keys leave, the typed row written back (Home writes it
  // back without moving the cursor off its line; a second would move it).
  State after(const std::vector<std::string>& start, const std::string& keys) {
    fresh(start);
    edit(keys + "{Ctrl-U}{Ctrl-R}");
    return state();
  }
};

std::string shown(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += '[' + line + ']';
  return out;
}

// Every command that changes the text, undone once (the text and the place
// before it) and done again (the text and the place after it).
TEST_F(UndoTest, EveryCommandUndoneAndRedone) {
  writeFile("M", "merged\r\nlines\r\n");
  const std::vector<std::string> words = {"one two three", "four five", "six", "seven eight nine"};
  const struct Case {
    const char* name;
    std::string setUp;    // keys that change no text: where the command starts
    std::string command;  // the keys of the one step undone
  } cases[] = {
      {"typing over", "{Down}{Right}", "XYZ"},
      {"typing inserted", "{Down}{Right}{Ins}", "XYZ"},
      {"a key that wraps, with its wrap", "{End} " + std::string(60, 'w') + "{Left}{Right}", "x"},
      {"a wrap in insert mode", "{Ins}{End} " + std::string(60, 'w') + "{Home}{End}{Home}", "y"},
      {"Enter's split", "{Right}{Right}{Right}{Right}", "{Enter}"},
      {"Enter on typed text", "ab", "{Enter}"},
      {"Backspace joining", "{Down}", "{Bksp}"},
      {"Del joining", "{End}", "{Del}"},
      {"Ctrl-D", "{Right}{Right}{Right}", "{Ctrl-D}"},
      {"Ctrl-W", "{Right}{Right}{Right}{Right}", "{Ctrl-W}"},
      {"Ctrl-Y", "{Down}", "{Ctrl-Y}"},
      {"F2", "{Down}", "{F2}2\r"},
      {"F8", "{Down}", "{F8}y\r"},
      {"F5", "{Down}", "{F5}M\r\r"},
      {"F10", "{F9}{Down}{Right}{Right}{F9}{Down}{Down}", "{F10}"},
      {"Ctrl-C", "{F9}{Down}{Right}{Right}{F9}{Down}{Down}", "{Ctrl-C}"},
      {"F6", "{Down}{Down}", "{F6}"},
      {"Ctrl-J", "{Down}{Down}", "{Ctrl-J}"},
      {"Ctrl-A", "{Right}", "{Ctrl-A}"},
      {"Ctrl-Z", "{Down}{Down}{Down}{Ctrl-A}{Left}", "{Ctrl-Z}"},
      {"typing below the end", "{Down}{Down}{Down}{Down}{Down}{Down}", "far"},
  };
  for (const Case& c : cases) {
    fresh(words);
    edit(c.setUp);
    const State before = state();
    const State done = after(words, c.setUp + c.command);
    EXPECT_NE(done.lines, before.lines) << c.name << ": the command changes the text";
    fresh(words);
    edit(c.setUp + c.command + "{Ctrl-U}");
    EXPECT_EQ(state(), before) << c.name << ": undone " << shown(lines());
    fresh(words);
    edit(c.setUp + c.command + "{Ctrl-U}{Ctrl-R}{Ctrl-U}{Ctrl-R}");
    EXPECT_EQ(state(), done) << c.name << ": done again " << shown(lines());
  }
}

// Typed keys on one row are one step; leaving the row, or any command,
// ends it. With nothing to undo or redo there is a beep and nothing else.
TEST_F(UndoTest, StepsAsAUserThinksOfThem) {
  const struct Case {
    const char* name;
    std::string keys;
    std::vector<std::string> after;
    size_t beeps;
  } cases[] = {
      {"a run of typing", "abc{Ctrl-U}", {"cat", "dog"}, 0},
      {"two rows, two steps", "ab{Down}cd{Ctrl-U}", {"abt", "dog"}, 0},
      {"both undone", "ab{Down}cd{Ctrl-U}{Ctrl-U}", {"cat", "dog"}, 0},
      {"an arrow ends the run", "a{Right}b{Ctrl-U}", {"aat", "dog"}, 0},
      {"Del is its own step", "ab{Del}{Ctrl-U}", {"abt", "dog"}, 0},
      {"nothing to undo", "{Ctrl-U}", {"cat", "dog"}, 1},
      {"nothing to redo", "x{Ctrl-R}", {"xat", "dog"}, 1},
      {"a new change ends redo", "x{Ctrl-U}y{Ctrl-R}", {"yat", "dog"}, 1},
      {"redo after two undos", "ab{Down}cd{Ctrl-U}{Ctrl-U}{Ctrl-R}", {"abt", "dog"}, 0},
  };
  for (const Case& c : cases) {
    text({"cat", "dog"});
    backend_.tunes.clear();
    edit(c.keys + "{F7}");
    EXPECT_EQ(lines(), c.after) << c.name;
    EXPECT_EQ(backend_.tunes.size(), c.beeps) << c.name;
  }
}

// The history belongs to the text: it survives the restart after a failure
// and a return from the save question, and a new text starts without one.
TEST_F(UndoTest, TheHistoryLivesAsLongAsTheText) {
  text({"cat"});
  edit("X{Fail 9}\r{Ctrl-U}{F7}");
  EXPECT_EQ(lines(), (std::vector<std::string>{"cat"})) << "after the restart";
  text({"cat"});
  edit("X{F7}");
  edit("{Ctrl-U}{F7}");
  EXPECT_EQ(lines(), (std::vector<std::string>{"cat"})) << "after going back to the text";
  text({"dog"});
  backend_.tunes.clear();
  edit("{Ctrl-U}{F7}");
  EXPECT_EQ(lines(), (std::vector<std::string>{"dog"}));
  EXPECT_EQ(backend_.tunes.size(), 1u) << "a new text has nothing to undo";
}

// Whole random sessions: undone to the start they give the text as loaded,
// done again to the end the text as the keys left it, line for line.
TEST_F(UndoTest, RandomSessionsUndoToTheStartAndRedoToTheEnd) {
  const std::vector<std::string> pool = {
      "{Up}",  "{Down}",   "{Down}",   "{Left}", "{Right}", "{PgUp}",   "{PgDn}", "{Home}", "{End}",
      "{Ins}", "{Bksp}",   "\r",       "{Del}",  "{F9}",    "{F9}",     "{F3}",   "{F4}",   "{Ctrl-Y}",
      "{Ctrl-C}", "{F10}", "{Ctrl-W}", "{Ctrl-D}", "{F6}",  "{Ctrl-J}", "{Ctrl-A}", "a",    "b",
      " ",     "x",        "\u00e9"};
  for (unsigned seed = 1; seed <= 8; ++seed) {
    std::mt19937 random(seed);
    std::string keys;
    for (int k = 0; k < 300; ++k) keys += pool[random() % pool.size()];
    const std::vector<std::string> start = numbered(60);
    fresh(start);
    edit(keys + "{F7}");
    const std::vector<std::string> end = lines();
    fresh(start);
    edit(keys + times("{Ctrl-U}", 400) + "{F7}");
    EXPECT_EQ(lines(), start) << "seed " << seed;
    fresh(start);
    edit(keys + times("{Ctrl-U}", 400) + times("{Ctrl-R}", 400) + "{F7}");
    EXPECT_EQ(lines(), end) << "seed " << seed;
  }
}

// Steps compose where they touch, and stand apart where they do not.
TEST(ComposeChanges, TouchingChangesBecomeOne) {
  const auto T = [](const char* s) { return fromUtf8(s); };
  const struct Case {
    const char* name;
    LineChange a, b;
    bool composed;
    LineChange expected;
  } cases[] = {
      {"the same line twice", {3, {T("a")}, {T("b")}}, {3, {T("b")}, {T("c")}}, true, {3, {T("a")}, {T("c")}}},
      {"a line inserted after", {3, {T("a")}, {T("b")}}, {4, {}, {T("n")}}, true, {3, {T("a")}, {T("b"), T("n")}}},
      {"a line deleted before", {3, {T("a")}, {T("b")}}, {2, {T("z")}, {}}, true, {2, {T("z"), T("a")}, {T("b")}}},
      {"apart", {3, {T("a")}, {T("b")}}, {6, {T("x")}, {T("y")}}, false, {3, {T("a")}, {T("b")}}},
      {"a split undone by a join", {3, {T("ab")}, {T("a"), T("b")}}, {3, {T("a"), T("b")}, {T("ab")}}, true,
       {3, {T("ab")}, {T("ab")}}},
  };
  for (const Case& c : cases) {
    LineChange a = c.a;
    EXPECT_EQ(composeChanges(a, c.b), c.composed) << c.name;
    EXPECT_EQ(a.first, c.expected.first) << c.name;
    EXPECT_EQ(a.removed, c.expected.removed) << c.name;
    EXPECT_EQ(a.inserted, c.expected.inserted) << c.name;
  }
}

}  // namespace
}  // namespace wordsets::test

namespace wordsets::test {
namespace {

// A paste goes in at the cursor as if typed in insert mode, whatever the
// mode: nothing is overwritten, line ends split lines, a last line end
// leaves an empty line (no blanks), lines wrap at the margin; and it is one
// step, undone at once.
TEST_F(UndoTest, APasteInsertsAndIsOneStep) {
  const std::string words = "{Paste}apple\rbanana\rcherry\r{/Paste}";
  const struct Case {
    const char* name;
    std::vector<std::string> text;
    std::string keys;
    std::vector<std::string> after;
    int row, column;  // the cursor after the paste
  } cases[] = {
      {"three lines at the top, overwrite mode", {"cat", "dog", "sun"}, words,
       {"apple", "banana", "cherry", "cat", "dog", "sun"}, 5, 1},
      {"inside a word", {"cat", "dog"}, "{Right}{Paste}XY{/Paste}", {"cXYat", "dog"}, 2, 4},
      {"CR LF, LF and a tab", {"cat"}, "{End}{Paste}\r\none\ntwo\tthree{/Paste}", {"cat", "one", "two three"}, 4, 10},
      {"controls dropped", {"cat"}, "{Paste}\x1b[A\x07x{/Paste}", {"[Axcat"}, 2, 4},
      {"below the end", {"cat"}, "{Down}{Down}{Right}{Paste}a\rb{/Paste}", {"cat", "", " a", "b"}, 5, 2},
      {"wrapped at the margin", {"end"}, "{Ctrl-L}20\r{Paste}one two three four five six seven{/Paste}",
       {"one two three four ", "five six sevenend"}, 3, 15},
  };
  for (const Case& c : cases) {
    fresh(c.text);
    edit(c.keys);
    EXPECT_EQ(place().editRow, c.row) << c.name;
    EXPECT_EQ(place().editColumn, c.column) << c.name;
    fresh(c.text);
    edit(c.keys + "{F7}");
    EXPECT_EQ(lines(), c.after) << c.name;
    fresh(c.text);
    edit(c.keys + "{Ctrl-U}{F7}");
    EXPECT_EQ(lines(), c.text) << c.name << ": undone at once";
  }
}

// A paste that cannot go in whole does not go in at all, and says why.
TEST_F(UndoTest, APasteIsRefusedWhole) {
  const struct Case {
    const char* name;
    std::vector<std::string> text;
    FileEncoding encoding;
    std::string paste;
    const char* message;
  } cases[] = {
      {"a character the file cannot hold", {"cat"}, {Encoding::Cp437}, "ok \u20ac", "which this file cannot hold"},
      {"a character the window cannot show", {"cat"}, {}, "ok \u4e00", "this editor cannot show it"},
      {"past the line limit", numbered(995), {}, "1\r2\r3\r4\r5\r", "there is room for 5"},
      {"too large", {"cat"}, {}, std::string(300 * 1024, 'x'), "larger than 256 KiB"},
  };
  for (const Case& c : cases) {
    startAfresh();
    text(c.text, "WORDS", c.encoding);
    edit("{Paste}" + c.paste + "{/Paste}");
    EXPECT_TRUE(rowHas(12, c.message) || rowHas(13, c.message)) << c.name << "\n" << screenRows(10, 15);
    edit("{Paste}" + c.paste + "{/Paste}\r{F7}");
    EXPECT_EQ(lines(), c.text) << c.name;
  }
}

}  // namespace
}  // namespace wordsets::test
