// A whole-file lock that several copies of the program take before they read
// or change a shared file (the catalog).
//
// It is an flock(2) lock on an open file description: unlike a POSIX record
// lock, which the process loses when it closes any descriptor of the file,
// it lasts until its own descriptor is closed. It holds between processes on
// one host, and over NFS and SMB where the server's locks work (Linux maps
// flock to whole-file byte-range locks there). It is taken on a permanent
// lock file opened for reading and writing: over NFS an exclusive lock needs
// a descriptor open for writing. A folder that offers no lock gives none,
// and says why (refusal): the caller then checks its change instead
// (shared_file.h).
#pragma once

#include <functional>
#include <string>

namespace wordsets {

enum class LockMode { Shared, Exclusive };

class FileLock {
 public:
  // Locks the permanent lock file `lockName`: created when missing, with
  // mode 0666 whatever the umask (it holds no data, and every colleague in
  // a group folder must be able to open it for writing), never removed.
  // Where it may only be opened for reading, the lock is tried all the same
  // (local file systems grant it). The file it guards, `guarded`, is never
  // locked itself: on SMB a lock is mandatory and would refuse every other
  // reader. No lock, and no refusal, while `guarded` is missing (there is
  // nothing to guard, and no lock file is made). When another copy holds the
  // lock for more than a moment, `waiting` is called before the wait goes on,
  // and again after each signal that interrupts it (it may throw to give up).
  FileLock(const std::string& lockName, const std::string& guarded, LockMode mode,
           const std::function<void()>& waiting);
  ~FileLock();  // releases the lock
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // Why no lock could be had, in a few plain words for the user ("locking
  // fails: No locks available"); empty when it is held or nothing needed it.
  const std::string& refusal() const { return refusal_; }

 private:
  int fd_ = -1;          // the lock file's descriptor; -1 when no lock could be had
  std::string refusal_;  // see refusal()
};

}  // namespace wordsets
