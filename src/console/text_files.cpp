/*
 * Keeps numbered file slots, each holding at most an input stream or an output file. Input is read
 * a byte at a time with one byte of look-ahead, and ends at the real end or at byte 26; lines end
 * at CR, LF or CRLF. Output goes into a buffered temporary file beside the target. Only a commit
 * on close flushes, syncs and renames it (or links it) onto the target; a discard deletes it. A
 * test fault can make the nth run of one step fail with a chosen errno.
 */
#include "console/text_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "console/failure.h"

namespace wordsets {

namespace {

struct Fault {
  FileStep step;
  int remaining;  // runs of the step left before it fails; 0 = no fault
  int err;
};
// At most one fault is armed at a time; injectFileFault replaces any earlier one.
std::optional<Fault> fault;

// Throws the injected failure when its turn has come.
void checkFault(FileStep step) {
  if (!fault || fault->step != step) return;
  // With remaining 3, the first two runs of the step pass and the third fails; the fault is reset
  // first, so it fires only once.
  if (--fault->remaining == 0) {
    int err = fault->err;
    fault.reset();
    errno = err;
    fail(errorCodeForErrno(err));
  }
}

[[noreturn]] void failErrno(int err) { fail(errorCodeForErrno(err)); }

struct InputFile {
  FILE* stream = nullptr;
  int peeked = EOF;    // one byte of look-ahead, EOF when none held
  bool ended = false;  // code 26 or the real end was reached
};

struct OutputFile {
  std::string target;
  std::string temp;
  WriteMode mode = WriteMode::Replace;
  int fd = -1;
  std::string buffer;   // written out in large pieces
  bool broken = false;  // a write failed: never commit
};

struct Slot {
  std::optional<InputFile> in;
  std::optional<OutputFile> out;
};

// Indexed directly by file number; slot 0 stays unused because slotFor rejects numbers below 1.
std::array<Slot, kMaxFileNumber + 1> slots;

Slot& slotFor(int number) {
  if (number < 1 || number > kMaxFileNumber) fail(kBadFileNameOrNumber);
  return slots[number];
}

Slot& freeSlot(int number) {
  Slot& slot = slotFor(number);
  // A number open for either input or output must be closed before it can be opened again.
  if (slot.in || slot.out) fail(kFileAlreadyOpen);
  return slot;
}

// The held look-ahead byte is returned first. Once ended, EOF comes back without reading the
// stream. Byte 26 ends input like the real end and is never returned. A read error fails with
// errno, or EIO when errno is 0.
int nextByte(InputFile& f) {
  if (f.peeked != EOF) {
    int b = f.peeked;
    f.peeked = EOF;
    return b;
  }
  if (f.ended) return EOF;
  int b = getc_unlocked(f.stream);
  if (b == EOF) {
    if (ferror(f.stream)) failErrno(errno ? errno : EIO);
    f.ended = true;
  } else if (b == 26) {
    f.ended = true;
    return EOF;
  }
  return b;
}

// Fills the look-ahead only when it is empty. Because EOF also means none held, a peek at the end
// calls nextByte again, which answers EOF from ended.
int peekByte(InputFile& f) {
  if (f.peeked == EOF) f.peeked = nextByte(f);
  return f.peeked;
}

// Loops because write may take fewer bytes than given; EINTR retries, any other error fails. Each
// pass runs the Write fault check.
void writeAll(OutputFile& f, std::string_view data) {
  while (!data.empty()) {
    checkFault(FileStep::Write);
    ssize_t n = ::write(f.fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      failErrno(errno);
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
}

// "a/b" gives "a", "/x" gives "/", and "x" gives ".".
std::string directoryOf(const std::string& name) {
  auto slash = name.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
}

void syncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the rename happened; a directory we cannot open cannot be synced
  ::fsync(fd);
  ::close(fd);
}

// An emptied temp name marks a file already moved onto its target, so the target is never unlinked
// here.
void dropOutput(OutputFile& f) {
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
  if (!f.temp.empty()) ::unlink(f.temp.c_str());
}

// Flush, sync, give the new file the old one's permissions and rename it over.
// On any failure the temporary file goes and the target stays as it was.
void commitOutput(OutputFile& f) {
  try {
    // After a failed buffered write the temporary file may lack lines, so it is never moved onto
    // the target.
    if (f.broken) fail(kDeviceIoError);
    checkFault(FileStep::Flush);
    writeAll(f, f.buffer);
    f.buffer.clear();
    checkFault(FileStep::Sync);
    if (::fsync(f.fd) != 0) failErrno(errno);
    // Replace keeps an existing target's permission bits. A new file gets 0666 less the umask,
    // which can only be read by setting it, so the second call puts it back. Example: umask 022
    // gives 0644.
    if (f.mode == WriteMode::Replace) {
      struct stat old {};
      mode_t mode = 0666;
      if (::stat(f.target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
      } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
      }
      ::fchmod(f.fd, mode);
    }
    if (::close(f.fd) != 0) {
      // Cleared before failing so that dropOutput does not close the descriptor again.
      f.fd = -1;
      failErrno(errno);
    }
    f.fd = -1;
    checkFault(FileStep::Rename);
    if (f.mode == WriteMode::Replace) {
      if (::rename(f.temp.c_str(), f.target.c_str()) != 0) failErrno(errno);
    } else {
      // link() never replaces: a name that was taken fails with EEXIST.
      if (::link(f.temp.c_str(), f.target.c_str()) != 0) failErrno(errno);
      ::unlink(f.temp.c_str());
    }
    // The temporary name no longer exists, so a later dropOutput must not unlink it.
    f.temp.clear();
    syncDirectory(directoryOf(f.target));
  } catch (const Failure&) {
    dropOutput(f);
    throw;
  }
}

void closeSlot(Slot& slot, bool commit) {
  if (slot.in) {
    std::fclose(slot.in->stream);
    slot.in.reset();
  }
  if (slot.out) {
    // The slot is emptied before committing, so it is free again even when commitOutput throws.
    OutputFile f = std::move(*slot.out);
    slot.out.reset();
    if (commit)
      commitOutput(f);
    else
      dropOutput(f);
  }
}

}  // namespace

void openForInput(int number, const std::string& name) {
  Slot& slot = freeSlot(number);
  if (name.empty()) fail(kBadFileName);
  FILE* stream = std::fopen(name.c_str(), "rb");
  if (!stream) failErrno(errno);
  struct stat st {};
  // A directory that fopen opened is closed and refused with the path error.
  if (::fstat(fileno(stream), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(stream);
    fail(kPathFileAccessError);
  }
  slot.in = InputFile{stream};
}

void openForOutput(int number, const std::string& name, WriteMode mode) {
  Slot& slot = freeSlot(number);
  checkFault(FileStep::Open);
  if (name.empty()) fail(kBadFileName);
  struct stat st {};
  // Only an existing directory is refused; a missing target is created by the commit.
  if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) fail(kPathFileAccessError);
  std::string dir = directoryOf(name);
  std::string base = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
  // "dir/name" gives "dir/.name.XXXXXX" and "name" gives ".name.XXXXXX". mkostemp replaces the
  // X's, and the rename stays within one directory.
  std::string temp = (dir == "." ? "" : dir + "/") + "." + base + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) failErrno(errno);
  slot.out = OutputFile{name, temp, mode, fd, {}, false};
}

void closeFile(int number) { closeSlot(slotFor(number), true); }

void closeAllFiles() {
  std::optional<Failure> first;
  // Every slot is closed even after a failure; only the first failure is rethrown.
  for (int n = 1; n <= kMaxFileNumber; ++n) {
    try {
      closeSlot(slots[n], true);
    } catch (const Failure& f) {
      if (!first) first = f;
    }
  }
  if (first) throw *first;
}

void discardAllFiles() {
  // Deletes every temporary output and leaves each target untouched.
  for (int n = 1; n <= kMaxFileNumber; ++n) closeSlot(slots[n], false);
}

bool atEndOfFile(int number) {
  Slot& slot = slotFor(number);
  if (!slot.in) fail(kBadFileMode);
  // Peeks without consuming, so the next readLine still sees the byte.
  return peekByte(*slot.in) == EOF;
}

std::string readLine(int number) {
  Slot& slot = slotFor(number);
  if (!slot.in) fail(kBadFileMode);
  InputFile& f = *slot.in;
  // Reading at the end fails. An empty line before the end still reads as "".
  if (peekByte(f) == EOF) fail(kInputPastEnd);
  std::string line;
  for (int b = nextByte(f); b != EOF; b = nextByte(f)) {
    // "a\r\nb" reads "a" and then "b". A lone CR leaves the byte after it for the next line. NUL
    // bytes are dropped from the text.
    if (b == '\r') {
      if (peekByte(f) == '\n') nextByte(f);
      break;
    }
    if (b == '\n') break;
    if (b != 0) line.push_back(static_cast<char>(b));
  }
  return line;
}

void writeLine(int number, std::string_view text) {
  Slot& slot = slotFor(number);
  if (!slot.out) fail(kBadFileMode);
  OutputFile& f = *slot.out;
  f.buffer.append(text);
  f.buffer.append("\r\n");
  // Lines go out once 64 KiB have gathered, and the rest waits for the commit. A failed write
  // marks the file broken, so closing it deletes it instead.
  if (f.buffer.size() >= 64 * 1024) {
    try {
      writeAll(f, f.buffer);
    } catch (const Failure&) {
      f.broken = true;
      throw;
    }
    f.buffer.clear();
  }
}

void deleteFile(const std::string& name) {
  checkFault(FileStep::Delete);
  if (name.empty()) fail(kBadFileName);
  if (::unlink(name.c_str()) != 0) failErrno(errno);
}

// nth counts runs of the step from now: 1 fails the very next one.
void injectFileFault(FileStep step, int nth, int errnoValue) { fault = Fault{step, nth, errnoValue}; }
void clearFileFault() { fault.reset(); }

}  // namespace wordsets
