// What interrupted saves leave: opening a word file (and each catalog pass)
// finds the copies made before a write in place and the temporary files of
// saves by rename whose writers are gone, asks before putting a copy back,
// keeps what no file holds as a .save, and never touches what a live writer
// (or one on another host) may still be writing. The leftovers are made as
// a crash leaves them: named with their writer's host, pid and start time.
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "safety/claims.h"
#include "app/flows.h"
#include "safety/state_directory.h"
#include "common/processes.h"
#include "common/unprivileged.h"
#include "dialogs/input_box.h"
#include "files/text_files.h"
#include "flow/editor_support.h"

namespace wordsets::test {
namespace {

namespace fs = std::filesystem;

constexpr long long kMade = 1765600000;  // when the leftovers were written
const char* const kWhen = "%Y-%m-%d %H:%M";  // how a question names a moment
const char* const kUnique = "aB3xY9";     // what mkostemp filled in


// A writer's mark: this host unless another is named.
std::string markOf(long long pid, long long startTime, const std::string& host = {}) {
  ClaimHolder h = thisProcess();
  h.pid = pid;
  h.startTime = startTime;
  if (!host.empty()) h.host = host;
  return processMark(h);
}
std::string deadMark() { return markOf(endedPid(), 1); }
// This user's own directory under the test's TMPDIR.
std::string privateTmp() { return "elsewhere/tmp/wordsets-" + std::to_string(::geteuid()); }
// It made afresh as the program makes it (mode 0700).
void remakePrivateTmp() {
  fs::remove_all("elsewhere/tmp");
  fs::create_directories(privateTmp());
  ::chmod(privateTmp().c_str(), 0700);
}
std::string liveMark() { return markOf(::getppid(), startTimeOf(::getppid())); }

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

class LeftoversTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // The places a copy goes besides the file's directory, inside the test's.
    for (const char* var : {"XDG_STATE_HOME", "TMPDIR"}) {
      const char* old = std::getenv(var);
      saved_.emplace_back(var, old ? std::optional<std::string>(old) : std::nullopt);
    }
    fs::create_directories(dir_ / "elsewhere/state/wordsets");
    fs::create_directories(dir_ / "elsewhere/tmp");
    ::setenv("XDG_STATE_HOME", (dir_ / "elsewhere/state").c_str(), 1);
    ::setenv("TMPDIR", (dir_ / "elsewhere/tmp").c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [var, value] : saved_) value ? ::setenv(var.c_str(), value->c_str(), 1) : ::unsetenv(var.c_str());
    EditorTest::TearDown();
  }
  // A leftover as a crash leaves it, written at kMade.
  void leave(const std::string& path, const std::string& bytes) {
    writeFile(path, bytes);
    const struct timeval times[2] = {{kMade, 0}, {kMade, 0}};
    ::utimes(path.c_str(), times);
  }
  static std::string copyBeside(const std::string& file, const std::string& mark) {
    return file + ".old." + mark + "." + kUnique;
  }
  // A temporary file of a save by rename; with the text it was to hold,
  // named with that text's record, as this version names it.
  static std::string temporary(const std::string& file, const std::string& mark,
                               const std::optional<std::string>& text = std::nullopt) {
    if (!text) return "." + file + "." + mark + "." + kUnique;
    const TextRecord r = recordOf(*text);
    char record[40];
    std::snprintf(record, sizeof record, "%lldx%016llx", r.length, static_cast<unsigned long long>(r.hash));
    return "." + file + "." + mark + "." + record + "." + kUnique;
  }
  // A copy before it took its name.
  static std::string copyBeingWritten(const std::string& file, const std::string& mark) {
    return "." + file + "." + mark + "." + kUnique + ".old";
  }
  // A copy at another place, named by the file's full path.
  static std::string copyAt(const std::string& place, const std::string& file, const std::string& mark) {
    return place + "/" + stateKey(fullPathOf(file)) + ".old." + mark + "." + kUnique;
  }
  static std::string question(const std::string& name) {
    return "A save of " + name + " was interrupted on " + localTime(kMade, kWhen) + ";";
  }
  static std::string questionLine2(const std::string& name) {
    return name + " may be incomplete. Put back the copy made before it (y/N)";
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Each kind of leftover a word file may have, and what opening it does.
// W holds "mixed"; a copy left by a write in place holds the old text "old"
// and the new text "new" it was writing.
TEST_F(LeftoversTest, OpeningAWordFileOffersWhatAGoneWriterLeft) {
  enum Outcome {
    Asked,      // "A save of W was interrupted": y puts the copy back, N or Enter keeps its old text
    Untouched,  // not this opening's to touch
    Removed,    // goes without a word: its text is safe elsewhere, or it holds none
    PutBack,    // a write cut short: the copy goes back without a question
    Kept,       // kept as a dated W.….save, saying so in `said`
  };
  const std::string copy = copyFileBytes("old\r\n", "new\r\n");
  struct Case {
    const char* name;
    std::function<std::string()> make;  // leaves the leftover; returns its path
    std::string bytes;                  // the leftover's
    Outcome outcome;
    std::string said = {};              // Kept: row 12 of the message
    std::string said2 = "W.20";         // and row 13
    std::string w = "mixed\r\n";       // W before it is opened
  } cases[] = {
      {"a copy beside the file, its writer gone", [] { return copyBeside("W", deadMark()); }, copy, Asked},
      {"a copy in the state directory", [] { return copyAt("elsewhere/state/wordsets", "W", deadMark()); }, copy,
       Asked},
      {"a copy in this user's directory under TMPDIR", [] { return copyAt(privateTmp(), "W", deadMark()); }, copy,
       Asked},
      // A directory of that name that is not this user's alone may hold
      // what someone else put there: never offered.
      {"a copy in that directory when others may enter it",
       [] {
         ::chmod(privateTmp().c_str(), 0755);
         return copyAt(privateTmp(), "W", deadMark());
       },
       copy, Untouched},
      {"a copy in that directory when it is another user's",
       [] {
         // Without root, a directory others may write stands for it.
         if (::chown(privateTmp().c_str(), 65534, 65534) != 0) ::chmod(privateTmp().c_str(), 0770);
         return copyAt(privateTmp(), "W", deadMark());
       },
       copy, Untouched},
      {"a copy in that directory when it is a symbolic link",
       [] {
         fs::remove(privateTmp());
         fs::create_directory("elsewhere/tmp/real");
         ::chmod("elsewhere/tmp/real", 0700);
         fs::create_directory_symlink("real", privateTmp());
         return copyAt(privateTmp(), "W", deadMark());
       },
       copy, Untouched},
      {"a copy in TMPDIR itself", [] { return copyAt("elsewhere/tmp", "W", deadMark()); }, copy, Untouched},
      {"a copy of a reused pid (alive, another start time)",
       [] { return copyBeside("W", markOf(::getppid(), startTimeOf(::getppid()) + 1)); }, copy, Asked},
      {"a copy of a live writer", [] { return copyBeside("W", liveMark()); }, copy, Untouched},
      {"a copy of this very process (a failed write)", [] { return copyBeside("W", processMark(thisProcess())); },
       copy, Untouched},
      {"a copy of another host", [] { return copyBeside("W", markOf(endedPid(), 1, "far")); }, copy, Untouched},
      {"another file's copy", [] { return copyBeside("W.x", deadMark()); }, copy, Untouched},
      // What the file holds beside a whole copy decides without a question.
      {"a copy, W still the old text", [] { return copyBeside("W", deadMark()); }, copy, Removed, {}, {}, "old\r\n"},
      {"a copy, W the new text", [] { return copyBeside("W", deadMark()); }, copy, Removed, {}, {}, "new\r\n"},
      {"a copy, W cut short in its write", [] { return copyBeside("W", deadMark()); }, copy, PutBack, {}, {},
       "nld\r\n"},
      {"a copy, W gone", [] { return copyBeside("W", deadMark()); }, copy, Kept,
       "The copy made before the save of W is kept in", "W.20", ""},
      // A copy that cannot prove itself whole is never put back, nor lost.
      {"an earlier version's copy (the old text alone)", [] { return copyBeside("W", deadMark()); }, "old\r\n", Kept,
       "The copy made before the save of W is kept in"},
      {"a copy cut short", [] { return copyBeside("W", deadMark()); }, copy.substr(0, copy.size() - 3), Kept,
       "The copy made before the save of W is kept in"},
      {"a copy that never took its name (W not yet touched)", [] { return copyBeingWritten("W", deadMark()); },
       copy.substr(0, 10), Removed},
      // A temporary file of a save by rename, by the record its name carries.
      {"a temporary file holding W's text", [] { return temporary("W", deadMark(), "mixed\r\n"); }, "mixed\r\n",
       Removed},
      {"a whole temporary file holding another text", [] { return temporary("W", deadMark(), "new\r\n"); },
       "new\r\n", Kept, "The text of an interrupted save of W is kept in"},
      {"a temporary file cut short, its text nowhere else",
       [] { return temporary("W", deadMark(), "new words\r\n"); }, "new w", Kept,
       "The text of an interrupted save of W (incomplete)", "is kept in W.20"},
      {"a temporary file cut short, W holding its text",
       [] { return temporary("W", deadMark(), "mixed\r\n"); }, "mix", Removed},
      {"a temporary file made but not yet written", [] { return temporary("W", deadMark()); }, "", Removed},
      {"an earlier version's temporary file, its text nowhere else", [] { return temporary("W", deadMark()); },
       "new\r\n", Kept, "The text of an interrupted save of W (may be incomplete)", "is kept in W.20"},
      {"a temporary file of a live writer", [] { return temporary("W", liveMark(), "new\r\n"); }, "new\r\n",
       Untouched},
  };
  for (const Case& c : cases) {
    for (const char* answer : {"y\r", "n\r", "\r"}) {
      if (c.outcome != Asked && *answer != 'y') continue;
      const std::string where = std::string(c.name) + " / " + (*answer == '\r' ? "Enter" : answer);
      SCOPED_TRACE(where);
      for (const auto& e : fs::directory_iterator("."))
        if (e.path().filename() != "elsewhere") fs::remove_all(e.path());
      for (const auto& e : fs::directory_iterator("elsewhere/state/wordsets")) fs::remove_all(e.path());
      remakePrivateTmp();
      if (!c.w.empty()) {
        writeFile("W", c.w);
        fs::create_hard_link("W", "LINK");
      }
      struct stat before {};
      ::stat("W", &before);
      const std::string leftover = c.make();
      leave(leftover, c.bytes);
      const bool yes = *answer == 'y';
      const bool putBack = c.outcome == PutBack || (c.outcome == Asked && yes);
      const bool keptCopy = (c.outcome == Asked && !yes);
      std::vector<Step> steps;
      if (c.outcome == Asked) {
        steps.push_back({"y\r", {{12, question("W")}, {13, questionLine2("W")}}});
        if (!yes) steps.push_back({answer, {{12, "The copy made before the save of W is kept in"}, {13, "W.20"}}});
      } else if (c.outcome == Kept) {
        steps.push_back({"y\r", {{12, c.said}, {13, c.said2}}});
      }
      if (c.w.empty()) {
        steps.push_back({steps.empty() ? "y\r" : "\r", {{12, "ERROR READING FILE W"}}});
        steps.push_back({"\r", {}, kReturned});
      } else {
        steps.push_back({steps.empty() ? "y\r" : yes && c.outcome == Asked ? "y\r" : "\r", {{1, "<W>"}}, kWaitingForKeys});
        steps.push_back({"{Esc}y\r", {}, kReturned});
      }
      runInSteps([this] { editFlow(editor_, settings_, catalogNow(), "W"); }, steps);
      if (!c.w.empty()) {
        EXPECT_EQ(readFile("W"), putBack ? "old\r\n" : c.w);
        EXPECT_EQ(readFile("LINK"), readFile("W")) << "one file, its links kept";
        struct stat st {};
        ::stat("W", &st);
        EXPECT_EQ(st.st_ino, before.st_ino);
      }
      EXPECT_EQ(exists(leftover), c.outcome == Untouched);
      const bool copyKind = c.bytes.starts_with("wordsets copy");
      const std::string keptText = copyKind ? "old\r\n" : c.bytes;
      EXPECT_EQ(this->keptText("W"), keptCopy || c.outcome == Kept ? keptText : "");
      if (c.outcome == Untouched) {
        EXPECT_EQ(readFile(leftover), c.bytes);
      }
    }
  }
}

// Two copies of interrupted writes are offered one after the other, the
// newest first; a long name is cut so that both lines keep their words.
TEST_F(LeftoversTest, EachCopyIsAskedAboutNewestFirstWithLongNamesCut) {
  const std::string name(30, 'N');
  writeFile(name, "mixed\r\n");
  leave(copyBeside(name, deadMark()), copyFileBytes("older\r\n", "x\r\n"));
  const std::string newer = copyBeside(name, deadMark());
  writeFile(newer, copyFileBytes("newer\r\n", "y\r\n"));
  const struct timeval later[2] = {{kMade + 3600, 0}, {kMade + 3600, 0}};
  ::utimes(newer.c_str(), later);
  const std::string line1 =
      "A save of " + std::string(27, 'N') + " was interrupted on " + localTime(kMade + 3600, kWhen) + ";";
  ASSERT_EQ(line1.size(), kBoxLineMax);
  runInSteps([this, &name] { editFlow(editor_, settings_, catalogNow(), name); },
             {{"y\r", {{12, line1}, {13, "\u2502" + std::string(16, 'N') + " may be incomplete. Put back the copy made before it (y/N)"}}},
              {"y\r", {{12, "A save of " + std::string(27, 'N') + " was interrupted on " + localTime(kMade, kWhen) +
                                 ";"}}},
              {"\r", {{12, "The copy made before the save of " + name + " is kept in"}}},
              {"\r", {{1, std::string(20, 'N') + ">"}}, kWaitingForKeys},
              {"{Esc}y\r", {}, kReturned}});
  EXPECT_EQ(readFile(name), "newer\r\n") << "y put the newer back";
  EXPECT_EQ(keptText(name), "older\r\n") << "N kept the older";
}

// A copy that cannot be put back stays, and the file is not opened.
TEST_F(LeftoversTest, ACopyThatCannotBePutBackStaysAndTheFileIsNotOpened) {
  writeFile("W", "mixed\r\n");
  const std::string copy = copyBeside("W", deadMark());
  leave(copy, copyFileBytes("old\r\n", "new\r\n"));
  injectFileFault(FileStep::Write, 1, ENOSPC);
  runInSteps([this] { editFlow(editor_, settings_, catalogNow(), "W"); },
             {{"y\r", {{12, question("W")}}},
              {"y\r", {{12, "The copy could not be put back in W:"}, {13, "No space left on device"}}},
              {"\r", {}, kReturned}});
  EXPECT_EQ(readCopy(copy).oldText, "old\r\n");
  EXPECT_EQ(keptFiles("W"), std::vector<std::string>{});
}

// The catalog's leftovers are settled before a pass reads it, without a
// question where the catalog tells what happened: a rewrite in place cut
// short is put back (the menu then shows the old lines), and a temporary
// file of a rewrite by rename goes (the catalog is whole, old or new; an add
// it belonged to is offered by its journal). A live writer's stays.
TEST_F(LeftoversTest, TheCatalogsLeftoversAreSettledBeforeTheMenu) {
  const std::string old = "W, words\r\nV, more words\r\n", added = old + "NEW, new\r\n";
  writeFile("SPELL.idx", old + "NEW");
  leave(copyBeside("SPELL.idx", deadMark()), copyFileBytes(old, added));
  const std::string dead = temporary("SPELL.idx", deadMark(), added);
  leave(dead, added);
  const std::string live = temporary("SPELL.idx", liveMark());
  leave(live, "another copy's\r\n");
  runInSteps([this] { return catalogPass(editor_, settings_, 0); },
             {{"", {}, kWaitingForKeys,
               [] { EXPECT_NE(screenRows(1, 25).find("V more words"), std::string::npos) << screenRows(1, 25); }},
              {"{Esc}", {}, 0}});
  EXPECT_EQ(readFile("SPELL.idx"), old);
  EXPECT_FALSE(exists(dead));
  EXPECT_FALSE(fileExists("SPELL.idx.save")) << "no pile of old catalogs";
  EXPECT_EQ(readFile(live), "another copy's\r\n") << "a live writer's is never touched";
}

// A catalog that holds neither text of its copy is asked about, as a word
// file is, and y puts the copy back under the catalog's lock.
TEST_F(LeftoversTest, ACatalogChangedSinceItsCopyIsAskedAbout) {
  writeFile("SPELL.idx", "W, words\r\nV, mo");
  leave(copyBeside("SPELL.idx", deadMark()), copyFileBytes("W, words\r\nV, more words\r\n", "W, words\r\n"));
  runInSteps([this] { return catalogPass(editor_, settings_, 0); },
             {{"", {{12, question("SPELL.idx")}, {13, questionLine2("SPELL.idx")}}},
              {"y\r", {}, kWaitingForKeys,
               [] { EXPECT_NE(screenRows(1, 25).find("V more words"), std::string::npos) << screenRows(1, 25); }},
              {"{Esc}", {}, 0}});
  EXPECT_EQ(readFile("SPELL.idx"), "W, words\r\nV, more words\r\n");
}

// Two users in a group folder (2775): the user nobody meets what root's
// interrupted saves left. One nobody cannot read, and one that would be
// asked about, are named once a run as root's and never moved or kept as
// nobody's; the catalog's menu and the file open as they stand.
TEST_F(LeftoversTest, AnotherUsersLeftoversAreNamedOnceAndNeverMoved) {
  const ReachableDir scratch;  // the fixture's directory may be out of nobody's reach
  if (scratch.path().empty()) GTEST_SKIP() << scratch.why();
  fs::current_path(scratch.path());
  const std::string copy = copyFileBytes("old\r\n", "new\r\n");
  const struct Case {
    const char* name;
    std::string leftover;
    std::string bytes;
    mode_t mode;
    std::string keys;  // up to where it is said
    std::string shown;
  } cases[] = {
      {"the catalog's copy, unreadable", copyBeside("SPELL.idx", deadMark()), copy, 0600, "",
       "SPELL.idx.old… of root's interrupted save;"},
      {"W's copy, W changed since", copyBeside("W", deadMark()), copy, 0644, "{Enter}y\r",
       "W.old… of root's interrupted save;"},
      {"W's temporary, unreadable", temporary("W", deadMark(), "new\r\n"), "new\r\n", 0600, "{Enter}y\r",
       ".W… of root's interrupted save;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeGroupFolder();
    fs::create_directories("state");
    ::chown("state", kNobody, kNogroup);
    ::setenv("XDG_STATE_HOME", (scratch.path() + "/state").c_str(), 1);
    leave(c.leftover, c.bytes);
    ::chown(c.leftover.c_str(), 0, kUsers);
    ::chmod(c.leftover.c_str(), c.mode);
    const std::optional<std::string> report = reportAsNobody({kUsers}, [&] {
      std::string out;
      for (int pass = 0; pass < 2; ++pass) {  // the same run: said the first time only
        keys(c.keys);
        run([this] { return catalogPass(editor_, settings_, 0); });
        out += screenRows(1, 25) + "\n--\n";
      }
      return out;
    });
    if (!report) GTEST_SKIP() << "cannot become the user nobody";
    const size_t said = report->find(c.shown);
    EXPECT_NE(said, std::string::npos) << *report;
    EXPECT_NE(report->find("only root or the folder's owner can deal with it."), std::string::npos) << *report;
    EXPECT_EQ(report->find(c.shown, said + 1), std::string::npos) << "said once a run\n" << *report;
    EXPECT_EQ(report->find("is kept in"), std::string::npos) << *report;
    EXPECT_EQ(readFile(c.leftover), c.bytes) << "another user's file is never moved";
    EXPECT_EQ(readFile("W"), "cat\r\n");
    EXPECT_EQ(readFile("SPELL.idx"), "W, words\r\n");
    for (const auto& e : fs::directory_iterator("."))
      EXPECT_FALSE(e.path().filename().string().ends_with(".save")) << "nothing kept as nobody's: " << e.path();
  }
}

// A save that ends whole leaves no copy that could undo it: neither this
// process's own from a write in place that failed before, nor one that a
// writer that is gone left meanwhile.
TEST_F(LeftoversTest, AWholeSaveRemovesStaleCopies) {
  writeFile("SPELL.idx", "W, words\r\n");
  writeFile("W", "cat\r\n");
  fs::create_hard_link("W", "LINK");  // written in place, behind a copy
  injectFileFault(FileStep::Sync, 1, EIO);
  runInSteps([this] { return catalogPass(editor_, settings_, 0); },
             {{"{Enter}y\rX", {{1, "<W>"}}, kWaitingForKeys, [this] { leave(copyBeside("W", deadMark()), "cat\r\n"); }},
              {"{F7}y\r", {{12, "Error Detected Ref: 57: 403"}, {13, "the old text is kept in W.old."}}},
              {"\r{F7}y\r", {}, kReturned}});
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find(".old."), std::string::npos) << e.path();
  EXPECT_EQ(readFile("LINK"), "Xat\r\n");
}

// A directory the user may not write: a save goes in place, behind a copy in
// the state directory named by W's full path. The writer (nobody, in a child
// process) fails its write and ends; another program then changes W, and the
// next run finds the copy, asks, and puts it back.
TEST_F(LeftoversTest, ACopyInTheStateDirectoryIsFoundByTheNextRun) {
  const ReachableDir scratch;
  if (scratch.path().empty()) GTEST_SKIP() << scratch.why();
  const std::string state = scratch.enterSetNobodyCannotWrite();
  writeFile("W", "cat\r\n");
  ::chmod("W", 0666);
  ::setenv("XDG_STATE_HOME", state.c_str(), 1);
  const std::optional<std::string> left = reportAsNobody({}, [this] {
    injectFileFault(FileStep::Sync, 1, EIO);
    runInSteps([this] { editFlow(editor_, settings_, catalogNow(), "W"); }, {{"y\rX{F7}y\r", {}, kWaitingForKeys}, {"\r{Esc}y\r", {}, kReturned}});
    std::string names;
    for (const auto& e : fs::directory_iterator(std::string(std::getenv("XDG_STATE_HOME")) + "/wordsets"))
      names += e.path().filename().string() + "\n";
    return names;
  });
  if (!left) GTEST_SKIP() << "cannot become the user nobody";
  EXPECT_EQ(left->rfind(stateKey(fullPathOf("W")) + ".old.", 0), 0u) << *left;
  EXPECT_EQ(readFile("W"), "Xat\r\n") << "what the failed write left";
  writeFile("W", "owl\r\n");
  runInSteps([this] { editFlow(editor_, settings_, catalogNow(), "W"); },
             {{"y\r", {{12, "A save of W was interrupted on "}}}, {"y\r", {{1, "<W>"}}}, {"{Esc}y\r", {}, kReturned}});
  EXPECT_EQ(readFile("W"), "cat\r\n");
  EXPECT_TRUE(fs::is_empty(state + "/wordsets")) << "the copy went once it was back";
}

// Where neither the file's directory nor a state directory takes the copy,
// it goes to the user's own directory under TMPDIR (made 0700), and the next
// run of that user finds it there (W changed meanwhile: asked about).
TEST_F(LeftoversTest, ACopyNoOtherPlaceTakesGoesToTheUsersOwnTemporaryDirectory) {
  const ReachableDir scratch;
  if (scratch.path().empty()) GTEST_SKIP() << scratch.why();
  scratch.enterSetNobodyCannotWrite();
  writeFile("W", "cat\r\n");
  ::chmod("W", 0666);
  fs::create_directory("tmp");
  ::chmod("tmp", 0777);
  ::setenv("TMPDIR", (fs::current_path() / "tmp").c_str(), 1);
  ::setenv("XDG_STATE_HOME", fs::current_path().c_str(), 1);  // a directory nobody may not write
  const std::optional<std::string> report = reportAsNobody({}, [this] {
    injectFileFault(FileStep::Sync, 1, EIO);
    runInSteps([this] { editFlow(editor_, settings_, catalogNow(), "W"); }, {{"y\rX{F7}y\r", {}, kWaitingForKeys}, {"\r{Esc}y\r", {}, kReturned}});
    const std::string own = "tmp/wordsets-" + std::to_string(::geteuid());
    struct stat st {};
    std::string names = ::stat(own.c_str(), &st) == 0 && (st.st_mode & 0777) == 0700 ? "0700\n" : "not 0700\n";
    for (const auto& e : fs::directory_iterator(own)) names += e.path().filename().string() + "\n";
    return names;
  });
  if (!report) GTEST_SKIP() << "cannot become the user nobody";
  EXPECT_EQ(report->rfind("0700\n" + stateKey(fullPathOf("W")) + ".old.", 0), 0u) << *report;
  EXPECT_EQ(readFile("W"), "Xat\r\n") << "what the failed write left";
  writeFile("W", "owl\r\n");
  const std::optional<std::string> next = reportAsNobody({}, [this] {
    runInSteps([this] { editFlow(editor_, settings_, catalogNow(), "W"); },
               {{"y\r", {{12, "A save of W was interrupted on "}}}, {"y\r", {{1, "<W>"}}}, {"{Esc}y\r", {}, kReturned}});
    return readFile("W");
  });
  EXPECT_EQ(next, "cat\r\n") << "the next run put the copy back";
}

// A save by rename, or in place behind a copy beside the file, needs no
// other place: the user's own temporary directory is not made for it.
TEST_F(LeftoversTest, ASaveThatNeedsNoCopyElsewhereMakesNoTemporaryDirectory) {
  fs::create_directory("tmp");
  ::setenv("TMPDIR", (fs::current_path() / "tmp").c_str(), 1);
  writeFile("W", "cat\r\n");
  runInSteps([this] { editFlow(editor_, settings_, catalogNow(), "W"); }, {{"y\rX{F7}y\r", {}, kReturned}});
  EXPECT_EQ(readFile("W"), "Xat\r\n");
  EXPECT_TRUE(fs::is_empty("tmp")) << "wordsets-" << ::geteuid() << " made for nothing";
}

}  // namespace
}  // namespace wordsets::test
