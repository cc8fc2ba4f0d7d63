// The editor's screen, key loop, write-back and recovery.
#include <functional>
#include <random>

#include "console/console.h"
#include "console/keys.h"
#include "editor/editor_loop.h"
#include "editor/line_buffer.h"
#include "flow/editor_support.h"

namespace wordsets::test {
namespace {

TEST_F(EditorTest, ScreenLayout) {
  text({"cat", "dog", "   "});
  edit("");
  EXPECT_EQ(screenRow(1), "Editor       1 , 1             <WORDS>               Used  3  of  1000  lines   ")
      << "the readout at 12, the name at (70 - 5) / 2 = 32.5 -> 32, Used at 54";
  EXPECT_EQ(colourAt(1, 80), "0/7") << "the status row is a solid bar";
  EXPECT_EQ(shownRow(2), "cat");
  EXPECT_EQ(shownRow(3), "dog");
  EXPECT_EQ(shownRow(4), "");
  EXPECT_EQ(screenRow(5), std::string(79, ' ') + "←") << "the arrow below the last line";
  EXPECT_EQ(screenRow(24), "Press Esc to End without saving, or F7 to end and save                          ");
  EXPECT_EQ(screenRow(25), "Ctrl-Y:delete a line  Ctrl-S:Search  F2:Delete lines   F3:TOP   F4:BOTTOM       ");
  EXPECT_EQ(colourAt(24, 79), "0/7");
  EXPECT_EQ(colourAt(25, 80), "7/0") << "the last cell of row 25 is never written";
  EXPECT_EQ(colourAt(2, 1), "7/0");
  EXPECT_EQ(screen().cursorRow(), 2);
  EXPECT_EQ(screen().cursorColumn(), 1);
}

TEST_F(EditorTest, EndMarkerPlacement) {
  struct Case {
    int lines;
    int arrowRow;  // 0: none
  } cases[] = {{0, 2}, {21, 23}, {22, 0}, {30, 0}};
  for (const Case& c : cases) {
    text(numbered(c.lines));
    edit("");
    int found = 0;
    for (int r = 2; r <= 23; ++r)
      if (screen().cell(r, 80).ch == U'\u2190') found = r;
    EXPECT_EQ(found, c.arrowRow) << c.lines << " lines";
  }
  text(numbered(3), "ABCDEFGHIJKL");
  edit("");
  EXPECT_EQ(screenRow(1).substr(28, 14), "<ABCDEFGHIJKL>") << "a 12-character name starts at column 29";
  text(numbered(3), "");
  edit("");
  EXPECT_EQ(screenRow(1).substr(34, 2), "<>");
}

TEST_F(EditorTest, OverwriteTypingAndWriteBack) {
  text({"cat", "dog"});
  edit("{Down}XYZ{F7}");
  EXPECT_EQ(lines(), (std::vector<std::string>{"cat", "XYZ"}));
  EXPECT_EQ(ended_, EditorEnd::Finished);
  text({"cat"});
  edit("{Down}{Down}new{F7}");
  EXPECT_EQ(lines(), (std::vector<std::string>{"cat", "", "new"})) << "typing below the end extends the text";
}

// Keys without a meaning put nothing into the words, in the editor and in
// every input field (which beeps); printable characters are still typed.
TEST_F(EditorTest, UnboundKeysAreIgnored) {
  const std::vector<std::string> unbound = {key::ctrl('B'), key::ctrl('Q'), key::ctrl('K'), key::ShiftF(1),
                                            key::F(11),     key::F(12),     key::AltF(3)};
  for (const std::string& k : unbound) {
    text({"abcdef"});
    backend_.setKeyTexts({key::Right, k, "X", key::F(7)});
    run([this] { runEditor(editor_); });
    EXPECT_EQ(lines(), std::vector<std::string>{"aXcdef"}) << keyName(k);
  }
  backend_.tunes.clear();
  backend_.setKeyTexts({key::F(5), "a", key::F(11), key::ctrl('Q'), "b"});
  run([this] { runEditor(editor_); });
  EXPECT_FALSE(rowHas(14, "a\u25c4"));
  EXPECT_TRUE(rowHas(14, "ab"));
  EXPECT_EQ(backend_.tunes.size(), 2u) << "the field beeps for each";
}

TEST_F(EditorTest, ReadoutShowsTheLineAndEraseslongerOnes) {
  text(numbered(120));
  auto readout = [](const char* shown) { return [shown] { EXPECT_EQ(screenRow(1).substr(11, 12), shown); }; };
  runInSteps([this] { runEditor(editor_); }, {
                                      {"{F4}", {}, kWaitingForKeys, readout("  120 , 1   ")},
                                      {"{Home}{Home}", {}, kWaitingForKeys, readout("  99 , 1    ")},
                                      // four blanks erase the longer readout
                                      {"{F3}", {}, kWaitingForKeys, readout("  1 , 1     ")},
                                  });
}

TEST_F(EditorTest, EscAsksAndAbandonsOrGoesOn) {
  struct Case {
    const char* script;
    std::optional<EditorEnd> end;  // nothing: still editing
  } cases[] = {{"{Esc}y\r", EditorEnd::Abandoned},
               {"{Esc}{Esc}", EditorEnd::Finished},  // Esc on the question ends as F7 does
               {"{Esc}n\r", std::nullopt},
               {"{Esc}n\r{F7}", EditorEnd::Finished}};
  for (const Case& c : cases) {
    text({"cat"});
    edit(std::string("X") + c.script);
    EXPECT_EQ(ended_, c.end) << c.script;
    EXPECT_EQ(lines()[0], "Xat") << "the row was written back before the question";
  }
  text({"cat"});
  edit("{Esc}");
  EXPECT_TRUE(rowHas(13, "Abandon edit, no changes  (y/N)"));
}

TEST_F(EditorTest, HelpShowsAndRepaints) {
  text({"cat"});
  runInSteps([this] { runEditor(editor_); }, {
                                      {"X{F1}", {{12, "Sorry, No Help Available"}}},
                                      {"{Enter}", {{2, "Xat"}, {12, std::string(80, ' ')}}},
                                  });
}

// A failure inside the editor: the message, then the editor from line 1
// with the text kept, the row being typed too.
TEST_F(EditorTest, AFailureRestartsWithTheTextKept) {
  text(numbered(5));
  edit("{Down}{Down}x{Fail 9}");
  EXPECT_TRUE(rowHas(12, "Error Detected Ref: 9: 501"));
  edit("{Down}{Down}x{Fail 9}{Enter}");
  EXPECT_EQ(place().viewTop, 0) << "back at line 1";
  EXPECT_TRUE(rowHas(1, "Used  5  of"));
  EXPECT_EQ(shownRow(2), "line 1");
  EXPECT_EQ(shownRow(4), "xine 3") << "what was typed before the failure is in the text";
  edit("{Down}{Down}x{Fail 9}{Enter}{F7}");
  EXPECT_EQ(ended_, EditorEnd::Finished);
  EXPECT_EQ(line(3), "xine 3");
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// No key takes the cursor past line 1000, the most a text may hold: the view
// stops with line 1000 on the bottom row, a refused line is refused whole,
// and the window shows only what the text holds.
TEST_F(EditorTest, Line1000IsAWall) {
  const struct Case {
    const char* name;
    std::string keys;  // from line 1 of the text, then "x" typed
  } cases[] = {
      {"Down", "{F4}" + times("{Down}", 5)},
      {"PgDn", times("{PgDn}", 95)},
      {"PgDn from the top row", times("{PgDn}", 95) + "{Home}{Home}{PgDn}{PgDn}"},
      {"F4 then PgDn", "{F4}{PgDn}{PgDn}"},
      {"Enter", "{F4}{End}{Enter}\r{Enter}\r{Enter}\r"},
      {"Right at the margin", "{F4}" + times("{Right}", 80) + times("{Right}", 80)},
      {"a wrap", "{F4}{Down}" + times("ab ", 26)},
      {"a wrap in insert mode", "{F4}{Ins}" + times("ab ", 26) + "\r"},
      {"a search near the wall", "{Ctrl-S}line 999\rn" + times("{Down}", 30)},
  };
  for (int count : {999, 1000}) {
    for (const Case& c : cases) {
      const std::string label = std::to_string(count) + " lines, " + c.name;
      text(numbered(count));
      edit(c.keys + "x");
      const Place p = place();
      const int cursor = p.viewTop + p.editRow - 1;
      EXPECT_LE(p.viewTop, kMaxLines - 22) << label;
      EXPECT_LE(cursor, kMaxLines) << label;
      EXPECT_FALSE(rowHas(12, "Error Detected")) << label;
      std::vector<std::string> shown;
      for (int row = 2; row <= 23; ++row) shown.push_back(trimmed(shownRow(row).substr(0, 79)));
      edit(c.keys + "x{F7}");
      EXPECT_LE(lines().size(), 1000u) << label;
      for (int row = 2; row <= 23; ++row)
        EXPECT_EQ(shown[row - 2], trimmed(line(p.viewTop + row - 1))) << label << ": row " << row << " is its line";
      const std::vector<std::string> numberedLines = numbered(count);
      for (int n = 1; n <= 900; ++n) ASSERT_EQ(line(n), numberedLines[n - 1]) << label << ": no line far above is touched";
    }
  }
}

// A paste longer than the room left, arriving as typed lines: the text's own
// lines stay whole, and the lines that reach the wall are in the text as shown.
TEST_F(EditorTest, APasteIntoTheWallKeepsTheText) {
  std::string paste;
  for (int i = 1; i <= 1200; ++i) paste += "P" + std::to_string(i) + "\r";
  text(numbered(300));
  edit("{F4}{Down}" + paste + "\r{F7}");  // the last Enter's warning closed, then F7
  EXPECT_EQ(ended_, EditorEnd::Finished);
  ASSERT_EQ(lines().size(), 1000u);
  for (int n = 1; n <= 300; ++n) ASSERT_EQ(line(n), "line " + std::to_string(n));
  EXPECT_EQ(line(301), "P1");
  EXPECT_EQ(line(999), "P699");
}

TEST_F(EditorTest, BlockHighlightShownAndClearedByAWriteBack) {
  text({"abcdefgh", "ijklmnop"});
  edit("{Right}{Right}{F9}{Down}{Right}{F9}");  // lines 1-2, columns 3-5
  edit("");
  EXPECT_EQ(colourAt(2, 2), "7/0") << "shown from the editor's start";
  EXPECT_EQ(colourAt(2, 3), "0/7");
  EXPECT_EQ(colourAt(3, 5), "0/7");
  EXPECT_EQ(colourAt(3, 6), "7/0");
  EXPECT_EQ(colourAt(2, 80), "7/0");
  edit("X{Down}");
  EXPECT_EQ(colourAt(2, 3), "7/0");
  EXPECT_EQ(colourAt(3, 5), "7/0");
}

// A scroll moves the window rows still shown instead of painting them again;
// the screen must be cell for cell what a repaint of the whole window gives,
// and a window written since its paint (or other colours) is repainted whole.
TEST_F(EditorTest, AScrollLeavesTheScreenAsARepaintWould) {
  const auto markBlock = [this] {
    editor_.block.shown = true;
    editor_.block.firstLine = 12, editor_.block.lastLine = 40;
    editor_.block.firstColumn = 3, editor_.block.lastColumn = 9;
  };
  const auto nothing = [] {};
  struct Case {
    const char* name;
    int lines, from, to;            // the text's lines; the view's top line - 1 before and after
    std::function<void()> setUp;    // before the paint
    std::function<void()> between;  // after the paint, before the scroll
    bool moves;                     // the rows still shown keep their numbers
  } cases[] = {
      {"a line down", 100, 10, 11, nothing, nothing, true},
      {"a page down", 100, 10, 21, nothing, nothing, true},
      {"a line up", 100, 10, 9, nothing, nothing, true},
      {"a page up", 100, 30, 19, nothing, nothing, true},
      {"the end arrow on a row brought in", 30, 5, 16, nothing, nothing, true},
      {"the end arrow on a moved row", 30, 10, 11, nothing, nothing, true},
      {"the end arrow leaving", 30, 12, 1, nothing, nothing, true},
      {"a marked block", 100, 10, 13, markBlock, nothing, true},
      {"a block marked since", 100, 10, 13, nothing, markBlock, false},
      {"a row written since", 100, 10, 11, nothing,
       [] {
         locate(7, 3);
         print(std::string_view("typed"));
       },
       false},
      {"other colours", 100, 10, 11, nothing, [] { setColour(2, 1); }, false},
  };
  // The case's screen: painted from `from`, then `last` (scrollWindow or a
  // whole repaint) shows the view from `to`.
  const auto paintCase = [this](const Case& c, const std::function<void()>& last) {
    std::vector<std::string> lines;
    for (int n = 1; n <= c.lines; ++n) lines.push_back("line " + std::to_string(n) + " of the list");
    text(lines);
    editor_.block.shown = false;
    c.setUp();
    setColour(7, 0);
    editor_.viewTop = c.from;
    redrawWindow(editor_);
    c.between();
    editor_.viewTop = c.to;
    last();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t kept = 0;  // the number of a row that stays shown, before the scroll
    const int stays = c.to > c.from ? kLastWindowRow : kFirstWindowRow;
    paintCase(c, [&] {
      kept = rowStamp(stays);
      scrollWindow(editor_, c.from);
    });
    const Screen scrolled = screen();
    EXPECT_EQ(scrolled.rowStamp(stays - (c.to - c.from)) == kept, c.moves);
    paintCase(c, [this] { redrawWindow(editor_); });
    for (int r = 1; r <= kScreenRows; ++r)
      for (int col = 1; col <= kScreenColumns; ++col)
        ASSERT_EQ(scrolled.cell(r, col), screen().cell(r, col)) << "row " << r << ", column " << col;
  }
}

// The same for whole sessions: every screen of a random key session (moves,
// pages, typing, blocks, lines split and joined, the mode, the help screen)
// is the one that painting the whole window at every scroll, and the status
// rows at every key, gives. The name is long enough that the cursor's
// readout, shorter after some keys than before, ends on it.
TEST_F(EditorTest, RandomKeysShowTheScreensThatWholeRepaintsShow) {
  const std::vector<std::string> pool = {
      "{Up}",  "{Down}", "{Down}", "{Down}", "{Left}", "{Right}", "{PgUp}", "{PgDn}",   "{PgDn}",   "{Home}", "{End}",
      "{Ins}", "{Bksp}", "\r",     "{Del}",  "{F9}",   "{F9}",    "{F3}",   "{F4}",     "{Ctrl-Y}", "{Ctrl-C}",
      "a",     "b",      " ",      "x",      "\u00e9", "{F1}"};
  for (unsigned seed = 1; seed <= 6; ++seed) {
    std::mt19937 random(seed);
    std::vector<std::string> keys;
    for (int k = 0; k < 300; ++k) keys.push_back(pool[random() % pool.size()]);
    std::vector<Screen> shown[2];  // by key: scrolls as they run, and every scroll a whole repaint
    for (int whole = 0; whole < 2; ++whole) {
      startAfresh();
      text(numbered(60), "SPELLING-WORDS-FOR-THE-SECOND-TERM");
      std::vector<Step> steps;
      for (const std::string& key : keys)
        steps.push_back({key, {}, kWaitingForKeys, [this, &shown, whole] {
                           shown[whole].push_back(screen());
                           if (whole) editor_.painted.valid = editor_.paintedStatus.valid = false;
                         }});
      runInSteps([this] { runEditor(editor_); }, steps);
    }
    ASSERT_EQ(shown[0].size(), shown[1].size());
    for (size_t k = 0; k < shown[0].size(); ++k)
      for (int r = 1; r <= kScreenRows; ++r)
        for (int c = 1; c <= kScreenColumns; ++c)
          ASSERT_EQ(shown[0][k].cell(r, c), shown[1][k].cell(r, c))
              << "seed " << seed << ", key " << k << " (" << keys[k] << "), row " << r << ", column " << c << "\n"
              << shown[0][k].toText() << "\n" << shown[1][k].toText();
  }
}

}  // namespace
}  // namespace wordsets::test
