// A hang-up or SIGTERM wherever the program holds text that is not yet on
// disk (the editor, and every question and message after it up to a
// successful save) keeps the text in <name>.save and leaves the word file as
// it was.
#include <cerrno>
#include <csignal>
#include <filesystem>

#include "app/catalog_loop.h"
#include "safety/save_file.h"
#include "console/console.h"
#include "files/text_files.h"
#include "flow/editor_support.h"

namespace wordsets::test {
namespace {

class HangUpTest : public EditorTest {
 protected:
  void TearDown() override {
    requestTermination(0);
    backend_.beforeEachKey = nullptr;
    EditorTest::TearDown();
  }
  static std::vector<std::string> journals() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.path().filename().string().ends_with(".journal")) names.push_back(e.path().filename().string());
    return names;
  }
  // Runs the keys from the catalog menu; when they are used up, the signal
  // arrives while the program waits for the next key. Returns what main
  // would print after restoring the terminal ("" when nothing was kept).
  std::string hangUpAfter(const std::string& script, int sig) {
    keys(script);
    backend_.beforeEachKey = [this, sig] {
      if (backend_.keysLeft() > 0) return;
      requestTermination(sig);
      backend_.addKeys("x");  // the key read while the signal came; never acted on
    };
    bool terminated = false;
    try {
      const int status = run([this] { return catalogLoop(editor_, settings_); });
      if (status != -1) ADD_FAILURE() << "ended with " << status << "\n" << screenRows(1, 3);
    } catch (const Termination& t) {
      terminated = t.signal == sig;
    }
    backend_.beforeEachKey = nullptr;
    requestTermination(0);
    EXPECT_TRUE(terminated) << script;
    return keepTextAfterSignal();
  }
};

TEST_F(HangUpTest, EveryPlaceThatHoldsUnsavedText) {
  std::string longFile;
  for (int i = 1; i <= 1001; ++i) longFile += "w" + std::to_string(i) + "\r\n";
  struct Case {
    const char* place;
    std::string script;
    std::string word;      // the word file's bytes before (and after)
    const char* kept;      // the .save file
    std::string keptText;  // its bytes
    bool failSave = false;
  } cases[] = {
      {"the editor", "{Enter}y\rX", "cat\r\n", "W.save", "Xat\r\n"},
      {"the abandon question", "{Enter}y\rX{Esc}", "cat\r\n", "W.save", "Xat\r\n"},
      {"the save question", "{Enter}y\rX{F7}", "cat\r\n", "W.save", "Xat\r\n"},
      {"the NOT SAVED message", "{Enter}y\rX{F7}n\r", "cat\r\n", "W.save", "Xat\r\n"},
      {"the failed-save message", "{Enter}y\rX{F7}y\r", "cat\r\n", "W.save", "Xat\r\n", true},
      {"the add flow's save question", "{Down}{Enter}NEW\rd\ry\rnew{F7}", "cat\r\n", "NEW.save", "new\r\n"},
      {"the many-lines question", "{Enter}y\r", longFile, "W.save", longFile.substr(0, longFile.find("w1001"))},
  };
  for (const Case& c : cases) {
    for (int sig : {SIGHUP, SIGTERM}) {
      const std::string where = std::string(c.place) + (sig == SIGHUP ? " / SIGHUP" : " / SIGTERM");
      for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
      writeFile("SPELL.idx", "W, words\r\n");
      writeFile("W", c.word);
      if (c.failSave) injectFileFault(FileStep::Sync, 1, EIO);
      const std::string note = hangUpAfter(c.script, sig);
      clearFileFault();
      EXPECT_EQ(note, std::string("wordsets: the text is kept in ") + c.kept) << where;
      EXPECT_EQ(readFile(c.kept), c.keptText) << where;
      EXPECT_EQ(readFile("W"), c.word) << where << ": the word file untouched";
    }
  }
}

TEST_F(HangUpTest, NothingIsKeptOnceTheTextIsSavedOrLetGo) {
  std::string longFile;
  for (int i = 1; i <= 1001; ++i) longFile += "w" + std::to_string(i) + "\r\n";
  struct Case {
    const char* script;
    std::string word;  // the word file's bytes
  } cases[] = {
      {"{Enter}y\rX{F7}y\r", "cat\r\n"},
      {"{Enter}y\rX{Esc}y\r", "cat\r\n"},
      {"{Enter}n\r", "cat\r\n"},
      {"{Enter}y\rn\r", longFile},  // the many-lines question answered no
      {"{Enter}y\r{Down}", "cat\r\ndog\r\n"},  // opened, nothing changed: the file holds the text
  };
  for (const Case& c : cases) {
    writeFile("SPELL.idx", "W, words\r\n");
    writeFile("W", c.word);
    EXPECT_EQ(hangUpAfter(c.script, SIGHUP), "") << c.script;
    EXPECT_FALSE(fileExists("W.save")) << c.script;
  }
}

// Hang-ups again and again on the same unsaved text keep it once: the kept
// copy is named, not made again. Another text gets the next free name.
TEST_F(HangUpTest, RepeatedHangUpsKeepOneCopyOfOneText) {
  writeFile("SPELL.idx", "W, words\r\n");
  writeFile("W", "cat\r\n");
  EXPECT_EQ(hangUpAfter("{Enter}y\rX", SIGHUP), "wordsets: the text is kept in W.save");
  EXPECT_EQ(hangUpAfter("{Enter}y\rX", SIGHUP), "wordsets: the text is kept in W.save");
  EXPECT_EQ(hangUpAfter("{Enter}y\rX", SIGTERM), "wordsets: the text is kept in W.save");
  EXPECT_FALSE(fileExists("W.1.save"));
  EXPECT_EQ(hangUpAfter("{Enter}y\rY", SIGHUP), "wordsets: the text is kept in W.1.save");
  EXPECT_EQ(readFile("W.save"), "Xat\r\n");
  EXPECT_EQ(readFile("W.1.save"), "Yat\r\n");
  EXPECT_EQ(readFile("W"), "cat\r\n");
  EXPECT_EQ(journals(), std::vector<std::string>{}) << "a kept text takes its journal along";
}

// A text that could not be kept stays in its journal, up to the last key,
// to be offered when W is opened again.
TEST_F(HangUpTest, ATextThatCannotBeKeptStaysInItsJournal) {
  writeFile("SPELL.idx", "W, words\r\n");
  writeFile("W", "cat\r\n");
  injectFileFault(FileStep::Write, 1, ENOSPC);
  EXPECT_EQ(hangUpAfter("{Enter}y\rQ", SIGHUP).rfind("wordsets: the text could not be kept", 0), 0u);
  clearFileFault();
  ASSERT_EQ(journals().size(), 1u);
  EXPECT_NE(readFile(journals()[0]).find("\n\nQat\nend\n"), std::string::npos);
  EXPECT_FALSE(fileExists("W.save"));
}

}  // namespace
}  // namespace wordsets::test
