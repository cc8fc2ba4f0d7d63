// The real program in a pseudo-terminal: start-up, the catalog menu, leaving.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "e2e/pty_session.h"

namespace wordsets::e2e {
namespace {

// The demo menu opens with the bar on its first entry (15/0) and the other rows dark on light
// (0/7); the scroll-bar mark shows that the 21 lines do not fit the window.
TEST(CatalogE2e, DemoMenuMovesAndEndsCleanly) {
  DemoCopy demo;
  PtySession s(demo.path(), {});
  // 18 entries + 3 items: a 19-row scrolling window from row 2; the longest
  // entry has 35 characters, so the box starts at (75 - 35) / 2 = 20.
  EXPECT_EQ(s.row(2).substr(0, 22), std::string(19, ' ') + "┌");
  EXPECT_NE(s.row(2).find("Choose file to EDIT OR ADD"), std::string::npos);
  EXPECT_NE(s.row(3).find("│LEVEL1 Level 1, short words"), std::string::npos);
  EXPECT_NE(s.row(22).find("Highlight option, Press Enter"), std::string::npos);
  EXPECT_EQ(s.colour(3, 21), "15/0") << "highlight bar on the first row";
  EXPECT_EQ(s.colour(4, 21), "0/7");
  EXPECT_NE(s.row(3).find("░"), std::string::npos) << "scroll-bar mark";

  // Counting starts before the key, so the difference is only what Down sent; 300 bytes is far
  // below a full 80 x 25 screen of 2000 cells.
  size_t before = s.bytesWritten();
  s.keys("{Down}");
  EXPECT_EQ(s.colour(4, 21), "15/0");
  EXPECT_EQ(s.colour(3, 21), "0/7");
  EXPECT_LT(s.bytesWritten() - before, 300u) << "Down sends the two rows that changed, not the screen";

  // The window's rows are 3 to 21, so End puts the last item, End This Procedure, on row 21 with
  // the bar.
  s.keys("{End}");
  EXPECT_NE(s.row(21).find("End This Procedure"), std::string::npos);
  EXPECT_EQ(s.colour(21, 21), "15/0");
  // Choosing that item ends the program with status 0, and the terminal's main screen and visible
  // cursor are back.
  s.keys("{Enter}");
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_FALSE(s.altScreen()) << "the terminal's own screen is back";
  EXPECT_TRUE(s.cursorVisible());
  EXPECT_TRUE(s.terminalRestored());
}

// The type argument opens the other set; F1 shows a no-help notice on row 12, and any key, here x,
// takes it away.
TEST(CatalogE2e, EscEndsAndTypeModeOpensTheTypeSet) {
  DemoCopy demo;
  PtySession s(demo.path(), {"type"});
  EXPECT_NE(s.rows(1, 25).find("HOMEROW Home row"), std::string::npos);
  EXPECT_NE(s.rows(1, 25).find("ADD NEW TYPE FILE"), std::string::npos);
  s.keys("{F1}");
  EXPECT_NE(s.row(12).find("Sorry, No Help Available"), std::string::npos);
  s.keys("x");
  EXPECT_EQ(s.rows(1, 25).find("Choose file"), std::string::npos) << "redrawn without its title";
  s.keys("{Esc}");
  EXPECT_EQ(s.waitExit(), 0);
}

// Without SPELL.idx the program shows a two-row notice and waits for Enter with the cursor just
// after "Press Enter: ", whose 13 characters put it at column 14.
TEST(CatalogE2e, MissingCatalogScreen) {
  DemoCopy demo;
  std::filesystem::remove(std::filesystem::path(demo.path()) / "SPELL.idx");
  PtySession s(demo.path(), {});
  EXPECT_EQ(s.row(1).substr(0, 24), "SPELL.IDX FILE NOT FOUND");
  EXPECT_EQ(s.row(2).substr(0, 13), "Press Enter: ");
  EXPECT_EQ(s.cursorRow(), 2);
  EXPECT_EQ(s.cursorColumn(), 14);
  s.keys("{Enter}");
  EXPECT_EQ(s.waitExit(), 0);
}

// Screen's terminfo entry knows no ESC [1;2P, so the bytes arrive as an unknown sequence; the
// program must not read its leading Esc as the Esc key, which would end it.
TEST(CatalogE2e, ShiftF1SequenceIsNotAnEsc) {
  DemoCopy demo;
  PtySession s(demo.path(), {}, {"TERM=screen"});  // screen's entry has no Shift-F keys
  s.sendBytes("\x1b[1;2P");
  EXPECT_TRUE(s.running()) << "the leading Esc did not end the program";
  s.keys("{Esc}");
  EXPECT_EQ(s.waitExit(), 0);
}

// A 70 x 20 terminal gets the size message; at 30 columns it wraps between words on rows 1 to 4,
// and at 80 x 25 the menu is drawn again.
TEST(CatalogE2e, TerminationAndSmallTerminal) {
  DemoCopy demo;
  PtySession s(demo.path(), {});
  s.resize(20, 70);
  EXPECT_NE(s.row(1).find("at least 80 x 25; this one is 70 x 20."), std::string::npos) << s.row(1);
  s.resize(10, 30);  // the message wraps between words and tells the new size
  EXPECT_EQ(s.row(1).substr(0, 28), "wordsets needs a terminal of");
  EXPECT_EQ(s.row(2).substr(0, 29), "at least 80 x 25; this one is");
  EXPECT_EQ(s.row(3).substr(0, 23), "30 x 10. Please make it");
  EXPECT_EQ(s.row(4).substr(0, 7), "larger.");
  s.resize(25, 80);
  EXPECT_NE(s.rows(1, 25).find("LEVEL1"), std::string::npos) << "the screen comes back";
  // The test expects 128 plus the signal's number, 143 for SIGTERM on Linux, with the terminal
  // restored.
  kill(s.pid(), SIGTERM);
  EXPECT_EQ(s.waitExit(), 128 + SIGTERM);
  EXPECT_TRUE(s.terminalRestored());
  EXPECT_FALSE(s.altScreen());
}

TEST(CatalogE2e, ACrashRestoresTheTerminal) {
  DemoCopy demo;
  PtySession s(demo.path(), {});
  // The SIGSEGV comes from outside; the test expects status 139 and the terminal restored, the
  // cursor shown and the main screen back.
  kill(s.pid(), SIGSEGV);
  EXPECT_EQ(s.waitExit(), 128 + SIGSEGV);
  EXPECT_TRUE(s.terminalRestored());
  EXPECT_FALSE(s.altScreen());
  EXPECT_TRUE(s.cursorVisible());
}

}  // namespace
}  // namespace wordsets::e2e

