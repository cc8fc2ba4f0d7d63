// The real program: editing a demo word file and saving it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "e2e/pty_session.h"

namespace wordsets::e2e {
namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(EditorE2e, EditAndSaveADemoFile) {
  DemoCopy demo;
  const std::string path = demo.path() + "/LEVEL1";
  const std::string before = readAll(path);
  PtySession s(demo.path(), {});
  s.keys("{Enter}");
  EXPECT_NE(s.row(12).find("Edit file the file named"), std::string::npos);
  s.keys("y{Enter}");
  EXPECT_EQ(s.row(1).substr(0, 6), "Editor");
  EXPECT_NE(s.row(1).find("<LEVEL1>"), std::string::npos);
  EXPECT_NE(s.row(1).find("Used  28  of  1000  lines"), std::string::npos);
  EXPECT_EQ(s.row(2).substr(0, 3), "cat");
  EXPECT_EQ(s.colour(1, 1), "0/7");
  EXPECT_EQ(s.colour(2, 1), "7/0");

  s.keys("{Down}{Down}");
  size_t mark = s.bytesWritten();
  s.keys("X");
  // The cell, the readout's changed digit, the cursor and the colour changes
  // around them; a repaint of the window would be thousands.
  EXPECT_LT(s.bytesWritten() - mark, 80u) << "one typed character sends the cell, the readout and the cursor: "
                                         << testing::PrintToString(s.outputSince(mark));
  s.keys("YZ");
  EXPECT_EQ(s.row(4).substr(0, 3), "XYZ");
  EXPECT_EQ(s.cursorRow(), 4);
  EXPECT_EQ(s.cursorColumn(), 4);

  s.keys("{F7}");
  EXPECT_NE(s.row(13).find("to Disk (y/N)"), std::string::npos);
  s.keys("y{Enter}");
  EXPECT_NE(s.rows(1, 25).find("Choose file to EDIT OR ADD"), std::string::npos) << "back in the menu";
  std::string expected = before;
  expected.replace(expected.find("sun"), 3, "XYZ");
  EXPECT_EQ(readAll(path), expected);
  s.keys("{Esc}");
  EXPECT_EQ(s.waitExit(), 0);
}

}  // namespace
}  // namespace wordsets::e2e
