// A save in place killed for real: a child process writes a new text into a
// file that has a hard link (so it cannot be renamed over) and kills itself
// with SIGKILL at one step of the write; the next opening of the file (the
// edit flow for a word file, a catalog pass for the catalog) must then leave
// the file holding a whole text, the old one or the new one, without a
// question while the file tells what happened, and ask only when another
// program changed the file after the kill. Nothing of the write is left
// behind but what the user chose to keep.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/catalog_loop.h"
#include "safety/claims.h"
#include "app/flows.h"
#include "safety/leftovers.h"
#include "safety/write_trail.h"
#include "common/processes.h"
#include "files/text_files.h"
#include "flow/test_support.h"

namespace wordsets::test {
namespace {

namespace fs = std::filesystem;

constexpr size_t kPiece = 64 * 1024;  // the most one write of a writer gives the system

// Where the writer is killed, in the order a write in place runs.
enum class KillAt {
  CopyMade,         // the copy's temporary file made, still empty
  CopyWrite,        // in the copy's first write
  CopySecondWrite,  // in the copy's second write (a copy over 64 KiB)
  CopyWhole,        // the copy whole and synced, before it takes its name
  FileWrite,        // in the first write over W
  FileSecondWrite,  // in the second write over W (a new text over 64 KiB)
  FileWritten,      // W written and cut to length, before it is synced
  CopyStays,        // W written whole and synced, before the copy goes
};

// What a kill leaves beside W.
enum class Left {
  CopyTemporary,  // the copy under its temporary name: W not touched yet
  Copy,           // the copy under its name, whole
};

// What W holds: the old text, the new one, or (after a kill in a write over
// it) the new text's start over the old text.
enum class Holds { Old, New, Cut };

// The texts of a write: "O0001, old words 0001....." and so on, lines
// padded to `width` characters (a word file's line holds 79 at most).
std::string linesOf(char tag, const std::string& what, int count, size_t width) {
  std::string text;
  for (int n = 1; n <= count; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", n);
    std::string line = tag + std::string(number) + ", " + what + " " + number;
    line.resize(width, '.');
    text += line + "\r\n";
  }
  return text;
}
const std::string kOld = linesOf('O', "old words", 10, 30);
const std::string kLongOld = linesOf('O', "old words", 30, 30);
const std::string kNew = linesOf('N', "new words", 30, 30);
const std::string kBigNew = linesOf('N', "new words", 950, 75);  // 73,150 bytes: two writes
const std::string kShortNew = linesOf('N', "new words", 5, 30);
const std::string kOther = "X0001, changed words\r\n";  // what another program writes over W after the kill

size_t piecesOf(size_t bytes) { return (bytes + kPiece - 1) / kPiece; }

// The step and its turn at which a write of `newer` over `older` is killed.
std::pair<FileStep, int> killStep(KillAt at, const std::string& older, const std::string& newer) {
  const int copyWrites = static_cast<int>(piecesOf(copyFileBytes(older, newer).size()));
  switch (at) {
    case KillAt::CopyMade: return {FileStep::Copy, 1};
    case KillAt::CopyWrite: return {FileStep::Write, 1};
    case KillAt::CopySecondWrite: return {FileStep::Write, 2};
    case KillAt::CopyWhole: return {FileStep::CopyInstall, 1};
    case KillAt::FileWrite: return {FileStep::Write, copyWrites + 1};
    case KillAt::FileSecondWrite: return {FileStep::Write, copyWrites + 2};
    case KillAt::FileWritten: return {FileStep::Sync, 1};
    case KillAt::CopyStays: return {FileStep::CopyRemove, 1};
  }
  return {FileStep::Open, 0};
}

// W after a kill in a write over it: the write killed had given the system
// half of its piece; before it, whole pieces; after it, the old text.
std::string cutText(KillAt at, const std::string& older, const std::string& newer) {
  const size_t before = at == KillAt::FileSecondWrite ? kPiece : 0;
  const size_t written = before + std::min(newer.size() - before, kPiece) / 2;
  return newer.substr(0, written) + (older.size() > written ? older.substr(written) : "");
}

// A file written in place because it has a hard link: a word file opened by
// the edit flow, or the catalog read by a catalog pass.
struct Target {
  const char* name;
  bool catalog;
};

class InterruptedSaveTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // This user's private temporary directory, which a write's trail names,
    // inside the test's state directory rather than the machine's /tmp.
    const char* old = std::getenv("TMPDIR");
    oldTmp_ = old ? std::optional<std::string>(old) : std::nullopt;
    fs::create_directories(stateDir() + "/tmp");
    ::setenv("TMPDIR", (stateDir() + "/tmp").c_str(), 1);
  }
  void TearDown() override {
    oldTmp_ ? ::setenv("TMPDIR", oldTmp_->c_str(), 1) : ::unsetenv("TMPDIR");
    FlowTest::TearDown();
  }

