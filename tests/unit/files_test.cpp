// Text files: the reading rules and atomic rewrites, installed only by a commit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "text/failure.h"
#include "files/text_files.h"

namespace wordsets {
namespace {

// Gives each test a scratch directory under the system temp directory, named by process id so that
// test processes running at once do not share one. path_ is the word file that most tests write,
// read and rewrite.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory is removed before it is created, so entries left by an earlier run with the
    // same pid cannot raise the count that filesInDir() returns.
    dir_ = std::filesystem::temp_directory_path() / ("wordsets-files-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "words.txt").string();
  }
  void TearDown() override {
    // Clears any fault still armed by a test that stopped before its own clearFileFault(), so the
    // directory removal and the next test run without it.
    clearFileFault();
    std::filesystem::remove_all(dir_);
  }
  // Writes the bytes exactly, in binary mode, truncating any old file. The temporary ofstream
  // closes at the end of the statement, so the file is complete before the next line reads it.
  void write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string contents() const { return contentsOf(path_); }
  static std::string contentsOf(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Reads lines until atEnd(), converting each to UTF-8 so it can be compared with plain strings.
  // An empty file gives an empty vector, because atEnd() is true before the first read.
  std::vector<std::string> readAll() {
    std::vector<std::string> lines;
    TextFileReader file(path_);
    while (!file.atEnd()) lines.push_back(toUtf8(file.readLine()));
    return lines;
  }
  // Counts every entry in the scratch directory. Tests expect 1 (words.txt alone) to show that no
  // temporary file or copy was left beside it.
  size_t filesInDir() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
  }
  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(Files, ReadingRules) {
  using Lines = std::vector<std::string>;
  // Each case rewrites the same file, so a case never sees bytes left by the one before it.
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"CR LF", "cat\r\ndog\r\n", {"cat", "dog"}},
      {"lone CR", "cat\rdog\r", {"cat", "dog"}},
      {"lone LF", "cat\ndog\n", {"cat", "dog"}},
      {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"no final line end", "cat\r\ndog", {"cat", "dog"}},
      {"empty lines kept", "a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"NUL dropped", std::string("c\0at\r\n", 6), {"cat"}},
      {"code 26 ends the file",
       "cat\r\n\x1a"
       "dog\r\n",
       {"cat"}},
      {"code 26 mid-line", "ca\x1at\r\n", {"ca"}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
      {"plain ASCII controls read as they are", "a\tb\x01\x7f\r\n", {"a\tb\x01\x7f"}},
      {"empty file", "", {}},
      {"not UTF-8: code page 437", "\x82\xff\r\n", {"\u00e9\u00a0"}},
      {"UTF-8", "caf\xc3\xa9\r\n", {"caf\u00e9"}},
      {"UTF-8 with a byte-order mark, never read", "\xef\xbb\xbf\xc5\x82\r\n", {"\u0142"}},
  };
  // For example, "LF CR is two ends" gives three lines. The LF ends "a", the following CR ends an
  // empty line, and "b" ends at the end of the file with no line end of its own.
  for (const Case& c : cases) {
    write(c.bytes);
    EXPECT_EQ(readAll(), c.lines) << c.name;
  }
}

// Checks what the reader reports about the whole file as soon as it is constructed, before any
// readLine(): the encoding it chose, how many NULs it dropped, and whether text followed the code
// 26 end mark.
TEST_F(Files, WhatTheReaderFinds) {
  struct Case {
    const char* name;
    std::string bytes;
    // Brace-initialised as {encoding, byte-order mark, third flag}. In these cases the second
    // field is true only for the byte-order mark case, and the third is true exactly in the cases
    // whose bytes are all below 0x80.
    FileEncoding encoding;
    long long nulCount;
    bool textAfterEnd;
  } cases[] = {
      {"plain ASCII", "cat\r\n", {Encoding::Utf8, false, true}, 0, false},
      {"plain ASCII, a longer list", "cat\r\ndog\r\nsun\r\napple\r\n", {Encoding::Utf8, false, true}, 0, false},
      {"UTF-8 in a longer list", "cat\r\ndog\r\ncaf\xc3\xa9\r\nsun\r\n", {Encoding::Utf8, false, false}, 0, false},
      {"code page 437 in a longer list", "cat\r\ndog\r\nsun\r\ncaf\x82\r\n", {Encoding::Cp437, false, false}, 0, false},
      {"UTF-8", "caf\xc3\xa9\r\n", {Encoding::Utf8, false, false}, 0, false},
      {"a byte-order mark", std::string("\xef\xbb\xbf") + "cat\r\n", {Encoding::Utf8, true, false}, 0, false},
      {"code page 437", "caf\x82\r\n", {Encoding::Cp437, false, false}, 0, false},
      {"NULs", std::string("c\0a\0t\r\n", 7), {Encoding::Utf8, false, true}, 2, false},
      {"text after the end mark", std::string("cat\r\n\x1a") + "dog", {Encoding::Utf8, false, true}, 0, true},
      {"only line ends after it", "cat\r\n\x1a\r\n\x1a", {Encoding::Utf8, false, true}, 0, false},
  };
  for (const Case& c : cases) {
    write(c.bytes);
    // The reader is const here, so encoding() and losses() are already fixed by construction. The
    // "only line ends after it" case shows that line ends and a further code 26 after the mark do
    // not count as text.
    const TextFileReader file(path_);
    EXPECT_EQ(file.encoding(), c.encoding) << c.name;
    EXPECT_EQ(file.losses().nulCount, c.nulCount) << c.name;
    EXPECT_EQ(file.losses().textAfterEnd, c.textAfterEnd) << c.name;
  }
}

// How a file is read as the user chose (--read-as), and a file that is
// UTF-8 but for a stray byte, told by the line of the file it stands in.
TEST_F(Files, HowAFileIsRead) {
  const std::string cp437InUtf8 = "x\xe1\x81\x82y";  // xßüéy, and valid UTF-8 too
  const std::string mixed = "caf\xc3\xa9\r\n\nna\xefve\r\n";  // a Latin-1 ï on line 3
  const std::string bom = "\xef\xbb\xbf";
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string bytes;
    ReadAs readAs;
    Encoding encoding;
    Lines lines;          // none when refused
    std::string refusal;  // the reason when refused
    StrayByte stray;
  } cases[] = {
      {"valid UTF-8, guessed", cp437InUtf8, ReadAs::Guess, Encoding::Utf8, {"x\u1042y"}, "", {}},
      {"valid UTF-8 read as code page 437", cp437InUtf8, ReadAs::Cp437, Encoding::Cp437, {"x\u00df\u00fc\u00e9y"}, "", {}},
      {"valid UTF-8 read as UTF-8", cp437InUtf8, ReadAs::Utf8, Encoding::Utf8, {"x\u1042y"}, "", {}},
      {"code page 437, guessed", "caf\x82", ReadAs::Guess, Encoding::Cp437, {"caf\u00e9"}, "", {}},
      {"code page 437 read as UTF-8", "a\r\ncaf\x82", ReadAs::Utf8, Encoding::Utf8, {}, "Line 2 is not UTF-8 (byte 82).", {}},
      {"mixed, guessed: code page 437, the stray byte told", mixed, ReadAs::Guess, Encoding::Cp437,
       {"caf\u251c\u2310", "", "na\u2229ve"}, "", {3, 0xef}},
      {"mixed, its stray bytes as Latin-1", mixed, ReadAs::Utf8OrLatin1, Encoding::Utf8, {"caf\u00e9", "", "na\u00efve"}, "", {}},
      {"mixed, read as code page 437", mixed, ReadAs::Cp437, Encoding::Cp437, {"caf\u251c\u2310", "", "na\u2229ve"}, "", {}},
      {"mixed, read as UTF-8", mixed, ReadAs::Utf8, Encoding::Utf8, {}, "Line 3 is not UTF-8 (byte EF).", {}},
      {"80-9F as Windows-1252's", "\xe2\x80\x9cok\xe2\x80\x9d \x93ok\x94 \x81", ReadAs::Utf8OrLatin1, Encoding::Utf8,
       {"\u201cok\u201d \u201cok\u201d \u0081"}, "", {}},
      {"lone CRs end lines", "a\rb\r\xc3\xa9\xff", ReadAs::Guess, Encoding::Cp437, {"a", "b", "\u251c\u2310\u00a0"}, "", {3, 0xff}},
      {"a byte-order mark outweighs code page 437", bom + "caf\xc3\xa9", ReadAs::Cp437, Encoding::Utf8, {"caf\u00e9"}, "", {}},
      {"a byte-order mark makes a stray byte mixed", bom + "caf\x82", ReadAs::Cp437, Encoding::Cp437,
       {"\u2229\u2557\u2510caf\u00e9"}, "", {1, 0x82}},
      {"a byte-order mark, read as UTF-8", bom + "caf\x82", ReadAs::Utf8, Encoding::Utf8, {}, "Line 1 is not UTF-8 (byte 82).", {}},
  };
  for (const Case& c : cases) {
    write(c.bytes);
    // A refused read throws from the constructor, so no lines are read and the catch checks the
    // code and reason. A read that succeeds must expect an empty refusal, which the check after
    // the lines enforces.
    try {
      TextFileReader file(path_, c.readAs);
      // The guess picks UTF-8 for cp437InUtf8 because its bytes are valid UTF-8; ReadAs::Cp437
      // overrides that guess. A byte-order mark outweighs a Cp437 choice when the rest is valid
      // UTF-8. After a mark, "caf\x82" stays code page 437 and its three mark bytes read as three
      // glyphs.
      EXPECT_EQ(file.encoding().encoding, c.encoding) << c.name;
      // Only guessed reads of mostly UTF-8 text, and the marked code page 437 case, tell a stray
      // byte. Readings the user forced (Cp437, Utf8OrLatin1) leave it at {} even for the same
      // mixed bytes.
      EXPECT_EQ(file.strayByte().line, c.stray.line) << c.name;
      EXPECT_EQ(file.strayByte().byte, c.stray.byte) << c.name;
      Lines lines;
      while (!file.atEnd()) lines.push_back(toUtf8(file.readLine()));
      EXPECT_EQ(lines, c.lines) << c.name;
      EXPECT_EQ(c.refusal, "") << c.name;
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, kBadFileMode) << c.name;
      EXPECT_EQ(f.reason, c.refusal) << c.name;
    }
  }
}

