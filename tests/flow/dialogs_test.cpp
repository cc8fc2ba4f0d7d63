// The input box with its field editor, the message, confirmation and help boxes.
#include "console/console.h"
#include "dialogs/dialog_state.h"
#include "dialogs/input_box.h"
#include "dialogs/message_box.h"
#include "flow/test_support.h"

namespace wordsets::test {
namespace {

class DialogsTest : public FlowTest {
 protected:
  // Runs an InputBox with the prompt and field length on the keys.
  std::string input(const std::string& script, int length = 20,
                    const std::string& line1 = "Enter a filename for new file") {
    dialog.DialogLine1 = line1;
    dialog.DialogLine2.clear();
    dialog.InputLength = length;
    keys(script);
    run([] { InputBox(); });
    return dialog.DialogAnswer;
  }
};

TEST_F(DialogsTest, InputBoxGeometry) {
  input("");  // the script runs out while the field waits: the box is on the screen
  EXPECT_EQ(dialog.boxLeft, 20);
  EXPECT_EQ(dialog.boxWidth, 37);
  EXPECT_EQ(screenRows(10, 17),
            "                   ┌─────────────────────────────────────┐                      \n"
            "                   │                                     │                      \n"
            "                   │   Enter a filename for new file     │                      \n"
            "                   │                                     │                      \n"
            "                   │                                     │                      \n"
            "                   │                                     │                      \n"
            "                   └─────────────────────────────────────┘                      \n"
            "                                                                                ");
  EXPECT_EQ(colourAt(14, 28), "7/0") << "field bar from column 28";
  EXPECT_EQ(colourAt(14, 47), "7/0") << "to column 47";
  EXPECT_EQ(colourAt(14, 48), "0/7");
  EXPECT_EQ(colourAt(14, 27), "0/7");
  EXPECT_EQ(colourAt(11, 59), "7/0") << "shadow column 59";
  EXPECT_EQ(screen().cursorRow(), 14);
  EXPECT_EQ(screen().cursorColumn(), 28);

  input("", 60, "Enter search string");
  EXPECT_EQ(dialog.boxLeft, 4);
  EXPECT_EQ(dialog.boxWidth, 70);
  EXPECT_EQ(screen().cursorColumn(), 9);

  input("", 0, "short");
  EXPECT_EQ(dialog.InputLength, 14) << "the default length stays for the next call";
}

TEST_F(DialogsTest, FieldEditorKeys) {
  struct Case {
    const char* script;
    std::string answer;
  } cases[] = {
      {"abc\r", "abc" + std::string(17, ' ')},
      {"  x\r", "x" + std::string(17, ' ')},
      {"abc{Home}x\r", "xabc" + std::string(16, ' ')},
      {"ab{Right}c\r", "ab c" + std::string(16, ' ')},
      {"abc{Left}{Left}{Bksp}\r", "bc" + std::string(18, ' ')},
      {"abc{Home}{Bksp}{Left}\r", "abc" + std::string(17, ' ')},
      {"abc{Home}{Del}\r", "bc" + std::string(18, ' ')},
      {"a{Home}{Del}\r", ""},  // Del on a lone character deletes it like any other
      {"abc{End}d\r", "abcd" + std::string(16, ' ')},
      {"abc{Esc}", ""},
      {"abc{F1}{Up}\r", "abc" + std::string(17, ' ')},  // other keys are ignored
  };
  for (const Case& c : cases) EXPECT_EQ(input(c.script), c.answer) << c.script;
}

TEST_F(DialogsTest, FieldEditorEdges) {
  input(std::string(21, 'w'));
  EXPECT_EQ(backend_.tunes.size(), 1u) << "the 21st character only beeps";
  EXPECT_NEAR(backend_.tunes[0].seconds, 0.03125, 1e-9);
  EXPECT_EQ(toUtf8(field.fieldText), std::string(20, 'w'));

  std::string rights;
  for (int i = 0; i < 25; ++i) rights += "{Right}";
  input(rights);
  EXPECT_EQ(screen().cursorColumn(), 47) << "Right stops on the last cell";

  input(rights + "xyz");
  EXPECT_EQ(screen().row(14).substr(46, 2), "x ") << "nothing is typed past the field's last cell";
  EXPECT_EQ(screen().cell(14, 48).ch, ' ');
  EXPECT_EQ(backend_.tunes.size(), 3u) << "it beeps instead";
  EXPECT_EQ(input(rights + "xyz\r"), "x") << "the answer is what the field shows";

  input("ab{Right}c");
  EXPECT_EQ(toUtf8(field.fieldText), "abc") << "kept in memory without the gap";
  EXPECT_EQ(screen().row(14).substr(27, 4), "ab c") << "shown with it";

  input("abc{Esc}");
  EXPECT_EQ(dialog.DialogStatus, Status::Sideways);
  EXPECT_EQ(screenRow(14), std::string(80, ' ')) << "the box area is blank";
  EXPECT_TRUE(dialog.DialogLine1.empty());
  EXPECT_TRUE(dialog.DialogLine2.empty());
}

TEST_F(DialogsTest, MessageBoxGeometry) {
  struct Case {
    const char* line1;
    const char* line2;
    int boxLeft;
    int boxWidth;
    int textColumn;
    int pressEnterColumn;
  } cases[] = {
      {"Sorry, No Help Available", "", 22, 34, 27, 34},
      {"", "", 34, 15, 0, 36},
      {"abc", "", 32, 15, 38, 34},
  };
  for (const Case& c : cases) {
    dialog.DialogLine1 = c.line1;
    dialog.DialogLine2 = c.line2;
    keys("");
    run([] { MessageBox(); });
    EXPECT_EQ(dialog.boxLeft, c.boxLeft) << c.line1;
    EXPECT_EQ(dialog.boxWidth, c.boxWidth) << c.line1;
    if (c.textColumn) {
      EXPECT_EQ(screen().row(12).substr(static_cast<size_t>(c.textColumn - 1), 3), std::string(c.line1).substr(0, 3));
    }
    EXPECT_EQ(screen().row(14).substr(static_cast<size_t>(c.pressEnterColumn - 1), 11), "Press Enter") << c.line1;
  }
  dialog.DialogLine1 = "x";
  keys("a");
  run([] { MessageBox(); });
  EXPECT_EQ(dialog.DialogStatus, Status::Normal);
  EXPECT_EQ(screen().row(14).substr(33, 18), std::string(18, ' ')) << "the box area is blanked";
  dialog.DialogLine1 = "x";
  keys("{Esc}");
  run([] { MessageBox(); });
  EXPECT_EQ(dialog.DialogStatus, Status::Cancelled);
}

TEST_F(DialogsTest, LongTextsAreCutToStayOnTheScreen) {
  dialog.DialogLine1 = "Delete SPELL File named";
  dialog.DialogLine2 = std::string(90, 'n');
  keys("");
  run([] { ConfirmBox(); });
  EXPECT_EQ(dialog.boxLeft, 1);
  EXPECT_TRUE(rowHas(13, std::string(62, 'n') + " (y/N)"));
  dialog.DialogLine1 = "ERROR READING FILE " + std::string(90, 'n');
  keys("");
  run([] { MessageBox(); });
  EXPECT_EQ(dialog.boxLeft, 1);
  EXPECT_EQ(dialog.area.areaRight, 79);
}

TEST_F(DialogsTest, MessageBoxNoWaitStays) {
  dialog.DialogStatus = Status::Sideways;
  dialog.DialogLine1 = "Saving edited file. . .";
  keys("");
  EXPECT_EQ(run([] { MessageBoxNoWait(); }), kReturned) << "returns without a key";
  EXPECT_EQ(dialog.DialogStatus, Status::Sideways);
  EXPECT_NE(screen().row(12).find("Saving edited file. . ."), std::string::npos);
  EXPECT_EQ(screen().row(14).find("Press Enter"), std::string::npos);
  EXPECT_TRUE(dialog.DialogLine1.empty());
}

TEST_F(DialogsTest, ConfirmBoxLayoutAndAnswers) {
  dialog.DialogLine2 = "Abandon edit, no changes ";
  keys("");
  run([] { ConfirmBox(); });
  EXPECT_EQ(dialog.boxLeft, 20);
  EXPECT_EQ(dialog.boxWidth, 39);
  EXPECT_EQ(screen().row(13).substr(23, 31), "Abandon edit, no changes  (y/N)");
  EXPECT_EQ(screen().cursorColumn(), 55) << "the answer follows the question";
  EXPECT_EQ(screen().cell(13, 60).ch, U'\u2502') << "right border";

  struct Case {
    const char* script;
    bool yes;
    Status status;
  } cases[] = {{"y\r", true, Status::Normal},   {"Y\r", true, Status::Normal},  {"yes\r", true, Status::Normal},
               {"Yes\r", true, Status::Normal}, {" y\r", true, Status::Normal}, {"n\r", false, Status::Normal},
               {"\r", false, Status::Normal},   {"{Esc}", false, Status::Sideways}, {"x\r", false, Status::Normal}};
  for (const Case& c : cases) {
    dialog.DialogLine1 = "Question";
    keys(c.script);
    run([] { ConfirmBox(); });
    EXPECT_EQ(dialog.ConfirmYes, c.yes) << c.script;
    EXPECT_EQ(dialog.DialogStatus, c.status) << c.script;
    EXPECT_EQ(dialog.InputLength, 3);
  }
}

}  // namespace
}  // namespace wordsets::test
