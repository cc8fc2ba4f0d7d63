// Editing a word file from the catalog menu: loading, saving, and what
// failures leave behind.
#include <cerrno>

#include "app/flows.h"
#include "console/console.h"
#include "dialogs/box.h"
#include "files/text_files.h"
#include "flow/editor_support.h"

namespace wordsets::test {
namespace {

class EditFlowTest : public EditorTest {
 protected:
  int editFile(const std::string& name, const std::string& script) {
    keys(script);
    return run([this, &name] { editFlow(editor_, settings_, catalogNow(), name); });
  }
};

TEST_F(EditFlowTest, LoadsNonEmptyLinesAndSavesThemBack) {
  writeFile("W", "cat\r\n\r\ndog\r\n   \r\n");
  EXPECT_EQ(editFile("W", "y\r"), kWaitingForKeys);
  EXPECT_EQ(lines(), (std::vector<std::string>{"cat", "dog", "   "}));
  EXPECT_TRUE(rowHas(1, "Used  3  of  1000  lines"));
  EXPECT_EQ(editFile("W", "y\r{F7}y\r"), kReturned);
  EXPECT_EQ(readFile("W"), "cat\r\ndog\r\n   \r\n");
}

TEST_F(EditFlowTest, EditedTextIsSavedWithCrLf) {
  writeFile("W", "cat\ndog");
  EXPECT_EQ(editFile("W", "y\r{Down}XYZ{F7}y\r"), kReturned);
  EXPECT_EQ(readFile("W"), "cat\r\nXYZ\r\n");
  EXPECT_TRUE(rowHas(12, "Saving edited file. . .")) << "left up while writing";
}

// Blanks that only fill a row out to column 79 are no text: a split, a typed
// paste or a block pasted leaves none in the file, while a line's own
// blanks, as the file held them, are written back byte for byte.
TEST_F(EditFlowTest, BlanksNeverTypedAreNeverSaved) {
  const struct Case {
    const char* name;
    const char* file;
    std::string keys;  // after the open's y, before F7 y
    const char* saved;
  } cases[] = {
      {"Enter after typing at the end", "cat\r\ndog\r\n", "{End}abc{Enter}{Down}", "catabc\r\ndog\r\n"},
      {"Enter right of the end", "cat\r\n", times("{Right}", 9) + "{Enter}", "cat\r\n"},
      {"Enter inside a word", "abc def\r\n", times("{Right}", 4) + "{Enter}", "abc \r\ndef\r\n"},
      {"a line's own trailing blanks", "ab cd  \r\n   \r\n", times("{Right}", 3) + "{Enter}", "ab \r\ncd  \r\n   \r\n"},
      {"a typed paste over a text", "cat\r\ndog\r\nsun\r\n", "apple\rbanana\rcherry\r",
       "apple\r\nbanana\r\ncherry\r\ndog\r\nsun\r\n"},
      {"a typed paste in insert mode", "cat\r\n", "{Ins}apple\rbanana\r", "apple\r\nbanana\r\ncat\r\n"},
      {"a block pasted below the end", "abcd\r\nef\r\n", "{F9}{Down}{Right}{Right}{Right}{F9}{Down}{Down}{Home}{F10}",
       "abcd\r\nef\r\nabcd\r\nef\r\n"},
      {"a block pasted over short lines", "abcd\r\nef\r\nx\r\ny\r\n",
       "{F9}{Down}{Right}{Right}{Right}{F9}{Down}{Home}{Right}{Right}{Ctrl-C}", "abcd\r\nef\r\nx abcd\r\ny ef\r\n"},
      {"Ctrl-W", "one two three\r\n", "{Ctrl-W}", " two three\r\n"},
  };
  for (const Case& c : cases) {
    writeFile("W", c.file);
    EXPECT_EQ(editFile("W", "y\r" + c.keys + "{F7}y\r"), kReturned) << c.name;
    EXPECT_EQ(readFile("W"), c.saved) << c.name;
  }
}

TEST_F(EditFlowTest, AnswersThatKeepTheFileUntouched) {
  struct Case {
    const char* script;
    const char* screenText;
  } cases[] = {
      {"n\r", ""},
      {"y\rXYZ{Esc}y\r", ""},
      {"y\rXYZ{F7}n\r", "NOT SAVED"},
  };
  for (const Case& c : cases) {
    writeFile("W", "cat\r\n");
    editFile("W", c.script);
    EXPECT_EQ(readFile("W"), "cat\r\n") << c.script;
    if (*c.screenText) {
      EXPECT_TRUE(rowHas(12, c.screenText)) << c.script;
    }
  }
  writeFile("W", "cat\r\n");
  EXPECT_EQ(editFile("W", "y\rXYZ{Esc}{Esc}y\r"), kReturned) << "Esc on the abandon question leads to the save question";
  EXPECT_EQ(readFile("W"), "XYZ\r\n");

  // NOT SAVED stands on the window: the save question's box, wider than
  // its own, left no hole beside it nor in the row under it.
  const std::string wide(70, 'w');
  std::string text;
  for (int i = 0; i < 20; ++i) text += wide + "\r\n";
  writeFile("W", text);
  editFile("W", "y\rX{F7}n\r");
  const BoxGeometry box = boxOnScreen();
  const size_t beside = static_cast<size_t>(box.left - 1);
  EXPECT_EQ(screenRow(12).substr(0, beside), wide.substr(0, beside)) << "left of the box";
  EXPECT_EQ(shownRow(box.top + box.rows + 2), wide) << "the row under the box";
}

TEST_F(EditFlowTest, MissingFileReported) {
  EXPECT_EQ(editFile("NOPE", "y\r"), kWaitingForKeys);
  EXPECT_TRUE(rowHas(12, "ERROR READING FILE NOPE"));
  EXPECT_EQ(editFile("NOPE", "y\r\r"), kReturned);
}

TEST_F(EditFlowTest, AnEarlierLongerFileLeavesNothingBehind) {
  writeFile("LONG", std::string("a\r\n") + "b\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n");
  writeFile("SHORT", "x\r\ny\r\nz\r\n");
  editFile("LONG", "y\r{Esc}y\r");
  editFile("SHORT", "y\r");
  EXPECT_TRUE(rowHas(1, "Used  3  of"));
  EXPECT_EQ(shownRow(5), std::string(79, ' ') + "←");
  // Typing on line 11 brings lines 4-10 into the text: they are empty, so none is saved.
  EXPECT_EQ(editFile("SHORT", "y\r" + times("{Down}", 10) + "end{F7}y\r"), kReturned);
  EXPECT_EQ(readFile("SHORT"), "x\r\ny\r\nz\r\nend\r\n");
}

TEST_F(EditFlowTest, MoreThan1000LinesAskFirst) {
  std::string bytes;
  for (int i = 1; i <= 1003; ++i) bytes += "w" + std::to_string(i) + "\r\n";
  writeFile("BIG", bytes);
  EXPECT_EQ(editFile("BIG", "y\r"), kWaitingForKeys);
  EXPECT_TRUE(rowHas(12, "Saving would lose 3 lines after line 1000. Edit anyway? (y/N)"))
      << screenRow(12);
  EXPECT_EQ(editFile("BIG", "y\r\r"), kReturned) << "anything but y returns with nothing touched";
  EXPECT_EQ(readFile("BIG"), bytes);
  EXPECT_EQ(editFile("BIG", "y\ry\r"), kWaitingForKeys);
  EXPECT_TRUE(rowHas(1, "Used  1000  of  1000  lines"));
}

TEST_F(EditFlowTest, AFailedSaveKeepsTheOldFileAndTheText) {
  writeFile("W", "cat\r\ndog\r\n");
  injectFileFault(FileStep::Write, 1, ENOSPC);
  runInSteps([this] { editFlow(editor_, settings_, catalogNow(), "W"); },
             {
                 {"y\rXYZ{F7}y\r", {{12, "Error Detected Ref: 61: 403"}, {13, "No space left on device"}}},
                 // the editor runs again with the text
                 {"\r", {{2, "XYZ"}}},
                 // and leaving it asks to save again
                 {"{F7}", {{13, "to Disk (y/N)"}}},
             });
  EXPECT_EQ(readFile("W"), "cat\r\ndog\r\n") << "the old file byte for byte";
  EXPECT_EQ(editFile("W", "y\rXYZ{F7}y\r"), kReturned);
  EXPECT_EQ(readFile("W"), "XYZ\r\ndog\r\n");
}

}  // namespace
}  // namespace wordsets::test
