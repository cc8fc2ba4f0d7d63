// Many hands: a save never replaces a word file that another program changed,
// deleted or swapped for another file since it was read, nor a file that
// appeared under a name chosen for a new one, without asking; the answer N
// (or Enter) keeps the text in a new dated .save file and leaves the other
// program's file as it is.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/catalog_loop.h"
#include "files/text_files.h"
#include "flow/editor_support.h"

namespace wordsets::test {
namespace {

namespace fs = std::filesystem;

// What another program does to a file.
void put(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }
// A new file renamed over the name, as editors and scripts write: another
// file under the same name.
void replaceFile(const std::string& name, const std::string& bytes) {
  put(name + ".new", bytes);
  fs::rename(name + ".new", name);
}

class ChangedFilesTest : public EditorTest {
 protected:
  // From the catalog menu: the keys that open the file, the change made
  // while the editor runs, then F7 and yes to saving: the question asked,
  // and y, or Enter and the message saying where the text is kept.
  void expectQuestion(const std::string& opened, const std::function<void()>& change, const std::string& line1,
                      const std::string& line2, bool yes, const std::string& kept = {}) {
    std::vector<Step> steps{{opened, {}, kWaitingForKeys, change},
                            {"{F7}y\r", {{12, line1}, {13, line2 + " (y/N)"}}}};
    if (yes) {
      steps.push_back({"y\r", {}, kReturned});
    } else {
      steps.push_back({"\r", {{12, "Your text is kept in " + kept + ".20"}, {13, "W is as the other program left it."}}});
      steps.push_back({"\r", {}, kReturned});
    }
    runInSteps([this] { return catalogPass(editor_, settings_, 0); }, steps);
  }
};

TEST_F(ChangedFilesTest, AFileChangedSinceItWasOpenedIsAskedAbout) {
  const std::string changed = "W was changed by another program since you opened it.";
  const std::string deleted = "W was deleted by another program since you opened it.";
  struct Case {
    const char* name;
    std::function<void()> change;
    std::string line1;
    std::string line2;
    std::string theirs;  // W's bytes after the change ("" = gone)
    const char* written = "W";  // where y puts the text
  } cases[] = {
      {"a line appended",
       [] { std::ofstream("W", std::ios::binary | std::ios::app) << "extra\r\n"; }, changed,
       "Replace it with your text", "cat\r\ndog\r\nextra\r\n"},
      {"rewritten", [] { replaceFile("W", "new\r\n"); }, changed, "Replace it with your text",
       "new\r\n"},
      {"deleted", [] { fs::remove("W"); }, deleted, "Save it again with your text", ""},
      {"a symbolic link to another file",
       [] {
         put("OTHER", "other\r\n");
         fs::remove("W");
         fs::create_symlink("OTHER", "W");
       },
       changed, "Replace it with your text", "other\r\n", "OTHER"},
      {"another file of the same size and time",
       [] {
         const auto time = fs::last_write_time("W");
         replaceFile("W", "cot\r\ndig\r\n");
         fs::last_write_time("W", time);
       },
       changed, "Replace it with your text", "cot\r\ndig\r\n"},
      {"other bytes in place, the same size and time",
       [] {
         const auto time = fs::last_write_time("W");
         std::fstream("W", std::ios::binary | std::ios::in | std::ios::out) << "cot";
         fs::last_write_time("W", time);
       },
       changed, "Replace it with your text", "cot\r\ndog\r\n"},
  };
  for (const Case& c : cases) {
    for (bool yes : {true, false}) {
      const std::string where = std::string(c.name) + (yes ? " / y" : " / N");
      for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
      writeFile("SPELL.idx", "W, words\r\n");
      writeFile("W", "cat\r\ndog\r\n");
      expectQuestion("{Enter}y\rX", c.change, c.line1, c.line2, yes, "W");
      SCOPED_TRACE(where);
      const std::string read = fs::exists(c.written) ? readFile(c.written) : "";
      EXPECT_EQ(read, yes ? "Xat\r\ndog\r\n" : c.theirs);
      EXPECT_EQ(keptText("W"), yes ? "" : "Xat\r\ndog\r\n");
      EXPECT_EQ(readFile("SPELL.idx"), "W, words\r\n");
    }
  }
}

TEST_F(ChangedFilesTest, NoQuestionWhenOnlyWeWroteTheFile) {
  struct Case {
    const char* name;
    FileStep step;
    bool hardLinked;  // written in place: the failed write changed W
  } cases[] = {
      {"a failed save in place", FileStep::Sync, true},
      {"a failed save by rename", FileStep::Rename, false},
  };
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    writeFile("SPELL.idx", "W, words\r\n");
    writeFile("W", "cat\r\n");
    if (c.hardLinked) fs::create_hard_link("W", "W2");
    injectFileFault(c.step, 1, EIO);
    runInSteps([this] { return catalogPass(editor_, settings_, 0); },
               {
                   {"{Enter}y\rX{F7}y\r", {{12, "Error Detected Ref: 57: 403"}}},
                   {"\rY{F7}y\r", {}, kReturned},  // saved again without a question
               });
    EXPECT_EQ(readFile("W"), "Yat\r\n") << c.name;
    EXPECT_EQ(keptFiles("W"), std::vector<std::string>{}) << c.name;
  }
}

// Another program that writes the same bytes again, or only touches the
// file (a sync tool, `touch`), changed nothing: the save asks nothing.
TEST_F(ChangedFilesTest, TheSameBytesWithANewTimeAreNoChange) {
  const struct Case {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"touched", [] { fs::last_write_time("W", fs::last_write_time("W") + std::chrono::hours(1)); }},
      {"the same bytes written in place", [] {
         std::fstream("W", std::ios::binary | std::ios::in | std::ios::out) << "cat";
         fs::last_write_time("W", fs::last_write_time("W") + std::chrono::seconds(5));
       }},
  };
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    writeFile("SPELL.idx", "W, words\r\n");
    writeFile("W", "cat\r\ndog\r\n");
    runInSteps([this] { return catalogPass(editor_, settings_, 0); },
               {{"{Enter}y\rX", {}, kWaitingForKeys, c.change}, {"{F7}y\r", {}, kReturned}});
    EXPECT_EQ(readFile("W"), "Xat\r\ndog\r\n") << c.name;
    EXPECT_EQ(keptFiles("W"), std::vector<std::string>{}) << c.name;
  }
}

