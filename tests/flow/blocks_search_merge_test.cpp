// Block copy, deleting lines, clearing, search and merging a file.
#include <sys/stat.h>

#include "app/catalog_loop.h"
#include "console/console.h"
#include "text/failure.h"
#include "flow/editor_support.h"

namespace wordsets::test {
namespace {

TEST_F(EditorTest, MarkingABlockCopiesIt) {
  text({"abcdefghijklmnop", "abcdefghijklmnop", "abcdefghijklmnop"});
  edit("{Down}{Down}" + times("{Right}", 9) + "{F9}");
  EXPECT_EQ(place().editColumn, 11) << "the first corner moves the cursor on";
  EXPECT_EQ(colourAt(4, 10), "0/7") << "the one cell is highlighted";
  EXPECT_EQ(colourAt(4, 11), "7/0");
  // With only one corner set, neither F10 nor Ctrl-C has a block to paste, so all three lines stay
  // whole.
  edit("{F10}{Ctrl-C}");
  EXPECT_EQ(lines(), std::vector<std::string>(3, "abcdefghijklmnop")) << "nothing to paste before the second corner";

  startAfresh();
  text({"abcdefghijklmnop", "abcdefghijklmnop", "abcdefghijklmnop"});
  edit("{Down}{Down}" + times("{Right}", 9) + "{F9}{Up}{Up}{Home}" + times("{Right}", 4) + "{F9}");
  EXPECT_EQ(colourAt(2, 4), "7/0");
  EXPECT_EQ(colourAt(2, 5), "0/7") << "lines 1-3, columns 5-10";
  EXPECT_EQ(colourAt(4, 10), "0/7");
  EXPECT_EQ(colourAt(4, 11), "7/0");
  EXPECT_EQ(colourAt(5, 5), "7/0");
  edit("{F10}{F7}");
  EXPECT_EQ(lines(), (std::vector<std::string>{"efghij", "efghij", "efghij", "abcdefghijklmnop", "abcdefghijklmnop",
                                               "abcdefghijklmnop"}))
      << "the three lines of the block, pasted at line 1 (no blanks filling them out)";
}

TEST_F(EditorTest, ABlockOfMoreThan100LinesCopies100WithAWarning) {
  text(numbered(200));
  edit("{F9}" + times("{PgDn}", 13) + times("{Down}", 6) + "{Home}{F9}");
  EXPECT_EQ(shownRow(8), "line 150");
  EXPECT_EQ(colourAt(8, 1), "7/0") << "the block ends at line 100";
  ASSERT_EQ(backend_.tunes.size(), 1u);
  // The 46-character warning plus 33 blanks plus one more fills all 80 cells of row 24.
  EXPECT_NEAR(backend_.tunes[0].seconds, 4.03125, 1e-9);
  EXPECT_EQ(backend_.tunes[0].screenRow24,
            "WARNING...ONLY 100 LINES PLACED IN COPY BUFFER" + std::string(33, ' ') + " ")
      << "the warning stays while the tune plays";
  edit("{F10}");
  EXPECT_EQ(lines().size(), 300u);
  EXPECT_EQ(line(1), "l");
  EXPECT_EQ(line(100), "l");
  EXPECT_EQ(line(101), "line 1") << "100 lines pasted";
}

class PasteTest : public EditorTest {
 protected:
  // The block 'abcd', 'ef', '' of width 4 marked (and so copied) in a text
  // of its own, ready to paste into the next text.
  void readyBlock() {
    text({"abcd", "ef", ""});
    edit("{F9}{Down}{Down}{Right}{Right}{F9}");
  }
};

TEST_F(PasteTest, PastingInsertedAndOver) {
  auto ten = numbered(10);
  readyBlock();
  text(ten);
  edit("{Down}{Down}{Down}{Down}{F10}");
  std::vector<std::string> inserted(ten.begin(), ten.begin() + 4);
  inserted.insert(inserted.end(), {"abcd", "ef", ""});
  inserted.insert(inserted.end(), ten.begin() + 4, ten.end());
  EXPECT_EQ(lines(), inserted);
  EXPECT_TRUE(rowHas(1, "Used  13  of"));

  readyBlock();
  text({"xxxxxxxx", "xxxxxxxx", "xxxxxxxx"});
  edit("{Right}{Ctrl-C}");
  EXPECT_EQ(lines(), (std::vector<std::string>{"xabcdxxx", "xefxxxxx", "xxxxxxxx"}));

  readyBlock();
  text({"one", "two"});
  edit("{Down}{Down}{Down}{Down}{F10}");
  EXPECT_EQ(lines(), (std::vector<std::string>{"one", "two", "", "", "abcd", "ef", ""}))
      << "below the end nothing is inserted; the text grows to the last pasted line";
  EXPECT_EQ(colourAt(2, 1), "7/0") << "the marked block is no longer shown";
}

TEST_F(PasteTest, PastesThatWouldPassTheLastLineAreRefused) {
  readyBlock();
  text({"one", "two"});
  edit(times("{PgDn}", 90) + times("{Down}", 21) + "{F10}");
  EXPECT_TRUE(rowHas(12, "WARNING:Maximum Lines Exceeded"));
  EXPECT_EQ(lines().size(), 2u);
  readyBlock();
  text(numbered(998));
  edit("{F10}\r");
  EXPECT_EQ(lines().size(), 998u) << "inserting would reach 1000 lines";
  // A fresh editor starts with an empty copy buffer, so this F10 and Ctrl-C find nothing to paste.
  startAfresh();
  text({"one"});
  edit("{F10}{Ctrl-C}");
  EXPECT_EQ(lines(), (std::vector<std::string>{"one"})) << "nothing to paste yet";
}

TEST_F(EditorTest, DeletingLines) {
  struct Case {
    std::string script;
    int lineCount;
    std::string line3;
  } cases[] = {
      {"{Down}{Down}{F2}2\r", 8, "line 5"},
      {"{Down}{Down}{F2}7\r", 3, "line 10"},
      {"{Down}{Down}{F2}8\r", 2, ""},
      {"{Down}{Down}{F2}99999\r", 10, "line 3"},
      {"{Down}{Down}{F2}0\r", 10, "line 3"},
      {"{Down}{Down}{F2}-3\r", 10, "line 3"},
      {"{Down}{Down}{F2}abc\r", 10, "line 3"},
      {"{Down}{Down}{F2}{Esc}", 10, "line 3"},
      {times("{Down}", 14) + "{F2}1\r", 14, "line 3"},  // on the empty line 15
  };
  for (const Case& c : cases) {
    text(numbered(10));
    edit(c.script);
    EXPECT_EQ(lines().size(), static_cast<size_t>(c.lineCount)) << c.script;
    EXPECT_EQ(line(3), c.line3) << c.script;
  }
  text(numbered(10));
  edit("{Down}{Down}{F2}");
  EXPECT_TRUE(rowHas(12, "Delete how many lines:"));
}

TEST_F(EditorTest, ClearingTheEditor) {
  text(numbered(10));
  edit("{Down}{F8}n\r");
  EXPECT_EQ(lines().size(), 10u);
  EXPECT_EQ(shownRow(11), "line 10");
  // Only Y clears; an n answer keeps all ten lines. After clearing, the cursor returns to screen
  // row 2, column 1.
  edit("{Down}{F8}Y\r");
  EXPECT_TRUE(lines().empty());
  EXPECT_TRUE(rowHas(1, "Used  0  of"));
  EXPECT_EQ(place().editRow, 2);
  EXPECT_EQ(place().editColumn, 1);
}

TEST_F(EditorTest, SearchPlacesTheMatch) {
  struct Case {
    const char* text;
    int viewTop;
    int row;
  } cases[] = {{"line 5", 0, 6}, {"line 22", 21, 2}, {"line 25", 22, 4}};
  for (const Case& c : cases) {
    text(numbered(30));
    edit(std::string("{Ctrl-S}") + c.text + "\r");
    EXPECT_EQ(shownRow(2), "line " + std::to_string(c.viewTop + 1)) << c.text;
    EXPECT_EQ(shownRow(c.row), c.text);
    const std::string number = std::string(c.text).substr(5);
    EXPECT_EQ(screenRow(1).substr(14, 10 + number.size()), "At line  " + number + " ") << c.text;
    EXPECT_EQ(colourAt(c.row, 1), "0/7") << "the match is highlighted";
    EXPECT_EQ(screenRow(25).substr(0, 15), "Continue (Y/N) ") << c.text;
  }
}

TEST_F(EditorTest, SearchAnswersAndMisses) {
  text({"cat cat", "dog", "x cat"});
  edit("{Ctrl-S}cat\ry");
  EXPECT_TRUE(rowHas(1, "At line  3")) << "Y goes on with the next line, not the second cat";
  EXPECT_EQ(colourAt(4, 3), "0/7");
  edit("{Ctrl-S}cat\ryn");
  EXPECT_EQ(place().viewTop, 0);
  EXPECT_EQ(place().editRow, 4);
  EXPECT_EQ(place().editColumn, 6) << "behind the match";
  edit("{Ctrl-S}cat\rx");
  EXPECT_EQ(screenRow(25).substr(14, 2), "X ") << "other keys are echoed upper-cased";
  edit("{Ctrl-S}cat\rxn");
  EXPECT_EQ(place().editRow, 2);
  EXPECT_EQ(place().editColumn, 4) << "stopped behind the match";
  edit("{Ctrl-S}");
  EXPECT_TRUE(rowHas(12, "Enter search string(cat)")) << "the last search is offered";

  startAfresh();
  text(numbered(10));
  // "Line" has a capital L, so no line matches. The NO MATCH tune lasts 2 seconds, and the view
  // ends one line down.
  edit("{Ctrl-S}Line\r");
  ASSERT_EQ(backend_.tunes.size(), 1u);
  EXPECT_EQ(backend_.tunes[0].screenRow25.substr(30, 8), "NO MATCH") << "case matters";
  EXPECT_NEAR(backend_.tunes[0].seconds, 2.0, 1e-9);
  EXPECT_EQ(place().viewTop, 1) << "line 1 scrolls out of view";
  EXPECT_EQ(shownRow(2), "line 2");

  startAfresh();
  text({"", "", "third"});
  edit("{Ctrl-S}\r");
  EXPECT_TRUE(rowHas(1, "At line  3")) << "an empty search finds the first non-empty line";
  edit("{Ctrl-S}\rn");
  EXPECT_EQ(place().editRow, 4);
  EXPECT_EQ(place().editColumn, 1);
}

class MergeTest : public EditorTest {};

TEST_F(MergeTest, MergesAtTheCursor) {
  writeFile("M3", "a\r\nb\r\nc\r\n");
  text(numbered(5));
  edit("{Down}{F5}M3\r");
  EXPECT_TRUE(rowHas(12, "Merged  3 lines into this record."));
  EXPECT_TRUE(rowHas(13, "Length of record is now  8 lines."));
  EXPECT_EQ(lines(), (std::vector<std::string>{"line 1", "a", "b", "c", "line 2", "line 3", "line 4", "line 5"}));
  text(numbered(5));
  // The first Enter dismisses the merge message. Only then does the failure reach the editor's
  // result.
  keys("{Down}{F5}M3\r\r{Fail 9}");
  EXPECT_EQ(runEditor(editor_).end, EditorEnd::FailedAfterMerge) << "after a merge a failure goes on to the caller, which starts afresh";

  writeFile("GAP", "a\r\n\r\nc");
  text(numbered(2));
  edit("{Down}{Down}{Down}{F5}GAP\r");
  EXPECT_EQ(lines(), (std::vector<std::string>{"line 1", "line 2", "", "a", "", "c"}))
      << "below the end; the empty line is kept";

  writeFile("EMPTY", "");
  text(numbered(2));
  edit("{F5}EMPTY\r");
  EXPECT_TRUE(rowHas(12, "Merged  0 lines"));
  EXPECT_EQ(lines(), numbered(2));

  text(numbered(2));
  edit("{F5}{Esc}");
  EXPECT_EQ(lines(), numbered(2));
  EXPECT_EQ(screenRow(12), std::string(80, ' ')) << "no message";
}

// A merge that would pass line 1000 says why on its second line. The
// window's lines are long, so that a hole left by the name's box would show
// in the row under the message's box (its shadow keeps what it covers).
TEST_F(MergeTest, TooLongAndMissing) {
  std::string many;
  for (int i = 0; i < 10; ++i) many += "m\r\n";
  writeFile("TEN", many);
  writeFile("M3", "a\r\nb\r\nc\r\n");
  const std::string wide(70, 'w');
  struct Case {
    const char* name;
    int lineCount;
    std::string script;
    std::string why;
  } cases[] = {
      {"the editor full, a file of 3", 1000, "{F5}M3\r", "The editor already holds 1000 lines."},
      {"the text and the file together", 991, "{F5}TEN\r",
       "The editor holds 991 lines and the file 10: over 1000 in all."},
      {"below the end, past line 1000", 2, times("{PgDn}", 90) + times("{Down}", 20) + "{F5}TEN\r",
       "From line 999, its 10 lines would go past line 1000."},
  };
  for (const Case& c : cases) {
    text(std::vector<std::string>(static_cast<size_t>(c.lineCount), wide));
    edit(c.script);
    EXPECT_TRUE(rowHas(12, "File too long to merge")) << c.name;
    EXPECT_TRUE(rowHas(13, c.why)) << c.name;
    EXPECT_EQ(lines().size(), static_cast<size_t>(c.lineCount)) << c.name;
    // Only texts longer than 16 lines reach screen row 17, the row below the message box.
    if (c.lineCount > 16) {
      EXPECT_EQ(shownRow(17), wide) << c.name << ": the row under the box";
    }
  }
  // 990 + 10 lands exactly on 1000. This is not "too long"; the editor shows the maximum-lines
  // warning instead.
  text(numbered(990));
  edit("{F5}TEN\r");
  EXPECT_TRUE(rowHas(12, "WARNING:Maximum Lines Exceeded"));
  text(numbered(2));
  edit(times("{PgDn}", 90) + times("{Down}", 20));
  // editRow counts from screen row 2, so the line number is viewTop + editRow - 1.
  EXPECT_EQ(place().viewTop + place().editRow - 1, 999);
  text(numbered(2));
  // Trailing blanks in the name are dropped before the name is shown in the error.
  edit("{F5}NOPE   \r");
  EXPECT_TRUE(rowHas(12, "Error in finding file named NOPE"));
  EXPECT_EQ(lines(), numbered(2));
}

TEST_F(MergeTest, ALaterFailureRestartsButKeepsTheText) {
  writeFile("SPELL.idx", "W, words\r\n");
  writeFile("W", "cat\r\ndog\r\n");
  // X overwrites the "c" of "cat". The failed merge and its dismissal come before the failure, so
  // the typed change is what is kept.
  const std::string script = "{Enter}y\rX{F5}NOPE\r\r{Fail 9}";
  keys(script);
  EXPECT_EQ(run([this] { return catalogLoop(editor_, settings_); }), kWaitingForKeys);
  EXPECT_TRUE(rowHas(12, "Error Detected Ref: 9: 501"));
  EXPECT_TRUE(rowHas(13, "Text kept in W.20"));
  ASSERT_EQ(keptFiles("W").size(), 1u);
  const std::string kept = keptFiles("W")[0];
  EXPECT_EQ(readFile(kept), "Xat\r\ndog\r\n");
  struct stat st {};
  ASSERT_EQ(stat(kept.c_str(), &st), 0);
  // Kept texts are readable by their owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Opened again, the kept text is offered; taken and failed again, the
  // program starts afresh, and the kept text is named, not made again.
  keys("{Enter}y\ry\r{F5}NOPE\r\r{Fail 9}\r");
  EXPECT_EQ(run([this] { return catalogLoop(editor_, settings_); }), kRestarted) << "the program starts afresh";
  // Taking the kept text and failing again writes no second copy. The word file itself never got
  // the typed change.
  EXPECT_EQ(keptFiles("W"), std::vector<std::string>{kept});
  EXPECT_EQ(readFile(kept), "Xat\r\ndog\r\n");
  EXPECT_EQ(readFile("W"), "cat\r\ndog\r\n");
}

}  // namespace
}  // namespace wordsets::test