TEST_F(Files, ReadingFailures) {
  // Returns 0 when the constructor succeeds and the Failure code otherwise, so each check below
  // names the error class that one kind of path gets.
  const auto codeFor = [](const std::string& name) {
    try {
      TextFileReader file(name);
      return 0;
    } catch (const Failure& f) {
      return f.code;
    }
  };
  EXPECT_EQ(codeFor((dir_ / "missing").string()), kFileNotFound);
  EXPECT_EQ(codeFor(dir_.string()), kPathFileAccessError) << "a directory opened as a file";
  // A device is refused with the same code as a directory, not read as an empty file.
  EXPECT_EQ(codeFor("/dev/null"), kPathFileAccessError) << "a device";
  // An empty name has its own code, distinct from a name that simply does not exist.
  EXPECT_EQ(codeFor(""), kBadFileName);
  write("x");
  // The file holds "x" with no line end. One readLine() gives "x", and a further readLine() throws
  // kInputPastEnd instead of returning an empty line.
  TextFileReader file(path_);
  EXPECT_EQ(toUtf8(file.readLine()), "x");
  try {
    file.readLine();
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(f.code, kInputPastEnd);
  }
}

TEST_F(Files, WritingUsesCrLfAndKeepsPermissions) {
  write("old\r\n");
  // Sets the file to owner read/write only, so the check after commit shows that the new file has
  // the old file's mode.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // {} is the default FileEncoding. Each writeLine() ends its line with CR LF, giving
  // "one\r\ntwo\r\n" after commit.
  TextFileWriter file(path_, {});
  file.writeLine(U"one");
  file.writeLine(U"two");
  // Until commit() the lines go somewhere other than path_, so readers of the name still get the
  // old text.
  EXPECT_EQ(contents(), "old\r\n") << "the old file stays until the rewrite is committed";
  file.commit();
  EXPECT_EQ(contents(), "one\r\ntwo\r\n");
  EXPECT_EQ(std::filesystem::status(path_).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Only words.txt is left: whatever the lines were written to has not stayed beside it.
  EXPECT_EQ(filesInDir(), 1u);
}

// Each FileStep is failed once with a chosen errno, and the Failure code it maps to is checked.
// For example, ENOSPC on Write gives kDiskFull, while EIO on Sync and EXDEV on Rename are both
// reported as kDeviceIoError.
TEST_F(Files, AFailureAtAnyStepLeavesTheOldFileWholeAndNoTemporaryFile) {
  struct Case {
    const char* name;
    FileStep step;
    int err;
    int code;
  } cases[] = {
      {"open", FileStep::Open, EACCES, kPermissionDenied}, {"write", FileStep::Write, ENOSPC, kDiskFull},
      {"flush", FileStep::Flush, EIO, kDeviceIoError},     {"sync", FileStep::Sync, EIO, kDeviceIoError},
      {"rename", FileStep::Rename, EXDEV, kDeviceIoError},
  };
  for (const Case& c : cases) {
    write("old\r\n");
    // The fault is armed before the writer is built, so an Open fault strikes inside the
    // constructor and is caught by the same handler as faults at later steps.
    injectFileFault(c.step, 1, c.err);
    try {
      TextFileWriter file(path_, {});
      // 5000 lines of 40 characters plus CR LF make 210,000 bytes, enough for writes to happen
      // during writeLine() and not only at commit.
      for (int i = 0; i < 5000; ++i) file.writeLine(Text(40, U'w'));  // more than one buffer
      file.commit();
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, c.code) << c.name;
    }
    // Cleared straight away, so the next case's writer and the checks below run without the fault.
    clearFileFault();
    EXPECT_EQ(contents(), "old\r\n") << c.name;
    EXPECT_EQ(filesInDir(), 1u) << c.name << ": a temporary file was left behind";
  }
}

