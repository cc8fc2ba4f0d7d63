// The journal of unsaved text: put aside within 2 s of the first key not yet
// aside (the test backend's clock moves only by the script's waits), gone
// once the text is saved or let go, and offered when W is opened after a
// session ended without saving. A session that ends as kill -9 ends it is a
// child process that leaves at once when its keys are used up.
#include "safety/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <fstream>
#include <cstring>
#include <map>
#include <sstream>

#include "app/catalog_loop.h"
#include "safety/claims.h"
#include "app/flows.h"
#include "files/text_files.h"
#include "console/console.h"
#include "common/processes.h"
#include "common/unprivileged.h"
#include "flow/editor_support.h"

namespace wordsets::test {
namespace {

namespace fs = std::filesystem;

class JournalTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    writeFile("SPELL.idx", "W, words\r\n");
    writeFile("W", "cat\r\n");
  }
  void TearDown() override {
    backend_.beforeEachKey = nullptr;
    EditorTest::TearDown();
  }
  // The journal files in the set's directory.
  static std::vector<std::string> journals() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("."))
      if (e.path().filename().string().ends_with(".journal")) names.push_back(e.path().filename().string());
    return names;
  }
  // The text a journal holds, a line feed after each line, as read back
  // (its whole part and the records after it).
  static std::string textOf(const std::optional<JournalFile>& j) {
    if (!j) return "(not whole)";
    std::string text;
    for (const Text& line : j->lines) text += toUtf8(line) + "\n";
    return text;
  }
  std::string journalText() const {
    const std::vector<std::string> found = journals();
    if (found.size() != 1) return "(" + std::to_string(found.size()) + " journals)";
    return textOf(journalFromBytes(readFile(found[0])));
  }
  // A journal's text with lines of its header changed (pid, start, host,
  // since: as another process or moment would have written it).
  static std::string withLines(const std::string& journal, const std::map<std::string, std::string>& lines) {
    std::istringstream in(journal);
    std::string out;
    bool header = true;
    for (std::string l; std::getline(in, l);) {
      header = header && !l.empty();
      if (header)
        for (const auto& [key, value] : lines)
          if (l.starts_with(key + " ")) l = key + " " + value;
      out += l + "\n";
    }
    return out;
  }
  // Runs the keys from the catalog menu in a child that ends at once, as
  // kill -9 would end it, when it waits for a key and none is left.
  void crashAfter(const std::string& script) {
    const pid_t child = ::fork();
    if (child == 0) {
      keys(script);
      backend_.beforeEachKey = [this] {
        if (backend_.keysLeft() == 0) ::_exit(0);
      };
      run([this] { return catalogPass(editor_, settings_, 0); });
      ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended before its keys: " << script;
  }
  // A save of `name` by a process killed on its way leaves a temporary file
  // `.name.MARK...`: empty before it took its record (a kill at its flush),
  // cut short in its write, and whole before its rename.
  static void leaveSaveTemporaries(const std::string& name, const std::string& bytes) {
    for (const FileStep step : {FileStep::Flush, FileStep::Write, FileStep::Rename}) {
      const pid_t child = ::fork();
      if (child == 0) {
        ClaimHolder self = thisProcess();  // read before the fork: our pid is the child's own
        self.pid = ::getpid();
        self.startTime = startTimeOf(::getpid());
        TextFileWriter file(name, {}, WriteMode::Replace, {processMark(self), {}});
        file.writeBytes(bytes);
        injectFileKill(step, 1);
        file.commit();
        ::_exit(3);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was not killed on its way: " << status;
    }
  }
  // The temporary files of saves of `name` in the set's directory.
  static size_t saveTemporaries(const std::string& name) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(".")) {
      const std::string file = e.path().filename().string();
      n += file.starts_with("." + name + ".") && !file.ends_with(".journal") && !file.ends_with(".claim") &&
           !file.ends_with(".about");
    }
    return n;
  }
  int pass(const std::string& script) {
    keys(script);
    return run([this] { return catalogPass(editor_, settings_, 0, PassKind::StartOfRun); });
  }
};

