// wordsets --check in the process: its command line, and whole sets checked
// against the fixture dictionaries (tests/dictionaries) with what it says
// on standard output and standard error and its exit status.
#include "spell/check_command.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/start_up.h"
#include "files/file_lock.h"

namespace wordsets {
namespace {

namespace fs = std::filesystem;

// Brackets each name so that spaces and empty names stay visible: {"My List", "x"} gives "[My
// List][x]", and no names give "".
std::string joinedNames(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += "[" + n + "]";
  return out;
}

// Each case is parsed on its own; the error text is compared first, and the other fields only when
// no error is expected. The cases show that the start-up options (--read-as, --cp437, --lang=) may
// stand before or after --check, and that "--" makes the words after it names.
TEST(CheckArguments, CommandLine) {
  struct Case {
    std::vector<std::string> arguments;
    const char* mode;
    const char* names;
    const char* languages;  // "-" for none
    bool suggest;
    const char* error;
  } cases[] = {
      {{"--check"}, "SPELL", "", "-", false, ""},
      {{"--check", "type"}, "TYPE", "", "-", false, ""},
      {{"--check", "Spell", "LEVEL1"}, "SPELL", "[LEVEL1]", "-", false, ""},
      {{"--check", "LEVEL1", "type"}, "SPELL", "[LEVEL1][type]", "-", false, ""},
      {{"--check", "--suggest", "TYPE", "HOMEROW"}, "TYPE", "[HOMEROW]", "-", true, ""},
      {{"--check", "My List", "--lang", "fr_FR,de_DE"}, "SPELL", "[My List]", "fr_FR de_DE", false, ""},
      {{"--lang=en_GB", "--check"}, "SPELL", "", "en_GB", false, ""},
      {{"--read-as", "cp437", "--check", "A", "--cp437", "--read-as=utf8"}, "SPELL", "[A]", "-", false, ""},
      {{"--check", "--", "--odd", "type"}, "SPELL", "[--odd][type]", "-", false, ""},
      {{"--check", "--lang"},
       "SPELL",
       "",
       "-",
       false,
       "--lang takes the dictionaries' names, such as --lang en_GB or --lang fr_FR,de_DE"},
      {{"--check", "--lang", ","},
       "SPELL",
       "",
       "-",
       false,
       "--lang takes the dictionaries' names, such as --lang en_GB or --lang fr_FR,de_DE"},
      {{"--check", "--lang", "english"},
       "SPELL",
       "",
       "-",
       false,
       "--lang: \"english\" is not a dictionary's name (such as en_GB or fr_FR)"},
      {{"--check", "--bogus"}, "SPELL", "", "-", false, "--check does not take --bogus"},
      {{"type", "--check"},
       "SPELL",
       "",
       "-",
       false,
       "the mode and the file names come after --check, not before it: type"},
  };
  for (const Case& c : cases) {
    const CheckArguments parsed = parseCheckArguments(c.arguments);
    const std::string what = joinedNames(c.arguments);
    EXPECT_EQ(parsed.error, c.error) << what;
    // An empty error means a successful parse; after a failed one the other fields are not
    // checked.
    if (*c.error) continue;
    EXPECT_EQ(parsed.mode, c.mode) << what;
    EXPECT_EQ(joinedNames(parsed.names), c.names) << what;
    // "-" stands for no language list at all; a list is joined with single blanks, so {"fr_FR",
    // "de_DE"} reads "fr_FR de_DE".
    std::string languages = "-";
    if (parsed.languages) {
      languages.clear();
      for (const std::string& l : *parsed.languages) languages += (languages.empty() ? "" : " ") + l;
    }
    EXPECT_EQ(languages, c.languages) << what;
    EXPECT_EQ(parsed.suggest, c.suggest) << what;
  }
  // Per these four calls, --check counts anywhere on the line, but not after "--", where it is a
  // file name.
  EXPECT_TRUE(isCheckCommand({"--check"}));
  EXPECT_TRUE(isCheckCommand({"type", "--check", "x"}));
  EXPECT_FALSE(isCheckCommand({"type"}));
  EXPECT_FALSE(isCheckCommand({"--", "--check"}));
}

// A set in a directory of its own, checked in the process.
class CheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("wordsets-check-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    ::setenv("WORDSETS_DICTIONARIES", WORDSETS_TEST_DICTIONARIES, 1);
    ::unsetenv("WORDSETS_READ_AS");
    write("SPELL.idx", "A, animals\r\nB, colours\r\n");
    write("A", "cat dog\r\nrecieve\r\n");
    write("B", "3rd colours\r\n\r\nParis paris\r\n");
  }
  // Leaves the directory before removing it, so that the next test starts from nothing.
  void TearDown() override {
    (void)::chdir("/");
    fs::remove_all(dir_);
  }
  // Binary, so that the CR LF line ends reach the file byte for byte.
  static void write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // Runs wordsets --check with the arguments after it.
  int check(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "--check");
    out_.clear();
    err_.clear();
    std::string joined;
    for (const std::string& argument : arguments) joined += argument + " ";
    return checkCommand(arguments, settingsFrom(joined, std::getenv).settings, {[this](const std::string& line) { out_ += line + "\n"; },
                                    [this](const std::string& note) { err_ += "wordsets: " + note + "\n"; }});
  }
  fs::path dir_;
  std::string out_, err_;
};

