// Who has a word file: the claim each copy holds from loading a word file
// until its text is saved or let go, the question when another live process
// holds it, and the claims of processes that are gone, taken over silently.
// The other process is the test's parent (alive, its start time read from
// /proc) or a child that has ended.
#include "app/catalog_loop.h"
#include "safety/claims.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/flows.h"
#include "safety/state_directory.h"
#include "common/processes.h"
#include "common/unprivileged.h"
#include "console/console.h"
#include "dialogs/input_box.h"
#include "files/text_files.h"
#include "flow/editor_support.h"

namespace wordsets::test {
namespace {

namespace fs = std::filesystem;

constexpr long long kSince = 1765600000;  // when the other claims were made
// As a question names it: a year ago, so with its date.
const std::string kSinceShown = localTime(kSince, "%Y-%m-%d");


// The test's parent as the holder of a claim.
ClaimHolder parentHolder() {
  ClaimHolder h = thisProcess();
  h.user = "ann";
  h.pid = ::getppid();
  h.startTime = startTimeOf(::getppid());
  h.since = kSince;
  return h;
}

class ClaimsTest : public EditorTest {
 protected:
  void TearDown() override {
    requestTermination(0);
    backend_.beforeEachKey = nullptr;
    EditorTest::TearDown();
  }
  static std::string nameOf(const ClaimHolder& h) { return claimFileName("W", h.host, h.pid); }
  static std::string ownClaim() { return nameOf(thisProcess()); }
  void writeClaim(const ClaimHolder& h) { writeFile(nameOf(h), claimText(h, fullPathOf("W"))); }
  // A file with these bytes, last changed at `seconds` (since the epoch).
  void writeAged(const std::string& name, const std::string& bytes, long long seconds) {
    writeFile(name, bytes);
    const struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimes(name.c_str(), times);
  }
  // The claim files in the set's directory.
  static std::vector<std::string> claims() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("."))
      if (e.path().filename().string().ends_with(".claim")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  int editW(const std::string& script) {
    keys(script);
    return run([this] { editFlow(editor_, settings_, catalogNow(), "W"); });
  }
};

// Each kind of claim another process may have left, and what opening W does
// about it: asks (naming who), or takes it over without a word.
TEST_F(ClaimsTest, AnotherClaimAsksOnlyWhileItsProcessLives) {
  const ClaimHolder parent = parentHolder();
  const std::string owner = thisProcess().user;  // the files below are ours
  // When the claims below that cannot be read were made: now, which leaves
  // the table a minute before they count as old.
  const long long young = std::time(nullptr);
  const std::string youngShown = claimTime(young, ::time(nullptr));
  struct Case {
    const char* name;
    std::function<std::string()> make;  // leaves the other claim; returns its file name ("" for none)
    std::string question;               // row 12 when asked; "" when the editor opens at once
    bool anotherHost = false;           // y takes it over: a host that went down cannot be told from here
  } cases[] = {
      {"no other claim", [] { return std::string(); }, ""},
      {"a live process",
       [&] {
         writeClaim(parent);
         return nameOf(parent);
       },
       "W is being edited by ann (process " + std::to_string(parent.pid) + ") since " + kSinceShown + "."},
      {"a pid that is gone",
       [&] {
         ClaimHolder h = parent;
         h.pid = endedPid();
         writeClaim(h);
         return nameOf(h);
       },
       ""},
      {"a reused pid: alive, another start time",
       [&] {
         ClaimHolder h = parent;
         h.startTime += 1;
         writeClaim(h);
         return nameOf(h);
       },
       ""},
      {"another boot",
       [&] {
         ClaimHolder h = parent;
         h.bootId = "00000000-0000-0000-0000-000000000000";
         writeClaim(h);
         return nameOf(h);
       },
       ""},
      {"another host, whatever its pid",
       [&] {
         ClaimHolder h = parent;
         h.host = "far.example";
         h.pid = endedPid();
         writeClaim(h);
         return nameOf(h);
       },
       "W is being edited by ann@far.example (process ",
       true},
      // What cannot be read is judged by the claim's name (host, pid) and
      // the file (owner, time): younger than a minute, a live pid or
      // another host's asks; a pid that is gone or our own (whose claim it
      // is not), or a file older than a minute, is taken over.
      {"garbage naming a live pid",
       [&] {
         writeAged(nameOf(parent), "garbage\n", young);
         return nameOf(parent);
       },
       "W is being edited by " + owner + " (process " + std::to_string(parent.pid) + ") since " + youngShown + "."},
      {"garbage naming a live pid, older than a minute",
       [&] {
         writeAged(nameOf(parent), "garbage\n", kSince);
         return nameOf(parent);
       },
       ""},
      {"an empty claim of another host",
       [&] {
         ClaimHolder h = parent;
         h.host = "far";
         h.pid = 12345;  // not this host's: never looked up
         writeAged(nameOf(h), "", young);
         return nameOf(h);
       },
       "W is being edited by " + owner + "@far (process 12345) since " + youngShown + ".",
       true},
      {"an empty claim of another host, older than a minute",
       [&] {
         ClaimHolder h = parent;
         h.host = "far";
         writeAged(nameOf(h), "", kSince);
         return nameOf(h);
       },
       ""},
      {"garbage naming a pid that is gone",
       [&] {
         ClaimHolder h = parent;
         h.pid = endedPid();
         writeFile(nameOf(h), "wordsets claim\nuser \x01\n");
         return nameOf(h);
       },
       ""},
      {"an unreadable claim of a live pid (a directory)",
       [&] {
         fs::create_directory(nameOf(parent));
         return nameOf(parent);
       },
       "W is being edited by " + owner + " (process " + std::to_string(parent.pid) + ")"},
      {"a leftover under our own pid",
       [&] {
         writeFile(ownClaim(), "garbage\n");
         return std::string();
       },
       ""},
  };
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    writeFile("W", "cat\r\n");
    const std::string other = c.make();
    const bool asks = !c.question.empty();
    std::vector<std::string> both = {ownClaim(), other};
    std::sort(both.begin(), both.end());
    const std::vector<std::string> held = asks && !c.anotherHost ? both : std::vector<std::string>{ownClaim()};
    const std::vector<std::string> left = asks ? std::vector<std::string>{other} : std::vector<std::string>{};
    const std::vector<std::string> leftAfterYes = c.anotherHost ? std::vector<std::string>{} : left;
    if (asks) {
      // N (and Enter) goes back to the menu: our claim goes, the other stays.
      for (const char* no : {"n\r", "\r"}) {
        runInSteps([this] { editFlow(editor_, settings_, catalogNow(), "W"); },
                   {{"y\r",
                     {{12, c.question}, {13, "Edit it anyway (y/N)"}},
                     kWaitingForKeys,
                     [&] { EXPECT_EQ(claims(), both) << c.name << ": ours is made before the question"; }},
                    {no, {}, kReturned}});
        EXPECT_EQ(claims(), left) << c.name;
      }
    }
    // y (or no question) edits; every claim that stands stays while the editor runs.
    runInSteps([this] { editFlow(editor_, settings_, catalogNow(), "W"); },
               {{asks ? "y\ry\r" : "y\r",
                 {{1, "<W>"}},
                 kWaitingForKeys,
                 [&] { EXPECT_EQ(claims(), held) << c.name << (asks ? "" : ": a claim of no one is taken over"); }},
                {"X{F7}y\r", {}, kReturned}});
    EXPECT_EQ(readFile("W"), "Xat\r\n") << c.name;
    EXPECT_EQ(claims(), leftAfterYes) << c.name;
  }
}

// A claim on its way (its text in the temporary, not yet renamed to the
// claim's name) is no claim: opening W neither asks about it nor takes it
// for an empty claim, beside W or in the state directory. A temporary that a
// process killed between the two steps left is removed when the claims are
// next looked at, but only this host's and only once its process has ended.
TEST_F(ClaimsTest, TemporariesAreNoClaimsAndGoWithTheirProcess) {
  const ClaimHolder parent = parentHolder();
  ClaimHolder gone = parent;
  gone.pid = endedPid();
  ClaimHolder reused = parent;
  reused.startTime += 1;
  ClaimHolder far = gone;
  far.host = "far";
  const auto textOf = [](const ClaimHolder& h) { return claimText(h, fullPathOf("W")); };
  const struct Case {
    const char* name;
    ClaimHolder holder;
    std::string text;  // the temporary's
    bool kept;
  } cases[] = {
      {"a live process's, just made (empty)", parent, "", true},
      {"a live process's, cut short", parent, textOf(parent).substr(0, 30), true},
      {"a live process's, whole, its rename to come", parent, textOf(parent), true},
      {"a pid that is gone, whole", gone, textOf(gone), false},
      {"a pid that is gone, empty", gone, "", false},
      {"a reused pid, whole", reused, textOf(reused), false},
      {"our own pid's, an earlier attempt's", thisProcess(), "", false},
      {"another host's, whatever its pid", far, "", true},
  };
  const std::string stateDir = stateDirectory();
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    fs::remove_all(stateDir);
    ASSERT_TRUE(makeStateDirectory(stateDir));
    writeFile("W", "cat\r\n");
    const std::vector<std::string> temporaries = {
        nameOf(c.holder) + ".new",
        stateDir + "/" + claimFileName(stateKey(fullPathOf("W")), c.holder.host, c.holder.pid) + ".new"};
    for (const std::string& t : temporaries) writeFile(t, c.text);
    runInSteps([this] { editFlow(editor_, settings_, catalogNow(), "W"); },
               {{"y\r",
                 {{1, "<W>"}},  // no question
                 kWaitingForKeys,
                 [&] { EXPECT_EQ(claims(), std::vector<std::string>{ownClaim()}) << c.name; }},
                {"{Esc}y\r", {}, kReturned}});
    for (const std::string& t : temporaries) EXPECT_EQ(fs::exists(t), c.kept) << c.name << ": " << t;
    EXPECT_TRUE(claims().empty()) << c.name;
  }
}