// Only commit() installs the new text: a writer that ends without it, or
// whose write failed, leaves the old file and no temporary file.
TEST_F(Files, OnlyASoundCommitReplacesTheFile) {
  // Writes the same 210,000 bytes as in the test above, so the temporary file really holds data
  // when the writer ends.
  const auto manyLines = [](TextFileWriter& file) {
    for (int i = 0; i < 5000; ++i) file.writeLine(Text(40, U'w'));  // more than one buffer
  };
  struct Case {
    const char* name;
    // Each run builds its writer inside the lambda, so the writer's destructor has run before the
    // checks on the directory below.
    std::function<void()> run;
  } cases[] = {
      {"ends without a commit",
       [&] {
         // Leaving the lambda destroys this writer without a commit, which must discard what it
         // wrote.
         TextFileWriter file(path_, {});
         manyLines(file);
       }},
      {"an unwind passes it",
       [&] {
         try {
           TextFileWriter file(path_, {});
           manyLines(file);
           // fail() throws a Failure with the given code, and this writer is destroyed during that
           // unwind, again without a commit.
           fail(kDiskFull);
         } catch (const Failure&) {
         }
       }},
      {"a write failed, then a commit",
       [&] {
         TextFileWriter file(path_, {});
         manyLines(file);
         // The Write fault strikes while commit writes out buffered lines, so the first commit
         // throws. After that the writer stays broken: a second commit is refused with
         // kBadFileMode and does not install the partly written text.
         injectFileFault(FileStep::Write, 1, ENOSPC);
         EXPECT_THROW(file.commit(), Failure);
         try {
           file.commit();
           ADD_FAILURE() << "a broken file was committed";
         } catch (const Failure& f) {
           EXPECT_EQ(f.code, kBadFileMode);
         }
       }},
      {"a character code page 437 cannot hold, then a commit",
       [&] {
         // The third case's writer encodes as code page 437. A character it cannot hold makes
         // writeLine() throw, and that writer can then no longer commit, so no text missing the
         // line is installed.
         TextFileWriter file(path_, {Encoding::Cp437, false, false});
         file.writeLine(U"cat");
         EXPECT_THROW(file.writeLine(U"\u20ac"), Failure);
         EXPECT_THROW(file.commit(), Failure);
       }},
  };
  for (const Case& c : cases) {
    write("old\r\n");
    c.run();
    clearFileFault();
    EXPECT_EQ(contents(), "old\r\n") << c.name;
    EXPECT_EQ(filesInDir(), 1u) << c.name << ": a temporary file was left behind";
  }
}