TEST_F(CheckTest, UnknownWordsAndTheExitStatus) {
  write("SPELL.lang", ", en_TEST\r\n");
  EXPECT_EQ(check({}), 1);
  EXPECT_EQ(out_, "A:2:1: recieve\nB:3:7: paris\n");
  EXPECT_EQ(err_, "");
  EXPECT_EQ(check({"--suggest"}), 1);
  EXPECT_EQ(out_, "A:2:1: recieve -> receive\nB:3:7: paris -> Paris\n");
  write("SPELL.accepted", "paris\r\n");
  write("A", "cat dog\r\nreceive\r\n");
  EXPECT_EQ(check({}), 0);
  EXPECT_EQ(out_ + err_, "");
  EXPECT_EQ(check({"B", "A"}), 0) << "the files named, in their order";
  write("A", "recieve\r\n");
  EXPECT_EQ(check({"B"}), 0) << "only B";
  EXPECT_EQ(check({"A", "Z", "B"}), 2);
  EXPECT_EQ(out_, "A:1:1: recieve\n");
  EXPECT_EQ(err_, "wordsets: Z is not in SPELL.idx\n");
  // A check takes no exclusive lock, so no lock file appears beside the catalog.
  EXPECT_FALSE(fs::exists("SPELL.idx.lock")) << "--check writes nothing";
}

// A line with an empty name (", en_TEST") gives the whole set's language, a named line gives a
// file's own, and a named line with nothing after the comma leaves that file unchecked. --lang
// replaces every language that SPELL.lang names.
TEST_F(CheckTest, Languages) {
  EXPECT_EQ(check({}), 2) << "no SPELL.lang";
  EXPECT_EQ(out_, "");
  EXPECT_EQ(err_,
            "wordsets: no language for the SPELL set: SPELL.lang names none; name one there (a line \", en_GB\") "
            "or give --lang en_GB\n");
  EXPECT_EQ(check({"--lang", "en_TEST"}), 1);
  EXPECT_EQ(out_, "A:2:1: recieve\nB:3:7: paris\n");
  write("SPELL.lang", "A, en_TEST\r\n");
  EXPECT_EQ(check({}), 2);
  EXPECT_EQ(out_, "A:2:1: recieve\n");
  EXPECT_EQ(err_, "wordsets: no language for B: SPELL.lang names none for the set or for them (or give --lang)\n");
  write("SPELL.lang", ", en_TEST\r\nB,\r\n");
  EXPECT_EQ(check({}), 1) << "B's line names none: B is not checked";
  EXPECT_EQ(out_, "A:2:1: recieve\n");
  write("B", "\xC3\xA9l\xC3\xA8ve garcon\r\n");
  write("SPELL.lang", ", en_TEST\r\nB, fr_TEST en_TEST\r\n");
  EXPECT_EQ(check({"B"}), 1) << "a word passes when any dictionary accepts it";
  EXPECT_EQ(out_, "B:1:7: garcon\n");
  EXPECT_EQ(check({"B", "--lang", "en_TEST"}), 1) << "--lang instead of every language the set names";
  EXPECT_EQ(out_, "B:1:1: \xC3\xA9l\xC3\xA8ve\nB:1:7: garcon\n");
  // A code page 437 file's words as its characters show them.
  write("B", "\x82l\x8Ave\r\n");
  EXPECT_EQ(check({"B"}), 0);
  // The TYPE set has a language only when it names one.
  write("TYPE.idx", "HOMEROW, home row\r\n");
  write("HOMEROW", "asdf jkl;\r\n");
  EXPECT_EQ(check({"type"}), 2);
  // Position 10 is just after the 10-character "wordsets: " prefix, so the note opens the message.
  EXPECT_EQ(err_.find("no language for the TYPE set: TYPE.lang names none"), 10u) << err_;
  write("TYPE.idx", "");
  EXPECT_EQ(check({"type"}), 2) << "a set without a language, even one without files";
  EXPECT_EQ(err_.find("no language for the TYPE set: TYPE.lang names none"), 10u) << err_;
  EXPECT_EQ(check({"type", "--lang", "en_TEST"}), 0);
}

