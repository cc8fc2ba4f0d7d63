// Word files and catalogs as people really have them on a real disk: long
// lines, end marks, links, other owners and groups, read-only files and
// directories, names that point outside the set, devices and FIFOs. Each case
// checks the bytes on disk and what the screen says. The permission cases run
// as an unprivileged user in a child process: root would never see them fail.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "common/unprivileged.h"
#include "console/console.h"
#include "files/text_files.h"
#include "flow/editor_support.h"

namespace wordsets::test {
namespace {

namespace fs = std::filesystem;


// The menu's rows for a catalog of one entry: the entry, add, delete, end.
const char* const kDeleteFirst = "{Down}{Down}{Enter}{Enter}y\r";

class RealFilesTest : public EditorTest {
 protected:
  int pass(const std::string& script) { return menuPass(script); }
  bool shows(const std::string& text) const { return screenRows(1, 25).find(text) != std::string::npos; }
  // The set lives in set/ so that "../x" names a file outside it.
  void enterSet() {
    fs::create_directory("set");
    fs::current_path("set");
  }
  static ino_t inode(const std::string& name) {
    struct stat st {};
    ::stat(name.c_str(), &st);
    return st.st_ino;
  }
  static struct stat info(const std::string& name) {
    struct stat st {};
    ::stat(name.c_str(), &st);
    return st;
  }
  static bool isLink(const std::string& name) { return fs::is_symlink(fs::symlink_status(name)); }

