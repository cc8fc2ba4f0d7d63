// The real program: editing a demo word file and saving it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/unprivileged.h"
#include "e2e/pty_session.h"

namespace wordsets::e2e {
namespace {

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

namespace wordsets::e2e {
namespace {

TEST(FlowsE2e, AddThenDeleteAWordFile) {
  DemoCopy demo;
  const std::string catalog = demo.path() + "/TYPE.idx";
  const std::string before = readAll(catalog);
  PtySession s(demo.path(), {"TYPE"});
  // Five entries: ADD NEW is item 6, Delete item 7.
  s.keys("{End}{Up}{Up}{Enter}");
  EXPECT_NE(s.row(12).find("Enter a filename for new file"), std::string::npos);
  s.keys("DRILL{Enter}Extra drill, for all rows{Enter}");
  EXPECT_NE(s.row(12).find("FILE=DRILL"), std::string::npos);
  s.keys("y{Enter}");
  EXPECT_NE(s.row(1).find("<DRILL>"), std::string::npos);
  s.keys("the lazy dog{Enter}jumps{F7}y{Enter}");
  EXPECT_EQ(readAll(demo.path() + "/DRILL"), "the lazy dog\r\njumps\r\n");
  EXPECT_EQ(readAll(catalog), before + "DRILL, Extra drill, for all rows\r\n");
  EXPECT_NE(s.rows(1, 25).find("DRILL Extra drill, for all rows"), std::string::npos) << "listed in the menu";

  s.keys("{End}{Up}{Enter}");
  EXPECT_NE(s.rows(1, 25).find("Choose file to Delete or Esc to Cancel"), std::string::npos);
  s.keys("{End}{Enter}");
  EXPECT_NE(s.row(13).find("DRILL (y/N)"), std::string::npos);
  s.keys("y{Enter}");
  EXPECT_NE(s.row(12).find("Deleted TYPE File named DRILL"), std::string::npos);
  s.keys("{Enter}");
  EXPECT_EQ(readAll(catalog), before);
  EXPECT_FALSE(std::ifstream(demo.path() + "/DRILL").good());
  s.keys("{Esc}");
  EXPECT_EQ(s.waitExit(), 0);
}

}  // namespace
}  // namespace wordsets::e2e

namespace wordsets::e2e {
namespace {

TEST(SignalsE2e, HangUpWhileEditingKeepsTheText) {
  DemoCopy demo;
  PtySession s(demo.path(), {});
  s.keys("{Enter}y{Enter}NEW");
  kill(s.pid(), SIGHUP);
  EXPECT_EQ(s.waitExit(), 128 + SIGHUP);
  const std::string kept = keptText(demo.path(), "LEVEL1");
  EXPECT_EQ(kept.substr(0, 10), "NEW\r\ndog\r\n") << "the typed row is in it";
  EXPECT_EQ(readAll(demo.path() + "/LEVEL1").substr(0, 10), "cat\r\ndog\r\n") << "the word file untouched";
}

TEST(SignalsE2e, HangUpAtTheSaveQuestionKeepsTheText) {
  DemoCopy demo;
  PtySession s(demo.path(), {});
  s.keys("{Enter}y{Enter}NEW{F7}");
  ASSERT_NE(s.row(13).find("to Disk (y/N)"), std::string::npos) << s.rows(11, 14);
  kill(s.pid(), SIGHUP);
  EXPECT_EQ(s.waitExit(), 128 + SIGHUP);
  EXPECT_EQ(keptText(demo.path(), "LEVEL1").substr(0, 10), "NEW\r\ndog\r\n");
  EXPECT_EQ(readAll(demo.path() + "/LEVEL1").substr(0, 10), "cat\r\ndog\r\n") << "the word file untouched";
}

// A word file shared with a group through a symbolic link, edited by a
// member of the group who does not own it: the link stays a link, the file
// keeps its owner, group and mode, and holds the new text.
TEST(EditorE2e, ASymlinkedGroupSharedFileKeepsLinkGroupAndBytes) {
  namespace fs = std::filesystem;
  const test::ReachableDir scratch;  // the program and the set, where nobody can reach them
  if (scratch.path().empty()) GTEST_SKIP() << scratch.why();
  const std::string program = scratch.copyProgram(WORDSETS_BINARY);
  DemoCopy demo(scratch.path());
  const std::string teamDir = demo.path() + "/teamdir";
  fs::create_directory(teamDir);
  ASSERT_EQ(::chown(teamDir.c_str(), 0, 100), 0);
  ::chmod(teamDir.c_str(), 02775);
  ::chmod(demo.path().c_str(), 0755);
  fs::rename(demo.path() + "/LEVEL1", teamDir + "/LEVEL1");
  const std::string target = teamDir + "/LEVEL1";
  ASSERT_EQ(::chown(target.c_str(), 0, 100), 0);
  ::chmod(target.c_str(), 0664);
  fs::create_symlink("teamdir/LEVEL1", demo.path() + "/LEVEL1");
  const std::string before = readAll(target);

  const RunAs nobodyInUsers{test::kNobody, test::kNogroup, {100}};
  PtySession s(demo.path(), {}, {}, &nobodyInUsers, program);
  s.keys("{Enter}y{Enter}X{F7}y{Enter}");
  s.keys("{Esc}");
  EXPECT_EQ(s.waitExit(), 0) << s.rows(1, 25);

  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(demo.path() + "/LEVEL1")));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_gid, 100u);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(readAll(target), "X" + before.substr(1));
  for (const auto& e : fs::directory_iterator(teamDir))
    EXPECT_EQ(e.path().filename(), "LEVEL1") << "nothing left beside it";
}

// Job control. Stopped from outside (SIGSTOP) while a shell changes the
// terminal, then continued: the program's modes come back, the screen is
// repainted whole, and keys act as keys again (Enter is 13, not Ctrl-J).
// SIGTSTP gives the terminal back before stopping: a test's program has no
// shell above it, so its stop is void and only the give-back and the repaint
// show.
TEST(EditorE2e, StoppedAndContinued) {
  DemoCopy demo;
  PtySession s(demo.path(), {});
  s.keys("{Enter}y{Enter}");
  const std::string editing = s.rows(1, 25);
  ASSERT_NE(editing.find("<LEVEL1>"), std::string::npos);

  kill(s.pid(), SIGSTOP);
  s.waitStopped();
  s.shellTakesOver("\r\n[1]+  Stopped                 wordsets\r\n$ fg\r\n");
  kill(s.pid(), SIGCONT);
  s.waitQuiet();
  EXPECT_EQ(s.rows(1, 25), editing) << "the whole screen repainted";
  EXPECT_FALSE(s.terminalRestored()) << "raw mode again";
  s.keys("{Down}X{Enter}");
  EXPECT_EQ(s.row(3).substr(0, 3), "X  ") << s.rows(2, 5);
  EXPECT_EQ(s.row(4).substr(0, 3), "og ") << "Enter split the line after the X typed over dog";

  const std::string now = s.rows(1, 25);
  const size_t mark = s.bytesWritten();
  kill(s.pid(), SIGTSTP);
  s.waitQuiet();
  const std::string out = s.outputSince(mark);
  const size_t left = out.find("\x1b[?1049l"), back = out.find("\x1b[?1049h");
  EXPECT_NE(left, std::string::npos) << "the normal screen for the shell";
  EXPECT_NE(back, std::string::npos);
  EXPECT_LT(left, back);
  EXPECT_EQ(s.rows(1, 25), now);
  s.keys("{Esc}y{Enter}{Esc}");
  EXPECT_EQ(s.waitExit(), 0);
}

// A UTF-8 word list in a UTF-8 terminal: the accented words are shown in
// their cells, typed as characters and saved in UTF-8.
TEST(EditorE2e, AccentedWordsInUtf8) {
  DemoCopy demo;
  PtySession s(demo.path(), {});
  EXPECT_NE(s.rows(1, 25).find("\u2502ACCENTS caf\u00e9, na\u00efve, Stra\u00dfe, \u017c\u00f3\u0142w  \u2502"),
            std::string::npos)
      << s.rows(1, 25);
  s.keys("{End}{Up}{Up}{Up}{Enter}y{Enter}");
  EXPECT_NE(s.row(1).find("<ACCENTS>"), std::string::npos) << s.row(1);
  EXPECT_EQ(s.row(2).substr(0, 5), "caf\u00e9");
  EXPECT_EQ(s.row(19).substr(0, 8), "\u017c\u00f3\u0142w ") << s.rows(17, 20);
  s.keys("{End}\u00e9{Down}{Down}{Down}{Down}{Down}{Down}{Down}{End}\u00f1");
  EXPECT_EQ(s.row(2).substr(0, 7), "caf\u00e9\u00e9");
  EXPECT_EQ(s.row(9).substr(0, 7), "\u00fcber\u00f1");
  s.keys("{F7}y{Enter}{Esc}");
  EXPECT_EQ(s.waitExit(), 0);
  const std::string saved = readAll(demo.path() + "/ACCENTS");
  EXPECT_EQ(saved.substr(0, 9), "caf\xc3\xa9\xc3\xa9\r\n");
  EXPECT_NE(saved.find("\r\n\xc3\xbc" "ber\xc3\xb1\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\n\xc5\xbc\xc3\xb3\xc5\x82w\r\n"), std::string::npos) << "untouched lines keep their bytes";
}

}  // namespace
}  // namespace wordsets::e2e