// What a session that ended leaves, by when its last key came.
TEST_F(JournalTest, TheTextIsAsideWithinTwoSecondsOfTheFirstKey) {
  const struct Case {
    const char* name;
    std::string script;  // from the menu, up to the end of the session
    std::string aside;   // the journal's text; "" for none
  } cases[] = {
      {"a key, then the end", "{Enter}y\rX", ""},
      {"1.9 s after it", "{Enter}y\rX{Wait 1.9s}", ""},
      {"2 s after it", "{Enter}y\rX{Wait 2s}", "Xat\n"},
      {"later keys do not put it off", "{Enter}y\rX{Wait 1s}Y{Wait 1s}Z", "XYt\n"},
      {"a new line is typed in full", "{Enter}y\r{End}{Enter}dog{Wait 2s}", "cat\ndog\n"},
      {"keys that change nothing", "{Enter}y\r{Right}{Down}{Wait 5s}", ""},
      {"back to what W holds", "{Enter}y\rX{Wait 2s}{Left}c{Wait 2s}", ""},
      {"undone back to what W holds", "{Enter}y\rX{Wait 2s}{Ctrl-U}{Wait 2s}", ""},
      {"a merge", "{Enter}y\r{F5}M\r\r{Wait 2s}", "merged\ncat\n"},
      {"a failure in the editor: at once, with the row typed", "{Enter}y\rX{Fail 9}", "Xat\n"},
  };
  writeFile("M", "merged\r\n");
  for (const Case& c : cases) {
    for (const std::string& j : journals()) fs::remove(j);
    crashAfter(c.script);
    if (c.aside.empty()) {
      EXPECT_TRUE(journals().empty()) << c.name;
      continue;
    }
    EXPECT_EQ(journalText(), c.aside) << c.name;
    struct stat st {};
    ASSERT_EQ(::stat(journals().at(0).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << c.name;
  }
  EXPECT_EQ(readFile("W"), "cat\r\n");
}

// Whether the text changed since it was put aside is told by its hash: texts
// of the same characters with their line ends elsewhere (a split, a join, an
// empty line) are different texts.
TEST(JournalTextHash, LineEndsMakeADifference) {
  const struct Case {
    const char* name;
    std::vector<Text> a, b;
  } cases[] = {
      {"a line split", {U"cat"}, {U"c", U"at"}},
      {"an end moved", {U"ab", U"c"}, {U"a", U"bc"}},
      {"an empty line added", {U"cat"}, {U"cat", U""}},
      {"an empty line or none", {U""}, {}},
      {"an empty line moved", {U"", U"cat"}, {U"cat", U""}},
  };
  for (const Case& c : cases) EXPECT_NE(textHash(c.a), textHash(c.b)) << c.name;
  EXPECT_EQ(textHash({U"cat", U"dog"}), textHash({U"cat", U"dog"}));
}

// A deadline exists only while a change waits to be put aside; saving or
// letting go of the text removes the journal.
TEST_F(JournalTest, OnlyAChangeNotYetAsideWakesTheProgram) {
  for (const char* end : {"{F7}n\r\r", "{Esc}y\r", "{F7}y\r"}) {
    runInSteps([this] { return catalogPass(editor_, settings_, 0); },
               {
                   {"{Enter}y\r", {}, kWaitingForKeys,
                    [&] { EXPECT_FALSE(backend_.waitedUntil) << "nothing changed yet"; }},
                   {"X", {}, kWaitingForKeys, [&] { EXPECT_TRUE(backend_.waitedUntil) << "a change waits"; }},
                   {"{Wait 2s}", {}, kWaitingForKeys,
                    [&] {
                      EXPECT_FALSE(backend_.waitedUntil) << "put aside: the wait has no timeout";
                      EXPECT_EQ(journalText(), "Xat\n");
                    }},
                   {end, {}, kReturned, [&] { EXPECT_TRUE(journals().empty()) << end; }},
               });
  }
  EXPECT_EQ(readFile("W"), "Xat\r\n");
}

// Opening W after a session ended with text not saved.
TEST_F(JournalTest, TheTextOfASessionThatEndedIsOffered) {
  const struct Case {
    const char* name;
    std::string wordFileSince;  // W's bytes when it is opened again ("" as the session left it)
    std::string script;         // from the menu
    std::string shown;          // on the screen when the keys ran out ("" for no check)
    std::string wordFile;       // W's bytes after
    std::string kept;           // the kept text beside W ("" for none)
    bool journalStays;
  } cases[] = {
      {"the question", "", "{Enter}y\r", "W has text kept from your session that ended", "cat\r\n", "", true},
      {"y, then saved", "", "{Enter}y\ry\r{F7}y\r", "", "Xat\r\n", "", false},
      {"y, then another key", "", "{Enter}y\ry\r{End}s{F7}y\r", "", "Xats\r\n", "", false},
      {"y, NOT SAVED: it stays", "", "{Enter}y\ry\r{End}s{F7}n\r\r", "", "cat\r\n", "", true},
      {"N keeps it beside W, and W opens", "", "{Enter}y\rn\r", "cat", "cat\r\n", "Xat\r\n", false},
      {"Esc keeps it too", "", "{Enter}y\r{Esc}\r", "", "cat\r\n", "Xat\r\n", false},
      {"W holds it already: no question", "Xat\r\n", "{Enter}y\r", "Xat", "Xat\r\n", "", false},
      {"W changed since", "dog\r\n", "{Enter}y\r", "The file changed since; open it instead of the file", "dog\r\n", "", true},
      {"W changed since: the save asks", "dog\r\n", "{Enter}y\ry\r{F7}y\r",
       "W was changed by another program since you opened it.", "dog\r\n", "", true},
      {"W deleted since", "-", "{Enter}y\ry\r{F7}y\r", "W was deleted by another program since you opened it.",
       "-", "", true},
  };
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator("."))
      if (e.path().filename() != "SPELL.idx") fs::remove(e.path());
    writeFile("W", "cat\r\n");
    crashAfter("{Enter}y\rX{Wait 2s}");
    if (c.wordFileSince == "-")
      fs::remove("W");
    else if (!c.wordFileSince.empty())
      writeFile("W", c.wordFileSince);
    pass(c.script);
    if (!c.shown.empty()) { EXPECT_NE(screenRows(1, 25).find(c.shown), std::string::npos) << c.name << "\n" << screenRows(1, 25); }
    EXPECT_EQ(fileExists("W") ? readFile("W") : "-", c.wordFile) << c.name;
    EXPECT_EQ(keptText("W"), c.kept) << c.name;
    EXPECT_EQ(journals().size(), c.journalStays ? 1u : 0u) << c.name;
  }
}

