// What NFS and SMB shares answer, injected at each step of files/: locks
// that fail, replies lost and sent again, renames refused over a file held
// open, handles gone stale, owners that cannot be given; and a change of a
// shared file without a lock, with another copy's change landing at each
// moment of it.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/file_lock.h"
#include "files/shared_file.h"
#include "files/text_files.h"
#include "text/failure.h"

namespace wordsets {
namespace {

class NetworkFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("wordsets-network-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    put("SET.idx", "A, a\r\n");
  }
  void TearDown() override {
    clearFileFault();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  static void put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::vector<std::string> names() {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(".")) found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }
  static ino_t inodeOf(const std::string& name) {
    struct stat st {};
    ::stat(name.c_str(), &st);
    return st.st_ino;
  }
  // Replaces the file with `bytes`, as a write of another copy does.
  static bool replace(const std::string& name, const std::string& bytes) {
    TextFileWriter writer(name, FileEncoding{}, WriteMode::Replace);
    writer.writeBytes(bytes);
    FileBase base = currentBase(name);
    return writer.commit(base);
  }
  // Adds a line as every copy does (shared_file.h): the change, and whether it stands.
  static SharedChange addLine(const std::string& line) {
    const SharedFile file{"SET.idx", "SET.idx.lock", "SET.idx", {}};
    return changeSharedFile(
        file,
        [&line](bool) -> Change {
          const TextFileReader reader("SET.idx");
          if (reader.bytes().find(line) != std::string::npos) return {reader.base(), std::nullopt};
          return {reader.base(), reader.bytes() + line};
        },
        [&line] { return contents("SET.idx").find(line) != std::string::npos; }, [] {});
  }
  std::filesystem::path dir_, old_;
};

TEST_F(NetworkFiles, ALockThatFailsIsNoLockAndSaysWhy) {
  struct Case {
    int err;
    bool held;
    std::string refusal;
  } cases[] = {
      {EBADF, false, "locking fails: Bad file descriptor"},
      {ENOLCK, false, "locking fails: No locks available"},
      {EOPNOTSUPP, false, "locking fails: Operation not supported"},
      {EACCES, false, "locking fails: Permission denied"},
      {ESTALE, true, ""},  // a lock file replaced on the server: opened again
  };
  for (const Case& c : cases) {
    injectFileFault(FileStep::Lock, 1, c.err);
    const FileLock lock("SET.idx.lock", "SET.idx", LockMode::Exclusive, [] {});
    EXPECT_EQ(lock.held(), c.held) << std::strerror(c.err);
    EXPECT_EQ(lock.refusal(), c.refusal) << std::strerror(c.err);
    clearFileFault();
  }
}

TEST_F(NetworkFiles, TheLockFileIsOpenForWritingByEveryoneAndTheGuardedFileIsNeverLocked) {
  const mode_t mask = ::umask(077);
  {
    const FileLock lock("SET.idx.lock", "SET.idx", LockMode::Exclusive, [] {});
    EXPECT_TRUE(lock.held());
  }
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat("SET.idx.lock", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u);
  // One an earlier version made 0644 is widened by its owner.
  ::chmod("SET.idx.lock", 0644);
  { const FileLock lock("SET.idx.lock", "SET.idx", LockMode::Shared, [] {}); }
  ASSERT_EQ(::stat("SET.idx.lock", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u);

  // Where the lock file cannot be had, there is no lock: the catalog itself
  // stays free for every reader (flock conflicts between two descriptions
  // even in one process).
  std::filesystem::remove("SET.idx.lock");
  std::filesystem::create_directory("SET.idx.lock");
  const FileLock lock("SET.idx.lock", "SET.idx", LockMode::Exclusive, [] {});
  EXPECT_FALSE(lock.held());
  EXPECT_EQ(lock.refusal(), "SET.idx.lock: Is a directory");
  const int fd = ::open("SET.idx", O_RDONLY);
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ::close(fd);
}

TEST_F(NetworkFiles, ALockFileReadOnlyForUsIsLockedAllTheSameWhereTheFolderAllows) {
  {
    injectFileFault(FileStep::LockOpen, 1, EACCES);  // opened for reading only
    const FileLock lock("SET.idx.lock", "SET.idx", LockMode::Exclusive, [] {});
    EXPECT_TRUE(lock.held()) << "a local file system grants it";
  }
  injectFileFault(FileStep::LockOpen, 1, EACCES);
  injectFileFault(FileStep::Lock, 1, EBADF);  // as NFS answers an exclusive lock then
  const FileLock lock("SET.idx.lock", "SET.idx", LockMode::Exclusive, [] {});
  EXPECT_FALSE(lock.held());
  EXPECT_EQ(lock.refusal(), "SET.idx.lock is read-only for you");
}

TEST_F(NetworkFiles, AChangeWithoutALockKeepsAnotherCopysChangeWhereverItLands) {
  struct Case {
    const char* when;
    FileStep step;
    int nth;
  } cases[] = {
      {"between our read and our check", FileStep::Flush, 1},
      {"just after our replace, from the text before it", FileStep::Recheck, 1},
      {"a moment after our replace, from the text before it", FileStep::Recheck, 2},
  };
  for (const Case& c : cases) {
    put("SET.idx", "A, a\r\n");
    injectFileFaultFrom(FileStep::Lock, 1, ENOLCK);
    injectFileAction(c.step, c.nth, [] { ASSERT_TRUE(replace("SET.idx", "A, a\r\nTHEIRS, t\r\n")); });
    const SharedChange change = addLine("OURS, o\r\n");
    EXPECT_EQ(change.refusal, "locking fails: No locks available") << c.when;
    EXPECT_TRUE(change.written) << c.when;
    EXPECT_EQ(contents("SET.idx"), "A, a\r\nTHEIRS, t\r\nOURS, o\r\n") << c.when;
    clearFileFault();
  }
  // With a lock: no check, no wait.
  const SharedChange locked = addLine("MORE, m\r\n");
  EXPECT_EQ(locked.refusal, "");
  EXPECT_EQ(contents("SET.idx"), "A, a\r\nTHEIRS, t\r\nOURS, o\r\nMORE, m\r\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"SET.idx", "SET.idx.lock"}));
}

TEST_F(NetworkFiles, ALostReplyIsCheckedNotBelieved) {
  // A link made whose reply was lost answers EEXIST when sent again: the
  // unique name's second link tells it was ours.
  {
    injectLostReply(FileStep::Link, 1, EEXIST);
    TextFileWriter writer("NEW", FileEncoding{}, WriteMode::CreateNew);
    writer.writeLine(fromUtf8("new"));
    FileBase none;
    EXPECT_TRUE(writer.commit(none));
    EXPECT_EQ(contents("NEW"), "new\r\n");
  }
  // A name truly taken stays taken.
  {
    TextFileWriter writer("NEW", FileEncoding{}, WriteMode::CreateNew);
    writer.writeLine(fromUtf8("other"));
    FileBase none;
    EXPECT_FALSE(writer.commit(none));
    EXPECT_EQ(contents("NEW"), "new\r\n");
  }
  // A rename made whose reply was lost answers ENOENT: the name holds ours.
  {
    injectLostReply(FileStep::Rename, 1, ENOENT);
    TextFileWriter writer("NEW", FileEncoding{}, WriteMode::Replace);
    writer.writeLine(fromUtf8("newer"));
    FileBase base = currentBase("NEW");
    EXPECT_TRUE(writer.commit(base));
    EXPECT_EQ(base, currentBase("NEW"));
    EXPECT_EQ(contents("NEW"), "newer\r\n");
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"NEW", "SET.idx"}));
}

TEST_F(NetworkFiles, ARenameRefusedOverAFileHeldOpenWritesInPlace) {
  for (const int err : {EACCES, ETXTBSY, EBUSY, EPERM}) {
    put("W", "old\r\n");
    const ino_t inode = inodeOf("W");
    injectFileFault(FileStep::Rename, 1, err);
    TextFileWriter writer("W", FileEncoding{}, WriteMode::Replace);
    writer.writeLine(fromUtf8("new"));
    FileBase base = currentBase("W");
    EXPECT_TRUE(writer.commit(base)) << std::strerror(err);
    EXPECT_EQ(contents("W"), "new\r\n") << std::strerror(err);
    EXPECT_EQ(inodeOf("W"), inode) << std::strerror(err);
    EXPECT_EQ(base, currentBase("W")) << std::strerror(err);
    EXPECT_EQ(names(), (std::vector<std::string>{"SET.idx", "W"})) << "no copy or temporary file left";
  }
  // Neither a rename nor a copy to write in place: the file stays, and the
  // failure says why.
  injectFileFault(FileStep::Rename, 1, ETXTBSY);
  injectFileFault(FileStep::Copy, 1, ENOSPC);
  TextFileWriter writer("W", FileEncoding{}, WriteMode::Replace);
  writer.writeLine(fromUtf8("newest"));
  try {
    writer.commit();
    ADD_FAILURE() << "a commit that could not write said it did";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.reason, "it cannot be replaced, nor copied to be written in place");
  }
  EXPECT_EQ(contents("W"), "new\r\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"SET.idx", "W"}));
}

TEST_F(NetworkFiles, AnOwnerTheServerWillNotGiveIsKeptByWritingInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file another owner";
  put("W", "old\r\n");
  ASSERT_EQ(::chown("W", 1234, 1234), 0);
  const ino_t inode = inodeOf("W");
  injectFileFault(FileStep::Chown, 1, EPERM);
  TextFileWriter writer("W", FileEncoding{}, WriteMode::Replace);
  writer.writeLine(fromUtf8("new"));
  writer.commit();
  struct stat st {};
  ASSERT_EQ(::stat("W", &st), 0);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_ino, inode);
  EXPECT_EQ(contents("W"), "new\r\n");
}

TEST_F(NetworkFiles, AStaleHandleIsOpenedAgain) {
  injectFileFault(FileStep::Read, 1, ESTALE);
  const TextFileReader reader("SET.idx");
  EXPECT_EQ(reader.bytes(), "A, a\r\n");
  injectFileFault(FileStep::Read, 1, ESTALE);
  EXPECT_EQ(currentBase("SET.idx"), reader.base());
  // Stale on every try: a failure, never a file taken for empty.
  injectFileFaultFrom(FileStep::Read, 1, ESTALE);
  EXPECT_THROW(TextFileReader("SET.idx"), Failure);
}

}  // namespace
}  // namespace wordsets
