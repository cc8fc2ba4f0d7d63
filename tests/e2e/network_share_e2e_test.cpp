// Two machines on one shared folder: each copy of the real program runs as
// another host (its own host name, boot id and process numbers), and, where
// asked, on a share without a lock service. The claims tell who has a file
// on the other machine, a machine that went down is taken over after a
// question, its unsaved text is offered and never removed from here, and
// two adds at once keep both lines, with locks or without.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "e2e/pty_session.h"

namespace wordsets::e2e {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesEndingIn(const std::string& dir, const std::string& end) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().ends_with(end)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A machine named `host`, with a boot id of its own kept in `dir`.
Machine machineNamed(const std::string& dir, const std::string& host, bool noLocks = false) {
  const std::string bootId = dir + "/boot_id." + host;
  std::ofstream(bootId) << (host == "alpha" ? "aaaaaaaa-0000-4000-8000-000000000001\n"
                                            : "bbbbbbbb-0000-4000-8000-000000000002\n");
  return {host, bootId, noLocks};
}

TEST(NetworkShareE2e, AnotherHostsClaimIsNamedAndAGoneHostIsTakenOverLeavingItsJournal) {
  DemoCopy demo;
  const fs::path places = fs::temp_directory_path() / ("wordsets-machines-" + std::to_string(::getpid()));
  fs::create_directories(places);
  const Machine alpha = machineNamed(places, "alpha");
  const Machine beta = machineNamed(places, "beta");
  if (const std::string why = machineSupport(alpha); !why.empty()) GTEST_SKIP() << why;
  PtySession a(demo.path(), {}, {}, nullptr, {}, &alpha);
  a.keys("{Enter}y{Enter}");
  ASSERT_NE(a.row(1).find("<LEVEL1>"), std::string::npos) << a.rows(1, 25);
  a.keys("Q");
  std::this_thread::sleep_for(std::chrono::milliseconds(2600));  // put aside within two seconds of a key
  a.waitQuiet();
  ASSERT_EQ(namesEndingIn(demo.path(), ".journal"), std::vector<std::string>{".LEVEL1.alpha.1.journal"});

  PtySession b(demo.path(), {}, {}, nullptr, {}, &beta);
  b.keys("{Enter}y{Enter}");
  EXPECT_NE(b.row(12).find("LEVEL1 is being edited by root@alpha (process 1) since "), std::string::npos)
      << b.rows(11, 14);
  EXPECT_NE(b.row(13).find("Edit it anyway (y/N)"), std::string::npos) << b.row(13);
  b.keys("{Enter}");
  EXPECT_NE(b.rows(1, 25).find("Choose file to EDIT OR ADD"), std::string::npos) << "N: back in the menu";
  EXPECT_EQ(namesEndingIn(demo.path(), ".claim"), std::vector<std::string>{".LEVEL1.alpha.1.claim"});

  // alpha goes down with the file open: its claim and journal stay.
  ::kill(a.pid(), SIGKILL);
  EXPECT_EQ(a.waitExit(), 128 + SIGKILL);
  b.keys("{Enter}y{Enter}");
  EXPECT_NE(b.row(12).find("is being edited by root@alpha"), std::string::npos) << "beta cannot tell it is gone";
  b.keys("y\r");
  EXPECT_EQ(namesEndingIn(demo.path(), ".claim"), std::vector<std::string>{".LEVEL1.beta.1.claim"})
      << "y takes alpha's claim over";
  EXPECT_NE(b.row(12).find("LEVEL1 has a copy of your text from alpha, written "), std::string::npos)
      << b.rows(11, 14);
  b.keys("y\r");
  ASSERT_NE(b.row(1).find("<LEVEL1>"), std::string::npos) << b.rows(1, 25);
  EXPECT_EQ(b.row(2).substr(0, 1), "Q") << "alpha's text" << b.rows(1, 4);
  b.keys("{F7}y\r");
  EXPECT_EQ(readAll(demo.path() + "/LEVEL1").substr(0, 1), "Q");
  EXPECT_EQ(namesEndingIn(demo.path(), ".journal"), std::vector<std::string>{".LEVEL1.alpha.1.journal"})
      << "another host's journal is never removed from here";
  b.keys("{Esc}");
  EXPECT_EQ(b.waitExit(), 0);
  EXPECT_TRUE(namesEndingIn(demo.path(), ".claim").empty());
  fs::remove_all(places);
}

TEST(NetworkShareE2e, TwoHostsAddingAtOnceKeepBothLinesWithLocksOrWithout) {
  for (const bool noLocks : {false, true}) {
    SCOPED_TRACE(noLocks ? "a share without locks" : "a share with locks");
    DemoCopy demo;
    const fs::path places = fs::temp_directory_path() / ("wordsets-machines-" + std::to_string(::getpid()));
    fs::create_directories(places);
    const Machine alpha = machineNamed(places, "alpha", noLocks);
    const Machine beta = machineNamed(places, "beta", noLocks);
    if (const std::string why = machineSupport(alpha); !why.empty()) GTEST_SKIP() << why;
    const std::string catalog = demo.path() + "/SPELL.idx";
    const std::string before = readAll(catalog);
    PtySession a(demo.path(), {}, {}, nullptr, {}, &alpha);
    PtySession b(demo.path(), {}, {}, nullptr, {}, &beta);
    // ADD NEW is two items above the menu's end.
    a.keys("{End}{Up}{Up}{Enter}FROMA\rwords of a\ry\rwren");
    b.keys("{End}{Up}{Up}{Enter}FROMB\rwords of b\ry\rowl");
    a.sendNow("{F7}y\r");
    b.sendNow("{F7}y\r");
    a.waitQuiet();
    b.waitQuiet();
    const std::string after = readAll(catalog);
    EXPECT_NE(after.find("FROMA, words of a\r\n"), std::string::npos) << after;
    EXPECT_NE(after.find("FROMB, words of b\r\n"), std::string::npos) << after;
    EXPECT_EQ(after.size(), before.size() + 38) << "two lines added, nothing else";
    const std::string told = "This folder offers no file locks: locking fails: No locks available.";
    EXPECT_EQ(a.rows(1, 25).find(told) != std::string::npos, noLocks) << a.rows(1, 25);
    EXPECT_EQ(b.rows(1, 25).find(told) != std::string::npos, noLocks) << b.rows(1, 25);
    for (PtySession* s : {&a, &b}) {
      if (noLocks) s->keys("\r");  // the message, once a run
      s->keys("{Esc}");
      EXPECT_EQ(s->waitExit(), 0);
    }
    fs::remove_all(places);
  }
}

}  // namespace
}  // namespace wordsets::e2e
