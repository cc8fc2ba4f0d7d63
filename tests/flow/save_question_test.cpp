// The save question after F7, in the edit flow and in the add flow: y saves,
// only an answer beginning with n lets the text go, and Enter, Esc or a slip
// goes back into the editor exactly where the user was.
#include <array>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/catalog_loop.h"
#include "app/flows.h"
#include "console/console.h"
#include "files/text_files.h"
#include "flow/editor_support.h"

namespace wordsets::test {
namespace {

// Files and what each must hold; nullopt: the file must not exist.
using Files = std::vector<std::pair<std::string, std::optional<std::string>>>;

// What the screen shows while the editor waits: every cell, and the cursor.
struct Shown {
  std::string text;  // rows 1-25 as UTF-8, for a readable difference
  std::array<RowCells, kScreenRows> cells;
  int cursorRow, cursorColumn;
  bool cursorVisible;
};

Shown shownNow() {
  Shown shown{screenRows(1, kScreenRows), {}, screen().cursorRow(), screen().cursorColumn(), screen().cursorVisible()};
  for (int r = 1; r <= kScreenRows; ++r) shown.cells[static_cast<size_t>(r - 1)] = screen().rowCells(r);
  return shown;
}

// The editor's place, mode and margin, which the screen shows only in part.
std::string editorPlace(const Editor& e) {
  return "top " + std::to_string(e.viewTop) + ", row " + std::to_string(e.editRow) + ", column " +
         std::to_string(e.editColumn) + (e.insertMode ? ", insert" : ", overwrite") + ", margin " +
         std::to_string(e.rightMargin);
}

class SaveQuestionTest : public EditorTest {
 protected:
  void expectFiles(const Files& files, const std::string& label) {
    for (const auto& [name, bytes] : files) {
      if (bytes) {
        EXPECT_EQ(readFile(name), *bytes) << label << ": " << name;
      } else {
        EXPECT_FALSE(fileExists(name)) << label << ": " << name;
      }
    }
  }
};

std::string numberedWords(int from, int to) {
  std::string bytes;
  for (int i = from; i <= to; ++i) bytes += (i < 10 ? "w0" : "w") + std::to_string(i) + "\r\n";
  return bytes;
}

TEST_F(SaveQuestionTest, OnlyNLetsTheTextGoAndEnterOrEscGoesBackToTheEditor) {
  // Each flow is left just before F7 with its text edited in insert mode on a
  // row that is not yet back in its line, away from the window's top left.
  struct Flow {
    const char* name;
    std::function<void()> run;
    Files before;          // written first; also what every file holds after a no
    std::string keys;      // to the editor and an edit in it
    std::string question;  // the save question's second row
    Files saved;           // after y
    Files savedWithQ;      // after going back, typing Q and saving
    std::string place;     // where the editor stands before F7
  } flows[] = {
      {"edit flow",
       [this] { editFlow(editor_, settings_, catalogNow(), "W"); },
       {{"W", numberedWords(1, 30)}},
       // Ctrl-L (\f) sets the margin to 40, PgDn goes half a page down, "ab" goes in after the w of w15
       "y\r\f40\r{PgDn}{Down}{Down}{Down}{Right}{Ins}ab",
       " to Disk (y/N)",
       {{"W", numberedWords(1, 14) + "wab15\r\n" + numberedWords(16, 30)}},
       {{"W", numberedWords(1, 14) + "wabQ15\r\n" + numberedWords(16, 30)}},
       "top 11, row 5, column 4, insert, margin 40"},
      {"add flow",
       [this] { catalogPass(editor_, settings_, 0); },
       {{"SPELL.idx", ""}, {"NEW", std::nullopt}},
       "{Enter}NEW\rd\ry\rrobin{Enter}wren{Enter}lark{Up}{Home}{Right}{Ins}x",
       "to Disk  (y/N)",
       {{"SPELL.idx", "NEW, d\r\n"}, {"NEW", "robin\r\nwxren\r\nlark\r\n"}},
       {{"SPELL.idx", "NEW, d\r\n"}, {"NEW", "robin\r\nwxQren\r\nlark\r\n"}},
       "top 0, row 3, column 3, insert, margin 75"},
  };
  enum class Ends { Saved, NotSaved, BackInEditor };
  const struct Answer {
    const char* keys;
    Ends ends;
  } answers[] = {
      {"y{Enter}", Ends::Saved},          {"Y{Enter}", Ends::Saved},     {" y{Enter}", Ends::Saved},
      {"n{Enter}", Ends::NotSaved},       {"N{Enter}", Ends::NotSaved},  {"no{Enter}", Ends::NotSaved},
      {"{Enter}", Ends::BackInEditor},    {"{Esc}", Ends::BackInEditor}, {"x{Enter}", Ends::BackInEditor},
      {"   {Enter}", Ends::BackInEditor},
  };

  for (const Flow& flow : flows) {
    for (const Answer& answer : answers) {
      const std::string label = std::string(flow.name) + ", answer " + answer.keys;
      for (const auto& [name, bytes] : flow.before) {
        if (bytes)
          writeFile(name, *bytes);
        else
          std::filesystem::remove(name);
      }
      Shown beforeF7;
      std::string placeBeforeF7;
      std::vector<Step> steps = {
          {flow.keys,
           {},
           kWaitingForKeys,
           [&] {
             beforeF7 = shownNow();
             placeBeforeF7 = editorPlace(editor_);
           }},
          {"{F7}", {{12, "Save Edited File"}, {13, flow.question}}},
      };
      switch (answer.ends) {
        case Ends::Saved: steps.push_back({answer.keys, {}, kReturned, [&] { expectFiles(flow.saved, label); }}); break;
        case Ends::NotSaved:
          steps.push_back({answer.keys, {{12, "NOT SAVED"}}});
          steps.push_back({"\r", {}, kReturned, [&] { expectFiles(flow.before, label); }});
          break;
        case Ends::BackInEditor:
          steps.push_back({answer.keys, {}, kWaitingForKeys, [&] {
                             const Shown now = shownNow();
                             EXPECT_EQ(now.text, beforeF7.text) << label;
                             EXPECT_TRUE(now.cells == beforeF7.cells) << label << ": the colours as before F7";
                             EXPECT_EQ(now.cursorRow, beforeF7.cursorRow) << label;
                             EXPECT_EQ(now.cursorColumn, beforeF7.cursorColumn) << label;
                             EXPECT_TRUE(now.cursorVisible) << label;
                             EXPECT_EQ(editorPlace(editor_), placeBeforeF7) << label;
                             expectFiles(flow.before, label + ", nothing written yet");
                           }});
          // Typing goes on in insert mode at the cursor, and the text saves.
          steps.push_back({"Q{F7}y\r", {}, kReturned, [&] { expectFiles(flow.savedWithQ, label); }});
          break;
      }
      runInSteps(flow.run, steps);
      EXPECT_EQ(placeBeforeF7, flow.place) << label << ": the edit the case relies on";
    }
  }
}

// Going back keeps the editor's place; a failure after that still runs the
// editor's recovery as ever: the message, then the editor from line 1 with
// the text kept, in overwrite mode with the widest margin.
TEST_F(SaveQuestionTest, AFailureAfterGoingBackStartsTheEditorFromLine1) {
  const struct Case {
    const char* name;
    bool failingWrite;    // the save's first write fails
    std::string failing;  // the keys after going back that fail
    const char* error;
  } cases[] = {
      {"a failed save", true, "{F7}y\r", "Error Detected Ref: 61: 403"},
      {"a failure in the editor", false, "{Fail 9}", "Error Detected Ref: 9: 501"},
  };
  for (const Case& c : cases) {
    writeFile("W", numberedWords(1, 5));
    if (c.failingWrite) injectFileFault(FileStep::Write, 1, ENOSPC);
    runInSteps([this] { editFlow(editor_, settings_, catalogNow(), "W"); },
               {
                   {"y\r{Down}{Ins}ab{F7}\r",
                    {{1, "Insert"}, {3, "abw02"}},
                    kWaitingForKeys,
                    [&] { EXPECT_EQ(editorPlace(editor_), "top 0, row 3, column 3, insert, margin 75") << c.name; }},
                   {c.failing, {{12, c.error}}},
                   {"\r",
                    {{1, "Editor"}, {2, "w01"}, {3, "abw02"}},
                    kWaitingForKeys,
                    [&] { EXPECT_EQ(editorPlace(editor_), "top 0, row 2, column 1, overwrite, margin 75") << c.name; }},
                   {"{F7}y\r", {}, kReturned},
               });
    EXPECT_EQ(readFile("W"), "w01\r\nabw02\r\n" + numberedWords(3, 5)) << c.name;
    clearFileFault();
  }
}

}  // namespace
}  // namespace wordsets::test
