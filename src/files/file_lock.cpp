#include "files/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace wordsets {

namespace {

// Opening never follows a symbolic link (a link planted under the lock's name
// would make us create a file elsewhere) nor waits (a FIFO under that name).
constexpr int kOpenFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// The lock file, created readable by every copy whatever the umask (it holds
// no data, and a copy that cannot open it would lock something else); -1
// when it neither exists nor can be made.
int openLockFile(const std::string& name) {
  int fd = ::open(name.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0644);
  if (fd >= 0) {
    ::fchmod(fd, 0644);
    return fd;
  }
  return errno == EEXIST ? ::open(name.c_str(), kOpenFlags) : -1;
}

bool sameFile(int fd, const std::string& name) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::stat(name.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

enum class Attempt { Locked, Busy, NoLocks };

Attempt tryLock(int fd, int op) {
  while (::flock(fd, op | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? Attempt::Busy : Attempt::NoLocks;
  }
  return Attempt::Locked;
}

// Takes the lock, waiting as long as another copy holds it; false on a file
// system without locks. A change of the catalog takes milliseconds, so a
// lock still busy after a moment is worth saying so.
bool lock(int fd, int op, const std::function<void()>& waiting) {
  Attempt attempt = tryLock(fd, op);
  for (int tries = 0; attempt == Attempt::Busy && tries < 10; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    attempt = tryLock(fd, op);
  }
  if (attempt != Attempt::Busy) return attempt == Attempt::Locked;
  waiting();
  while (::flock(fd, op) != 0) {
    if (errno != EINTR) return false;
    waiting();
  }
  return true;
}

}  // namespace

FileLock::FileLock(const std::string& lockName, const std::string& fallback, LockMode mode,
                   const std::function<void()>& waiting) {
  const int op = mode == LockMode::Shared ? LOCK_SH : LOCK_EX;
  // Nothing to guard where the file is missing (reading it fails on its
  // own); no lock file is left in a directory that holds no such file.
  if (struct stat st{}; ::stat(fallback.c_str(), &st) != 0 && errno == ENOENT) return;
  fd_ = openLockFile(lockName);
  const bool onFallback = fd_ < 0;
  // The file itself is locked only where no copy can make the lock file: a
  // directory none of them may write, where the file is written in place and
  // keeps its identity. Should it be replaced all the same, the lock is taken
  // again on the new file.
  for (int round = 0; round < 5; ++round) {
    if (onFallback) fd_ = ::open(fallback.c_str(), kOpenFlags);
    if (fd_ < 0) return;
    bool locked = false;
    try {
      locked = lock(fd_, op, waiting);
    } catch (...) {
      ::close(fd_);
      fd_ = -1;
      throw;
    }
    if (locked && (!onFallback || sameFile(fd_, fallback))) return;
    ::close(fd_);
    fd_ = -1;
    if (!locked) return;
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor releases the lock
}

}  // namespace wordsets