// A file read as Latin-1 or Windows-1252 is recovered in its encoding: the
// journal records it, and the save and the kept text write its bytes.
TEST_F(JournalTest, TheTextIsRecoveredInItsOwnEncoding) {
  struct Case {
    ReadAs readAs;
    std::string bytes;  // W, then "X" typed over its first letter
    std::string saved;  // after the recovery: saved, and kept by N
  } cases[] = {
      {ReadAs::Latin1, "caf\xe9\r\n", "Xaf\xe9\r\n"},
      {ReadAs::Cp1252, "\x93" "caf\xe9\x94\r\n", "Xcaf\xe9\x94\r\n"},
  };
  for (const Case& c : cases) {
    for (const std::string answer : {"y\r{F7}y\r", "n\r"}) {
      for (const auto& e : fs::directory_iterator("."))
        if (e.path().filename() != "SPELL.idx") fs::remove(e.path());
      settings_.readAs = c.readAs;
      writeFile("W", c.bytes);
      crashAfter("{Enter}y\rX{Wait 2s}");
      pass("{Enter}y\r" + answer);
      EXPECT_EQ(answer == "n\r" ? keptText("W") : readFile("W"), c.saved) << answer;
    }
  }
}

// Three sessions that ended, each with its own text: offered newest first,
// each question counting them; N leaves each kept beside W (a plain file
// with a sidecar), and y on the oldest opens it.
TEST_F(JournalTest, SeveralEndedSessionsAreOfferedNewestFirst) {
  fs::create_directory("aside");
  const long long now = ::time(nullptr);
  const struct {
    const char* key;
    long long since;
  } sessions[] = {{"A", now - 300}, {"B", now - 200}, {"C", now - 100}};
  for (const auto& session : sessions) {
    crashAfter(std::string("{Enter}y\r") + session.key + "{Wait 2s}");
    ASSERT_EQ(journals().size(), 1u);
    std::istringstream in(readFile(journals()[0]));
    std::string out;
    for (std::string l; std::getline(in, l);) out += (l.starts_with("since ") ? "since " + std::to_string(session.since) : l) + "\n";
    writeFile("aside/" + journals()[0], out);
    fs::remove(journals()[0]);
  }
  for (const auto& e : fs::directory_iterator("aside")) fs::rename(e.path(), e.path().filename());
  const auto when = [](long long t) { return localTime(t, "%Y-%m-%d %H:%M"); };
  runInSteps([this] { return catalogPass(editor_, settings_, 0); },
             {{"{Enter}y\r",
               {{12, "W has text kept from your session that ended " + when(now - 100) + "."},
                {13, "Open it instead of the file (1 of 3) (y/N)"}}},
              {"n\r", {{12, "ended " + when(now - 200) + "."}, {13, "(2 of 3)"}}},
              {"n\r", {{12, "ended " + when(now - 300) + "."}, {13, "(3 of 3)"}}},
              {"y\r", {{2, "Aat"}}},
              {"{F7}y\r", {}, kReturned}});
  EXPECT_EQ(readFile("W"), "Aat\r\n");
  EXPECT_TRUE(journals().empty());
  std::vector<std::string> kept;
  for (const std::string& name : keptFiles("W")) kept.push_back(readFile(name));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"Bat\r\n", "Cat\r\n"})) << "each N kept its text beside W";
  // Opened again: the two left, newest first, each with its time.
  runInSteps([this] { return catalogPass(editor_, settings_, 0); },
             {{"{Enter}y\r", {{12, "ended " + when(now - 100) + "."}, {13, "(1 of 2)"}}},
              {"n\r", {{12, "ended " + when(now - 200) + "."}, {13, "(2 of 2)"}}},
              {"n\r{Esc}y\r", {}, kReturned}});
  EXPECT_EQ(keptFiles("W").size(), 2u);
}