  // Runs the keys from the catalog menu as the user nobody (with these
  // extra groups) in a child process and returns the screen it ended on.
  // Empty with `skip` set when no unprivileged user can be had.
  std::string asNobody(const std::string& script, const std::vector<gid_t>& groups, std::string& skip) {
    const std::optional<std::string> shown = reportAsNobody(groups, [&] {
      pass(script);
      return screenRows(1, 25);
    });
    if (!shown) skip = "cannot become the user nobody";
    return shown.value_or("");
  }
};

// Files as they come: each case from the catalog menu, the bytes after.
TEST_F(RealFilesTest, WhatTheEditorCannotHoldIsAskedAboutFirst) {
  const std::string long139 = std::string(130, 'a') + " longword";
  struct Case {
    const char* name;
    std::string bytes;
    std::string script;
    std::string shown;  // on the screen when the keys ran out or the flow ended
    std::string after;  // the word file's bytes then
  } cases[] = {
      {"a 139-character line, not edited", "short\r\n" + long139 + "\r\n", "{Enter}y\r\r",
       "", "short\r\n" + long139 + "\r\n"},
      {"a 139-character line: the question", "short\r\n" + long139 + "\r\n", "{Enter}y\r",
       "Saving would lose the ends of 1 line over 79 characters (first:", "short\r\n" + long139 + "\r\n"},
      {"a 139-character line, edited anyway", "short\r\n" + long139 + "\r\n", "{Enter}y\ry\r{End}{F7}y\r", "",
       "short\r\n" + long139.substr(0, 79) + "\r\n"},
      {"text after code 26: the question on one line, whole", "one\r\ntwo\x1athree\r\nfour\r\n", "{Enter}y\r",
       "Saving would lose the text after a code-26 end mark. Edit anyway? (y/N)", "one\r\ntwo\x1athree\r\nfour\r\n"},
      {"NUL characters", std::string("c\0at\r\n", 6), "{Enter}y\rn\r", "", std::string("c\0at\r\n", 6)},
      {"a tab", "cat\tchat\r\n", "{Enter}y\r", "the tabs in 1 line (first: line 1)", "cat\tchat\r\n"},
      {"a long line's tab is named too", "x\r\n\t" + long139 + "\r\n", "{Enter}y\r", "2), the tabs in 1 line (first: line 2).",
       ""},
      {"every kind at once",
       [] {
         std::string s(std::string("a\0b\tc\r\n", 7));
         for (int i = 0; i < 1005; ++i) s += std::string(90, 'w') + "\r\n";
         return s + "\x1atail";
       }(),
       "{Enter}y\r", "Edit anyway? (y/N)", ""},
  };
  for (Case& c : cases) {
    writeFile("SPELL.idx", "W, words\r\n");
    writeFile("W", c.bytes);
    if (c.after.empty()) c.after = c.bytes;
    pass(c.script);
    EXPECT_TRUE(shows(c.shown)) << c.name << ":\n" << screenRows(11, 14);
    EXPECT_EQ(readFile("W"), c.after) << c.name;
  }
  // The two lines of the widest question keep every kind in sight.
  EXPECT_TRUE(shows("Saving would lose ends of 999 lines over 79, tabs in 1 line, 6 lines")) << screenRows(11, 14);
  EXPECT_TRUE(shows("after 1000, text after code 26, NULs. Edit anyway? (y/N)")) << screenRows(11, 14);
}

TEST_F(RealFilesTest, TheWindowNeverDrawsALineOverOtherRows) {
  text({std::string(299, 'z'), "second"});
  edit("");
  EXPECT_EQ(shownRow(2), std::string(79, 'z'));
  EXPECT_EQ(shownRow(3), "second");
}

TEST_F(RealFilesTest, MergingAFileThatDoesNotFitIsRefused) {
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string merged;
    std::string shown;
  } cases[] = {
      {"a long line", [this] { writeFile("M", "ok\r\n" + std::string(100, 'm') + "\r\n"); }, "M",
       "Line 2 is longer than 79 characters;"},
      {"a tab", [this] { writeFile("M", "a\tb\r\n"); }, "M", "Line 1 holds a tab;"},
      {"/dev/zero", [] {}, "/dev/zero", "not a plain file (a device, FIFO or socket)"},
      {"a FIFO", [] { ::mkfifo("M", 0600); }, "M", "not a plain file (a device, FIFO or socket)"},
      {"a directory", [] { fs::create_directory("M"); }, "M", "it is a directory"},
      {"a 17 MiB file", [this] { writeFile("M", std::string(17 << 20, 'x')); }, "M",
       "larger than 16 MiB: not a word list"},
  };
  for (const Case& c : cases) {
    fs::remove_all("M");
    c.make();
    text({"keep"});
    edit("{F5}" + c.merged + "\r");
    EXPECT_TRUE(shows(c.shown)) << c.name << ":\n" << screenRows(11, 14);
    edit("{F5}" + c.merged + "\r\r");
    EXPECT_EQ(lines(), std::vector<std::string>{"keep"}) << c.name << ": nothing merged";
  }
}

TEST_F(RealFilesTest, CatalogNamesOutsideTheSetAreNeverOpened) {
  enterSet();
  const std::string absolute = (fs::current_path().parent_path() / "victim").string();
  for (const std::string& name : {std::string("../victim"), absolute, std::string("SPELL.lang")}) {
    writeFile("../victim", "precious\r\n");
    writeFile("SPELL.idx", name + ", outside\r\n");
    pass("{Enter}");
    EXPECT_TRUE(shows("Not a file of this set: " + name.substr(0, 40))) << name << screenRows(11, 14);
    pass("{Enter}XYZ{F7}y\r");
    EXPECT_EQ(readFile("../victim"), "precious\r\n") << name;
    pass(kDeleteFirst);
    EXPECT_TRUE(shows("No file was touched")) << name << screenRows(11, 14);
    EXPECT_EQ(readFile("SPELL.idx"), "") << name << ": only the catalog line goes";
    EXPECT_EQ(readFile("../victim"), "precious\r\n") << name;
  }
  // The catalog's own name as an entry: never opened, never deleted.
  writeFile("SPELL.idx", "spell.IDX, itself\r\n");
  pass(kDeleteFirst);
  EXPECT_TRUE(fs::exists("SPELL.idx"));
}

TEST_F(RealFilesTest, NewFilesCannotTakeTheProgramsOwnNames) {
  for (const char* name : {"SPELL.idx", "type.IDX", "LEVEL1.save", "wordsets.save", ".W.host.12.claim", "x.CLAIM",
                           ".W.host.12.journal", ".W.h.1.journal.new", ".W.h.1.claim.new", "x.Claim.New"}) {
    writeFile("SPELL.idx", "W, words\r\n");
    pass(std::string("{Down}{Enter}") + name + "\r");
    EXPECT_TRUE(shows("Not a valid file name:")) << name;
    pass(std::string("{Down}{Enter}") + name + "\rd\ry\rwords{F7}y\r");
    EXPECT_EQ(readFile("SPELL.idx"), "W, words\r\n") << name;
  }
}

TEST_F(RealFilesTest, DevicesAndFifosInTheCatalogAreRefused) {
  ::mkfifo("F", 0600);
  fs::create_symlink("/dev/zero", "Z");
  for (const char* name : {"F", "Z"}) {
    writeFile("SPELL.idx", std::string(name) + ", not a file\r\n");
    pass("{Enter}y\r");
    EXPECT_TRUE(shows(std::string("ERROR READING FILE ") + name)) << name << screenRows(11, 14);
    EXPECT_TRUE(shows("not a plain file")) << name;
  }
}

TEST_F(RealFilesTest, LinksAreWrittenThrough) {
  fs::create_directory("teamdir");
  writeFile("teamdir/W", "cat\r\n");
  writeFile("teamdir/SPELL.idx", "W, words\r\n");
  fs::create_symlink("teamdir/W", "W");
  fs::create_symlink("teamdir/SPELL.idx", "SPELL.idx");
  pass("{Enter}y\rX{F7}y\r");
  EXPECT_TRUE(isLink("W"));
  EXPECT_EQ(readFile("teamdir/W"), "Xat\r\n");
  pass("{Down}{Enter}NEW\rnew words\ry\rnew{F7}y\r");
  EXPECT_TRUE(isLink("SPELL.idx"));
  EXPECT_EQ(readFile("teamdir/SPELL.idx"), "W, words\r\nNEW, new words\r\n");
  // Hard links stay one file.
  writeFile("H", "one\r\n");
  fs::create_hard_link("H", "H2");
  writeFile("SPELL.idx", "H, hard\r\n");
  const ino_t before = inode("H");
  pass("{Enter}y\rt{F7}y\r");
  EXPECT_EQ(readFile("H2"), "tne\r\n");
  EXPECT_EQ(inode("H"), before);
  EXPECT_EQ(fs::hard_link_count("H"), 2u);
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find(".old."), std::string::npos) << "the copy was removed";
}

