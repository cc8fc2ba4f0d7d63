// A whole-file lock that several copies of the program take before they read
// or change a shared file (the catalog).
//
// It is an flock(2) lock on an open file description: unlike a POSIX record
// lock, which the process loses when it closes any descriptor of the file,
// it lasts until its own descriptor is closed. It holds between processes on
// one host, and over NFS where the server's locks work (Linux maps flock to
// NFS locks); a file system without locks gives no lock, and the work goes
// on unlocked as it always did.
#pragma once

#include <functional>
#include <string>

namespace wordsets {

enum class LockMode { Shared, Exclusive };

class FileLock {
 public:
  // Locks the permanent lock file `lockName` (created when missing, never
  // removed), or, where it cannot be created (a directory we may not write),
  // the file `fallback` itself; no lock while `fallback` is missing (there
  // is nothing to guard, and no lock file is made). When another copy holds the lock for more
  // than a moment, `waiting` is called before the wait goes on, and again
  // after each signal that interrupts it (it may throw to give up).
  FileLock(const std::string& lockName, const std::string& fallback, LockMode mode,
           const std::function<void()>& waiting);
  ~FileLock();  // releases the lock
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;  // the locked file's descriptor; -1 when no lock could be had
};

}  // namespace wordsets
