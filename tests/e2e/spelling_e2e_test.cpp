// The real program on a set with a language (the hand-written test
// dictionaries): the terminal shows the unknown words underlined, and Ctrl-T
// fixes them, as a user sees it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "e2e/pty_session.h"

namespace wordsets::e2e {
namespace {

// A row's underlined cells as '^', the rest blank, cut after the last '^'.
std::string marks(const PtySession& s, int row) {
  std::string shown;
  for (int c = 1; c <= 80; ++c) shown += s.underlined(row, c) ? '^' : ' ';
  return shown.substr(0, shown.find_last_of('^') + 1);
}

void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(SpellingE2e, UnknownWordsUnderlinedAndFixedWithCtrlT) {
  DemoCopy demo;
  write(demo.path() + "/SPELL.lang", ", en_TEST\r\n");
  write(demo.path() + "/LEVEL1", "the cat\r\nteh dog\r\nrecieve grey\r\n");
  PtySession s(demo.path(), {}, {std::string("WORDSETS_DICTIONARIES=") + WORDSETS_TEST_DICTIONARIES});
  s.keys("{Enter}y{Enter}");
  ASSERT_NE(s.row(1).find("<LEVEL1>"), std::string::npos) << s.rows(1, 25);
  EXPECT_EQ(marks(s, 2) + "|" + marks(s, 3) + "|" + marks(s, 4), "|^^^|^^^^^^^") << "exactly the unknown words";
  EXPECT_NE(s.outputSince(0).find("\x1b[4m"), std::string::npos);

  s.keys("{Down}x");
  EXPECT_EQ(marks(s, 3), "") << "none on the row being typed";
  s.keys("{Up}");
  EXPECT_EQ(marks(s, 3), "^^^") << "written back, \"xeh\" is checked";
  s.keys("{Ctrl-U}{Ctrl-T}");
  EXPECT_NE(s.rows(4, 12).find("the"), std::string::npos) << "the box below the word's row: " << s.rows(1, 25);
  EXPECT_NE(s.rows(4, 12).find("Accept for this set"), std::string::npos);
  EXPECT_EQ(s.row(3).substr(0, 7), "teh dog");

  s.keys("{Enter}");
  EXPECT_EQ(s.row(3).substr(0, 7), "the dog") << s.rows(1, 25);
  EXPECT_EQ(marks(s, 3), "");
  s.keys("{Ctrl-U}");
  EXPECT_EQ(s.row(3).substr(0, 7), "teh dog") << "one undo step";
  EXPECT_EQ(marks(s, 3), "^^^");

  s.keys("{Ctrl-T}{Up}{Enter}");  // Skip "teh": on to "recieve"
  EXPECT_NE(s.rows(1, 25).find("recieve\u2500"), std::string::npos) << "its box's title: " << s.rows(1, 25);
  s.keys("{Up}{Up}{Enter}");  // Accept
  EXPECT_EQ(readAll(demo.path() + "/SPELL.accepted"), "recieve\r\n");
  EXPECT_EQ(marks(s, 4), "") << "accepted, it is no longer marked";
  EXPECT_EQ(marks(s, 3), "^^^");

  s.keys("{Esc}y{Enter}{Esc}");
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_EQ(readAll(demo.path() + "/LEVEL1"), "the cat\r\nteh dog\r\nrecieve grey\r\n")
      << "abandoned: the file as it was";
}

}  // namespace
}  // namespace wordsets::e2e
