// The input box with its field editor, the message, confirmation and help boxes.
#include <algorithm>
#include <optional>

#include "console/console.h"
#include "dialogs/box.h"
#include "dialogs/input_box.h"
#include "dialogs/message_box.h"
#include "flow/test_support.h"

namespace wordsets::test {
namespace {

// Each helper loads its key script before calling run, which plays the keys to the dialog. The
// result goes into an optional that is assigned only once the dialog call returns, so a dialog
// still waiting when the keys run out leaves it empty.
class DialogsTest : public FlowTest {
 protected:
  // Runs an input box with the prompt and field length on the keys; nullopt
  // after Esc, and when the keys ran out before Enter.
  std::optional<std::string> input(const std::string& script, int length = 20,
                                    const std::string& line1 = "Enter a filename for new file") {
    std::optional<std::string> answer;
    keys(script);
    // The request's middle member is left empty; the prompt and the field length are the only
    // parts these tests vary.
    run([&] { answer = askLine({line1, {}, length}); });
    return answer;
  }
  // A message box, or a yes/no question, on the keys; nullopt when the keys
  // ran out before it was answered.
  std::optional<Reply> message(const Message& m, const std::string& script) {
    std::optional<Reply> reply;
    keys(script);
    run([&] { reply = showMessage(m); });
    return reply;
  }
  // The same pattern with askYesNo. Esc is a YesNo value of its own, so nullopt here only means
  // the keys ran out.
  std::optional<YesNo> question(const Message& m, const std::string& script) {
    std::optional<YesNo> answer;
    keys(script);
    run([&] { answer = askYesNo(m); });
    return answer;
  }
};

TEST_F(DialogsTest, InputBoxGeometry) {
  input("");  // the script runs out while the field waits: the box is on the screen
  // The 37 inner columns lie between the frame in columns 20 and 58, as the screen rows below
  // show, and the shadow falls in column 59.
  EXPECT_EQ(lastBox().left, 20);
  EXPECT_EQ(lastBox().width, 37);
  EXPECT_EQ(screenRows(10, 17),
            "                   ┌─────────────────────────────────────┐                      \n"
            "                   │                                     │                      \n"
            "                   │   Enter a filename for new file     │                      \n"
            "                   │                                     │                      \n"
            "                   │                                     │                      \n"
            "                   │                                     │                      \n"
            "                   └─────────────────────────────────────┘                      \n"
            "                                                                                ");
  // The 20-cell field runs from column 28 to 47 in reverse colours (7/0) against the box's 0/7,
  // and the cursor waits on its first cell.
  EXPECT_EQ(colourAt(14, 28), "7/0") << "field bar from column 28";
  EXPECT_EQ(colourAt(14, 47), "7/0") << "to column 47";
  EXPECT_EQ(colourAt(14, 48), "0/7");
  EXPECT_EQ(colourAt(14, 27), "0/7");
  EXPECT_EQ(colourAt(11, 59), "7/0") << "shadow column 59";
  EXPECT_EQ(screen().cursorRow(), 14);
  EXPECT_EQ(screen().cursorColumn(), 28);

  // A 60-cell field widens the box to 70 and moves it left to column 4, so the field starts at
  // column 9.
  input("", 60, "Enter search string");
  EXPECT_EQ(lastBox().left, 4);
  EXPECT_EQ(lastBox().width, 70);
  EXPECT_EQ(screen().cursorColumn(), 9);

  // A zero length is not taken as it stands: the field still gets a bar, and the narrower box
  // moves right to column 25.
  input("", 0, "short");
  EXPECT_EQ(lastBox().left, 25);
  EXPECT_EQ(colourAt(14, 31), "0/7");
  EXPECT_EQ(colourAt(14, 32), "7/0") << "length 0 gives the default: 20 - 6 = 14 cells, columns 32";
  EXPECT_EQ(colourAt(14, 45), "7/0") << "to 45";
  EXPECT_EQ(colourAt(14, 46), "0/7");
}

// Every answer is the field's 20 cells with the leading blanks removed. So "  x" gives x and 17
// blanks (18 characters), and a field of blanks gives the empty string, while Esc gives nullopt.
TEST_F(DialogsTest, FieldEditorKeys) {
  struct Case {
    const char* script;
    std::optional<std::string> answer;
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
      {"abc{Esc}", std::nullopt},
      {"{Esc}", std::nullopt},  // Esc is no empty answer
      {"\r", ""},
      {"abc{F1}{Up}\r", "abc" + std::string(17, ' ')},  // other keys are ignored
  };
  // input() uses the default 20-cell field, so each padded answer comes to 20 characters less any
  // leading blanks.
  for (const Case& c : cases) EXPECT_EQ(input(c.script), c.answer) << c.script;
}

TEST_F(DialogsTest, FieldEditorEdges) {
  // The tunes list is never cleared in this test, so this single beep is counted again in the
  // check after "xyz" below.
  EXPECT_EQ(input(std::string(21, 'w') + "\r"), std::string(20, 'w'));
  EXPECT_EQ(backend_.tunes.size(), 1u) << "the 21st character only beeps";
  EXPECT_NEAR(backend_.tunes[0].seconds, 0.03125, 1e-9);

  std::string rights;
  // Twenty-five Rights are six more than needed: from column 28 the cursor reaches 47 after 19 and
  // then stays, and the extra Rights add no beep.
  for (int i = 0; i < 25; ++i) rights += "{Right}";
  input(rights);
  EXPECT_EQ(screen().cursorColumn(), 47) << "Right stops on the last cell";

  // x fills column 47 and y and z are refused; with the earlier beep from the 21st w, the list
  // holds 1 + 2 = 3.
  input(rights + "xyz");
  EXPECT_EQ(screen().row(14).substr(46, 2), "x ") << "nothing is typed past the field's last cell";
  EXPECT_EQ(screen().cell(14, 48).ch, ' ');
  EXPECT_EQ(backend_.tunes.size(), 3u) << "it beeps instead";
  // The field holds 19 blanks and then x in its last cell. Removing the leading blanks leaves "x",
  // with no cell after it to pad.
  EXPECT_EQ(input(rights + "xyz\r"), "x") << "the answer is what the field shows";

  // Right past the end of the text leaves a blank cell, and the next letter is typed after it.
  input("ab{Right}c");
  EXPECT_EQ(screen().row(14).substr(27, 4), "ab c") << "shown with the gap";
  input("ab{Right}c{Bksp}");
  EXPECT_EQ(screen().row(14).substr(27, 4), "abc ") << "kept in memory without it: Backspace rewrites the field";

  EXPECT_EQ(input("abc{Esc}"), std::nullopt);
  EXPECT_EQ(screenRow(14), std::string(80, ' ')) << "the box area is blank";
}

// A paste in an input field is typed as its characters would be, up to the
// field's length, and stops at its first line end: it never answers. One
// beep says something was left out.
TEST_F(DialogsTest, APasteTypesItsFirstLine) {
  // The character count is passed in rather than taken from text.size(), since "café x" is six
  // characters but seven bytes in UTF-8.
  const auto pad = [](const std::string& text, size_t characters) {
    return text + std::string(20 - characters, ' ');
  };
  struct Case {
    const char* name;
    std::string script;
    std::optional<std::string> answer;
    size_t beeps;
  } cases[] = {
      {"lines: the first", "{Paste}apple\rbanana{/Paste}\r", pad("apple", 5), 1},
      {"a last line end alone is nothing left out", "{Paste}apple\r\n{/Paste}\r", pad("apple", 5), 0},
      {"LF ends a line too", "{Paste}apple\nbanana{/Paste}\r", pad("apple", 5), 1},
      {"an empty first line types nothing", "{Paste}\r\nbanana{/Paste}\r", "", 1},
      {"a tab is a blank", "{Paste}a\tb{/Paste}\r", pad("a b", 3), 0},
      {"other controls are dropped, never acted on", "{Paste}a\x1b[Ab\x07\x7f\xc2\x85\x08" "c{/Paste}\r",
       pad("a[Abc", 5), 0},
      {"up to the field's length", "{Paste}" + std::string(25, 'w') + "{/Paste}\r", std::string(20, 'w'), 1},
      {"into a full field", std::string(20, 'w') + "{Paste}x{/Paste}\r", std::string(20, 'w'), 1},
      {"at the cursor", "abc{Home}{Paste}xy{/Paste}\r", pad("xyabc", 5), 0},
      {"beyond the text, after Right", "ab{Right}{Paste}cd{/Paste}\r", pad("ab cd", 5), 0},
      {"a character not one cell wide is left out", "{Paste}caf\u00e9 \u4e00x{/Paste}\r", pad("caf\u00e9 x", 6), 1},
      {"an empty paste", "{Paste}{/Paste}\r", "", 0},
      {"then Esc cancels as ever", "{Paste}apple{/Paste}{Esc}", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so each count holds only that paste's beeps.
    backend_.tunes.clear();
    EXPECT_EQ(input(c.script), c.answer) << c.name;
    EXPECT_EQ(backend_.tunes.size(), c.beeps) << c.name;
  }

  keys("{Paste}apple\rbanana\r{/Paste}");
  EXPECT_EQ(run([] { askLine({"Enter a filename for new file", {}, 20}); }), kWaitingForKeys)
      << "the field still waits for Enter";
  EXPECT_EQ(screen().row(14).substr(27, 20), pad("apple", 5));
  // Column 33 is the field's start, 28, plus the five letters of apple.
  EXPECT_EQ(screen().cursorColumn(), 33) << "the cursor after the text";
}

// A yes/no question takes no paste: its answer is typed, never pasted.
TEST_F(DialogsTest, AQuestionIgnoresAPaste) {
  // In every case the paste costs exactly one beep and leaves nothing in the answer. A pasted y
  // before Enter still gives No, and a pasted n before a typed y gives Yes.
  struct Case {
    const char* script;
    std::optional<YesNo> answer;
  } cases[] = {
      {"{Paste}y{/Paste}\r", YesNo::No},
      {"{Paste}y\r{/Paste}", std::nullopt},  // still asking
      {"n{Paste}y{/Paste}\r", YesNo::No},
      {"{Paste}n{/Paste}y\r", YesNo::Yes},
  };
  for (const Case& c : cases) {
    backend_.tunes.clear();
    EXPECT_EQ(question({"Replace it with your text"}, c.script), c.answer) << c.script;
    EXPECT_EQ(backend_.tunes.size(), 1u) << c.script << ": a beep says the paste was not taken";
  }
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
    // The empty script stops run with the box up: row 12 carries the first line and row 14 the
    // Press Enter prompt.
    message({c.line1, c.line2}, "");
    EXPECT_EQ(lastBox().left, c.boxLeft) << c.line1;
    EXPECT_EQ(lastBox().width, c.boxWidth) << c.line1;
    // A textColumn of 0 marks the case with no text to look for.
    if (c.textColumn) {
      EXPECT_EQ(screen().row(12).substr(static_cast<size_t>(c.textColumn - 1), 3), std::string(c.line1).substr(0, 3));
    }
    EXPECT_EQ(screen().row(14).substr(static_cast<size_t>(c.pressEnterColumn - 1), 11), "Press Enter") << c.line1;
  }
  EXPECT_EQ(message({"x"}, "a"), Reply::Enter) << "any key but Esc";
  // substr(33, 18) covers columns 34 to 51, inside where the x box stood.
  EXPECT_EQ(screen().row(14).substr(33, 18), std::string(18, ' ')) << "the box area is blanked";
  EXPECT_EQ(message({"x"}, "{Esc}"), Reply::Esc);
  EXPECT_EQ(message({"x"}, "{Paste}\r{/Paste}"), std::nullopt) << "a paste is no key press";
  // The same paste followed by a key: the box was still open, so Esc is the reply.
  EXPECT_EQ(message({"x"}, "{Paste}\r{/Paste}{Esc}"), Reply::Esc);

  // An empty script leaves the help box waiting, so it can be read off the screen.
  keys("");
  run([] { showHelp(); });
  EXPECT_EQ(lastBox().left, 22) << "the help box is the first case's message";
  EXPECT_TRUE(rowHas(12, "Sorry, No Help Available"));
}

// The 90-letter texts are cut. The question's second line keeps 68 letters before " (y/N)", and
// the message keeps 55 after the 19-character "ERROR READING FILE ", 74 in all.
TEST_F(DialogsTest, LongTextsAreCutToStayOnTheScreen) {
  question({"Delete SPELL File named", std::string(90, 'n')}, "");
  EXPECT_EQ(lastBox().left, 1);
  EXPECT_TRUE(rowHas(13, "\u2502" + std::string(68, 'n') + " (y/N)"));
  message({"ERROR READING FILE " + std::string(90, 'n')}, "");
  EXPECT_TRUE(rowHas(12, "\u2502ERROR READING FILE " + std::string(55, 'n') + "   \u2502"));
  EXPECT_EQ(lastBox().left, 1);
  // left + width + 2 is the shadow column: 1 + 77 + 2 = 80, the screen's last column.
  EXPECT_EQ(lastBox().left + lastBox().width + 2, 80) << "the shadow in column 80";
}

// Every line up to its limit is shown whole: a message's and a question's
// kBoxLineMax characters, a question's kQuestionLineMax before its " (y/N)"
// on either line. Up to the widths the boxes always took (a message of 66,
// a question's line of 68 with its " (y/N)") they stand where they always
// stood; a wider text takes the widest box, frame in columns 1 and 79.
TEST_F(DialogsTest, TextsUpToTheirLimitsAreShownWhole) {
  const auto xs = [](size_t n) { return std::string(n, 'x'); };
  struct Case {
    const char* name;
    bool asks;
    Message lines;
    int row;            // the row of the longer line
    std::string shown;  // on that row
    int left;
    int width;
    int answerColumn;  // a question's first answer cell
  } cases[] = {
      {"a message of 66", false, {xs(66)}, 12, xs(66), 1, 76, 0},
      {"a message of 67", false, {"", xs(67)}, 13, xs(67), 1, 77, 0},
      {"a message of 74", false, {xs(74), "b"}, 12, xs(74), 1, 77, 0},
      {"one question line of 62", true, {xs(62)}, 12, xs(62) + " (y/N)", 1, 76, 39},
      {"one question line of 68", true, {xs(68)}, 12, xs(68) + " (y/N)", 1, 77, 40},
      {"a second line of 68", true, {"a", xs(68)}, 13, xs(68) + " (y/N)", 1, 77, 76},
      {"a first line of 74", true, {xs(74), "b"}, 12, xs(74), 1, 77, 43},
  };
  for (const Case& c : cases) {
    if (c.asks) {
      question(c.lines, "");
    } else {
      message(c.lines, "");
    }
    // Counting x's over the whole row checks both that nothing was cut and that nothing extra
    // shows, since neither " (y/N)" nor the frame holds an x.
    const std::string row = screenRow(c.row);
    EXPECT_TRUE(rowHas(c.row, c.shown)) << c.name;
    EXPECT_EQ(std::count(row.begin(), row.end(), 'x'), std::count(c.shown.begin(), c.shown.end(), 'x')) << c.name;
    EXPECT_EQ(lastBox().left, c.left) << c.name;
    EXPECT_EQ(lastBox().width, c.width) << c.name;
    // The right border stands at left + width + 1; for the widest box that is 1 + 77 + 1 = 79, the
    // frame column named above.
    const int right = lastBox().left + lastBox().width + 1;
    EXPECT_EQ(screen().cell(c.row, right).ch, U'\u2502') << c.name << ": the right border";
    if (c.asks) {
      EXPECT_EQ(screen().cursorColumn(), c.answerColumn) << c.name;
      // The answer cells run from cursorColumn to cursorColumn + 2, so all three lie left of the
      // border, e.g. 76 + 2 = 78 < 79.
      EXPECT_LT(screen().cursorColumn() + 2, right) << c.name << ": the three answer cells in the box";
    }
  }
}

TEST_F(DialogsTest, MessageBoxNoWaitStays) {
  keys("");
  // The box stays on the screen after the return, and it has no Press Enter line because nothing
  // waits for a key.
  EXPECT_EQ(run([] { showMessageNoWait({"Saving edited file. . ."}); }), kReturned) << "returns without a key";
  EXPECT_NE(screen().row(12).find("Saving edited file. . ."), std::string::npos);
  EXPECT_EQ(screen().row(14).find("Press Enter"), std::string::npos);
}

TEST_F(DialogsTest, YesNoQuestionLayoutAndAnswers) {
  // The 25-character second line, ending in a blank, plus " (y/N)" makes 31 characters in columns
  // 24 to 54. The cursor waits at 55, and the border stands at 20 + 39 + 1 = 60.
  question({{}, "Abandon edit, no changes "}, "");
  EXPECT_EQ(lastBox().left, 20);
  EXPECT_EQ(lastBox().width, 39);
  EXPECT_EQ(screen().row(13).substr(23, 31), "Abandon edit, no changes  (y/N)");
  EXPECT_EQ(screen().cursorColumn(), 55) << "the answer follows the question";
  EXPECT_EQ(screen().cell(13, 60).ch, U'\u2502') << "right border";
  question({"Question"}, "abcd");
  EXPECT_EQ(backend_.tunes.size(), 1u) << "three cells for the answer: the fourth character beeps";

  // Leading blanks are skipped, and a first y or Y gives Yes. Enter alone and any other first
  // letter give No, and Esc is a third result.
  struct Case {
    const char* script;
    YesNo answer;
  } cases[] = {{"y\r", YesNo::Yes},  {"Y\r", YesNo::Yes},     {"yes\r", YesNo::Yes},
               {"Yes\r", YesNo::Yes}, {" y\r", YesNo::Yes},    {"n\r", YesNo::No},
               {"\r", YesNo::No},     {"{Esc}", YesNo::Esc},   {"x\r", YesNo::No}};
  for (const Case& c : cases) EXPECT_EQ(question({"Question"}, c.script), c.answer) << c.script;
}

// The same question with the answer as typed: only a first n or N is a no;
// what askYesNo takes for no otherwise (nothing, a slip) is told apart.
TEST_F(DialogsTest, YesNoAnswersAsTyped) {
  // The same key-then-run pattern as the fixture helpers, here with askYesNoTyped on a fixed
  // two-line question.
  const auto typed = [this](const std::string& script) {
    std::optional<TypedAnswer> answer;
    keys(script);
    run([&] { answer = askYesNoTyped({"Save Edited File", " to Disk"}); });
    return answer;
  };
  // An empty script leaves the question drawn, so its layout can be compared with askYesNo's.
  typed("");
  EXPECT_TRUE(rowHas(13, " to Disk (y/N)")) << "the question as askYesNo asks it";

  // Other covers what askYesNo would count as No without a first n: an empty or blank answer, or
  // any other letter, even ñ. Esc still wins after a typed n.
  struct Case {
    const char* script;
    TypedAnswer answer;
  } cases[] = {{"y\r", TypedAnswer::Yes},   {"Y\r", TypedAnswer::Yes},   {" y\r", TypedAnswer::Yes},
               {"n\r", TypedAnswer::No},    {"N\r", TypedAnswer::No},    {"no\r", TypedAnswer::No},
               {" n\r", TypedAnswer::No},   {"\r", TypedAnswer::Other},  {"   \r", TypedAnswer::Other},
               {"x\r", TypedAnswer::Other}, {"ñ\r", TypedAnswer::Other}, {"{Esc}", TypedAnswer::Esc},
               {"n{Esc}", TypedAnswer::Esc}};
  for (const Case& c : cases) EXPECT_EQ(typed(c.script), c.answer) << c.script;
}

}  // namespace
}  // namespace wordsets::test