namespace wordsets::e2e {
namespace {

// Each case starts a fresh demo copy; with every one of these settings the box, its first entry
// and the dark-on-light rows must look the same, NO_COLOR included.
TEST(TerminalsE2e, OtherTerminalsLocalesAndNoColour) {
  struct Case {
    std::vector<std::string> env;
    const char* name;
  } cases[] = {
      {{"TERM=linux"}, "linux console"},
      {{"TERM=screen"}, "screen"},
      {{"LANG=C", "LC_ALL=C"}, "a non-UTF-8 locale: line-drawing characters"},
      {{"NO_COLOR=1"}, "no colours"},
  };
  for (const Case& c : cases) {
    DemoCopy demo;
    PtySession s(demo.path(), {}, c.env);
    EXPECT_NE(s.row(2).find("┌"), std::string::npos) << c.name << ": " << s.row(2);
    EXPECT_NE(s.row(3).find("LEVEL1 Level 1, short words"), std::string::npos) << c.name;
    EXPECT_EQ(s.colour(4, 21), "0/7") << c.name << ": the box shows dark on light";
    s.keys("{Down}{Esc}");
    EXPECT_EQ(s.waitExit(), 0) << c.name;
    EXPECT_TRUE(s.terminalRestored()) << c.name;
  }
}

// Without a UTF-8 locale the boxes come through each terminal's own line
// drawing set (enabled with enacs where the terminal needs it).
TEST(TerminalsE2e, BoxCornersInTheCLocaleOnEveryTerminalType) {
  // In the C locale each terminal type gets its own line-drawing set, yet both borders must come
  // through whole, with their titles.
  for (const char* term : {"xterm-256color", "screen", "tmux-256color", "linux", "vt100"}) {
    DemoCopy demo;
    PtySession s(demo.path(), {}, {std::string("TERM=") + term, "LANG=C", "LC_ALL=C"});
    const std::string top = s.row(2), bottom = s.row(22);
    EXPECT_NE(top.find("┌─────Choose file to EDIT OR ADD────┐"), std::string::npos) << term << ": " << top;
    EXPECT_NE(bottom.find("└───Highlight option, Press Enter───┘"), std::string::npos) << term << ": " << bottom;
    EXPECT_NE(s.row(3).find("│LEVEL1 Level 1, short words"), std::string::npos) << term << ": " << s.row(3);
    s.keys("{Esc}");
    EXPECT_EQ(s.waitExit(), 0) << term;
  }
}

// With TERM=dumb the program refuses to start: status 2 and a message that it cannot place the
// cursor.
TEST(TerminalsE2e, ATerminalThatCannotBeDrivenIsRefused) {
  DemoCopy demo;
  PtySession s(demo.path(), {}, {"TERM=dumb"});
  EXPECT_EQ(s.waitExit(), 2);
  EXPECT_NE(s.rows(1, 25).find("cannot place the cursor"), std::string::npos) << s.rows(1, 3);
}

}  // namespace
}  // namespace wordsets::e2e
