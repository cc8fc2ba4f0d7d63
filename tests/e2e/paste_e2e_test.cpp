// The terminal's bracketed paste: on for the whole run where the terminal has
// it, off on every way out and while the program is stopped; a paste into a
// dialog's field types its first line and never answers.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>

#include "e2e/pty_session.h"

namespace wordsets::e2e {
namespace {

const std::string kOn = "\x1b[?2004h", kOff = "\x1b[?2004l";

// Where the terminal has bracketed paste (its terminfo entry, or xterm's kind
// by name) it is turned on at the start and off at the end, whether the
// program ends itself, is ended or crashes; elsewhere neither is ever sent.
TEST(PasteE2e, OnForTheRunAndOffOnEveryWayOut) {
  struct Terminal {
    const char* term;
    bool paste;
  } terminals[] = {
      {"xterm-256color", true},  // terminfo's BE and BD
      {"tmux-256color", true},   // the same, without terminfo's XT
      {"screen", true},          // no BE in its entry: xterm's kind by name
      {"linux", false},          // the Linux console
      {"vt100", false},          // neither
  };
  struct End {
    const char* name;
    int signal;  // 0: Esc, the program's own end
    int status;
  } ends[] = {{"Esc", 0, 0}, {"SIGTERM", SIGTERM, 128 + SIGTERM}, {"a crash", SIGSEGV, 128 + SIGSEGV}};
  for (const Terminal& t : terminals) {
    for (const End& e : ends) {
      DemoCopy demo;
      PtySession s(demo.path(), {}, {std::string("TERM=") + t.term});
      const std::string start = s.outputSince(0);
      if (e.signal)
        kill(s.pid(), e.signal);
      else
        s.keys("{Esc}");
      EXPECT_EQ(s.waitExit(), e.status) << t.term << ", " << e.name;
      const std::string all = s.outputSince(0);
      if (!t.paste) {
        EXPECT_EQ(all.find("\x1b[?2004"), std::string::npos) << t.term << ", " << e.name;
        continue;
      }
      EXPECT_NE(start.find(kOn), std::string::npos) << t.term << ": on from the start";
      const size_t off = all.rfind(kOff);
      ASSERT_NE(off, std::string::npos) << t.term << ", " << e.name;
      EXPECT_LT(all.rfind(kOn), off) << t.term << ", " << e.name << ": off last";
      EXPECT_TRUE(s.terminalRestored()) << t.term << ", " << e.name;
    }
  }
}

// Job control: the shell gets its terminal without the program's modes, and
// the program turns the mode on again when it is continued (a shell that
// uses bracketed paste itself turns it off before it continues a job).
TEST(PasteE2e, OffWhileStopped) {
  DemoCopy demo;
  PtySession s(demo.path(), {});
  size_t mark = s.bytesWritten();
  kill(s.pid(), SIGTSTP);  // a test's program has no shell above it: only the give-back and the repaint show
  s.waitQuiet();
  std::string out = s.outputSince(mark);
  const size_t off = out.find(kOff), on = out.find(kOn);
  ASSERT_NE(off, std::string::npos) << "off for the shell";
  ASSERT_NE(on, std::string::npos) << "on again after";
  EXPECT_LT(off, on);
  EXPECT_LT(off, out.find("\x1b[?1049l")) << "off before the normal screen comes back";

  kill(s.pid(), SIGSTOP);
  s.waitStopped();
  s.shellTakesOver("\r\n[1]+  Stopped                 wordsets\r\n$ fg\r\n" + kOff);
  mark = s.bytesWritten();
  kill(s.pid(), SIGCONT);
  s.waitQuiet();
  EXPECT_NE(s.outputSince(mark).find(kOn), std::string::npos) << "on again after a stop from outside";
  s.keys("{Paste}\r{/Paste}");
  EXPECT_NE(s.rows(1, 25).find("Choose file to EDIT OR ADD"), std::string::npos) << "the menu ignores a paste";
  s.keys("{Esc}");
  EXPECT_EQ(s.waitExit(), 0);
}

// The add flow's questions: a paste types the first line of its text into
// the field, and its line ends answer nothing; a paste cut across the
// terminal's writes is waited for without the Esc delay; the yes/no
// question takes no paste.
TEST(PasteE2e, APasteIntoTheFieldsOfTheAddFlow) {
  DemoCopy demo;
  const std::string catalog = demo.path() + "/TYPE.idx";
  const std::string before = readAll(catalog);
  PtySession s(demo.path(), {"TYPE"});
  s.keys("{End}{Up}{Up}{Enter}");
  ASSERT_NE(s.row(12).find("Enter a filename for new file"), std::string::npos) << s.rows(10, 16);

  s.keys("{Paste}apple\rbanana\r{/Paste}");
  EXPECT_NE(s.row(12).find("Enter a filename for new file"), std::string::npos) << "still asking";
  EXPECT_NE(s.row(14).find("apple               "), std::string::npos) << s.row(14);
  EXPECT_EQ(s.rows(1, 25).find("banana"), std::string::npos) << "the first line only";
  s.keys("{Bksp}{Bksp}{Bksp}{Bksp}{Bksp}");

  // The markers and the text in two writes of the terminal.
  s.sendBytes("\x1b[200~pe");
  EXPECT_TRUE(s.pollsWithoutTimeout()) << "no Esc delay inside a paste: its end is waited for";
  s.sendBytes("ar\r\nplum\x1b[201~");
  EXPECT_NE(s.row(14).find("pear                "), std::string::npos) << s.row(14);
  EXPECT_NE(s.row(12).find("Enter a filename for new file"), std::string::npos) << "still asking";

  s.keys("{Enter}");
  ASSERT_NE(s.row(13).find("words in the file pear"), std::string::npos) << s.rows(10, 16);
  s.keys("{Paste}fruit\twith pips\r\n{/Paste}{Enter}");
  ASSERT_NE(s.row(13).find("DESCRIPTION = fruit with pips OK?"), std::string::npos) << s.rows(10, 16);
  s.keys("{Paste}y{/Paste}{Paste}y\r{/Paste}");
  EXPECT_NE(s.row(13).find("OK? (y/N)   "), std::string::npos) << "the question takes no paste: " << s.row(13);
  s.keys("n{Enter}");
  EXPECT_NE(s.rows(1, 25).find("Choose file to EDIT OR ADD"), std::string::npos) << s.rows(1, 25);
  s.keys("{Esc}");
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_EQ(readAll(catalog), before);
  EXPECT_FALSE(std::ifstream(demo.path() + "/pear").good());
}

// A paste into the editor in its overwrite mode goes in before the cursor's
// word and overwrites none; Ctrl-U takes it back whole, Ctrl-R puts it back;
// the save writes the pasted lines, the last line end making no line of blanks.
TEST(PasteE2e, APasteIntoTheEditorOverwritesNothing) {
  DemoCopy demo;
  const std::string path = demo.path() + "/LEVEL1";
  const std::string before = readAll(path);
  PtySession s(demo.path(), {});
  s.keys("{Enter}y{Enter}");
  ASSERT_EQ(s.row(1).substr(0, 6), "Editor") << "overwrite mode";
  s.sendBytes("\x1b[200~apple\r\nbanana\ncherry\r\x1b[201~");
  EXPECT_EQ(s.row(2).substr(0, 6), "apple ");
  EXPECT_EQ(s.row(3).substr(0, 7), "banana ");
  EXPECT_EQ(s.row(4).substr(0, 7), "cherry ");
  EXPECT_EQ(s.row(5).substr(0, 4), "cat ") << "the first word stays";
  EXPECT_EQ(s.cursorRow(), 5);
  EXPECT_EQ(s.cursorColumn(), 1);
  s.keys("{Ctrl-U}");
  EXPECT_EQ(s.row(2).substr(0, 4), "cat ") << "undone whole";
  s.keys("{Ctrl-R}{F7}y{Enter}");
  EXPECT_NE(s.rows(1, 25).find("Choose file to EDIT OR ADD"), std::string::npos) << s.rows(1, 25);
  EXPECT_EQ(readAll(path), "apple\r\nbanana\r\ncherry\r\n" + before);
  s.keys("{Esc}");
  EXPECT_EQ(s.waitExit(), 0);
}

}  // namespace
}  // namespace wordsets::e2e
