// Two copies of the real program on one set, and the catalog's lock held
// from outside: each change is made on the catalog as it is, under the lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/unprivileged.h"
#include "e2e/pty_session.h"

namespace wordsets::e2e {
namespace {

std::string without(std::string text, const std::string& part) {
  const size_t at = text.find(part);
  return at == std::string::npos ? text : text.erase(at, part.size());
}

const char* const kLevel2 = "LEVEL2, Level 2, blends and digraphs\r\n";

// Copy A stays at its menu while copy B adds a file; A then deletes an
// entry from the menu it drew before B's line existed.
TEST(CatalogCopiesE2e, ADeleteFromAStaleMenuKeepsTheOtherCopysLine) {
  DemoCopy demo;
  const std::string catalog = demo.path() + "/SPELL.idx";
  const std::string before = readAll(catalog);
  PtySession a(demo.path(), {});
  PtySession b(demo.path(), {});
  // ADD NEW is two items above the menu's end.
  b.keys("{End}{Up}{Up}{Enter}NEWONE\rnew words\ry\rwren{F7}y\r");
  ASSERT_EQ(readAll(catalog), before + "NEWONE, new words\r\n");
  // "Delete a" is one above the end; LEVEL2 is the delete menu's second item.
  a.keys("{End}{Up}{Enter}{Down}{Enter}");
  EXPECT_NE(a.row(13).find("LEVEL2 (y/N)"), std::string::npos) << a.row(13);
  a.keys("y\r");
  EXPECT_NE(a.row(12).find("Deleted SPELL File named LEVEL2"), std::string::npos) << a.row(12);
  EXPECT_EQ(readAll(catalog), without(before, kLevel2) + "NEWONE, new words\r\n");
  EXPECT_FALSE(std::filesystem::exists(demo.path() + "/LEVEL2"));
  EXPECT_EQ(readAll(demo.path() + "/NEWONE"), "wren\r\n");
  a.keys("\r");
  EXPECT_NE(a.rows(1, 25).find("NEWONE new words"), std::string::npos) << "A's next menu reads B's line";
  a.keys("{Esc}");
  b.keys("{Esc}");
  EXPECT_EQ(a.waitExit(), 0);
  EXPECT_EQ(b.waitExit(), 0);
}

// The test holds the catalog's lock as another copy would: the program
// waits in the lock, says so, changes nothing, and goes on once it is free.
TEST(CatalogCopiesE2e, TheCatalogLockIsTakenAndWaitedFor) {
  struct Case {
    const char* name;
    int held;            // LOCK_EX: another copy changing it; LOCK_SH: another reading it
    const char* script;  // from the menu to the step that needs the lock
    int row;             // then the row that shows the outcome
    const char* outcome;
    std::string (*after)(const std::string& before);
  } cases[] = {
      {"an add waits for a change", LOCK_EX, "{End}{Up}{Up}{Enter}NEWONE\rnew words\ry\rwren{F7}y\r", 3,
       "LEVEL1 Level 1", [](const std::string& b) { return b + "NEWONE, new words\r\n"; }},
      {"a delete waits for a reader", LOCK_SH, "{End}{Up}{Enter}{Down}{Enter}y\r", 12,
       "Deleted SPELL File named LEVEL2", [](const std::string& b) { return without(b, kLevel2); }},
      {"the menu's read waits for a change", LOCK_EX, "{Enter}n\r", 3, "LEVEL1 Level 1",
       [](const std::string& b) { return b; }},
  };
  for (const Case& c : cases) {
    DemoCopy demo;
    const std::string catalog = demo.path() + "/SPELL.idx";
    const std::string before = readAll(catalog);
    PtySession s(demo.path(), {});
    const int lock = ::open((catalog + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0) << c.name << ": the menu's read made the lock file";
    ASSERT_EQ(::flock(lock, c.held), 0) << c.name;
    s.keys(c.script, Wait::ForLock);
    EXPECT_NE(s.row(12).find("Another copy of wordsets is using SPELL.idx;"), std::string::npos)
        << c.name << ": " << s.row(12);
    EXPECT_NE(s.row(13).find("waiting until it has finished . . ."), std::string::npos) << c.name;
    EXPECT_EQ(readAll(catalog), before) << c.name << ": nothing changed while the lock is held";
    ::close(lock);
    s.waitQuiet();
    EXPECT_NE(s.row(c.row).find(c.outcome), std::string::npos) << c.name << ": " << s.row(c.row);
    EXPECT_EQ(readAll(catalog), c.after(before)) << c.name;
    EXPECT_EQ(std::filesystem::exists(catalog + ".lock"), true) << c.name << ": the lock file stays";
  }
}

// A set in a directory the user may not write (a shared set, read-only to
// this user): no lock file can be made there, and the catalog itself is never
// locked (on SMB a lock is mandatory and would refuse every other reader), so
// a lock that something else holds on it keeps no one waiting, and nothing is
// left beside it.
TEST(CatalogCopiesE2e, WhereNoLockFileCanBeMadeTheCatalogItselfIsNeverLocked) {
  const test::ReachableDir scratch;
  if (scratch.path().empty()) GTEST_SKIP() << scratch.why();
  const std::string program = scratch.copyProgram(WORDSETS_BINARY);
  DemoCopy demo(scratch.path());
  ::chmod(demo.path().c_str(), 0755);
  const std::string catalog = demo.path() + "/SPELL.idx";
  const RunAs nobody{test::kNobody, test::kNogroup, {}};
  PtySession s(demo.path(), {}, {}, &nobody, program);
  ASSERT_NE(s.row(3).find("LEVEL1 Level 1"), std::string::npos) << s.rows(1, 25);
  const int lock = ::open(catalog.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  s.keys("{Enter}n\r");  // no edit: the next menu reads the catalog at once
  EXPECT_NE(s.row(3).find("LEVEL1 Level 1"), std::string::npos) << s.rows(1, 25);
  ::close(lock);
  EXPECT_FALSE(std::filesystem::exists(catalog + ".lock"));
  s.keys("{Esc}");
  EXPECT_EQ(s.waitExit(), 0);
}

}  // namespace
}  // namespace wordsets::e2e