TEST_F(Files, ANewFileTakesOnlyAFreeName) {
  const std::string fresh = (dir_ / "new.save").string();
  // With CreateNew the name is checked at commit, not at construction. The second writer is built
  // and fed a line while the first file exists, and fails only at commit() with
  // kFileAlreadyExists.
  TextFileWriter first(fresh, {}, WriteMode::CreateNew);
  first.writeLine(U"first");
  first.commit();
  // A file this writer creates gets owner read/write only.
  EXPECT_EQ(std::filesystem::status(fresh).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  TextFileWriter second(fresh, {}, WriteMode::CreateNew);
  second.writeLine(U"second");
  try {
    second.commit();
    FAIL() << "a taken name was replaced";
  } catch (const Failure& f) {
    EXPECT_EQ(f.code, kFileAlreadyExists);
  }
  // The first writer's text survives the second writer's refused commit, and no temporary file
  // remains.
  EXPECT_EQ(contentsOf(fresh), "first\r\n");
  EXPECT_EQ(filesInDir(), 1u);
}

// However the file system installs a new name (link, renameat2 without
// replace, an exclusive placeholder renamed over), a free name takes the
// text and a taken one is left as it is.
TEST_F(Files, ANewNameIsNeverTakenFromAnotherFile) {
  struct Case {
    const char* name;
    std::vector<std::pair<FileStep, int>> refused;  // install steps the file system lacks
  } cases[] = {
      {"link", {}},
      {"renameat2 without hard links", {{FileStep::Link, EPERM}}},
      {"a placeholder without either", {{FileStep::Link, ENOTSUP}, {FileStep::NoReplaceRename, EINVAL}}},
  };
  for (const Case& c : cases) {
    for (bool taken : {false, true}) {
      std::filesystem::remove(path_);
      if (taken) write("theirs\r\n");
      // Each refused step fails with the errno a file system lacking that feature gives, which
      // drives the writer to its next way of installing the name.
      for (const auto& [step, err] : c.refused) injectFileFault(step, 1, err);
      // A default FileBase describes "no file". commit(base) returns whether it installed the text
      // and, as the checks below show, updates base to describe what it wrote.
      FileBase base;  // no file when the name was chosen
      TextFileWriter file(path_, {});
      file.writeLine(U"ours");
      // When the name is taken, commit returns false instead of throwing, and the other file's
      // text stays.
      EXPECT_EQ(file.commit(base), !taken) << c.name;
      clearFileFault();
      EXPECT_EQ(contents(), taken ? "theirs\r\n" : "ours\r\n") << c.name;
      EXPECT_EQ(base.exists, !taken) << c.name;
      if (!taken) {
        // After an install, base equals a fresh currentBase() of the name, so a later commit
        // against it is accepted.
        EXPECT_EQ(base, currentBase(path_)) << c.name << ": the base follows our write";
      }
      EXPECT_EQ(filesInDir(), 1u) << c.name << (taken ? " (taken)" : "") << ": a temporary file was left";
    }
  }
}

// A commit given a base replaces only the file that base describes.
TEST_F(Files, AChangedFileIsNotReplaced) {
  struct Case {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"unchanged", [] {}},
      {"a line appended", [this] { std::ofstream(path_, std::ios::binary | std::ios::app) << "more\r\n"; }},
      {"deleted", [this] { std::filesystem::remove(path_); }},
      {"the same size and time, other bytes in place",
       [this] {
         const auto time = std::filesystem::last_write_time(path_);
         // Overwrites "cat" with "dog" in place, keeping the length at 5, and the next line
         // restores the write time. The file then matches the base on size and time, yet its
         // commit must still be refused.
         std::fstream(path_, std::ios::binary | std::ios::in | std::ios::out) << "dog";
         std::filesystem::last_write_time(path_, time);
       }},
  };
  for (const Case& c : cases) {
    write("cat\r\n");
    TextFileReader reader(path_);
    // The reader captures the base when it opens the file, and the base equals currentBase() right
    // after.
    FileBase base = reader.base();
    EXPECT_EQ(base, currentBase(path_)) << c.name;
    c.change();
    // The bytes after the change, or "" when the file was deleted, are what any refused commit
    // must leave.
    const std::string before = std::filesystem::exists(path_) ? contents() : "";
    TextFileWriter file(path_, {});
    file.writeLine(U"new");
    const bool unchanged = std::string(c.name) == "unchanged";
    // Only "unchanged" installs the new text. The deleted case also returns false, so a base that
    // described a file does not accept a missing one.
    EXPECT_EQ(file.commit(base), unchanged) << c.name;
    EXPECT_EQ(std::filesystem::exists(path_) ? contents() : "", unchanged ? "new\r\n" : before) << c.name;
  }
}

