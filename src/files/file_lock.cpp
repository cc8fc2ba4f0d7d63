#include "files/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "files/text_files.h"

namespace wordsets {

namespace {

// Opening never follows a symbolic link (a link planted under the lock's name
// would make us create a file elsewhere) nor waits (a FIFO under that name).
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
constexpr mode_t kLockFileMode = 0666;

std::string baseName(const std::string& name) { return name.substr(name.rfind('/') + 1); }

struct Opened {
  int fd = -1;
  bool writable = false;
  std::string refusal;  // why there is none
};

// The lock file open for reading and writing where we may, else for
// reading. Made when missing; one we own whose mode is narrower than
// kLockFileMode (an earlier version made it 0644) is widened, so that the
// colleagues who share the folder can take an exclusive lock over NFS.
Opened openLockFile(const std::string& name) {
  for (int round = 0; round < 3; ++round) {
    int fd = ::open(name.c_str(), O_RDWR | kOpenFlags | O_CREAT | O_EXCL, kLockFileMode);
    if (fd >= 0) {
      ::fchmod(fd, kLockFileMode);  // the umask narrowed it
      return {fd, true, {}};
    }
    if (errno != EEXIST) return {-1, false, baseName(name) + ": " + std::strerror(errno)};
    int err = injectedFileFault(FileStep::LockOpen);
    fd = err ? -1 : ::open(name.c_str(), O_RDWR | kOpenFlags);
    if (fd < 0 && !err) err = errno;
    const bool writable = fd >= 0;
    if (!writable && (err == EACCES || err == EPERM || err == EROFS)) fd = ::open(name.c_str(), O_RDONLY | kOpenFlags);
    if (fd < 0 && errno == ENOENT) continue;  // removed between the two opens
    if (fd < 0) return {-1, false, baseName(name) + ": " + std::strerror(errno)};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return {-1, false, baseName(name) + " is not a plain file"};
    }
    if (st.st_uid == ::geteuid() && (st.st_mode & 07777) != kLockFileMode) ::fchmod(fd, kLockFileMode);
    return {fd, writable, {}};
  }
  return {-1, false, baseName(name) + " keeps vanishing"};
}

// Whether `name` still names the file open as `fd` (another program may
// have removed the lock file and made a new one, which a later copy would
// lock instead).
bool sameFile(int fd, const std::string& name) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::stat(name.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

enum class Attempt { Locked, Busy, Stale, NoLocks };

struct Outcome {
  Attempt attempt;
  int err = 0;  // NoLocks: the system's answer
};

int flockOnce(int fd, int op) {
  if (const int err = injectedFileFault(FileStep::Lock)) {
    errno = err;
    return -1;
  }
  return ::flock(fd, op);
}

Outcome tryLock(int fd, int op) {
  while (flockOnce(fd, op | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return {Attempt::Busy};
    if (errno == ESTALE) return {Attempt::Stale};
    return {Attempt::NoLocks, errno};
  }
  return {Attempt::Locked};
}

// Takes the lock, waiting as long as another copy holds it. A change of the
// catalog takes milliseconds, so a lock still busy after a moment is worth
// saying so. Any answer but "busy" (EBADF, ENOLCK, EOPNOTSUPP, EACCES, EIO)
// is a folder without locks; ESTALE, a lock file replaced on the server,
// asks for it to be opened again.
Outcome lock(int fd, int op, const std::function<void()>& waiting) {
  Outcome outcome = tryLock(fd, op);
  for (int tries = 0; outcome.attempt == Attempt::Busy && tries < 10; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    outcome = tryLock(fd, op);
  }
  if (outcome.attempt != Attempt::Busy) return outcome;
  waiting();
  while (flockOnce(fd, op) != 0) {
    if (errno == ESTALE) return {Attempt::Stale};
    if (errno != EINTR) return {Attempt::NoLocks, errno};
    waiting();
  }
  return {Attempt::Locked};
}

}  // namespace

FileLock::FileLock(const std::string& lockName, const std::string& guarded, LockMode mode,
                   const std::function<void()>& waiting) {
  const int op = mode == LockMode::Shared ? LOCK_SH : LOCK_EX;
  // Nothing to guard where the file is missing (reading it fails on its
  // own); no lock file is left in a directory that holds no such file.
  if (struct stat st{}; ::stat(guarded.c_str(), &st) != 0 && errno == ENOENT) return;
  for (int round = 0; round < 5; ++round) {
    Opened opened = openLockFile(lockName);
    if (opened.fd < 0) {
      refusal_ = opened.refusal;
      return;
    }
    Outcome outcome{};
    try {
      outcome = lock(opened.fd, op, waiting);
    } catch (...) {
      ::close(opened.fd);
      throw;
    }
    if (outcome.attempt == Attempt::Locked && sameFile(opened.fd, lockName)) {
      fd_ = opened.fd;
      return;
    }
    ::close(opened.fd);
    if (outcome.attempt == Attempt::NoLocks) {
      // A lock refused on a descriptor open only for reading is what NFS
      // answers (EBADF): the lock file's mode is the cause, not the folder.
      refusal_ = opened.writable || mode == LockMode::Shared ? std::string("locking fails: ") + std::strerror(outcome.err)
                                                             : baseName(lockName) + " is read-only for you";
      return;
    }
  }
  refusal_ = baseName(lockName) + " keeps being replaced";
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor releases the lock
}

}  // namespace wordsets