// A claim names its file; one whose file the catalog no longer lists is
// never taken over by an opening. The start of a run removes those of this
// host's copies that have ended, beside the set and in the state directory.
TEST_F(ClaimsTest, EndedClaimsOnFilesNoLongerListedGoAtTheStart) {
  const ClaimHolder parent = parentHolder();
  ClaimHolder gone = parent;
  gone.pid = endedPid();
  ClaimHolder far = gone;
  far.host = "far";
  const std::string stateDir = stateDirectory();
  const auto inState = [&](const std::string& name, const ClaimHolder& h) {
    return stateDir + "/" + claimFileName(stateKey(fullPathOf(name)), h.host, h.pid);
  };
  const struct Case {
    const char* name;
    std::string path;
    ClaimHolder holder;
    std::string file;  // whose claim
    bool stays;
  } cases[] = {
      {"an ended copy's, on a name gone from the catalog", claimFileName("GONE", gone.host, gone.pid), gone, "GONE", false},
      {"its temporary", claimFileName("GONE", gone.host, gone.pid) + ".new", gone, "GONE", false},
      {"in the state directory", inState("GONE", gone), gone, "GONE", false},
      {"an ended copy's on a listed name: its opening takes it", claimFileName("W", gone.host, gone.pid), gone, "W", true},
      {"a live copy's (adding GONE now)", claimFileName("GONE", parent.host, parent.pid), parent, "GONE", true},
      {"another host's", claimFileName("GONE", far.host, far.pid), far, "GONE", true},
      {"another set's, in the state directory", stateDir + "/" + claimFileName(stateKey("/elsewhere/GONE"), gone.host, gone.pid),
       gone, "/elsewhere/GONE", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    fs::remove_all(stateDir);
    ASSERT_TRUE(makeStateDirectory(stateDir));
    writeFile("SPELL.idx", "W, words\r\n");
    writeFile("W", "cat\r\n");
    writeFile(c.path, claimText(c.holder, c.file.starts_with("/") ? c.file : fullPathOf(c.file)));
    keys("{Esc}");
    run([this] { return catalogPass(editor_, settings_, 0, PassKind::StartOfRun); });
    EXPECT_EQ(fs::exists(c.path), c.stays);
  }
}

// Making a claim never shows a file under the claim's name that is not the
// whole claim. A failure between writing its text and renaming it leaves
// nothing there, neither an empty claim nor one cut short, and no
// temporary: the claim is made in the state directory instead, whole, or
// nowhere, and W opens all the same.
TEST_F(ClaimsTest, AClaimIsMadeWholeOrNotAtAll) {
  const struct Case {
    const char* name;
    std::vector<std::pair<FileStep, int>> faults;  // each at its first turn
    bool inStateDirectory;
  } cases[] = {
      {"its text cannot be written (disk full)", {{FileStep::SmallWrite, ENOSPC}}, true},
      {"its rename fails", {{FileStep::SmallRename, EIO}}, true},
      {"neither place takes it", {{FileStep::SmallWrite, ENOSPC}, {FileStep::SmallRename, EIO}}, false},
  };
  const std::string stateDir = stateDirectory();
  const std::string stateClaim =
      stateDir + "/" + claimFileName(stateKey(fullPathOf("W")), thisProcess().host, ::getpid());
  const auto entries = [](const std::string& dir) {
    std::vector<std::string> names;
    if (fs::exists(dir))
      for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    fs::remove_all(stateDir);
    writeFile("W", "cat\r\n");
    for (const auto& [step, err] : c.faults) injectFileFault(step, 1, err);
    runInSteps([this] { editFlow(editor_, settings_, catalogNow(), "W"); },
               {{"y\r",
                 {{1, "<W>"}},
                 kWaitingForKeys,
                 [&] {
                   EXPECT_EQ(entries("."), std::vector<std::string>{"./W"}) << c.name;
                   EXPECT_EQ(entries(stateDir),
                             c.inStateDirectory ? std::vector<std::string>{stateClaim} : std::vector<std::string>{})
                       << c.name;
                   if (!c.inStateDirectory) return;
                   const std::optional<ClaimHolder> h = parseClaim(readFile(stateClaim));
                   ASSERT_TRUE(h.has_value()) << c.name;
                   EXPECT_EQ(h->pid, ::getpid()) << c.name;
                 }},
                {"{Esc}y\r", {}, kReturned}});
    EXPECT_EQ(entries("."), std::vector<std::string>{"./W"}) << c.name;
    EXPECT_EQ(entries(stateDir), std::vector<std::string>{}) << c.name;
  }
}

// Long names are cut, the longer first, so that the question keeps its
// line of 66 characters with the process and the time in sight.
TEST_F(ClaimsTest, LongNamesAreCutToFitTheQuestion) {
  const std::string name(30, 'N');
  ClaimHolder h = parentHolder();  // on another host, so that the pid is ours to choose
  h.user = std::string(20, 'u');
  h.host = "far";
  h.pid = 12345;
  h.since = ::time(nullptr);  // today: the time alone
  writeFile(name, "cat\r\n");
  writeFile(claimFileName(name, h.host, h.pid), claimText(h, fullPathOf(name)));
  keys("y\r");
  run([this, &name] { editFlow(editor_, settings_, catalogNow(), name); });
  const std::string tail = " (process " + std::to_string(h.pid) + ") since " + localTime(h.since, "%H:%M") + ".";
  // 30 and 24 characters ("uuu...@far") share the 25 left: the longer gives
  // way first, the file's name at its end, USER@HOST in its middle.
  const std::string line = std::string(12, 'N') + " is being edited by " + "uuuuu..uu@far" + tail;
  ASSERT_EQ(line.size(), kBoxLineMax);
  EXPECT_TRUE(rowHas(12, line));
}

// A claim's time: today's alone, this year's with its day, an older one's
// date alone.
TEST(ClaimTime, TheDateShowsWhenNotToday) {
  const long long now = ::time(nullptr);
  EXPECT_EQ(claimTime(now, now), localTime(now, "%H:%M"));
  EXPECT_EQ(claimTime(now - 400L * 86400, now), localTime(now - 400L * 86400, "%Y-%m-%d"));
  const long long earlier = now - 2 * 86400;
  if (localTime(earlier, "%Y") == localTime(now, "%Y")) {
    EXPECT_EQ(claimTime(earlier, now), localTime(earlier, "%b %d %H:%M"));
  }
}

// Deleting a file another live copy has open asks first, naming who; N
// leaves the catalog line and the file, y deletes both.
TEST_F(ClaimsTest, DeletingAFileAnotherCopyEditsAsksFirst) {
  for (const char* answer : {"n\r", "y\r"}) {
    writeFile("SPELL.idx", "W, words\r\n");
    writeFile("W", "cat\r\n");
    writeClaim(parentHolder());
    keys("{Down}{Down}{Enter}{Enter}y\r");
    run([this] { return catalogPass(editor_, settings_, 0); });
    EXPECT_TRUE(rowHas(12, "W is being edited by ann (process " + std::to_string(::getppid()) + ") since " +
                               kSinceShown + "."));
    EXPECT_TRUE(rowHas(13, "Delete it anyway"));
    keys(std::string("{Down}{Down}{Enter}{Enter}y\r") + answer);
    run([this] { return catalogPass(editor_, settings_, 0); });
    const bool deleted = answer[0] == 'y';
    EXPECT_EQ(fs::exists("W"), !deleted) << answer;
    EXPECT_EQ(readFile("SPELL.idx"), deleted ? "" : "W, words\r\n") << answer;
  }
}

// Two users in a group folder (2775): root's copy has W open, and the user
// nobody, deleting it, is asked first, the claim naming root's process.
TEST_F(ClaimsTest, AnotherUsersOpenFileIsAskedAboutBeforeItIsDeleted) {
  const ReachableDir scratch;  // the fixture's directory may be out of nobody's reach
  if (scratch.path().empty()) GTEST_SKIP() << scratch.why();
  fs::current_path(scratch.path());
  makeGroupFolder();
  ClaimHolder root = thisProcess();  // this test, whose child becomes nobody
  root.user = "root";
  root.since = kSince;
  writeFile(nameOf(root), claimText(root, fullPathOf("W")));
  const std::optional<std::string> seen = reportAsNobody({kUsers}, [this] {
    keys("{Down}{Down}{Enter}{Enter}y\r");
    run([this] { return catalogPass(editor_, settings_, 0); });
    const std::string question = screenRows(12, 13);
    keys("{Down}{Down}{Enter}{Enter}y\r\r");  // Enter: no
    run([this] { return catalogPass(editor_, settings_, 0); });
    return question;
  });
  if (!seen) GTEST_SKIP() << "cannot become the user nobody";
  EXPECT_NE(seen->find("W is being edited by root (process " + std::to_string(::getpid()) + ")"), std::string::npos)
      << *seen;
  EXPECT_NE(seen->find("Delete it anyway"), std::string::npos) << *seen;
  EXPECT_EQ(readFile("W"), "cat\r\n");
  EXPECT_EQ(readFile("SPELL.idx"), "W, words\r\n");
  EXPECT_TRUE(fs::exists(nameOf(root))) << "another user's live claim stays";
}

TEST_F(ClaimsTest, OurClaimSaysWhoHoldsTheFileAndOthersMayReadIt) {
  ::umask(077);
  writeFile("W", "cat\r\n");
  runInSteps([this] { editFlow(editor_, settings_, catalogNow(), "W"); }, {{"y\r",
                                      {{1, "<W>"}},
                                      kWaitingForKeys,
                                      [] {
                                        struct stat st {};
                                        ASSERT_EQ(::stat(ownClaim().c_str(), &st), 0);
                                        EXPECT_EQ(st.st_mode & 07777, 0644u);
                                        std::ifstream in(ownClaim());
                                        std::stringstream text;
                                        text << in.rdbuf();
                                        const std::optional<ClaimHolder> h = parseClaim(text.str());
                                        ASSERT_TRUE(h.has_value()) << text.str();
                                        const ClaimHolder self = thisProcess();
                                        EXPECT_EQ(h->pid, ::getpid());
                                        EXPECT_EQ(h->user, self.user);
                                        EXPECT_EQ(h->host, self.host);
                                        EXPECT_EQ(h->bootId, self.bootId);
                                        EXPECT_EQ(h->startTime, startTimeOf(::getpid()));
                                        EXPECT_NE(text.str().find("\nfile " + fullPathOf("W") + "\n"),
                                                  std::string::npos);
                                      }},
                                     {"{Esc}y\r", {}, kReturned}});
  ::umask(022);
  EXPECT_TRUE(claims().empty());
}

// A claim reads back only whole: its first line, and each of the six keys
// with a value of its kind; keys it does not know are passed over.
TEST(ClaimText, ReadsBackOnlyAWholeClaim) {
  const ClaimHolder h{"ann", "host-1", 42, "b00t", 1234, kSince};
  const std::string whole = claimText(h, "/set/W");
  const struct Case {
    const char* name;
    std::string text;
    bool read;
  } cases[] = {
      {"as written", whole, true},
      {"without its last line feed", whole.substr(0, whole.size() - 1), true},
      {"a key of a later version", whole + "colour blue\n", true},
      {"a blank line among its keys", "wordsets claim\n\n" + whole.substr(whole.find('\n') + 1), true},
      {"another first line", "wordsets journal\n" + whole.substr(whole.find('\n') + 1), false},
      {"a key missing", whole.substr(0, whole.find("pid ")) + whole.substr(whole.find("boot ")), false},
      {"a number that is not one", "wordsets claim\nuser ann\nhost h\npid 4x2\nboot b\nstart 1\nsince 1\n", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    const std::optional<ClaimHolder> read = parseClaim(c.text);
    ASSERT_EQ(read.has_value(), c.read) << c.name;
    if (!read) continue;
    EXPECT_EQ(read->user, "ann") << c.name;
    EXPECT_EQ(read->pid, 42) << c.name;
    EXPECT_EQ(read->startTime, 1234) << c.name;
    EXPECT_EQ(read->since, kSince) << c.name;
  }
}

// The process's facts are read once and kept; a forked child, and a process
// that became another user, still name themselves as they are now.
TEST(ThisProcess, AForkedChildAndANewUserNameThemselves) {
  const ClaimHolder parent = thisProcess();
  const pid_t child = ::fork();
  if (child == 0) {
    const ClaimHolder self = thisProcess();
    ::_exit(self.pid == ::getpid() && self.startTime == startTimeOf(::getpid()) && self.user == parent.user ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child named its parent";
  const std::optional<std::string> user = reportAsNobody({}, [] { return thisProcess().user; });
  if (!user) GTEST_SKIP() << "needs root to become the user nobody";
  EXPECT_EQ(*user, "nobody");
}

// However the flow ends after loading, the claim goes with it.
TEST_F(ClaimsTest, TheClaimGoesOnEveryWayOut) {
  struct Case {
    const char* name;
    std::string script;
    std::string word;  // W's bytes ("" = none)
    bool terminated = false;
  } cases[] = {
      {"saved", "y\rX{F7}y\r", "cat\r\n"},
      {"abandoned", "y\rX{Esc}y\r", "cat\r\n"},
      {"N at the save question", "y\rX{F7}n\r\r", "cat\r\n"},
      {"N at the many-lines question", "y\rn\r",
       std::string(1001 * 3, 'a') + "\r\n" +
           [] {
             std::string s;
             for (int i = 0; i < 1001; ++i) s += "w\r\n";
             return s;
           }()},
      {"the load failed", "y\r\r", ""},
      {"SIGTERM unwinds from the editor", "y\rX", "cat\r\n", true},
  };
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    if (!c.word.empty()) writeFile("W", c.word);
    keys(c.script);
    if (c.terminated)
      backend_.beforeEachKey = [this] {
        if (backend_.keysLeft() > 0) return;
        requestTermination(SIGTERM);
        backend_.addKeys("x");
      };
    int outcome = kWaitingForKeys;
    try {
      outcome = run([this] { editFlow(editor_, settings_, catalogNow(), "W"); });
    } catch (const Termination&) {
      outcome = kFailed;
    }
    backend_.beforeEachKey = nullptr;
    requestTermination(0);
    EXPECT_EQ(outcome, c.terminated ? kFailed : kReturned) << c.name << "\n" << screenRows(11, 14);
    EXPECT_TRUE(claims().empty()) << c.name;
  }
  // A failure that unwinds past the flow: a save after a merge fails, and
  // the program starts afresh with the text kept.
  writeFile("SPELL.idx", "W, words\r\n");
  writeFile("W", "cat\r\n");
  injectFileFault(FileStep::Sync, 1, EIO);
  keys("{Enter}y\rX{F5}NOPE\r\r{F7}y\r\r");
  EXPECT_EQ(run([this] { return catalogLoop(editor_, settings_); }), kRestarted);
  EXPECT_EQ(keptText("W"), "Xat\r\n");
  EXPECT_TRUE(claims().empty()) << "after a failure";
}

// A directory the user may not write: the claim goes to the state directory,
// named by W's full path, and is seen there by the user's next copy. Run as
// nobody in a child process (root may write anywhere); the child reports
// what it saw, one line a check.
TEST_F(ClaimsTest, AReadOnlyDirectoryClaimsInTheStateDirectory) {
  const ReachableDir scratch;
  if (scratch.path().empty()) GTEST_SKIP() << scratch.why();
  const std::string state = scratch.enterSetNobodyCannotWrite();
  writeFile("W", "cat\r\n");
  const std::optional<std::string> seen = reportAsNobody({}, [&] {
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    std::string report;
    const std::string key = stateKey(fullPathOf("W"));
    const std::string ours = state + "/wordsets/" + claimFileName(key, thisProcess().host, ::getpid());
    const auto exists = [](const std::string& path) { return ::access(path.c_str(), F_OK) == 0; };
    runInSteps([this] { editFlow(editor_, settings_, catalogNow(), "W"); }, {{"y\r",
                                        {},
                                        kWaitingForKeys,
                                        [&] {
                                          report += screenRow(1).find("<W>") != std::string::npos ? "editor\n" : "-\n";
                                          report += exists(ours) ? "claimed\n" : "not claimed\n";
                                        }},
                                       {"{Esc}y\r", {}, kReturned}});
    report += exists(ours) ? "kept\n" : "removed\n";
    // Another live copy of ours, claiming in the same place, is asked about.
    const ClaimHolder other = parentHolder();
    std::ofstream(state + "/wordsets/" + claimFileName(key, other.host, other.pid))
        << claimText(other, fullPathOf("W"));
    runInSteps([this] { editFlow(editor_, settings_, catalogNow(), "W"); },
               {{"y\r", {}, kWaitingForKeys, [&] { report += screenRow(12) + "\n"; }}, {"\r", {}, kReturned}});
    report += exists(ours) ? "kept\n" : "removed\n";
    return report;
  });
  if (!seen) GTEST_SKIP() << "cannot become the user nobody";
  std::istringstream lines(*seen);
  std::string editor, claimed, afterAbandon, question, afterNo;
  std::getline(lines, editor);
  std::getline(lines, claimed);
  std::getline(lines, afterAbandon);
  std::getline(lines, question);
  std::getline(lines, afterNo);
  EXPECT_EQ(editor, "editor");
  EXPECT_EQ(claimed, "claimed");
  EXPECT_EQ(afterAbandon, "removed");
  // The child's parent is this test.
  EXPECT_NE(question.find("W is being edited by ann (process " + std::to_string(::getpid()) + ")"), std::string::npos)
      << question;
  EXPECT_EQ(afterNo, "removed");
  EXPECT_TRUE(claims().empty()) << "nothing beside the file";
}

}  // namespace
}  // namespace wordsets::test