TEST_F(ChangedFilesTest, AFileDeletedFromTheCatalogIsPutBackOnlyAfterYes) {
  for (bool yes : {true, false}) {
    for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    writeFile("SPELL.idx", "W, words\r\nA, a\r\n");
    writeFile("W", "cat\r\n");
    // Another copy of the program deletes W's line and file.
    expectQuestion(
        "{Enter}y\rX",
        [this] {
          writeFile("SPELL.idx", "A, a\r\n");
          fs::remove("W");
        },
        "W was deleted from the catalog since you opened it.", "Save it and put its line back in the catalog", yes,
        "W");
    SCOPED_TRACE(yes ? "y" : "N");
    EXPECT_EQ(readFile("SPELL.idx"), yes ? "A, a\r\nW, words\r\n" : "A, a\r\n");
    EXPECT_EQ(fileExists("W") ? readFile("W") : "", yes ? "Xat\r\n" : "");
    EXPECT_EQ(keptText("W"), yes ? "" : "Xat\r\n");
  }
}

// The add flow: a name that was free when it was chosen, or a file the user
// agreed to replace, is checked again when the new text is saved.
TEST_F(ChangedFilesTest, ANewFileNeverReplacesOneThatAppeared) {
  const std::string appeared = "A file named NEW appeared since you chose the name.";
  struct Case {
    const char* name;
    std::string before;  // NEW's bytes when its name is chosen ("" = none)
    std::function<void()> meanwhile;
    std::string line1;   // the question ("" = none)
    std::string theirs;  // NEW's bytes after the change
    std::string catalog = "CAT, c\r\n";  // after the change
    std::string toldAfterYes = {};       // a message after y ("" = none)
  } cases[] = {
      {"a file appeared", "", [] { put("NEW", "theirs\r\n"); }, appeared,
       "theirs\r\n"},
      {"another copy added the same name",
       "",
       [] {
         put("NEW", "theirs\r\n");
         put("SPELL.idx", "CAT, c\r\nNEW, their description\r\n");
       },
       appeared, "theirs\r\n", "CAT, c\r\nNEW, their description\r\n",
       "NEW was added to the catalog meanwhile;"},
      {"the file agreed to be replaced changed", "old\r\n",
       [] { replaceFile("NEW", "theirs\r\n"); },
       "NEW was changed by another program since you chose it.", "theirs\r\n"},
      {"the file agreed to be replaced went", "old\r\n", [] { fs::remove("NEW"); }, "", ""},
      {"the file agreed to be replaced, unchanged", "old\r\n", [] {}, "", "old\r\n"},
  };
  for (const Case& c : cases) {
    for (bool yes : {true, false}) {
      if (c.line1.empty() && !yes) continue;
      const std::string where = std::string(c.name) + (yes ? " / y" : " / N");
      SCOPED_TRACE(where);
      for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
      writeFile("SPELL.idx", "CAT, c\r\n");
      if (!c.before.empty()) writeFile("NEW", c.before);
      const std::string named = "{Down}{Enter}NEW\r" + std::string(c.before.empty() ? "" : "y\r") + "d\ry\rwords";
      std::vector<Step> steps{{named, {}, kWaitingForKeys, c.meanwhile}};
      if (c.line1.empty()) {
        steps.push_back({"{F7}y\r", {}, kReturned});
      } else {
        steps.push_back({"{F7}y\r", {{12, c.line1}, {13, "Replace it with your text (y/N)"}}});
        if (yes && !c.toldAfterYes.empty()) {
          steps.push_back({"y\r", {{12, c.toldAfterYes}, {13, "the text is saved in NEW under that line."}}});
          steps.push_back({"\r", {}, kReturned});
        } else if (yes) {
          steps.push_back({"y\r", {}, kReturned});
        } else {
          steps.push_back({"\r", {{12, "Your text is kept in NEW.20"}, {13, "NEW is as the other program left it."}}});
          steps.push_back({"\r", {}, kReturned});
        }
      }
      runInSteps([this] { return catalogPass(editor_, settings_, 0); }, steps);
      EXPECT_EQ(readFile("NEW"), yes ? "words\r\n" : c.theirs);
      EXPECT_EQ(keptText("NEW"), yes ? "" : "words\r\n");
      const bool catalogued = c.catalog.find("NEW") != std::string::npos;
      EXPECT_EQ(readFile("SPELL.idx"), yes && !catalogued ? c.catalog + "NEW, d\r\n" : c.catalog)
          << "one line for the name, never two";
    }
  }
}

// A name as long as the add flow takes (20 characters) is cut in the
// question so that the sentence stays whole in the box; the kept file's
// message names it whole.
TEST_F(ChangedFilesTest, TheLongestNameTypedFitsTheQuestionWhole) {
  const std::string name = "ABCDEFGHIJKLMNOPQRST";  // as many characters as the name's field takes
  writeFile("SPELL.idx", "");
  runInSteps([this] { return catalogPass(editor_, settings_, 0); },
             {
                 {"{Enter}" + name + "\rd\ry\rwords", {}, kWaitingForKeys, [&] { put(name, "theirs\r\n"); }},
                 {"{F7}y\r", {{12, "A file named " + name + " appeared since you chose the name."}}},
                 {"\r",
                  {{12, "Your text is kept in " + name + ".20"}, {12, ".save;"}, {13, name + " is as the other program left it."}}},
                 {"\r", {}, kReturned},
             });
  EXPECT_EQ(keptText(name), "words\r\n");
}

}  // namespace
}  // namespace wordsets::test