// A missing dictionary is reported once with an install hint where a package is known; the files
// that need it are skipped and the status is 2, although B is still checked.
TEST_F(CheckTest, DictionariesMissingOrBroken) {
  write("SPELL.lang", ", en_TEST\r\nA, de_DE xx_YY en_TEST\r\n");
  EXPECT_EQ(check({}), 2);
  EXPECT_EQ(out_, "B:3:7: paris\n") << "A is not checked";
  const std::string dir = WORDSETS_TEST_DICTIONARIES;
  EXPECT_EQ(err_, "wordsets: no dictionary de_DE in " + dir +
                      ": install hunspell-de-de (apt-get install hunspell-de-de); not checked: A\n"
                      "wordsets: no dictionary xx_YY in " +
                      dir + "; no Debian package known here holds it (apt-cache search hunspell); not checked: A\n");
  // Said once, naming the files; here the whole set's.
  fs::create_directory("dicts");
  write("dicts/en_TEST.aff", "SET UTF-8\nSFX S Y 2\nSFX S 0 s .\n");
  write("dicts/en_TEST.dic", "1\ncat/S\n");
  ::setenv("WORDSETS_DICTIONARIES", (dir_ / "dicts").c_str(), 1);
  write("SPELL.lang", ", en_TEST\r\n");
  EXPECT_EQ(check({}), 2);
  EXPECT_EQ(out_, "");
  EXPECT_EQ(err_, "wordsets: " + (dir_ / "dicts/en_TEST.aff").string() +
                      " line 2: SFX S promises 2 entries; the file ends after 1; not checked: A and B\n");
}

// Each unreadable or refused file gets its own note and the others are still checked: a name
// outside the directory and the set's own settings file are never read as words.
TEST_F(CheckTest, FilesThatCannotBeRead) {
  write("SPELL.lang", ", en_TEST\r\n");
  write("SPELL.idx", "A, animals\r\nGONE, missing\r\nMIXED, mixed\r\n../x, outside\r\nSPELL.accepted, words\r\n");
  write("MIXED", "caf\xc3\xa9\r\nna\xefve\r\n");
  EXPECT_EQ(check({}), 2);
  EXPECT_EQ(out_, "A:2:1: recieve\n") << "the other files are checked";
  EXPECT_EQ(err_,
            "wordsets: GONE: No such file or directory\n"
            "wordsets: MIXED: Line 2 is not UTF-8 (byte EF). wordsets asks how to read it: open it in wordsets, or "
            "choose with --read-as cp437 or --read-as utf8\n"
            "wordsets: ../x: not a word file of this set (wordsets never opens it): not checked\n"
            "wordsets: SPELL.accepted holds the set's settings, not words: not checked\n");
  // Read as code page 437, the bytes that are not letters there split the words, so "na\xefve"
  // gives "na" at column 1 and "ve" at column 4.
  EXPECT_EQ(check({"MIXED", "--read-as", "cp437"}), 1);
  EXPECT_EQ(out_, "MIXED:1:1: caf\nMIXED:2:1: na\nMIXED:2:4: ve\n") << "read as code page 437: the characters shown";
  ::setenv("WORDSETS_READ_AS", "utf8", 1);
  // With the reading chosen in the environment, the note leaves out the advice on how to choose.
  EXPECT_EQ(check({"MIXED"}), 2);
  EXPECT_EQ(err_, "wordsets: MIXED: Line 2 is not UTF-8 (byte EF).\n");
}