// Written in place (hard links), a write that fails leaves the copy of the
// old text and says where it is.
TEST_F(RealFilesTest, AFailedWriteInPlaceKeepsTheCopyAndSaysWhere) {
  writeFile("H", "one\r\n");
  fs::create_hard_link("H", "H2");
  writeFile("SPELL.idx", "H, hard\r\n");
  injectFileFault(FileStep::Sync, 1, EIO);
  pass("{Enter}y\rt{F7}y\r");
  clearFileFault();
  EXPECT_TRUE(shows("Error Detected Ref: 57: 403")) << screenRows(11, 14);
  EXPECT_TRUE(shows("the old text is kept in H.old.")) << screenRows(11, 14);
  std::vector<std::string> copies;
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().filename().string().rfind("H.old.", 0) == 0) copies.push_back(e.path().string());
  ASSERT_EQ(copies.size(), 1u);
  const CopyText copy = readCopy(copies[0]);
  EXPECT_TRUE(copy.whole);
  EXPECT_EQ(copy.oldText, "one\r\n");
  EXPECT_EQ(copy.newText, "tne\r\n");
}

// Permission cases, as the user nobody.
TEST_F(RealFilesTest, AsAnUnprivilegedUser) {
  const ReachableDir scratch;  // the fixture's directory may be out of nobody's reach
  if (scratch.path().empty()) GTEST_SKIP() << scratch.why();
  fs::current_path(scratch.path());
  const std::string tmp = (fs::current_path() / "tmp").string();
  fs::create_directory(tmp);
  fs::permissions(tmp, fs::perms::all);
  ::setenv("TMPDIR", tmp.c_str(), 1);
  struct Case {
    const char* name;
    std::function<void()> make;  // as root
    std::string script;
    std::vector<gid_t> groups;
    std::string shown;
    std::string wordFile;  // W's bytes after ("" = gone)
    std::string catalog;   // SPELL.idx's bytes after
  } cases[] = {
      {"a group-shared file keeps owner and group",
       [] {
         ::chown(".", 0, kUsers);
         ::chmod(".", 0775);
         ::chown("W", 0, kUsers);
         ::chmod("W", 0664);
       },
       "{Enter}y\rX{F7}y\r", {kUsers}, "", "Xat\r\n", "W, words\r\n"},
      {"a read-only file is not replaced", [] { ::chmod("W", 0444); }, "{Enter}y\rX{F7}y\r", {},
       "the file is read-only", "cat\r\n", "W, words\r\n"},
      {"a writable file in a directory we may not write",
       [] {
         ::chmod(".", 0755);
         ::chmod("W", 0666);
       },
       "{Enter}y\rX{F7}y\r", {}, "", "Xat\r\n", "W, words\r\n"},
      {"a catalog that cannot be rewritten keeps the word file",
       [] {
         ::chmod("SPELL.idx", 0444);
         ::chmod("W", 0666);
       },
       kDeleteFirst, {}, "Could not rewrite SPELL.idx:", "cat\r\n", "W, words\r\n"},
      {"a catalog we may not read is named with the reason", [] { ::chmod("SPELL.idx", 0600); }, "\r", {},
       "SPELL.idx: Permission denied", "cat\r\n", "W, words\r\n"},
  };
  for (const Case& c : cases) {
    ::chmod(".", 0777);
    ::chown(".", 0, 0);
    fs::remove("W");
    writeFile("W", "cat\r\n");
    writeFile("SPELL.idx", "W, words\r\n");
    c.make();
    const struct stat before = info("W");
    std::string skip;
    const std::string shown = asNobody(c.script, c.groups, skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    EXPECT_NE(shown.find(c.shown), std::string::npos) << c.name << ":\n" << shown;
    EXPECT_EQ(readFile("W"), c.wordFile) << c.name;
    EXPECT_EQ(readFile("SPELL.idx"), c.catalog) << c.name;
    const struct stat after = info("W");
    EXPECT_EQ(after.st_uid, before.st_uid) << c.name;
    EXPECT_EQ(after.st_gid, before.st_gid) << c.name;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
    for (const auto& e : fs::recursive_directory_iterator(tmp))
      EXPECT_TRUE(e.is_directory()) << c.name << ": a copy was left: " << e.path();
  }
  ::unsetenv("TMPDIR");
  ::chmod(".", 0755);
}

TEST_F(RealFilesTest, AnImmutableCatalogKeepsTheWordFileOnDelete) {
  writeFile("SPELL.idx", "W, words\r\n");
  writeFile("W", "cat\r\n");
  if (::geteuid() != 0 || std::system("chattr +i SPELL.idx 2>/dev/null") != 0)
    GTEST_SKIP() << "chattr +i needs root and a file system that has it";
  pass(kDeleteFirst);
  std::system("chattr -i SPELL.idx");
  EXPECT_TRUE(shows("Could not rewrite SPELL.idx:")) << screenRows(11, 14);
  EXPECT_EQ(readFile("W"), "cat\r\n");
  EXPECT_EQ(readFile("SPELL.idx"), "W, words\r\n");
}

}  // namespace
}  // namespace wordsets::test