// Two users in a group folder (2775): the user nobody opens W, owned by
// root. Root's kept text is offered naming root; a text planted by a third
// user is never offered (said once) and left alone; root's journal that
// nobody cannot read is mentioned once, naming root.
TEST_F(JournalTest, OtherUsersKeptTextsAreNamedOrLeftAlone) {
  const ReachableDir scratch;  // the fixture's directory may be out of nobody's reach
  if (scratch.path().empty()) GTEST_SKIP() << scratch.why();
  fs::current_path(scratch.path());
  const struct Case {
    const char* name;
    uid_t owner;             // of the kept text
    bool journal;            // a journal (0600) rather than a kept file
    std::string shown;       // on the screen after opening W
    std::string thenKeys;    // and then
    std::string wordAfter;
  } cases[] = {
      {"W's owner's kept text", 0, false, "W has text kept from the session of root that ended",
       "y\r{F7}y\ry\r",  // its sidecar records no base: the save asks first
       "Xat\r\n"},
      {"a third user's kept text", 4321, false, "A text of W kept by 4321 is not offered:", "\r{Esc}y\r", "cat\r\n"},
      {"W's owner's journal, unreadable", 0, true, "root's session that ended", "\r{Esc}y\r", "cat\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeGroupFolder();
    std::string planted;
    if (c.journal) {
      planted = companionFileName("W", hostInNames(), endedPid(), ".journal");
      writeFile(planted, "wordsets journal\n(root's text)\n");
    } else {
      planted = "W.2026-12-01T1000.save";
      writeFile(planted, "Xat\r\n");
      KeptAbout about = keptNow(KeptWhy::SessionEnded);
      about.writer.user = "nobody";  // what a sidecar claims does not make the text nobody's
      writeFile("." + planted + ".about", keptAboutText(about, fs::absolute("W").string()));
      ::chown(("." + planted + ".about").c_str(), c.owner, kUsers);
    }
    ::chown(planted.c_str(), c.owner, kUsers);
    ::chmod(planted.c_str(), 0600 | (c.journal ? 0 : 0044));
    const std::optional<std::string> report = reportAsNobody({kUsers}, [&] {
      keys("{Enter}y\r");
      run([this] { return catalogPass(editor_, settings_, 0); });
      std::string out = screenRows(11, 14);
      keys("{Enter}y\r" + c.thenKeys);
      run([this] { return catalogPass(editor_, settings_, 0); });
      out += "\n" + screenRows(11, 14);
      // Opened again: nothing more is said about what was said once.
      keys("{Enter}y\r");
      run([this] { return catalogPass(editor_, settings_, 0); });
      return out + "\n--\n" + screenRows(1, 14);
    });
    if (!report) GTEST_SKIP() << "cannot become the user nobody";
    const std::string first = report->substr(0, report->find("\n--\n"));
    const std::string again = report->substr(report->find("\n--\n") + 4);
    EXPECT_NE(first.find(c.shown), std::string::npos) << first;
    EXPECT_EQ(readFile("W"), c.wordAfter) << first;
    EXPECT_TRUE(fileExists(planted)) << "another user's file is never moved";
    if (c.owner != 0) { EXPECT_EQ(again.find("is not offered"), std::string::npos) << "said once\n" << again; }
    if (c.journal) { EXPECT_EQ(again.find("only root can open it"), std::string::npos) << "said once\n" << again; }
  }
}

// A journal whose session still runs is that session's, not ours to offer.
TEST_F(JournalTest, ALiveSessionsJournalIsNotOffered) {
  crashAfter("{Enter}y\rX{Wait 2s}");
  ASSERT_EQ(journals().size(), 1u);
  // The same journal as the test's parent, which runs, would have written it.
  std::string text = readFile(journals()[0]);
  const std::string start = std::to_string(startTimeOf(::getppid()));
  std::istringstream in(text);
  std::string out;
  std::string host;
  for (std::string l; std::getline(in, l);) {
    if (l.starts_with("pid ")) l = "pid " + std::to_string(::getppid());
    if (l.starts_with("start ")) l = "start " + start;
    if (l.starts_with("host ")) host = l.substr(5);
    out += l + "\n";
  }
  fs::remove(journals()[0]);
  writeFile(companionFileName("W", host, ::getppid(), ".journal"), out);
  pass("{Enter}y\r");
  EXPECT_TRUE(rowHas(2, "cat")) << screenRows(1, 25);
  EXPECT_EQ(journals().size(), 1u);
}

// A journal on its way (`.W.HOST.PID.journal.new`), as a kill between its
// write and its rename leaves it (or before its write: empty), that is not
// whole is never offered; the next start removes it once its writer has
// ended: by its header, or without one by its name, or once it is a minute
// old. A running writer's and another host's stay, whole or not. (A whole
// one of an ended writer is its journal: the next test.)
TEST_F(JournalTest, AJournalOnItsWayThatAKillLeftGoesAtTheNextStart) {
  crashAfter("{Enter}y\rX{Wait 2s}");
  ASSERT_EQ(journals().size(), 1u);
  const std::string name = journals()[0], whole = readFile(name);
  fs::remove(name);
  // The same journal, as the test's parent (which runs) or another host would have written it.
  const auto rewritten = [&whole](const std::string& host, long long pid, long long start) {
    std::istringstream in(whole);
    std::string out;
    for (std::string l; std::getline(in, l);) {
      if (l.starts_with("pid ")) l = "pid " + std::to_string(pid);
      if (l.starts_with("start ")) l = "start " + std::to_string(start);
      if (l.starts_with("host ")) l = "host " + host;
      out += l + "\n";
    }
    return out;
  };
  std::string host;
  for (std::istringstream in(whole); std::getline(in, host) && !host.starts_with("host ");) {
  }
  host = host.substr(5);
  const std::string parentName = companionFileName("W", host, ::getppid(), ".journal.new");
  const std::string parent = rewritten(host, ::getppid(), startTimeOf(::getppid()));
  const std::string elsewhereName = companionFileName("W", "elsewhere", ::getppid(), ".journal.new");
  const struct Case {
    const char* name;
    std::string file;
    std::string text;
    int ageSeconds;  // since it was last written
    bool stays;
  } cases[] = {
      {"an ended writer's, cut short", name + ".new", whole.substr(0, whole.size() - 4), 0, false},
      {"a running writer's", parentName, parent, 0, true},
      {"a running writer's, a minute old", parentName, parent, 120, true},
      {"another host's", elsewhereName, rewritten("elsewhere", ::getppid(), 1), 0, true},
      {"an ended writer's, empty", name + ".new", "", 0, false},
      {"an ended writer's, its header cut short", name + ".new", whole.substr(0, 30), 0, false},
      {"a running writer's, empty", parentName, "", 0, true},
      {"a running writer's, empty, a minute old", parentName, "", 120, false},
      {"another host's, empty", elsewhereName, "", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(c.file, c.text);
    const struct timeval then[2] = {{::time(nullptr) - c.ageSeconds, 0}, {::time(nullptr) - c.ageSeconds, 0}};
    ::utimes(c.file.c_str(), then);
    pass("{Enter}y\r");
    EXPECT_TRUE(rowHas(2, "cat")) << "nothing offered\n" << screenRows(1, 25);
    EXPECT_EQ(fileExists(c.file), c.stays);
    EXPECT_EQ(readFile("W"), "cat\r\n");
    fs::remove(c.file);
  }
}

// A journal on its way of a writer that is gone is its journal: whole, it
// is offered as any ended session's journal (beside a journal of the same
// writer, the newer whole one is offered, and the other goes); not whole,
// it goes. Each case: the files of one writer that ended, then W opened,
// the text offered taken by y.
TEST_F(JournalTest, AJournalOnItsWayOfAGoneWriterIsItsJournal) {
  // Two journals of one session: "Xat" written first, then "Yat".
  crashAfter("{Enter}y\rX{Wait 2s}");
  ASSERT_EQ(journals().size(), 1u);
  const std::string name = journals()[0], first = readFile(name);
  fs::remove(name);
  crashAfter("{Enter}y\rY{Wait 2s}");
  ASSERT_EQ(journals().size(), 1u);
  const std::string other = journals()[0];
  std::map<std::string, std::string> writer;  // the first session's, which the second's header takes
  std::istringstream in(first);
  for (std::string l; std::getline(in, l) && !l.empty();)
    for (const char* key : {"pid ", "start ", "boot ", "host "})
      if (l.starts_with(key)) writer[std::string(key, std::strlen(key) - 1)] = l.substr(std::strlen(key));
  const std::string second = withLines(readFile(other), writer);
  fs::remove(other);
  ASSERT_EQ(textOf(journalFromBytes(second)), "Yat\n");
  const long long now = ::time(nullptr);
  const auto at = [](const std::string& journal, long long since) {
    return withLines(journal, {{"since", std::to_string(since)}});
  };
  const auto cut = [](const std::string& journal) { return journal.substr(0, journal.size() - 3); };
  const struct Case {
    const char* name;
    std::optional<std::string> journal, temporary;  // the .journal and the .journal.new, if any
    std::string offered;                            // "" for nothing
  } cases[] = {
      {"a whole .new alone", std::nullopt, at(second, now), "Yat"},
      {"a torn .new alone", std::nullopt, cut(second), ""},
      {"both, the .new newer", at(first, now - 100), at(second, now), "Yat"},
      {"both, written the same second: the .new", at(first, now), at(second, now), "Yat"},
      {"both, the journal newer", at(first, now), at(second, now - 100), "Xat"},
      {"both, the .new torn", at(first, now - 100), cut(at(second, now)), "Xat"},
      {"both, the .new empty", at(first, now), std::string(), "Xat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& j : journals()) fs::remove(j);
    if (c.journal) writeFile(name, *c.journal);
    if (c.temporary) writeFile(name + ".new", *c.temporary);
    pass("{Enter}y\r");
    const std::string screen = screenRows(1, 25);
    EXPECT_FALSE(fileExists(name + ".new")) << "settled at the start";
    if (c.offered.empty()) {
      EXPECT_TRUE(rowHas(2, "cat")) << "nothing offered\n" << screen;
      EXPECT_TRUE(journals().empty());
      continue;
    }
    EXPECT_NE(screen.find("W has text kept from your session that ended"), std::string::npos) << screen;
    EXPECT_EQ(screen.find(" of 2)"), std::string::npos) << "offered once\n" << screen;
    ASSERT_EQ(journals(), std::vector<std::string>{name});
    pass("{Enter}y\ry\r");
    EXPECT_TRUE(rowHas(2, c.offered)) << screenRows(1, 25);
    EXPECT_EQ(readFile("W"), "cat\r\n");
  }
}

// After its first write, a journal grows by a record of the lines each
// write changed. A record cut short at any byte (a power cut in its
// append), or whose bytes do not match its check, or out of sequence, ends
// the journal there: the text read back is that of the write before; the
// whole part cut short is no journal. Opened, W offers that text.
TEST_F(JournalTest, ATornRecordAtTheJournalsEndIsIgnored) {
  std::string word, rest;
  for (int k = 2; k <= 30; ++k) {
    word += "line " + std::to_string(k) + " of the words for this week\r\n";
    rest += "line " + std::to_string(k) + " of the words for this week\n";
  }
  writeFile("W", "cat\r\n" + word);
  crashAfter("{Enter}y\rX{Wait 2s}Y{Wait 2s}Z{Wait 2s}");
  ASSERT_EQ(journals().size(), 1u);
  const std::string name = journals()[0], journal = readFile(name);
  const size_t wholeEnd = journal.find("end\nchange 1 ");
  ASSERT_NE(wholeEnd, std::string::npos) << "appended, not written whole:\n" << journal;
  const size_t record1 = wholeEnd + 4;
  const size_t record2 = journal.find('\n', journal.find("\ncheck ", record1) + 1) + 1, end = journal.size();
  ASSERT_TRUE(journal.substr(record2).starts_with("change 2 ")) << journal;
  for (size_t length = wholeEnd; length <= end; ++length) {
    const std::string expected = length < record1 ? "(not whole)"
                                 : length < record2 ? "Xat\n" + rest
                                 : length < end     ? "XYt\n" + rest
                                                    : "XYZ\n" + rest;
    ASSERT_EQ(textOf(journalFromBytes(journal.substr(0, length))), expected) << "cut at " << length << " of " << end;
  }
  // A byte changed in the last record: its check fails.
  std::string changed = journal;
  changed[record2 + 12] ^= 1;
  EXPECT_EQ(textOf(journalFromBytes(changed)), "XYt\n" + rest);
  // Its number out of sequence.
  changed = journal;
  changed.replace(record2, 9, "change 3 ");
  EXPECT_EQ(textOf(journalFromBytes(changed)), "XYt\n" + rest);
  // Opening W offers the text of the last whole record.
  writeFile(name, journal.substr(0, end - 10));
  pass("{Enter}y\ry\r");
  EXPECT_TRUE(rowHas(2, "XYt")) << screenRows(1, 25);
  EXPECT_TRUE(rowHas(3, "line 2 of the words")) << screenRows(1, 25);
}

// An append that fails (a disk full) may leave its record cut short: the
// next write is whole again (a new file renamed over the journal), and the
// records go on after it.
TEST_F(JournalTest, AFailedAppendIsFollowedByAWholeWrite) {
  std::string word, rest;
  for (int k = 2; k <= 30; ++k) {
    word += "line " + std::to_string(k) + " of the words for this week\r\n";
    rest += "line " + std::to_string(k) + " of the words for this week\n";
  }
  writeFile("W", "cat\r\n" + word);
  injectFileFault(FileStep::SmallWrite, 3, ENOSPC);  // the claim's, the journal's whole write, its first append
  crashAfter("{Enter}y\rX{Wait 2s}Y{Wait 2s}Z{Wait 2s}");
  clearFileFault();
  ASSERT_EQ(journals().size(), 1u);
  const std::string journal = readFile(journals()[0]);
  EXPECT_EQ(journalText(), "XYZ\n" + rest);
  EXPECT_NE(journal.find("\nXYt\n"), std::string::npos) << "written whole after the failed append\n" << journal;
  EXPECT_NE(journal.find("end\nchange 1 "), std::string::npos) << journal;
  EXPECT_EQ(journal.find("change 2 "), std::string::npos) << journal;
}

// An add that the program's end cut short (before its save, or after its
// word file was written but before its catalog line) is offered at the next
// start: y puts the text in its file and the line in the catalog; N or Enter
// keeps the text as a dated NEW.….save, says so, and a later add of NEW names that
// kept text and its time, the default keeping it. Either way the temporary
// files that the add's save left on its way go.
TEST_F(JournalTest, AnAddCutShortIsOfferedBackAtTheNextStart) {
  const std::string question = "NEW was being added (new words) when the program ended.";
  const std::string kSaved = "  fresh\r\n";  // as the add's save writes it: trailing blanks trimmed
  struct Case {
    const char* name;
    std::optional<std::string> fileAfterKill;  // W's text as the kill left it (or another program put it)
    const char* answer;
    std::string catalog;                        // afterwards
    std::optional<std::string> file;            // NEW afterwards
    std::optional<std::string> kept;            // NEW's kept text afterwards
    std::string said = {};                      // row 12 of the message after the answer
  } cases[] = {
      {"killed before the save, y", std::nullopt, "y\r", "W, words\r\nNEW, new words\r\n", kSaved, std::nullopt},
      {"killed before the catalog line, y", kSaved, "y\r", "W, words\r\nNEW, new words\r\n", kSaved,
       std::nullopt},
      {"another text in its file since, y", "other\r\n", "y\r", "W, words\r\n", "other\r\n", kSaved,
       "NEW holds another text now; yours is kept in"},
      {"killed before the save, n", std::nullopt, "n\r", "W, words\r\n", std::nullopt, kSaved,
       "The text is kept in NEW.20"},
      {"killed before the catalog line, Enter", kSaved, "\r", "W, words\r\n", kSaved, kSaved,
       "The text is kept in NEW.20"},
      {"killed before the catalog line, Esc", kSaved, "{Esc}", "W, words\r\n", kSaved, kSaved,
       "The text is kept in NEW.20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    writeFile("SPELL.idx", "W, words\r\n");
    writeFile("W", "cat\r\n");
    crashAfter("{Down}{Enter}NEW\rnew words\ry\r  fresh  {Wait 2s}");
    ASSERT_EQ(journals().size(), 1u);
    leaveSaveTemporaries("NEW", kSaved);
    ASSERT_EQ(saveTemporaries("NEW"), 3u);
    if (c.fileAfterKill) writeFile("NEW", *c.fileAfterKill);
    std::vector<Step> steps{{"", {{12, question}, {13, "Add it to the catalog (y/N)"}}}};
    if (c.said.empty()) {
      steps.push_back({c.answer, {}, kReturned});  // the catalog changed: the next pass reads it
    } else {
      steps.push_back({c.answer, {{12, c.said}}});
      steps.push_back({"\r{Esc}", {}, 0});
    }
    runInSteps([this] { return catalogPass(editor_, settings_, 0, PassKind::StartOfRun); }, steps);
    EXPECT_EQ(readFile("SPELL.idx"), c.catalog);
    EXPECT_EQ(fileExists("NEW") ? std::optional<std::string>(readFile("NEW")) : std::nullopt, c.file);
    EXPECT_EQ(keptFiles("NEW").empty() ? std::nullopt : std::optional<std::string>(keptText("NEW")), c.kept);
    EXPECT_TRUE(journals().empty()) << "offered once";
    EXPECT_EQ(saveTemporaries("NEW"), 0u) << "what the add's save left goes with its journal";
    if (!c.kept || c.file) continue;
    // Adding the name again names the kept text; Enter keeps it and adds nothing.
    runInSteps([this] { return catalogPass(editor_, settings_, 0, PassKind::StartOfRun); },
               {{"{Down}{Enter}NEW\r", {{12, "A text of NEW was kept on "}, {13, "Start a new NEW beside it? (y/N)"}}},
                {"\r", {}, kReturned}});
    EXPECT_EQ(keptText("NEW"), kSaved);
    EXPECT_EQ(readFile("SPELL.idx"), "W, words\r\n");
  }
}

// An add killed after its catalog line, before its journal went: the
// journal holds the text as typed, NEW as the add's save wrote it (trailing
// blanks trimmed, a line left empty dropped). Opening NEW asks nothing and
// the journal goes: NEW holds that text.
TEST_F(JournalTest, AnAddsJournalLeftAfterItsLineGoesWithoutAQuestion) {
  crashAfter("{Down}{Enter}NEW\rnew words\ry\rfresh  \r   \rword{Wait 2s}");
  ASSERT_EQ(journals().size(), 1u);
  writeFile("NEW", "fresh\r\nword\r\n");
  writeFile("SPELL.idx", "W, words\r\nNEW, new words\r\n");
  pass("{Down}{Enter}y\r");
  EXPECT_TRUE(rowHas(1, "<NEW>")) << screenRows(1, 25);
  EXPECT_TRUE(rowHas(2, "fresh")) << screenRows(1, 25);
  EXPECT_TRUE(rowHas(3, "word")) << screenRows(1, 25);
  EXPECT_TRUE(journals().empty());
  EXPECT_EQ(keptFiles("NEW"), std::vector<std::string>{});
}

// A journal that is not whole, or holds what the editor could not show, is
// nobody's text: left alone, never offered.
TEST_F(JournalTest, ABrokenJournalIsNotOffered) {
  crashAfter("{Enter}y\rX{Wait 2s}");
  const std::string name = journals().at(0);
  const std::string whole = readFile(name);
  for (const std::string& broken : {whole.substr(0, whole.size() - 4), whole.substr(0, whole.find("\n\n")),
                                    whole.substr(0, whole.size() - 8) + "a\u200eb\nend\n"}) {
    writeFile(name, broken);
    pass("{Enter}y\r");
    EXPECT_TRUE(rowHas(2, "cat")) << screenRows(1, 25);
    EXPECT_EQ(readFile(name), broken);
  }
}

// A journal that does not parse is read once: remembered in the state
// directory as it stands (name, size, time, inode) and skipped while it
// stands so, read again once it changed, and forgotten once it is gone.
// The journal is made whole again in place under its old size and time, so
// that a skipped read shows: its text is not offered.
TEST_F(JournalTest, AJournalThatDoesNotParseIsReadOnceWhileItStandsSo) {
  crashAfter("{Enter}y\rX{Wait 2s}");
  const std::string name = journals().at(0);
  const std::string whole = readFile(name);
  const std::string garbage = whole.substr(0, whole.size() - 4) + "xyz\n";  // the same size, no end
  const std::string memory = stateDir() + "/wordsets/unparsable-files";
  const auto remembered = [&](const std::string& file) {
    return readFile(memory).find(fs::absolute(file).string() + "\n") != std::string::npos;
  };
  const auto setTime = [&name](long seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
  };
  const long before = static_cast<long>(::time(nullptr)) - 100;
  const struct Step {
    const char* what;
    std::string bytes;  // written in place (same inode) before the pass
    long seconds;       // its time then
    bool offered;
  } steps[] = {
      {"garbage: read, not offered, remembered", garbage, before, false},
      {"whole again under the same size and time: not read", whole, before, false},
      {"a new time: read again and offered", whole, before + 1, true},
  };
  for (const Step& step : steps) {
    writeFile(name, step.bytes);
    setTime(step.seconds);
    pass("{Enter}y\r");
    EXPECT_EQ(screenRows(1, 25).find("has text kept") != std::string::npos, step.offered)
        << step.what << "\n" << screenRows(1, 25);
    if (!step.offered) { EXPECT_TRUE(remembered(name)) << step.what; }
  }
  // Gone: forgotten when the memory is next written (another file learnt).
  fs::remove(name);
  const std::string other = name.substr(0, name.rfind('.', name.size() - 9) + 1) + "1.journal";  // pid 1
  writeFile(other, "not a journal\n");
  pass("{Esc}");
  EXPECT_TRUE(remembered(other));
  EXPECT_FALSE(remembered(name)) << readFile(memory);
}

}  // namespace
}  // namespace wordsets::test