namespace wordsets::e2e {
namespace {

// Typed bytes as the locale's name says: in the C locale a terminal that
// sends UTF-8 types UTF-8 (shown as '?', which the terminal may not show),
// and a byte that is no UTF-8 is refused with a beep; another locale's
// character set decodes them, and the terminal shows them in it. Never
// saved re-encoded.
TEST(TypingE2e, TypedBytesFollowTheLocale) {
  struct Case {
    const char* locale;
    std::string typed;
    std::string saved;
    bool beep;
    std::string shown;
  } cases[] = {
      {"LANG=C", "\xc3\xa9", "caf\xc3\xa9\r\n", false, "caf?"},
      {"LANG=C", "\xe9x", "cafx\r\n", true, "cafx"},
      {"LANG=POSIX", "\xe2\x82\xac", "caf\xe2\x82\xac\r\n", false, "caf?"},
      {"LANG=de_DE.ISO-8859-1", "\xe9", "caf\xc3\xa9\r\n", false, "caf\u00e9"},
      {"LANG=de_DE@euro", "\xa4", "caf\xe2\x82\xac\r\n", false, "caf\u20ac"},
      {"LC_ALL=ru_RU.KOI8-R", "\xdd", "caf\xd1\x89\r\n", false, "caf\u0449"},
  };
  for (const Case& c : cases) {
    DemoCopy dir;
    std::ofstream(dir.path() + "/SPELL.idx", std::ios::binary) << "W, words\r\n";
    std::ofstream(dir.path() + "/W", std::ios::binary) << "caf\r\n";
    PtySession s(dir.path(), {}, {c.locale});
    s.keys("{Enter}y{Enter}{End}");
    const size_t mark = s.bytesWritten();
    s.sendBytes(c.typed);
    EXPECT_EQ(s.outputSince(mark).find('\a') != std::string::npos, c.beep) << c.locale << " " << c.typed;
    EXPECT_EQ(s.row(2).substr(0, c.shown.size()), c.shown) << c.locale;
    s.keys("{F7}y{Enter}");
    EXPECT_EQ(readAll(dir.path() + "/W"), c.saved) << c.locale << " " << c.typed;
    s.keys("{Esc}");
    EXPECT_EQ(s.waitExit(), 0);
  }
}

// In an ISO-8859-1 locale a Latin-1 set read as Latin-1: the terminal gets
// Latin-1 bytes and shows every accent (the test's terminal is told the
// locale's set), typed é goes in as E9, and an unchanged line keeps its
// bytes.
TEST(TypingE2e, ALatin1SetInALatin1Locale) {
  DemoCopy dir;
  std::ofstream(dir.path() + "/SPELL.idx", std::ios::binary) << "W, mots fran\xe7" "ais\r\n";
  std::ofstream(dir.path() + "/W", std::ios::binary) << "caf\xe9 cr\xe8me\r\nna\xefve\r\n";
  PtySession s(dir.path(), {"--read-as", "latin1"}, {"LANG=fr_FR.ISO-8859-1"});
  EXPECT_NE(s.rows(1, 25).find("W mots fran\u00e7ais"), std::string::npos) << s.rows(1, 25);
  s.keys("{Enter}y{Enter}");
  EXPECT_EQ(s.row(2).find("caf\u00e9 cr\u00e8me "), 0u) << s.row(2);
  EXPECT_EQ(s.row(3).find("na\u00efve "), 0u) << s.row(3);
  s.keys("{End}");
  s.sendBytes("\xe9");
  EXPECT_EQ(s.row(2).find("caf\u00e9 cr\u00e8me\u00e9 "), 0u) << s.row(2);
  s.keys("{F7}y{Enter}");
  EXPECT_EQ(readAll(dir.path() + "/W"), "caf\xe9 cr\xe8me\xe9\r\nna\xefve\r\n");
  s.keys("{Esc}");
  EXPECT_EQ(s.waitExit(), 0);
  const std::string out = s.outputSince(0);
  EXPECT_EQ(out.find("\xc3"), std::string::npos) << "no UTF-8 reaches a Latin-1 terminal";
  EXPECT_EQ(std::count_if(out.begin(), out.end(), [](char b) { return (b & 0xE0) == 0x80; }), 0)
      << "nor a byte 80-9F, a C1 control to it";
}

}  // namespace
}  // namespace wordsets::e2e
