// The real program: a save in place that never got to its end, and the next
// run that puts back the copy made before it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "e2e/pty_session.h"

namespace wordsets::e2e {
namespace {

ino_t inodeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_ino;
}

// LEVEL1 has a hard link, so its save goes in place behind a copy. The first
// copy of the program may write no file larger than 300 bytes: its new text
// stops there, and it is killed (kill -9) with the copy still beside the
// file. The next copy asks, and y puts the old text back into the same file.
TEST(LeftoversE2e, AnInterruptedSaveInPlaceIsPutBackByTheNextRun) {
  DemoCopy demo;
  const std::string path = demo.path() + "/LEVEL1";
  const std::string before = readAll(path);
  ASSERT_LT(before.size(), 300u);
  std::filesystem::create_hard_link(path, demo.path() + "/LINKED");
  const ino_t inode = inodeOf(path);

  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit limited = old;
  limited.rlim_cur = 300;  // inherited by the program; the test itself writes nothing meanwhile
  ::setrlimit(RLIMIT_FSIZE, &limited);
  PtySession writer(demo.path(), {});
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::string typed;
  for (int line = 0; line < 6; ++line) typed += std::string(70, 'x') + "{Enter}";
  writer.keys("{Enter}y{Enter}" + typed + "{F7}y{Enter}");
  EXPECT_NE(writer.rows(11, 14).find("the old text is kept in LEVEL1.old."), std::string::npos) << writer.rows(11, 14);
  ::kill(writer.pid(), SIGKILL);
  EXPECT_EQ(writer.waitExit(), 128 + SIGKILL);
  const std::string mixed = readAll(path);
  EXPECT_EQ(mixed.size(), 300u);
  EXPECT_EQ(mixed.substr(0, 70), std::string(70, 'x'));

  PtySession next(demo.path(), {});
  next.keys("{Enter}y{Enter}");
  EXPECT_NE(next.row(12).find("A save of LEVEL1 was interrupted on "), std::string::npos) << next.rows(11, 14);
  EXPECT_NE(next.row(13).find("LEVEL1 may be incomplete. Put back the copy made before it (y/N)"), std::string::npos)
      << next.rows(11, 14);
  next.keys("y{Enter}");
  EXPECT_NE(next.row(1).find("<LEVEL1>"), std::string::npos) << next.rows(1, 3);
  EXPECT_EQ(next.row(2).substr(0, 3), "cat");
  EXPECT_EQ(readAll(path), before);
  EXPECT_EQ(readAll(demo.path() + "/LINKED"), before) << "the hard link is the same file still";
  EXPECT_EQ(inodeOf(path), inode);
  for (const auto& e : std::filesystem::directory_iterator(demo.path()))
    EXPECT_EQ(e.path().filename().string().find(".old."), std::string::npos) << "the copy went: " << e.path();
  next.keys("{Esc}y{Enter}{Esc}");
  EXPECT_EQ(next.waitExit(), 0) << next.rows(1, 25);
}

}  // namespace
}  // namespace wordsets::e2e
