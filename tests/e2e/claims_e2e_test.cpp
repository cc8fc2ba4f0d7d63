// The real program: two copies on one word file, and the claim on the way
// out when a signal ends a copy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/pty_session.h"

namespace wordsets::e2e {
namespace {

std::vector<std::string> claimFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().ends_with(".claim")) names.push_back(e.path().filename().string());
  return names;
}

// A opens LEVEL1; B opening it is asked, naming A's process; once A has
// ended (from the menu, or killed without a word), B opens it at once.
TEST(ClaimsE2e, ASecondCopyIsAskedWhileTheFirstHoldsTheFile) {
  struct Case {
    const char* name;
    bool killed;
  } cases[] = {{"A ends from the menu", false}, {"A is killed (SIGKILL)", true}};
  for (const Case& c : cases) {
    DemoCopy demo;
    PtySession a(demo.path(), {});
    a.keys("{Enter}y{Enter}");
    ASSERT_NE(a.row(1).find("<LEVEL1>"), std::string::npos) << c.name;
    PtySession b(demo.path(), {});
    b.keys("{Enter}y{Enter}");
    EXPECT_NE(b.row(12).find("LEVEL1 is being edited by "), std::string::npos) << c.name << "\n" << b.rows(11, 14);
    EXPECT_NE(b.row(12).find("(process " + std::to_string(a.pid()) + ") since "), std::string::npos) << b.row(12);
    EXPECT_NE(b.row(13).find("Edit it anyway (y/N)"), std::string::npos) << b.row(13);
    b.keys("{Enter}");
    EXPECT_NE(b.rows(1, 25).find("Choose file to EDIT OR ADD"), std::string::npos) << "N: back in the menu";
    EXPECT_EQ(claimFiles(demo.path()).size(), 1u) << "only A's";
    if (c.killed) {
      kill(a.pid(), SIGKILL);
      EXPECT_EQ(a.waitExit(), 128 + SIGKILL);
      EXPECT_EQ(claimFiles(demo.path()).size(), 1u) << "A's is left behind";
    } else {
      a.keys("{Esc}y{Enter}{Esc}");
      EXPECT_EQ(a.waitExit(), 0);
      EXPECT_TRUE(claimFiles(demo.path()).empty());
    }
    b.keys("{Enter}y{Enter}");
    EXPECT_NE(b.row(1).find("<LEVEL1>"), std::string::npos) << c.name << ": no question\n" << b.rows(11, 14);
    EXPECT_EQ(claimFiles(demo.path()).size(), 1u) << c.name << ": only B's";
    b.keys("{Esc}y{Enter}{Esc}");
    EXPECT_EQ(b.waitExit(), 0);
    EXPECT_TRUE(claimFiles(demo.path()).empty()) << c.name;
  }
}

// Every signal that ends the program and can be caught removes its claim:
// SIGTERM and SIGHUP through the unwind that keeps the text, the others in
// their handler.
TEST(ClaimsE2e, ASignalThatEndsTheProgramRemovesItsClaim) {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGSEGV}) {
    DemoCopy demo;
    PtySession s(demo.path(), {});
    s.keys("{Enter}y{Enter}X");
    ASSERT_EQ(claimFiles(demo.path()).size(), 1u) << strsignal(sig);
    kill(s.pid(), sig);
    EXPECT_EQ(s.waitExit(), 128 + sig) << strsignal(sig);
    EXPECT_TRUE(claimFiles(demo.path()).empty()) << strsignal(sig);
    EXPECT_TRUE(s.terminalRestored()) << strsignal(sig);
  }
}

// Real-time signals are blocked, not handled: one ends nothing, and the
// text and the claim go on as before.
TEST(ClaimsE2e, ARealTimeSignalEndsNothing) {
  DemoCopy demo;
  PtySession s(demo.path(), {});
  s.keys("{Enter}y{Enter}X");
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig += 10) kill(s.pid(), sig);
  s.keys("Y");
  EXPECT_EQ(s.row(2).substr(0, 2), "XY") << s.rows(1, 3);
  EXPECT_EQ(claimFiles(demo.path()).size(), 1u);
  kill(s.pid(), SIGTERM);
  EXPECT_EQ(s.waitExit(), 128 + SIGTERM);
  EXPECT_TRUE(claimFiles(demo.path()).empty());
}

}  // namespace
}  // namespace wordsets::e2e
