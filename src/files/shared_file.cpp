#include "files/shared_file.h"

#include <chrono>
#include <thread>

#include "text/failure.h"

namespace wordsets {

namespace {

// A file that changes under every one of these tries is not being shared
// but rewritten without end: the change fails rather than spin.
constexpr int kTries = 20;

// How long after the replace the file is read back a second time: far
// longer than the few requests between another copy's last look and its
// replace, even on a slow share.
constexpr auto kSecondLook = std::chrono::milliseconds(300);

// The change's bytes installed while the file is still what it was read
// from; false, with nothing written, when it is not.
bool install(const SharedFile& file, Change& change) {
  TextFileWriter writer(file.name, FileEncoding{}, WriteMode::Replace, file.trail);
  writer.writeBytes(*change.bytes);
  return writer.commit(change.base);
}

// Whether the change is in the file as read back now.
bool readBack(const std::function<bool()>& stands) {
  injectedFileFault(FileStep::Recheck);  // a test's other copy may act here
  return stands();
}

}  // namespace

SharedChange changeSharedFile(const SharedFile& file, const std::function<Change(bool again)>& make,
                              const std::function<bool()>& stands, const std::function<void()>& waiting) {
  const FileLock lock(file.lockName, file.guarded, LockMode::Exclusive, waiting);
  SharedChange result{lock.refusal(), false};
  for (int tries = 0; tries < kTries; ++tries) {
    Change change = make(result.written);
    if (!change.bytes) return result;
    if (!install(file, change)) continue;  // changed since it was read: read it again
    result.written = true;
    if (lock.held()) return result;
    if (!readBack(stands)) continue;
    std::this_thread::sleep_for(kSecondLook);
    if (readBack(stands)) return result;
  }
  fail(kPathFileAccessError, file.name + " kept changing while it was written");
}

}  // namespace wordsets
