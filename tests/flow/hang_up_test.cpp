// A hang-up or SIGTERM wherever the program holds text that is not yet on
// disk (the editor, and every question and message after it up to a
// successful save) keeps the text in a dated <name>.….save and leaves the
// word file as it was; opening the file again offers the text. A file being
// added keeps its journal, which the next start offers with its catalog line.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "app/catalog_loop.h"
#include "safety/save_file.h"
#include "safety/state_directory.h"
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
    const char* kept;      // the word file whose kept text it is
    std::string keptText;  // its bytes ("" for the add's journal)
    bool failSave = false;
  } cases[] = {
      {"the editor", "{Enter}y\rX", "cat\r\n", "W", "Xat\r\n"},
      {"the abandon question", "{Enter}y\rX{Esc}", "cat\r\n", "W", "Xat\r\n"},
      {"the save question", "{Enter}y\rX{F7}", "cat\r\n", "W", "Xat\r\n"},
      {"the NOT SAVED message", "{Enter}y\rX{F7}n\r", "cat\r\n", "W", "Xat\r\n"},
      {"the failed-save message", "{Enter}y\rX{F7}y\r", "cat\r\n", "W", "Xat\r\n", true},
      {"the add flow's save question", "{Down}{Enter}NEW\rd\ry\rnew{F7}", "cat\r\n", "NEW", ""},
      {"the many-lines question", "{Enter}y\r", longFile, "W", longFile.substr(0, longFile.find("w1001"))},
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
      EXPECT_EQ(keptText(c.kept), c.keptText) << where;
      if (c.keptText.empty()) {
        EXPECT_EQ(note, "wordsets: the text of NEW stays in its journal; the next start offers it") << where;
        EXPECT_EQ(journals().size(), 1u) << where;
        continue;
      }
      ASSERT_EQ(keptFiles(c.kept).size(), 1u) << where;
      EXPECT_EQ(note, "wordsets: the text is kept in " + keptFiles(c.kept)[0]) << where;
      EXPECT_TRUE(fileExists("." + keptFiles(c.kept)[0] + ".about")) << where << ": its sidecar";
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
    EXPECT_EQ(keptFiles("W"), std::vector<std::string>{}) << c.script;
  }
}

// Hang-ups again and again on the same unsaved text keep it once: the kept
// copy is named, not made again. Another text gets a new name, never
// overwriting the first.
TEST_F(HangUpTest, RepeatedHangUpsKeepOneCopyOfOneText) {
  writeFile("SPELL.idx", "W, words\r\n");
  writeFile("W", "cat\r\n");
  const std::string first = hangUpAfter("{Enter}y\rX", SIGHUP);
  ASSERT_EQ(keptFiles("W").size(), 1u);
  const std::string x = keptFiles("W")[0];
  EXPECT_EQ(first, "wordsets: the text is kept in " + x);
  // Opened again (y to the question), it is held as it was kept.
  EXPECT_EQ(hangUpAfter("{Enter}y\ry\r{Right}", SIGHUP), first);
  EXPECT_EQ(hangUpAfter("{Enter}y\ry\r{Right}", SIGTERM), first);
  EXPECT_EQ(keptFiles("W").size(), 1u);
  const std::string second = hangUpAfter("{Enter}y\rn\rY", SIGHUP);
  ASSERT_EQ(keptFiles("W").size(), 2u);
  EXPECT_NE(second, first);
  EXPECT_EQ(readFile(x), "Xat\r\n");
  EXPECT_EQ(readFile(second.substr(second.rfind(' ') + 1)), "Yat\r\n");
  EXPECT_EQ(readFile("W"), "cat\r\n");
  EXPECT_EQ(journals(), std::vector<std::string>{}) << "a kept text takes its journal along";
}

// The text a hang-up kept is offered when W is opened again, with no word
// from the terminal that was closed: y opens it, and its save takes it
// away; N leaves it kept for the next time; Esc's abandon asks whether to
// throw it away, Enter keeping it.
TEST_F(HangUpTest, AHangUpsTextIsOfferedWhenTheFileIsOpenedAgain) {
  const struct Case {
    const char* name;
    std::string answer;  // to the question, and on
    std::string word;    // W afterwards
    bool stays;          // the kept text
  } cases[] = {
      {"y, saved", "y\r{F7}y\r", "Xat\r\n", false},
      {"y, NOT SAVED", "y\r{F7}n\r\r", "cat\r\n", true},
      {"N, W opens", "n\r{F7}y\r", "cat\r\n", true},
      {"y, Esc, Enter", "y\r{Esc}y\r\r", "cat\r\n", true},
      {"y, Esc, y", "y\r{Esc}y\ry\r", "cat\r\n", false},
  };
  for (const Case& c : cases) {
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
    writeFile("SPELL.idx", "W, words\r\n");
    writeFile("W", "cat\r\n");
    hangUpAfter("{Enter}y\rX", SIGHUP);
    ASSERT_EQ(keptFiles("W").size(), 1u);
    runInSteps([this] { return catalogPass(editor_, settings_, 0); },
               {{"{Enter}y\r",
                 {{12, "W has text kept from your session that ended"}, {13, "Open it instead of the file (y/N)"}}},
                {c.answer, {}, kReturned}});
    EXPECT_EQ(readFile("W"), c.word) << c.name;
    EXPECT_EQ(keptFiles("W").size(), c.stays ? 1u : 0u) << c.name;
    EXPECT_EQ(journals(), std::vector<std::string>{}) << c.name;
    size_t sidecars = 0;
    for (const auto& e : std::filesystem::directory_iterator("."))
      sidecars += e.path().filename().string().ends_with(".about");
    EXPECT_EQ(sidecars, c.stays ? 1u : 0u) << c.name << ": the sidecar goes with its text";
  }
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
  EXPECT_EQ(keptFiles("W"), std::vector<std::string>{});
}

// A sidecar whose kept text is gone (deleted by hand, or a kill between
// the two removals) goes when W's kept texts are next looked for; one
// beside its text stays, and so does another user's.
TEST_F(HangUpTest, ASidecarWithoutItsKeptTextGoes) {
  writeFile("SPELL.idx", "W, words\r\n");
  writeFile("W", "cat\r\n");
  const std::string about = keptAboutText(keptNow(KeptWhy::SessionEnded), fullPathOf("W"));
  const std::string paired = ".W.2026-12-01T1000.save.about", orphan = ".W.2026-11-01T1000.save.about",
                    theirs = ".W.2026-10-01T1000.save.about";
  writeFile("W.2026-12-01T1000.save", "dog\r\n");
  for (const std::string& sidecar : {paired, orphan, theirs}) writeFile(sidecar, about);
  const bool chowned = ::chown(theirs.c_str(), 4321, 4321) == 0;  // as root
  keys("{Enter}y\rn\r{Esc}");
  run([this] { return catalogPass(editor_, settings_, 0); });
  EXPECT_TRUE(std::filesystem::exists(paired));
  EXPECT_FALSE(std::filesystem::exists(orphan));
  EXPECT_EQ(std::filesystem::exists(theirs), chowned);
  EXPECT_EQ(readFile("W.2026-12-01T1000.save"), "dog\r\n");
}

}  // namespace
}  // namespace wordsets::test