TEST_F(Files, AByteOrderMarkGoesFirst) {
  // The second field asks for a byte-order mark. It goes before the first line, and U+0142 follows
  // as its two UTF-8 bytes, then CR LF.
  TextFileWriter file(path_, {Encoding::Utf8, true, false});
  file.writeLine(U"\u0142");
  file.commit();
  EXPECT_EQ(contents(), "\xef\xbb\xbf\xc5\x82\r\n");
}

// What a write leaves is found by its name alone: the file's own name, a
// mark, six characters; anything else beside the file is not a leftover.
TEST_F(Files, LeftoversAreFoundByTheirNames) {
  // A second location passed to findLeftovers. Copies and temporary files named after it are found
  // beside path_ as well.
  const std::string place = (dir_ / "%2Fset%2Fwords.txt").string();
  struct Case {
    const char* name;
    std::string file;  // made in the directory
    bool found;
    // Most cases take these defaults: a temporary file carrying the mark "h.12.345".
    Leftover::Kind kind = Leftover::Temporary;
    std::string mark = "h.12.345";
  } cases[] = {
      {"a temporary file", ".words.txt.h.12.345.aB3xY9", true},
      {"a copy beside the file", "words.txt.old.h.12.345.aB3xY9", true, Leftover::Copy},
      {"a copy at another place", "%2Fset%2Fwords.txt.old.h.12.345.aB3xY9", true, Leftover::Copy},
      {"another file's, its mark as named", ".words.txt.x.h.12.345.aB3xY9", true, Leftover::Temporary, "x.h.12.345"},
      {"an unmarked temporary file", ".words.txt.aB3xY9", false},
      {"five characters", ".words.txt.h.12.345.aB3xY", false},
      {"not letters and digits", ".words.txt.h.12.345.aB3-Y9", false},
      {"a claim", ".words.txt.h.12.claim", false},
      {"a claim on its way", ".words.txt.h.12.claim.new", false},
      {"a kept text", "words.txt.save", false},
      {"another file's copy", "words.old.h.12.345.aB3xY9", false},
      {"a temporary file with its record", ".words.txt.h.12.345.5x00000000000000af.aB3xY9", true},
      {"a copy while it is written", ".words.txt.h.12.345.aB3xY9.old", true, Leftover::CopyTemporary},
      {"a copy at another place while it is written", ".%2Fset%2Fwords.txt.h.12.345.aB3xY9.old", true,
       Leftover::CopyTemporary},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty directory that holds only words.txt and the one named file,
    // so at most one leftover can be found.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    write("text\r\n");
    std::ofstream(dir_ / c.file) << "old\r\n";
    // Names are matched against the file's own name and against each name in the list given.
    // "words.old..." matches neither, so it is not reported.
    const std::vector<Leftover> found = findLeftovers(path_, {place});
    ASSERT_EQ(found.size(), c.found ? 1u : 0u) << c.name;
    if (!c.found) continue;
    EXPECT_EQ(found[0].kind, c.kind) << c.name;
    EXPECT_EQ(found[0].path, (dir_ / c.file).string()) << c.name;
    // The mark is the part between the file's name and the six-character tail. In
    // ".words.txt.x.h.12.345.aB3xY9" that part is "x.h.12.345".
    EXPECT_EQ(found[0].mark, c.mark) << c.name;
    // A case expects a record exactly when its name holds ".5x", as in
    // ".words.txt.h.12.345.5x00000000000000af.aB3xY9".
    EXPECT_EQ(found[0].record.has_value(), std::string(c.file).find(".5x") != std::string::npos) << c.name;
  }
  // A directory of a leftover's name is none.
  std::filesystem::remove_all(dir_);
  // A directory bearing a temporary file's name is not reported.
  std::filesystem::create_directories(dir_ / ".words.txt.h.12.345.aB3xY9");
  write("text\r\n");
  EXPECT_TRUE(findLeftovers(path_, {}).empty());
}