  // W holding `older`, with the hard link LINK, in an empty directory.
  void makeLinkedFile(const std::string& w, const std::string& older) {
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    writeFile(w, older);
    fs::create_hard_link(w, "LINK");
  }

  // A child process writes `newer` over W as a save does and is killed at
  // `at`; its mark, which names what it left.
  std::string writeKilled(const std::string& w, const std::string& older, const std::string& newer, KillAt at) {
    const auto [step, nth] = killStep(at, older, newer);
    const pid_t child = ::fork();
    if (child == 0) {
      injectFileKill(step, nth);
      try {
        TextFileWriter writer(w, FileEncoding{}, WriteMode::Replace, writeTrail(w));
        writer.writeBytes(newer);
        writer.commit();
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(0);  // the write ended whole: never killed
    }
    // Read while the child is a zombie at the latest: its start time is
    // part of its mark.
    ClaimHolder writer = thisProcess();
    writer.pid = child;
    writer.startTime = startTimeOf(child);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended with status " << status;
    return processMark(writer);
  }

  // The one thing the write left beside W and LINK, named with the
  // writer's mark as `left` says; "" when that is not what is there.
  static std::string leftoverOf(const std::string& w, const std::string& mark, Left left) {
    std::set<std::string> found = names();
    found.erase(w);
    found.erase("LINK");
    const std::string start = left == Left::Copy ? w + ".old." + mark + "." : "." + w + "." + mark + ".";
    const std::string end = left == Left::Copy ? "" : ".old";
    const auto named = [&](const std::string& n) {
      return n.starts_with(start) && n.ends_with(end) && n.size() == start.size() + 6 + end.size();
    };
    if (found.size() == 1 && named(*found.begin())) return *found.begin();
    ADD_FAILURE() << "beside W: " << ::testing::PrintToString(found) << ", not one " << start << "XXXXXX" << end;
    return {};
  }

  // The next opening of W, answering `answer` to the question if one comes
  // (`asked`: its date), until the editor or the menu shows W's first name.
  void openNext(const Target& target, const std::optional<std::string>& asked, const std::string& answer,
                const std::string& kept, const std::string& shown) {
    const std::string w = target.name;
    std::vector<Step> steps;
    std::string next = target.catalog ? "" : "y\r";  // the edit flow first asks for the file
    if (asked) {
      steps.push_back({next,
                       {{12, "A save of " + w + " was interrupted on " + *asked + ";"},
                        {13, w + " may be incomplete. Put back the copy made before it (y/N)"}}});
      next = answer;
      if (!kept.empty()) {
        steps.push_back({next, {{12, "The copy made before the save of " + w + " is kept in"}, {13, kept + ".20"}}});
        next = "\r";
      }
    }
    steps.push_back({next, {}, kWaitingForKeys, [&shown] {
                       EXPECT_NE(screenRows(1, 25).find(shown), std::string::npos) << screenRows(1, 25);
                       EXPECT_FALSE(rowHas(12, "was interrupted"));
                     }});
    if (target.catalog) {
      steps.push_back({"{Esc}", {}, 0});
      runInSteps([this] { return catalogPass(editor_, settings_, 0); }, steps);
    } else {
      steps.push_back({"{Esc}y\r", {}, kReturned});
      runInSteps([this, &w] { editFlow(editor_, settings_, catalogNow(), w); }, steps);
    }
  }

  // The names the directory holds.
  static std::set<std::string> names() {
    std::set<std::string> found;
    for (const auto& e : fs::directory_iterator(".")) found.insert(e.path().filename().string());
    return found;
  }

  static ino_t inodeOf(const std::string& name) {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  std::optional<std::string> oldTmp_;
};

// Each kill point of a write in place, for a word file and the catalog, each
// with the file as the kill left it and changed by another program after the
// kill (answered y, n, Enter and Esc where a question comes).
TEST_F(InterruptedSaveTest, ASaveInPlaceKilledAtEachStepIsSettledByTheNextOpening) {
  struct Case {
    const char* name;
    KillAt at;
    const std::string& older;
    const std::string& newer;
    Left left;     // beside W after the kill
    Holds killed;  // W after the kill
    Holds opened;  // W after the next opening, when no other program touched it
  } cases[] = {
      {"after the copy's temporary file is made", KillAt::CopyMade, kOld, kNew, Left::CopyTemporary, Holds::Old,
       Holds::Old},
      {"in the copy's write", KillAt::CopyWrite, kOld, kNew, Left::CopyTemporary, Holds::Old, Holds::Old},
      {"in the copy's second write (a new text over 64 KiB)", KillAt::CopySecondWrite, kOld, kBigNew,
       Left::CopyTemporary, Holds::Old, Holds::Old},
      {"after the copy is whole, before it takes its name", KillAt::CopyWhole, kOld, kNew, Left::CopyTemporary,
       Holds::Old, Holds::Old},
      {"in W's write", KillAt::FileWrite, kOld, kNew, Left::Copy, Holds::Cut, Holds::Old},
      {"in W's second write (a new text over 64 KiB)", KillAt::FileSecondWrite, kOld, kBigNew, Left::Copy,
       Holds::Cut, Holds::Old},
      {"in W's write of a shorter text (not yet cut to length)", KillAt::FileWrite, kLongOld, kShortNew, Left::Copy,
       Holds::Cut, Holds::Old},
      {"after W is written, before it is synced", KillAt::FileWritten, kOld, kNew, Left::Copy, Holds::New,
       Holds::New},
      {"after a shorter text is written and cut to length", KillAt::FileWritten, kLongOld, kShortNew, Left::Copy,
       Holds::New, Holds::New},
      {"after W is written whole, before the copy goes", KillAt::CopyStays, kOld, kNew, Left::Copy, Holds::New,
       Holds::New},
      {"after a text over 64 KiB is written whole, before the copy goes", KillAt::CopyStays, kOld, kBigNew,
       Left::Copy, Holds::New, Holds::New},
  };
  // No other program (""), or another program changed W: then the answer.
  const char* const variants[] = {"", "y\r", "n\r", "\r", "{Esc}"};
  for (const Target target : {Target{"W", false}, Target{"SPELL.idx", true}}) {
    const std::string w = target.name;
    for (const Case& c : cases) {
      // A failure names the text, not its bytes (the largest is 73,150).
      const auto said = [&c](const std::string& bytes) -> std::string {
        if (bytes == c.older) return "the old text";
        if (bytes == c.newer) return "the new text";
        if (bytes == kOther) return "the other program's text";
        if (bytes == cutText(c.at, c.older, c.newer)) return "the new text cut short over the old";
        return std::to_string(bytes.size()) + " bytes: " + bytes.substr(0, 40) + "...";
      };
      for (const std::string variant : variants) {
        const bool changed = !variant.empty();
        const bool asked = changed && c.left == Left::Copy;
        if (changed && !asked && variant != "\r") continue;  // no question: one run is enough
        SCOPED_TRACE(w + ", killed " + c.name +
                     (!changed ? "" : !asked ? ", W changed since" : ", W changed since, answered " + variant));
        makeLinkedFile(w, c.older);
        const ino_t inode = inodeOf(w);

        // What the kill left: W and the copy as the step says.
        const std::string mark = writeKilled(w, c.older, c.newer, c.at);
        const std::string killed = c.killed == Holds::Old ? c.older
                                 : c.killed == Holds::New ? c.newer
                                                          : cutText(c.at, c.older, c.newer);
        EXPECT_EQ(said(readFile(w)), said(killed));
        const std::string leftover = leftoverOf(w, mark, c.left);
        if (leftover.empty()) continue;
        if (c.left == Left::Copy) {
          const CopyText copy = readCopy(leftover);
          EXPECT_TRUE(copy.whole && copy.oldText == c.older && copy.newText == c.newer) << "the copy is whole";
        }
        struct stat made {};
        ::stat(leftover.c_str(), &made);
        if (changed) writeFile(w, kOther);  // in place: the inode and the link stay

        // The next opening: the question (or none), then W as it settled.
        const bool yes = variant == "y\r";
        const std::string kept = asked && !yes ? w : "";
        const std::string expected = !changed ? (c.opened == Holds::Old ? c.older : c.newer)
                                   : asked && yes ? c.older
                                                  : kOther;
        openNext(target, asked ? std::optional(localTime(made.st_mtime, "%Y-%m-%d %H:%M")) : std::nullopt, variant,
                 kept, expected.substr(0, expected.find(',')));

        EXPECT_EQ(said(readFile(w)), said(expected));
        EXPECT_EQ(inodeOf(w), inode) << "the same file";
        EXPECT_EQ(inodeOf("LINK"), inode) << "its hard link kept";
        std::set<std::string> remain{w, "LINK"};
        if (target.catalog) remain.insert(w + ".lock");  // the catalog's lock file stays
        if (!kept.empty()) {
          ASSERT_EQ(keptFiles(w).size(), 1u);
          remain.insert(keptFiles(w)[0]);
          remain.insert("." + keptFiles(w)[0] + ".about");
          EXPECT_EQ(said(keptText(w)), said(c.older)) << "the old text kept";
        }
        EXPECT_EQ(names(), remain);
      }
    }
  }
}

// Putting a copy back is itself a write over W from its start: killed in
// it, it leaves the old text's start over the write it was undoing, which the
// next opening still tells apart and puts back without a question.
TEST_F(InterruptedSaveTest, APutBackKilledHalfwayIsFinishedByTheNextOpening) {
  for (const Target target : {Target{"W", false}, Target{"SPELL.idx", true}}) {
    const std::string w = target.name;
    SCOPED_TRACE(w);
    makeLinkedFile(w, kOld);
    const ino_t inode = inodeOf(w);
    const std::string copy = leftoverOf(w, writeKilled(w, kOld, kNew, KillAt::FileWrite), Left::Copy);
    ASSERT_FALSE(copy.empty());
    const pid_t child = ::fork();
    if (child == 0) {
      injectFileKill(FileStep::Write, 1);
      try {
        putBackCopy(w, copy);
      } catch (...) {
      }
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const std::string mixed = readFile(w);
    ASSERT_NE(mixed, kOld);
    ASSERT_NE(mixed, kNew);
    openNext(target, std::nullopt, "", "", "O0001");
    EXPECT_EQ(readFile(w), kOld);
    EXPECT_EQ(inodeOf("LINK"), inode);
    std::set<std::string> remain{w, "LINK"};
    if (target.catalog) remain.insert(w + ".lock");
    EXPECT_EQ(names(), remain);
  }
}

}  // namespace
}  // namespace wordsets::test
