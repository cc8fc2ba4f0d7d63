// The real program: a save in place that never got to its end, and the next
// run that puts back the copy made before it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <string>

#include "common/processes.h"
#include "e2e/pty_session.h"
#include "files/text_files.h"

namespace wordsets::e2e {
namespace {

ino_t inodeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_ino;
}

// What the program's own writes name a leftover by: host, pid, start time.
std::string markOf(pid_t pid) {
  return test::hostInNames() + "." + std::to_string(pid) + "." + std::to_string(test::startTimeOf(pid));
}

// LEVEL1 has a hard link, so a save goes in place behind a copy. A writer
// is killed (kill -9) halfway through writing the file's new text: the copy
// stays beside the file, which is the new text's start and then the old
// text's rest. The real program, opening the file next, puts the old text
// back into the same file without a question (the new text of a session is
// in its journal, offered next).
TEST(LeftoversE2e, AWriteInPlaceKilledHalfwayIsPutBackByTheNextRun) {
  DemoCopy demo;
  const std::string path = demo.path() + "/LEVEL1";
  const std::string before = readAll(path);
  std::filesystem::create_hard_link(path, demo.path() + "/LINKED");
  const ino_t inode = inodeOf(path);

  const pid_t writer = ::fork();
  if (writer == 0) {
    if (::chdir(demo.path().c_str()) != 0) ::_exit(2);
    TextFileWriter file("LEVEL1", {}, WriteMode::Replace, {markOf(::getpid()), {}});
    for (int line = 0; line < 6; ++line) file.writeLine(Text(70, U'x'));
    injectFileKill(FileStep::Write, 2);  // the copy is written first, then the file
    file.commit();
    ::_exit(3);
  }
  int status = 0;
  ::waitpid(writer, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  const std::string cut = readAll(path);
  EXPECT_NE(cut, before);
  EXPECT_EQ(cut.substr(0, 70), std::string(70, 'x'));

  PtySession next(demo.path(), {});
  next.keys("{Enter}y{Enter}");
  EXPECT_NE(next.row(1).find("<LEVEL1>"), std::string::npos) << next.rows(1, 25);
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