// A write in place that fails leaves its copy under the writer's mark, where
// the next run finds it and can put it back over the same file: its inode,
// its hard links and its mode stay.
TEST_F(Files, ACopyLeftByAWriteInPlaceIsFoundAndPutBack) {
  write("old\r\n");
  // Adding group read gives the file a distinct mode, so the copy's permissions can be seen to
  // follow it.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                          std::filesystem::perms::group_read);
  const std::string link = (dir_ / "link").string();
  // A hard link to the same inode. Only a write in place changes what both names read, and the
  // checks after the put-back rely on that.
  std::filesystem::create_hard_link(path_, link);
  // The Sync fault strikes after the new text has been written in place, so the file already holds
  // it when commit throws.
  injectFileFault(FileStep::Sync, 1, EIO);
  try {
    // Replace mode with the mark "h.12.345". The copy is named with this mark, and findLeftovers
    // reports it back as mark.
    TextFileWriter file(path_, {}, WriteMode::Replace, {"h.12.345", {}});
    file.writeLine(U"new, longer");
    file.commit();
    ADD_FAILURE() << "no failure";
  } catch (const Failure&) {
  }
  clearFileFault();
  EXPECT_EQ(contents(), "new, longer\r\n") << "what the failed write left";
  const std::vector<Leftover> found = findLeftovers(path_, {});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, Leftover::Copy);
  EXPECT_EQ(found[0].mark, "h.12.345");
  // readCopy splits the copy into whether it proved itself whole, the old text and the new text.
  const CopyText copy = readCopy(found[0].path);
  EXPECT_TRUE(copy.whole);
  EXPECT_EQ(copy.oldText, "old\r\n");
  EXPECT_EQ(copy.newText, "new, longer\r\n");
  EXPECT_EQ(std::filesystem::status(found[0].path).permissions(), std::filesystem::status(path_).permissions())
      << "whoever may read the file may read its copy";
  const auto inode = [](const std::string& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_ino;
  };
  const ino_t before = inode(path_);
  // A copy that cannot be put back stays.
  injectFileFault(FileStep::Write, 1, ENOSPC);
  // The armed Write fault makes this put-back fail, and the copy must still exist afterwards so a
  // later try can use it.
  EXPECT_THROW(putBackCopy(path_, found[0].path), Failure);
  EXPECT_TRUE(std::filesystem::exists(found[0].path));
  // No fault strikes on this second try, so the old text goes back into the same inode, as the
  // link and inode checks show.
  putBackCopy(path_, found[0].path);
  EXPECT_EQ(contents(), "old\r\n");
  EXPECT_EQ(contentsOf(link), "old\r\n");
  EXPECT_EQ(inode(path_), before);
  EXPECT_FALSE(std::filesystem::exists(found[0].path)) << "the copy goes once it is back";
  // One that does not prove itself whole (an earlier version's: the old text alone) is never put back.
  std::ofstream(dir_ / "words.txt.old.h.1.2.aaaaaa") << "older\r\n";
  // This copy holds only old text with no header, so it cannot prove itself whole and the file is
  // left as it is.
  EXPECT_THROW(putBackCopy(path_, (dir_ / "words.txt.old.h.1.2.aaaaaa").string()), Failure);
  EXPECT_EQ(contents(), "old\r\n");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "words.txt.old.h.1.2.aaaaaa"));
}