// Errors in the catalog, the settings or the command line stop the check before any file is read:
// status 2 and nothing on standard output.
TEST_F(CheckTest, TheCatalogAndTheSettingsComeFirst) {
  write("SPELL.lang", "A, english\r\n");
  EXPECT_EQ(check({}), 2);
  EXPECT_EQ(out_, "");
  EXPECT_EQ(err_, "wordsets: SPELL.lang line 1: \"english\" is not a dictionary's name (such as en_GB or fr_FR)\n");
  // With --lang, SPELL.lang is not read at all, so its bad name no longer matters.
  EXPECT_EQ(check({"--lang", "en_TEST"}), 1) << "--lang: SPELL.lang is not read";
  write("SPELL.accepted", "one\r\ntwo words\r\n");
  EXPECT_EQ(check({"--lang", "en_TEST"}), 2);
  EXPECT_EQ(err_, "wordsets: SPELL.accepted line 2: more than one word (one word a line)\n");
  fs::remove("SPELL.accepted");
  write("SPELL.idx", "A, animals\r\nno comma\r\n");
  EXPECT_EQ(check({"--lang", "en_TEST"}), 2);
  EXPECT_EQ(err_, "wordsets: SPELL.idx line 2: no comma between a name and its description\n");
  fs::remove("SPELL.idx");
  EXPECT_EQ(check({"--lang", "en_TEST"}), 2);
  EXPECT_EQ(err_, "wordsets: no SPELL.idx here: run wordsets --check in the folder that holds the set\n");
  EXPECT_EQ(check({"--bogus"}), 2);
  EXPECT_EQ(err_, "wordsets: --check does not take --bogus (wordsets --help)\n");
}

// The loop runs from 0 to kMaxAcceptedWords inclusive, writing exactly one word over the cap, so
// the note names the first line left out.
TEST_F(CheckTest, ALongWordAndTheAcceptedWordsCap) {
  write("SPELL.lang", ", en_TEST\r\n");
  write("A", "cat " + std::string(300, 'a') + "\r\n");
  std::string many;
  for (int i = 0; i <= kMaxAcceptedWords; ++i) many += "w" + std::to_string(i) + "\n";
  write("SPELL.accepted", many);
  EXPECT_EQ(check({"A"}), 1);
  // The 300-character word is reported as unknown on standard output and explained on standard
  // error, and the status stays 1.
  EXPECT_EQ(out_, "A:1:5: " + std::string(300, 'a') + "\n");
  EXPECT_EQ(err_,
            "wordsets: SPELL.accepted: only its first 10000 words are used; line 10001 and those after it are not\n"
            "wordsets: A:1:5: a word of 300 characters, longer than the dictionaries take: not accepted\n");
}

// The lock file exists here beforehand, unlike in UnknownWordsAndTheExitStatus, where the check
// leaves none.
TEST_F(CheckTest, TheSharedLockOnlyWhereItsFileIs) {
  write("SPELL.lang", ", en_TEST\r\n");
  write("SPELL.idx.lock", "");
  // Another copy holds the catalog for a moment: --check waits, says so once, then reads.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // The child holds the exclusive lock for 600 ms and leaves its scope, releasing the lock, before
  // _exit, which skips the test framework's exit handlers in the child.
  const pid_t holder = ::fork();
  if (holder == 0) {
    {
      const FileLock lock("SPELL.idx.lock", "SPELL.idx", LockMode::Exclusive, [] {});
      (void)!::write(ready[1], "x", 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
    }
    ::_exit(0);
  }
  char c;
  // Blocks until the child has the lock, so the check starts while the lock is held and must wait.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(check({}), 1);
  ::waitpid(holder, nullptr, 0);
  EXPECT_EQ(out_, "A:2:1: recieve\nB:3:7: paris\n");
  EXPECT_EQ(err_, "wordsets: waiting until another copy of wordsets has finished with SPELL.idx . . .\n");
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
}  // namespace wordsets
