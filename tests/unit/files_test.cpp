// Numbered text files: the reading rules and atomic rewrites.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "text/failure.h"
#include "files/text_files.h"

namespace wordsets {
namespace {

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("wordsets-files-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "words.txt").string();
  }
  void TearDown() override {
    discardAllFiles();
    clearFileFault();
    std::filesystem::remove_all(dir_);
  }
  void write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> readAll() {
    std::vector<std::string> lines;
    openForInput(1, path_);
    while (!atEndOfFile(1)) lines.push_back(toUtf8(readLine(1)));
    closeFile(1);
    return lines;
  }
  size_t filesInDir() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
  }
  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(Files, ReadingRules) {
  using Lines = std::vector<std::string>;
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
      {"empty file", "", {}},
      {"not UTF-8: code page 437", "\x82\xff\r\n", {"\u00e9\u00a0"}},
      {"UTF-8", "caf\xc3\xa9\r\n", {"caf\u00e9"}},
      {"UTF-8 with a byte-order mark, never read", "\xef\xbb\xbf\xc5\x82\r\n", {"\u0142"}},
  };
  for (const Case& c : cases) {
    write(c.bytes);
    EXPECT_EQ(readAll(), c.lines) << c.name;
  }
}

TEST_F(Files, ReadingFailures) {
  EXPECT_THROW(openForInput(1, (dir_ / "missing").string()), Failure);
  try {
    openForInput(1, dir_.string());
    FAIL() << "a directory opened as a file";
  } catch (const Failure& f) {
    EXPECT_EQ(f.code, kPathFileAccessError);
  }
  write("x");
  openForInput(1, path_);
  EXPECT_EQ(toUtf8(readLine(1)), "x");
  try {
    readLine(1);
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(f.code, kInputPastEnd);
  }
  try {
    openForInput(1, path_);
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(f.code, kFileAlreadyOpen);
  }
}

TEST_F(Files, WritingUsesCrLfAndKeepsPermissions) {
  write("old\r\n");
  std::filesystem::permissions(path_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  openForOutput(1, path_);
  writeLine(1, U"one");
  writeLine(1, U"two");
  EXPECT_EQ(contents(), "old\r\n") << "the old file stays until the rewrite is complete";
  closeFile(1);
  EXPECT_EQ(contents(), "one\r\ntwo\r\n");
  EXPECT_EQ(std::filesystem::status(path_).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(filesInDir(), 1u);
}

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
    injectFileFault(c.step, 1, c.err);
    try {
      openForOutput(1, path_);
      for (int i = 0; i < 5000; ++i) writeLine(1, Text(40, U'w'));  // more than one buffer
      closeFile(1);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, c.code) << c.name;
    }
    discardAllFiles();
    clearFileFault();
    EXPECT_EQ(contents(), "old\r\n") << c.name;
    EXPECT_EQ(filesInDir(), 1u) << c.name << ": a temporary file was left behind";
  }
}

TEST_F(Files, ClosingAllFilesNeverCommitsABrokenOutput) {
  write("old\r\n");
  openForOutput(1, path_);
  injectFileFault(FileStep::Write, 1, ENOSPC);
  EXPECT_THROW(
      {
        for (int i = 0; i < 5000; ++i) writeLine(1, Text(40, U'w'));
      },
      Failure);
  EXPECT_THROW(closeAllFiles(), Failure);
  EXPECT_EQ(contents(), "old\r\n");
  EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(Files, DeleteFile) {
  write("x");
  deleteFile(path_);
  EXPECT_FALSE(std::filesystem::exists(path_));
  try {
    deleteFile(path_);
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(f.code, kFileNotFound);
  }
}

}  // namespace
}  // namespace wordsets
