// Two copies of the real program, each in its own pseudo-terminal, on one set.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/pty_session.h"

namespace wordsets::e2e {
namespace {

// Both edit LEVEL1 and both save: the second is asked, and N (Enter) keeps
// its text in a dated LEVEL1.….save while the first one's words stay in LEVEL1.
TEST(ManyHandsE2e, TheSecondSaveOfOneFileIsAsked) {
  DemoCopy demo;
  const std::string path = demo.path() + "/LEVEL1";
  const std::string before = readAll(path);
  ASSERT_EQ(before.substr(0, 3), "cat");
  PtySession first(demo.path(), {});
  PtySession second(demo.path(), {});
  first.keys("{Enter}y{Enter}ZZ");
  second.keys("{Enter}y{Enter}");
  EXPECT_NE(second.row(12).find("LEVEL1 is being edited by"), std::string::npos) << second.rows(11, 14);
  second.keys("y{Enter}QQ");  // edited anyway: both claims stand
  first.keys("{F7}y{Enter}");
  EXPECT_NE(first.row(2).find("Choose file to EDIT OR ADD"), std::string::npos) << "saved, back at the menu";
  EXPECT_EQ(readAll(path), "ZZt" + before.substr(3));

  second.keys("{F7}y{Enter}");
  EXPECT_NE(second.row(12).find("LEVEL1 was changed by another program since you opened it."), std::string::npos)
      << second.rows(11, 14);
  EXPECT_NE(second.row(13).find("Replace it with your text (y/N)"), std::string::npos) << second.rows(11, 14);
  second.keys("{Enter}");
  EXPECT_NE(second.row(12).find("Your text is kept in LEVEL1.20"), std::string::npos) << second.rows(11, 14);
  EXPECT_NE(second.row(13).find("LEVEL1 is as the other program left it."), std::string::npos);
  second.keys("{Enter}");
  EXPECT_EQ(readAll(path), "ZZt" + before.substr(3)) << "the first one's words stay";
  EXPECT_EQ(keptText(demo.path(), "LEVEL1"), "QQt" + before.substr(3));

  first.keys("{Esc}");
  second.keys("{Esc}");
  EXPECT_EQ(first.waitExit(), 0);
  EXPECT_EQ(second.waitExit(), 0);
}

}  // namespace
}  // namespace wordsets::e2e