// A copy proves itself whole by the records of the texts it holds, and the
// file is judged beside it: which texts a write from the file's start, cut
// short at any byte, can leave.
TEST_F(Files, ACopyIsJudgedByWhatItProvesAndWhatTheFileHolds) {
  const std::string older = "cat\r\ndog\r\nsun\r\n", newer = "cat\r\nDOG\r\nsun\r\nrun\r\n";
  // Builds a copy: a "wordsets copy" line, then "old" and "new" records, each a decimal length,
  // 'x' and a 16-digit hex hash, then a blank line, then the body. A whole copy's body is the old
  // text followed by the new.
  const auto header = [](const std::string& o, const std::string& n, const std::string& body) {
    char line[128];
    const TextRecord a = recordOf(o), b = recordOf(n);
    std::snprintf(line, sizeof line, "wordsets copy\nold %lldx%016llx\nnew %lldx%016llx\n\n", a.length,
                  static_cast<unsigned long long>(a.hash), b.length, static_cast<unsigned long long>(b.hash));
    // line decays to a char pointer, and adding the std::string body to it yields a std::string.
    return line + body;
  };
  const std::string copyPath = (dir_ / "copy").string();
  struct CopyCase {
    const char* name;
    std::string bytes;
    bool whole;
    std::string oldText;
  } copies[] = {
      {"whole", header(older, newer, older + newer), true, older},
      {"an earlier version's: the old text alone", older, false, older},
      {"cut short in its new text", header(older, newer, older + newer.substr(0, 5)), false, older},
      {"cut short in its old text", header(older, newer, older.substr(0, 7)), false, older.substr(0, 7)},
      {"a byte changed", header(older, newer, older + "x" + newer.substr(1)), false, older},
      {"a record that is no number", "wordsets copy\nold 9xzz\nnew 1x0\n\n" + older, false,
       "wordsets copy\nold 9xzz\nnew 1x0\n\n" + older},
  };
  for (const CopyCase& c : copies) {
    std::ofstream(copyPath, std::ios::binary | std::ios::trunc) << c.bytes;
    // Without a valid header (an earlier version's copy, or an unparsable record), the whole byte
    // content is taken as oldText. A cut body gives what is there, such as the first 7 bytes of
    // older.
    const CopyText copy = readCopy(copyPath);
    EXPECT_EQ(copy.whole, c.whole) << c.name;
    EXPECT_EQ(copy.oldText, c.oldText) << c.name;
    if (!c.whole) {
      // A copy that does not prove itself is Unproved whatever the file holds.
      EXPECT_EQ(judgeCopy(copy, older), CopyVerdict::Unproved) << c.name;
    }
  }
  // older is 15 bytes and newer is 20, and they first differ at byte 6 ('d' against 'D').
  const CopyText whole{true, older, newer};
  struct FileCase {
    const char* name;
    std::optional<std::string> file;
    CopyVerdict verdict;
  } files[] = {
      {"the old text", older, CopyVerdict::Needless},
      {"the new text", newer, CopyVerdict::Needless},
      {"no file", std::nullopt, CopyVerdict::FileGone},
      {"cut short in the first byte that differs", "cat\r\nDog\r\nsun\r\n", CopyVerdict::CutShort},
      {"cut short past the old text's end", newer.substr(0, older.size() + 2), CopyVerdict::CutShort},
      {"written, not yet cut to length", newer.substr(0, older.size()), CopyVerdict::CutShort},
      {"a put-back cut short over a write cut short", older + newer.substr(older.size(), 2), CopyVerdict::CutShort},
      {"the new text's start, then other bytes", "cat\r\nDOG\r\nsux\r\n", CopyVerdict::Other},
      {"emptied", "", CopyVerdict::Other},
      {"another program's text", "owl\r\n", CopyVerdict::Other},
      {"longer than both", newer + "x", CopyVerdict::Other},
  };
  // A file equal to either text is Needless. CutShort covers what a write from the start, stopped
  // at some byte, leaves. For example, "cat\r\nDog\r\nsun\r\n" is newer's first 6 bytes followed
  // by older from byte 6, and newer's first 17 bytes run past older's end. Bytes no such write
  // gives are Other.
  for (const FileCase& c : files) EXPECT_EQ(judgeCopy(whole, c.file), c.verdict) << c.name;
  // A write of a shorter text that was not yet cut to length leaves the old text's tail.
  const CopyText shorter{true, newer, older};
  // With the old text 20 bytes and the new 15, writing all 15 new bytes over the old leaves 20
  // bytes until the file is cut to length: the new text plus the old text's last 5 bytes, so
  // CutShort. A 17-byte file lies between the two lengths, which no such write leaves, so the next
  // check gives Other.
  EXPECT_EQ(judgeCopy(shorter, older + newer.substr(older.size())), CopyVerdict::CutShort);
  // A length between the two that no write leaves: the old text cut by someone else.
  EXPECT_EQ(judgeCopy(shorter, newer.substr(0, older.size() + 2)), CopyVerdict::Other);
}

TEST_F(Files, DeleteFile) {
  write("x");
  deleteFile(path_);
  EXPECT_FALSE(std::filesystem::exists(path_));
  try {
    // Deleting a file that is already gone throws kFileNotFound instead of succeeding silently.
    deleteFile(path_);
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(f.code, kFileNotFound);
  }
}

}  // namespace
}  // namespace wordsets
