// The real program shown texts that would act on a terminal written as they
// stand (titles, the clipboard, reports, bells, C1 controls) in every place a
// file or a keyboard gives it text: the terminal sees them only as glyphs.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "common/terminal_controls.h"
#include "e2e/pty_session.h"

namespace wordsets::e2e {
namespace {

using test::hostileTexts;
using test::strayControls;

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A C1 control is a character that takes no cell: a word file holding one is
// never opened, so the word file gets the others.
bool hasC1(const std::string& text) { return text.find('\xc2') != std::string::npos; }

// Every hostile text as a name and as a description in the catalog, and as a
// line of a word file opened in the editor: in a UTF-8 and in the C locale.
TEST(HostileTextE2e, CatalogEntriesAndWordLinesReachTheTerminalAsGlyphs) {
  for (const bool utf8 : {true, false}) {
    const char* locale = utf8 ? "UTF-8" : "C locale";
    DemoCopy demo;
    std::string catalog, words;
    for (const test::HostileText& h : hostileTexts()) {
      catalog += h.text + ", " + h.text + "\r\n";
      if (!hasC1(h.text)) words += h.text + "\r\n";
    }
    writeFile(demo.path() + "/SPELL.idx", catalog + "WORDS, words\r\n");
    writeFile(demo.path() + "/WORDS", words);
    const std::vector<std::string> env = utf8 ? std::vector<std::string>{} : std::vector<std::string>{"LANG=C", "LC_ALL=C"};
    PtySession s(demo.path(), {}, env);
    if (utf8) { EXPECT_NE(s.rows(1, 25).find("a←]0;owned←\\b a←]0;owned←\\b"), std::string::npos) << s.rows(1, 25); }
    // WORDS is the entry before the three items; its control codes are kept
    // as they are, and drawn as glyphs: nothing is asked.
    s.keys("{End}{Up}{Up}{Up}{Enter}y{Enter}");
    EXPECT_NE(s.row(1).find("<WORDS>"), std::string::npos) << locale << ": " << s.rows(1, 25);
    if (utf8) { EXPECT_EQ(s.row(3).find("a←]0;owned←\\b"), 0u) << "the escape as its arrow: " << s.row(3); }
    s.keys("{Esc}y{Enter}{Esc}");
    EXPECT_EQ(s.waitExit(), 0) << locale;
    EXPECT_EQ(strayControls(s.outputSince(0), utf8), std::vector<std::string>{}) << locale;
  }
}

// Typed text, as a terminal sends it, into an answer the program asks for
// (a new file's name) and into the search: only characters that take a cell
// are taken, the rest refused with a beep. Those beeps are the program's own
// bells; nothing else may act.
TEST(HostileTextE2e, TypedAnswersAndSearchTextReachTheTerminalAsGlyphs) {
  struct Place {
    const char* name;
    std::string keys;  // to the prompt
    const char* prompt;
  } places[] = {
      {"new file name", "{End}{Up}{Up}{Enter}", "Enter a filename for new file"},
      {"search text", "{Enter}y{Enter}{Ctrl-S}", "Enter search string"},
  };
  for (const Place& p : places) {
    for (const test::HostileText& h : hostileTexts()) {
      const std::string name = std::string(p.name) + ", " + h.name;
      DemoCopy demo;
      PtySession s(demo.path(), {});
      s.keys(p.keys);
      ASSERT_NE(s.rows(1, 25).find(p.prompt), std::string::npos) << name << ": " << s.rows(1, 25);
      const size_t mark = s.bytesWritten();
      s.sendBytes(h.text + "\r");
      std::vector<std::string> stray = strayControls(s.outputSince(mark), true);
      std::erase(stray, "C0 07");
      EXPECT_EQ(stray, std::vector<std::string>{}) << name;
    }
  }
}

// A hang-up while editing: the note printed once the terminal is given back
// names the kept copy, whose name comes from the catalog (a UTF-8 name with
// a C1 control in it, a code page 437 name whose byte would be one).
TEST(HostileTextE2e, TheNoteAfterTheTerminalIsGivenBackShowsNamesAsGlyphs) {
  struct Case {
    const char* name;
    std::string catalogLine;
    std::string diskName;
    std::string first;  // keys before the menu: the note a code page 437 catalog is named in
  } cases[] = {
      {"UTF-8 name", "W\xc2\x9b" "6n, csi", "W\xc2\x9b" "6n", ""},
      {"code page 437 name", "W\x9b" "6n, csi", "W\x9b" "6n", "{Enter}"},
  };
  for (const Case& c : cases) {
    DemoCopy demo;
    writeFile(demo.path() + "/SPELL.idx", c.catalogLine + "\r\n");
    writeFile(demo.path() + "/" + c.diskName, "cat\r\n");
    PtySession s(demo.path(), {});
    s.keys(c.first + "{Enter}y{Enter}NEW");
    ASSERT_NE(s.row(2).find("NEW"), std::string::npos) << c.name << ": " << s.rows(1, 25);
    const size_t mark = s.bytesWritten();
    kill(s.pid(), SIGHUP);
    EXPECT_EQ(s.waitExit(), 128 + SIGHUP) << c.name;
    EXPECT_EQ(keptText(demo.path(), c.diskName), "NEW\r\n") << c.name;
    const std::string after = s.outputSince(mark);
    EXPECT_NE(after.find("the text is kept in W?6n.20"), std::string::npos) << c.name << ": " << after;
    EXPECT_EQ(strayControls(after, true), std::vector<std::string>{}) << c.name;
  }
}

}  // namespace
}  // namespace wordsets::e2e
