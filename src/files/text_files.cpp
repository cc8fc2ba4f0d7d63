#include "files/text_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "text/failure.h"
#include "text/hash.h"

namespace wordsets {

struct OutputFile {
  std::string name{};    // the file as the caller named it
  std::string target{};  // the file written: a symbolic link's final target
  std::string temp{};    // the new text beside it; empty when written in place
  WriteMode mode = WriteMode::Replace;
  WriteTrail trail{};    // how what an interrupted write leaves is named
  int fd = -1;
  std::string buffer{};  // the whole text, written out at the commit
  bool broken = false;   // a write failed: never commit
  bool inPlace = false;  // the old file is overwritten behind a copy
  Encoding encoding = Encoding::Utf8;
  std::uint64_t hash = kFnvStart;  // of the bytes written so far
  FileBase written{};    // the temporary file, synced, before its rename
};

namespace {

struct Fault {
  FileStep step;
  int remaining;  // runs of the step left before it fails; 0 = no fault
  int err;        // kKillHere: the process is killed instead
  enum Kind { Once, FromThen, LostReply, Action } kind = Once;
  std::function<void()> action{};  // Action: what runs at that turn
};
constexpr int kKillHere = -1;
std::vector<Fault> faults;  // at most one a step

// The fault of the step whose turn has come, taken off the list unless it
// lasts; nothing when none has.
std::optional<Fault> dueFault(FileStep step) {
  const auto f = std::find_if(faults.begin(), faults.end(), [step](const Fault& x) { return x.step == step; });
  if (f == faults.end()) return std::nullopt;
  if (f->remaining > 1) {
    --f->remaining;
    return std::nullopt;
  }
  Fault due = *f;
  if (f->kind != Fault::FromThen) faults.erase(f);
  return due;
}

// The injected errno when its turn has come, else 0 (an action runs then).
int injectedErrno(FileStep step) {
  const std::optional<Fault> due = dueFault(step);
  if (!due) return 0;
  if (due->kind == Fault::Action) {
    due->action();
    return 0;
  }
  if (due->kind == Fault::LostReply) {  // not this one's: the step's own code asks lostReply
    faults.push_back(*due);
    return 0;
  }
  return due->err;
}

// The errno a step that was done answers all the same when its reply is to
// be lost now, else 0 (lost replies are counted by the runs of the step).
int lostReply(FileStep step) {
  const auto f = std::find_if(faults.begin(), faults.end(),
                              [step](const Fault& x) { return x.step == step && x.kind == Fault::LostReply; });
  if (f == faults.end() || f->remaining > 1) return 0;
  const int err = f->err;
  faults.erase(f);
  return err;
}

void killHere() {
  ::raise(SIGKILL);
  ::_exit(137);  // not reached
}

// Throws the injected failure when its turn has come (or is killed there).
void checkFault(FileStep step) {
  const int err = injectedErrno(step);
  if (err == kKillHere) killHere();
  if (err) failErrno(err);
}

std::uint64_t hashBytes(std::uint64_t hash, std::string_view bytes) {
  for (char b : bytes) hash = fnvStep(hash, static_cast<unsigned char>(b));
  return hash;
}

FileBase baseFrom(const struct stat& st, std::uint64_t hash) {
  return {true, st.st_dev, st.st_ino, static_cast<long long>(st.st_size),
          static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec, hash};
}

const char* const kNotRegular = "not a plain file (a device, FIFO or socket)";
const char* const kIsDirectory = "it is a directory";
const char* const kTooLarge = "larger than 16 MiB: not a word list";

// The line of the file that the byte at `offset` stands in, counted as
// readLine counts them (CR, CR LF or a lone LF ends a line).
int lineOfOffset(std::string_view bytes, size_t offset) {
  int line = 1;
  for (size_t i = 0; i < offset; ++i)
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++line;
  return line;
}

// Where the first byte that is no part of a valid UTF-8 sequence stands, and
// whether any valid sequence of two or more bytes comes before or after it.
struct Utf8Scan {
  size_t firstInvalid = std::string_view::npos;
  bool multiByte = false;
};
Utf8Scan scanUtf8(std::string_view text) {
  Utf8Scan scan;
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    const size_t n = utf8SequenceLength(text, i);
    if (n == 0 && scan.firstInvalid == std::string_view::npos) scan.firstInvalid = i;
    if (n > 1) scan.multiByte = true;
    if (scan.multiByte && scan.firstInvalid != std::string_view::npos) break;
    i += n == 0 ? 1 : n;
  }
  return scan;
}

// Whether every byte is below 128, looked at eight bytes at a time.
bool plainAsciiBytes(std::string_view bytes) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  size_t i = 0;
  for (std::uint64_t word = 0; i + 8 <= bytes.size(); i += 8) {
    std::memcpy(&word, bytes.data() + i, 8);
    if (word & kHighBits) return false;
  }
  return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.end(),
                     [](char b) { return static_cast<unsigned char>(b) < 0x80; });
}

// Where the line that starts at `from` ends: its CR or LF, else the end.
// Most files end every line alike, so the nearer of the two is looked for
// with memchr rather than a byte at a time.
size_t lineEndFrom(std::string_view data, size_t from) {
  const char* start = data.data() + from;
  const size_t left = data.size() - from;
  const void* lf = std::memchr(start, '\n', left);
  const size_t upTo = lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) : left;
  const void* cr = std::memchr(start, '\r', upTo);
  return from + (cr ? static_cast<size_t>(static_cast<const char*>(cr) - start) : upTo);
}

// After the end mark: is anything there but line ends and more end marks?
bool textFollows(std::string_view rest) {
  for (char b : rest)
    if (b != 26 && b != '\r' && b != '\n' && b != 0) return true;
  return false;
}

// The file `name` opened afresh onto the descriptor `fd`, for a read that
// answered ESTALE: over NFS another machine replaced the file after we
// opened it, and the name now holds the new one. False when it is no plain
// file now, or cannot be opened.
bool reopenOnto(int fd, const char* name) {
  const int fresh = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fresh < 0) return false;
  struct stat st {};
  const bool plain = ::fstat(fresh, &st) == 0 && S_ISREG(st.st_mode) && ::dup3(fresh, fd, O_CLOEXEC) == fd;
  ::close(fresh);
  if (plain) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return plain;
}

// Every byte of an open file, read from where it stands; past `limit` bytes
// (a file that grew while it was read) it fails. A byte more than the hint
// lets the read that finds the end need no larger buffer. Given its name, a
// file replaced on the server meanwhile (ESTALE) is opened again onto the
// same descriptor and read from its start, so that the caller's fstat
// afterwards describes what was read.
std::string readAllBytes(int fd, size_t sizeHint, size_t limit, const char* name = nullptr) {
  std::string bytes(sizeHint + 1, '\0');
  size_t done = 0;
  for (int stale = 0;;) {
    if (done == bytes.size()) bytes.resize(done + 65536);
    const int err = injectedFileFault(FileStep::Read);
    const ssize_t n = err ? -1 : ::read(fd, bytes.data() + done, bytes.size() - done);
    if (err) errno = err;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == ESTALE && name && ++stale <= 3 && reopenOnto(fd, name)) {
      done = 0;
      continue;
    }
    if (n < 0) failErrno(errno);
    if (n == 0) break;
    done += static_cast<size_t>(n);
    if (done > limit) fail(kPathFileAccessError, kTooLarge);
  }
  bytes.resize(done);
  return bytes;
}

// In pieces of at most 64 KiB: a large text takes several writes, each of
// which a test can make fail (at `step`).
void writeAll(int fd, std::string_view data, FileStep step = FileStep::Write) {
  constexpr size_t kPiece = 64 * 1024;
  while (!data.empty()) {
    if (const int err = injectedErrno(step)) {
      if (err != kKillHere) failErrno(err);
      // A kill in the middle of a write: what the kernel had taken stays.
      const ssize_t half = ::write(fd, data.data(), std::min(data.size(), kPiece) / 2);
      (void)half;
      killHere();
    }
    ssize_t n = ::write(fd, data.data(), std::min(data.size(), kPiece));
    if (n < 0) {
      if (errno == EINTR) continue;
      failErrno(errno);
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
}

// The buffered text out to the file, counted into its hash.
// The text stays in the buffer: a rename refused falls back to a write in place.
void writeBuffer(OutputFile& f) {
  f.hash = hashBytes(f.hash, f.buffer);
  writeAll(f.fd, f.buffer);
}

// The file just written, synced and still open, as its new base.
FileBase writtenBase(const OutputFile& f) {
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) failErrno(errno);
  return baseFrom(st, f.hash);
}

std::string directoryOf(const std::string& name) {
  auto slash = name.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
}

std::string baseOf(const std::string& name) {
  auto slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string beside(const std::string& dir, const std::string& base) { return dir == "." ? base : dir + "/" + base; }

void syncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the rename happened; a directory we cannot open cannot be synced
  ::fsync(fd);
  ::close(fd);
}

void dropOutput(OutputFile& f) {
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
  if (!f.temp.empty()) ::unlink(f.temp.c_str());
}

// A symbolic link is written through: the file replaced is its final target.
std::string resolveLinks(const std::string& name) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
  char* real = ::realpath(name.c_str(), nullptr);
  if (!real) {
    if (errno == ENOENT) fail(kFileNotFound, "a symbolic link to a missing file");
    failErrno(errno);
  }
  std::string target = real;
  std::free(real);
  return target;
}

mode_t newFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Gives the new file the old one's owner, group and mode; false when the
// system does not let us (another owner, a group we are not in).
bool takeIdentity(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    if (const int err = injectedErrno(FileStep::Chown)) {
      errno = err;
      return false;
    }
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) return false;
  }
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// The name a write leaves behind: `prefix`, the writer's mark, and the six
// characters mkostemp fills in.
std::string leftoverPattern(const std::string& prefix, const std::string& mark) {
  return prefix + (mark.empty() ? "" : "." + mark) + ".XXXXXX";
}

// A file system without hard links refuses link() with one of these, and one
// without RENAME_NOREPLACE refuses renameat2 with EINVAL (or ENOSYS).
bool lacksLinks(int err) { return err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS; }
bool lacksNoReplace(int err) { return err == EINVAL || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS; }

// A rename that another machine refuses because it holds the file open
// (SMB answers EACCES or ETXTBSY), or that a sticky directory refuses for a
// file of another owner (EPERM); a busy file gives EBUSY.
bool renameRefused(int err) { return err == EACCES || err == ETXTBSY || err == EBUSY || err == EPERM; }

// Where the copy of `file` may go, in turn: beside it, then the trail's
// places; each a path to which ".old.<mark>.XXXXXX" is added.
std::vector<std::string> copyPlacesOf(const std::string& file, const std::vector<std::string>& others) {
  std::vector<std::string> places{file};
  places.insert(places.end(), others.begin(), others.end());
  return places;
}

// The copy's name while it is written: hidden, and told from the file's own
// temporary files by its end.
constexpr std::string_view kCopyTemporaryEnd = ".old";
std::string copyTemporaryPrefix(const std::string& place) {
  return beside(directoryOf(place), "." + baseOf(place));
}

// The bytes written over an open file from its start, the rest cut off, synced.
void overwrite(int fd, std::string_view bytes) {
  if (::lseek(fd, 0, SEEK_SET) != 0) failErrno(errno);
  writeAll(fd, bytes);
  if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) failErrno(errno);
  checkFault(FileStep::Sync);
  if (::fsync(fd) != 0) failErrno(errno);
}

// A copy's bytes: a header with the record of each text, the old text, then
// the new one.
const char* const kCopyHeader = "wordsets copy";

std::string recordText(const TextRecord& r) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(r.hash));
  return std::to_string(r.length) + "x" + hex;
}

std::optional<TextRecord> parseRecord(std::string_view text) {
  const size_t x = text.find('x');
  if (x == 0 || x == std::string_view::npos || x > 12 || text.size() - x - 1 != 16) return std::nullopt;
  TextRecord r;
  for (char c : text.substr(0, x)) {
    if (c < '0' || c > '9') return std::nullopt;
    r.length = r.length * 10 + (c - '0');
  }
  for (char c : text.substr(x + 1)) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    r.hash = r.hash << 4 | static_cast<std::uint64_t>(digit);
  }
  return r;
}

}  // namespace

std::string copyFileBytes(std::string_view oldText, std::string_view newText) {
  std::string bytes = std::string(kCopyHeader) + "\nold " + recordText(recordOf(oldText)) + "\nnew " +
                      recordText(recordOf(newText)) + "\n\n";
  bytes.reserve(bytes.size() + oldText.size() + newText.size());
  bytes.append(oldText);
  bytes.append(newText);
  return bytes;
}

namespace {

// link(2), whose "already exists" is checked: over NFS a request sent again
// after its reply was lost answers EEXIST although the first one made the
// link. The unique name then has a second link (open(2) advises the link
// count). 0 when the link was made, else the errno.
int linkAnswer(const std::string& from, const std::string& to) {
  int err = injectedFileFault(FileStep::Link);
  if (err == 0 && ::link(from.c_str(), to.c_str()) != 0) err = errno;
  if (err == 0) err = lostReply(FileStep::Link);
  struct stat st {};
  if (err == EEXIST && ::lstat(from.c_str(), &st) == 0 && st.st_nlink == 2) return 0;
  return err;
}

// Whether a rename that answered ENOENT was made all the same (a request
// sent again after its reply was lost finds its source gone): the name
// holds the file that was written, and the temporary name is free.
bool renamedAlready(const std::string& from, const std::string& to, const FileBase& written) {
  struct stat st {};
  if (!written.exists || ::lstat(from.c_str(), &st) == 0 || errno != ENOENT) return false;
  return ::stat(to.c_str(), &st) == 0 && st.st_dev == written.device && st.st_ino == written.inode;
}

// Gives a synced temporary file `from` the name `to`, never over a file
// that is there where the file system can tell; false when the name is
// taken. Where it has neither RENAME_NOREPLACE nor hard links, a plain
// rename: the name carries the six characters only this writer drew.
bool installName(const std::string& from, const std::string& to) {
  checkFault(FileStep::CopyInstall);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (!lacksNoReplace(errno)) failErrno(errno);
  if (const int err = linkAnswer(from, to); err == 0) {
    ::unlink(from.c_str());
    return true;
  } else if (err == EEXIST) {
    return false;
  } else if (!lacksLinks(err)) {
    failErrno(err);
  }
  if (::rename(from.c_str(), to.c_str()) != 0) failErrno(errno);
  return true;
}

// The copy written whole at `place` and given its name; its path, or ""
// when the place does not take it.
std::string copyAt(const std::string& place, const std::string& mark, const std::string& bytes, mode_t mode) {
  std::string temp = leftoverPattern(copyTemporaryPrefix(place), mark) + std::string(kCopyTemporaryEnd);
  const int fd = ::mkostemps(temp.data(), static_cast<int>(kCopyTemporaryEnd.size()), O_CLOEXEC);
  if (fd < 0) return {};
  bool written = false;
  try {
    checkFault(FileStep::Copy);
    ::fchmod(fd, mode);
    writeAll(fd, bytes);
    written = ::fsync(fd) == 0;
  } catch (const Failure&) {
  }
  if (::close(fd) != 0 || !written) {
    ::unlink(temp.c_str());
    return {};
  }
  // The same six characters: the name is this writer's alone.
  const std::string unique = temp.substr(temp.size() - kCopyTemporaryEnd.size() - 6, 6);
  std::string copy = leftoverPattern(place + ".old", mark);
  copy.replace(copy.size() - 6, 6, unique);
  try {
    if (installName(temp, copy)) {
      syncDirectory(directoryOf(copy));
      return copy;
    }
  } catch (const Failure&) {
  }
  ::unlink(temp.c_str());
  return {};
}

// Every byte of a plain file (a symbolic link is not followed), and its
// status where asked.
std::string readWhole(const std::string& path, struct stat* status = nullptr) {
  const int in = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) failErrno(errno);
  std::string bytes;
  try {
    struct stat st {};
    if (::fstat(in, &st) != 0) failErrno(errno);
    if (!S_ISREG(st.st_mode)) fail(kPathFileAccessError, kNotRegular);
    bytes = readAllBytes(in, static_cast<size_t>(st.st_size), std::string::npos);
    if (status) *status = st;
  } catch (const Failure&) {
    ::close(in);
    throw;
  }
  ::close(in);
  return bytes;
}

// A full copy of the file and of the text about to replace it, whole and
// synced under its name before the file is touched, at the first of the
// places that takes it; its name, or "" when none did. It may be read as
// the file may: whoever may put it back can.
std::string copyOf(const std::string& file, const WriteTrail& trail, std::string_view newText) {
  struct stat st {};
  const std::string old = readWhole(file, &st);
  const std::string bytes = copyFileBytes(old, newText);
  for (const std::string& place : copyPlacesOf(file, trail.copyPlaces)) {
    if (trail.preparePlace && !trail.preparePlace(place)) continue;
    if (std::string copy = copyAt(place, trail.mark, bytes, st.st_mode & 0666); !copy.empty()) return copy;
  }
  return {};
}

// Writing over the old file itself keeps everything that makes it that file
// (owner, group, hard links) when a rename cannot. A whole copy of the old
// text (and the new) is made first; if writing then fails, the copy stays
// and the failure says where it is.
// `refused`: the errno of the rename that was refused first, if one was;
// the failure then says that the file could be neither replaced nor written.
void commitInPlace(OutputFile& f, FileBase* base, int refused = 0) {
  const std::string copy = copyOf(f.target, f.trail, f.buffer);
  if (copy.empty())
    fail(kDiskFull, refused ? "it cannot be replaced, nor copied to be written in place"
                            : "no room for a copy of the old file");
  f.fd = ::open(f.target.c_str(), O_WRONLY | O_CLOEXEC);
  if (f.fd < 0) {
    int err = errno;
    ::unlink(copy.c_str());
    if (refused && renameRefused(err))
      fail(errorCodeForErrno(err), std::string("it is held open elsewhere (") + std::strerror(err) + ")");
    failErrno(err);
  }
  try {
    f.hash = hashBytes(f.hash, f.buffer);
    overwrite(f.fd, f.buffer);
    f.buffer.clear();
    if (base) *base = writtenBase(f);
    const int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0) failErrno(errno);
    checkFault(FileStep::CopyRemove);
  } catch (Failure& failure) {
    // What the write left is ours: a retry must not take it for another program's.
    if (base) *base = currentBase(f.target);
    failure.reason = "the old text is kept in " + copy;
    throw;
  }
  ::unlink(copy.c_str());
}


// Installs the synced temporary file under a name that must be free; a name
// taken meanwhile fails with 58 and is left as it is. link() never replaces;
// where the file system has no hard links, renameat2 with RENAME_NOREPLACE;
// where it lacks that too, an empty placeholder created exclusively, which
// only its creator then renames over.
void installNew(OutputFile& f) {
  int err = linkAnswer(f.temp, f.target);
  if (err == 0) {
    ::unlink(f.temp.c_str());
    return;
  }
  if (err == EEXIST) fail(kFileAlreadyExists);
  if (!lacksLinks(err)) failErrno(err);
  err = injectedErrno(FileStep::NoReplaceRename);
  if (err == 0 && ::renameat2(AT_FDCWD, f.temp.c_str(), AT_FDCWD, f.target.c_str(), RENAME_NOREPLACE) != 0)
    err = errno;
  if (err == 0 && (err = lostReply(FileStep::NoReplaceRename)) == 0) return;
  if (err == ENOENT && renamedAlready(f.temp, f.target, f.written)) return;
  if (err == EEXIST) fail(kFileAlreadyExists);
  if (!lacksNoReplace(err)) failErrno(err);
  const int placeholder = ::open(f.target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (placeholder < 0) {
    if (errno == EEXIST) fail(kFileAlreadyExists);
    failErrno(errno);
  }
  ::close(placeholder);
  if (::rename(f.temp.c_str(), f.target.c_str()) != 0) {
    err = errno;
    ::unlink(f.target.c_str());  // our own placeholder
    failErrno(err);
  }
}

// The temporary file takes the record of the text it is about to hold, so
// that one a kill leaves is told whole or cut short. It is still empty: a
// temporary file without a record holds nothing. Where the longer name is
// refused, it keeps its name and is judged without one.
void nameWithRecord(OutputFile& f) {
  if (f.trail.mark.empty()) return;
  std::string recorded = f.temp;
  recorded.insert(recorded.size() - 7, "." + recordText(recordOf(f.buffer)));
  if (::rename(f.temp.c_str(), recorded.c_str()) == 0) f.temp = recorded;
}

// Renames the temporary file over the target: 0 when it is done (a rename
// made whose reply was lost included), the errno of a refusal (the caller
// writes in place instead); other failures fail.
int renameOver(const OutputFile& f) {
  int err = injectedFileFault(FileStep::Rename);
  if (err == 0 && ::rename(f.temp.c_str(), f.target.c_str()) != 0) err = errno;
  if (err == 0) err = lostReply(FileStep::Rename);
  if (err == 0 || (err == ENOENT && renamedAlready(f.temp, f.target, f.written))) return 0;
  if (renameRefused(err)) return err;
  failErrno(err);
}

// Flush, sync and rename the new file over the old one (or install it under
// its new name). With a base, only while the file is still what it says (see
// the header); false when it is not. On any failure the temporary file goes
// and the target stays as it was.
bool commitOutput(OutputFile& f, FileBase* base) {
  try {
    if (f.broken) fail(kDeviceIoError);
    checkFault(FileStep::Flush);
    if (!f.inPlace) {
      nameWithRecord(f);
      writeBuffer(f);
      checkFault(FileStep::Sync);
      if (::fsync(f.fd) != 0) failErrno(errno);
    }
    // Looked at as late as can be: the copy or the rename comes next.
    if (base && !sameFileAndBytes(currentBase(f.name), *base)) {
      dropOutput(f);
      return false;
    }
    if (f.inPlace) {
      commitInPlace(f, base);
      return true;
    }
    f.written = writtenBase(f);
    const int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0) failErrno(errno);
    if (f.mode == WriteMode::Replace && (!base || base->exists)) {
      if (const int refused = renameOver(f); refused != 0) {
        // The text goes in place instead, behind its whole copy.
        ::unlink(f.temp.c_str());
        f.temp.clear();
        f.inPlace = true;
        f.hash = kFnvStart;
        commitInPlace(f, base, refused);
        return true;
      }
    } else {
      checkFault(FileStep::Rename);
      try {
        installNew(f);
      } catch (const Failure& failure) {
        if (failure.code != kFileAlreadyExists || !base) throw;
        dropOutput(f);
        return false;  // the name was taken after all: the caller asks
      }
    }
    f.temp.clear();
    syncDirectory(directoryOf(f.target));
    if (base) *base = f.written;
    return true;
  } catch (const Failure&) {
    dropOutput(f);
    throw;
  }
}

// Where and how a file that exists is to be replaced (see the header).
OutputFile replacing(const std::string& target, const struct stat& old, const WriteTrail& trail) {
  if (S_ISDIR(old.st_mode)) fail(kPathFileAccessError, kIsDirectory);
  if (!S_ISREG(old.st_mode)) fail(kPathFileAccessError, kNotRegular);
  if (::access(target.c_str(), W_OK) != 0) {
    if (errno == EACCES || errno == EPERM) fail(kPermissionDenied, "the file is read-only");
    failErrno(errno);
  }
  OutputFile f{.target = target, .trail = trail, .inPlace = true};
  if (old.st_nlink > 1) return f;  // a rename would split the hard links
  std::string temp = leftoverPattern(beside(directoryOf(target), "." + baseOf(target)), trail.mark);
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM) return f;  // a directory we may not write
    failErrno(errno);
  }
  if (!takeIdentity(fd, old)) {
    ::close(fd);
    ::unlink(temp.c_str());
    return f;
  }
  f.temp = temp;
  f.fd = fd;
  f.inPlace = false;
  return f;
}

OutputFile creating(const std::string& target, WriteMode mode, const WriteTrail& trail) {
  std::string temp = leftoverPattern(beside(directoryOf(target), "." + baseOf(target)), trail.mark);
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) failErrno(errno);
  if (mode == WriteMode::Replace) ::fchmod(fd, newFileMode());
  return OutputFile{.target = target, .temp = temp, .mode = mode, .trail = trail, .fd = fd};
}

}  // namespace

TextFileReader::TextFileReader(const std::string& name, ReadAs readAs) {
  if (name.empty()) fail(kBadFileName);
  // Without waiting: opening a FIFO would block until a writer came.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) failErrno(errno);
  struct stat st {};
  const char* refusal = nullptr;
  if (::fstat(fd, &st) != 0)
    refusal = "cannot be examined";
  else if (S_ISDIR(st.st_mode))
    refusal = kIsDirectory;
  else if (!S_ISREG(st.st_mode))
    refusal = kNotRegular;
  else if (st.st_size > kMaxInputBytes)
    refusal = kTooLarge;
  if (refusal) {
    ::close(fd);
    fail(kPathFileAccessError, refusal);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  try {
    data_ = readAllBytes(fd, static_cast<size_t>(st.st_size), static_cast<size_t>(kMaxInputBytes), name.c_str());
    if (::fstat(fd, &st) != 0) failErrno(errno);  // the time and size that go with the bytes read
  } catch (const Failure&) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  base_ = baseFrom(st, hashBytes(kFnvStart, data_));
  if (const std::string wide = wideTextKind(data_); !wide.empty()) fail(kBadFileMode, wideTextReason(wide));
  // The lines are read from the bytes up to the end mark, after a UTF-8
  // byte-order mark, with what they leave out counted.
  end_ = std::min(data_.find('\x1a'), data_.size());
  const std::string_view all = data_;
  if (end_ < data_.size()) losses_.textAfterEnd = textFollows(all.substr(end_ + 1));
  if (std::memchr(data_.data(), '\0', end_))
    losses_.nulCount = std::count(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(end_), '\0');
  if (all.substr(0, end_).starts_with("\xEF\xBB\xBF")) {
    encoding_.byteOrderMark = true;
    pos_ = 3;
  }
  const std::string_view text = all.substr(pos_, end_ - pos_);
  const bool ascii = plainAsciiBytes(text);
  encoding_.plainAscii = !encoding_.byteOrderMark && ascii;
  chooseEncoding(text, readAs, ascii);
  if (encoding_.encoding != Encoding::Utf8) pos_ = 0;
}

// The encoding of the text after any byte-order mark (see ReadAs).
void TextFileReader::chooseEncoding(std::string_view text, ReadAs readAs, bool ascii) {
  const bool chosen = !encoding_.byteOrderMark;  // a byte-order mark outweighs the choice
  if (chosen && (readAs == ReadAs::Cp437 || readAs == ReadAs::Latin1 || readAs == ReadAs::Cp1252)) {
    encoding_.encoding = readAs == ReadAs::Cp437    ? Encoding::Cp437
                         : readAs == ReadAs::Latin1 ? Encoding::Latin1
                                                    : Encoding::Cp1252;
    return;
  }
  if (ascii) return;  // UTF-8
  const Utf8Scan scan = scanUtf8(text);
  if (scan.firstInvalid == std::string_view::npos) return;  // UTF-8
  const size_t at = pos_ + scan.firstInvalid;
  const StrayByte stray{lineOfOffset(std::string_view(data_).substr(0, end_), at), static_cast<unsigned char>(data_[at])};
  if (readAs == ReadAs::Utf8) fail(kBadFileMode, strayByteText(stray));
  if (readAs == ReadAs::Utf8OrLatin1) return;  // UTF-8, the stray bytes read as Latin-1
  if (scan.multiByte || encoding_.byteOrderMark)
    stray_ = stray;
  else
    guessedCp437_ = true;
  encoding_ = {Encoding::Cp437, false, false};
}

std::string wideTextKind(std::string_view bytes) {
  if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4)) || bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4)))
    return "UTF-32";
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return "UTF-16";
  if (!std::memchr(bytes.data(), '\0', bytes.size())) return {};  // nearly every file: no NUL at all
  // NULs by the place of the byte in its group of four.
  std::array<size_t, 4> nuls{};
  for (size_t i = 0; i < bytes.size(); ++i) nuls[i % 4] += bytes[i] == '\0';
  const size_t quads = bytes.size() / 4;
  // UTF-32: one half of every character is NUL (the text is below U+10000),
  // and for text in Latin letters most of the other half too.
  if (quads >= 1 && bytes.size() % 4 == 0) {
    if (nuls[2] == quads && nuls[3] == quads && nuls[1] * 2 >= quads) return "UTF-32";
    if (nuls[0] == quads && nuls[1] == quads && nuls[2] * 2 >= quads) return "UTF-32";
  }
  // UTF-16: most characters of Latin text have a NUL half (and the blanks
  // and line ends of any text), on the same side of each pair; a text with
  // a few stray NULs has them on no side in particular.
  const size_t pairs = bytes.size() / 2;
  const size_t even = nuls[0] + nuls[2], odd = nuls[1] + nuls[3];
  const size_t side = std::max(even, odd);
  if (side >= 4 && side * 3 >= pairs && std::min(even, odd) * 8 <= side) return "UTF-16";
  return {};
}

std::string wideTextReason(const std::string& kind) {
  return "it is " + kind + ": save it as UTF-8 with another program to edit it here";
}

namespace {

// The encoding a value names, or none.
std::optional<Encoding> encodingNamed(std::string_view value) {
  std::string key;
  for (char c : value)
    if (std::isalnum(static_cast<unsigned char>(c))) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (key == "utf8") return Encoding::Utf8;
  if (key == "cp437" || key == "ibm437") return Encoding::Cp437;
  if (key == "latin1" || key == "iso88591") return Encoding::Latin1;
  if (key == "cp1252" || key == "windows1252") return Encoding::Cp1252;
  return std::nullopt;
}

std::string unknownValue(std::string_view source, std::string_view value) {
  return std::string(source) + " takes cp437, utf8, latin1 or cp1252" +
         (value.empty() ? "" : ", not '" + drawnText(value) + "'");
}

}  // namespace

ReadAsValue readAsNamed(std::string_view source, std::string_view value) {
  const std::optional<Encoding> encoding = encodingNamed(value);
  if (!encoding) return {ReadAs::Guess, unknownValue(source, value)};
  switch (*encoding) {
    case Encoding::Utf8: return {ReadAs::Utf8, {}};
    case Encoding::Cp437: return {ReadAs::Cp437, {}};
    case Encoding::Latin1: return {ReadAs::Latin1, {}};
    case Encoding::Cp1252: return {ReadAs::Cp1252, {}};
  }
  return {};
}

EncodingValue newFileEncodingNamed(std::string_view source, std::string_view value) {
  const std::optional<Encoding> encoding = encodingNamed(value);
  if (!encoding) return {Encoding::Utf8, unknownValue(source, value)};
  return {*encoding, {}};
}

std::string strayByteText(StrayByte stray) {
  static const char kHex[] = "0123456789ABCDEF";
  return "Line " + std::to_string(stray.line) + " is not UTF-8 (byte " + kHex[stray.byte >> 4] +
         kHex[stray.byte & 15] + ").";
}

Text TextFileReader::readLine() {
  if (atEnd()) fail(kInputPastEnd);
  const std::string_view data = std::string_view(data_).substr(0, end_);
  const size_t end = lineEndFrom(data, pos_);
  std::string_view line = data.substr(pos_, end - pos_);
  std::string withoutNul;  // only a file with NUL bytes needs a copy of the line
  if (losses_.nulCount > 0) {
    withoutNul = line;
    std::erase(withoutNul, '\0');
    line = withoutNul;
  }
  last_ = {pos_, end, end};
  pos_ = end;
  if (pos_ < data.size() && data[pos_++] == '\r' && pos_ < data.size() && data[pos_] == '\n') ++pos_;
  last_.next = pos_;
  // Valid UTF-8 reads the same either way; only a file read as UTF-8 by
  // the user's leave has stray bytes. Plain ASCII is a character a byte.
  if (encoding_.plainAscii) return Text(line.begin(), line.end());
  return encoding_.encoding == Encoding::Utf8 ? fromUtf8OrLatin1(line) : decode(line, encoding_.encoding);
}

TextFileWriter::TextFileWriter(const std::string& name, FileEncoding encoding, WriteMode mode,
                               const WriteTrail& trail) {
  checkFault(FileStep::Open);
  if (name.empty()) fail(kBadFileName);
  if (mode == WriteMode::CreateNew) {
    file_ = std::make_unique<OutputFile>(creating(name, mode, trail));
  } else {
    const std::string target = resolveLinks(name);
    struct stat old {};
    file_ = std::make_unique<OutputFile>(::stat(target.c_str(), &old) == 0 ? replacing(target, old, trail)
                                                                           : creating(target, mode, trail));
  }
  file_->name = name;
  file_->encoding = encoding.encoding;
  if (encoding.encoding == Encoding::Utf8 && encoding.byteOrderMark) file_->buffer = "\xEF\xBB\xBF";
}

TextFileWriter::~TextFileWriter() {
  if (file_) dropOutput(*file_);
}

void TextFileWriter::writeLine(TextView text) {
  if (!file_) fail(kBadFileMode);
  OutputFile& f = *file_;
  if (!encode(text, f.encoding, f.buffer)) {
    f.broken = true;
    fail(kBadFileName, std::string("a character that ") + encodingName(f.encoding) + " cannot hold");
  }
  f.buffer.append("\r\n");
}

void TextFileWriter::writeBytes(std::string_view bytes) {
  if (!file_) fail(kBadFileMode);
  file_->buffer.append(bytes);
}

void TextFileWriter::commit() {
  if (!file_) fail(kBadFileMode);
  const std::unique_ptr<OutputFile> f = std::move(file_);
  commitOutput(*f, nullptr);
}

bool TextFileWriter::commit(FileBase& base) {
  if (!file_) fail(kBadFileMode);
  const std::unique_ptr<OutputFile> f = std::move(file_);
  return commitOutput(*f, &base);
}

bool sameFileAndBytes(const FileBase& now, const FileBase& base) {
  FileBase timeless = now;
  timeless.modifiedNs = base.modifiedNs;
  return timeless == base;
}

FileBase currentBase(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (fd < 0) {
    // A file we may not read is told apart by its identity.
    if (errno != ENOENT && ::stat(name.c_str(), &st) == 0) return baseFrom(st, 0);
    if (errno == ENOENT) return {};
    failErrno(errno);
  }
  std::uint64_t hash = 0;
  try {
    if (::fstat(fd, &st) != 0) failErrno(errno);
    if (S_ISREG(st.st_mode) && st.st_size <= kMaxInputBytes)
      hash = hashBytes(kFnvStart, readAllBytes(fd, static_cast<size_t>(st.st_size), std::string::npos, name.c_str()));
    if (::fstat(fd, &st) != 0) failErrno(errno);  // the file read: opened again if it went stale
  } catch (const Failure&) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return baseFrom(st, hash);
}

namespace {

// What a write of a file may leave: `<prefix>.<mark>.XXXXXX` (a copy's
// temporary file with kCopyTemporaryEnd after it).
struct LeftoverPrefix {
  std::string prefix;
  Leftover::Kind kind;
};

// The leftover that a directory entry `name` of `dir` is, if its name
// starts with `start` (a prefix's name and its dot) and it is a file.
std::optional<Leftover> leftoverNamed(const std::string& dir, std::string_view name, std::string_view start,
                                      Leftover::Kind kind) {
  if (!name.starts_with(start)) return std::nullopt;
  std::string_view rest = name.substr(start.size());
  const bool copyTemporary = rest.ends_with(kCopyTemporaryEnd);
  if (copyTemporary != (kind == Leftover::CopyTemporary)) return std::nullopt;
  if (copyTemporary) rest.remove_suffix(kCopyTemporaryEnd.size());
  if (rest.size() < 8) return std::nullopt;  // a mark, a dot, six characters
  const std::string_view unique = rest.substr(rest.size() - 6);
  if (rest[rest.size() - 7] != '.' ||
      !std::all_of(unique.begin(), unique.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  const std::string path = beside(dir, std::string(name));
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  Leftover found{kind, path, std::string(rest.substr(0, rest.size() - 7)), static_cast<long long>(st.st_mtime), {},
                 st.st_uid};
  // A temporary file's record follows its mark, whose own last part (a
  // start time) is digits alone.
  if (const size_t dot = found.mark.rfind('.'); kind == Leftover::Temporary && dot != std::string::npos)
    if ((found.record = parseRecord(std::string_view(found.mark).substr(dot + 1)))) found.mark.resize(dot);
  return found;
}

// The leftovers of each prefix, in the prefixes' order. Each directory is
// listed once for all its prefixes (the temporary files and the copy beside
// the file share one).
std::vector<Leftover> collectLeftovers(const std::vector<LeftoverPrefix>& prefixes) {
  std::vector<std::vector<Leftover>> of(prefixes.size());
  std::vector<bool> listed(prefixes.size(), false);
  for (size_t i = 0; i < prefixes.size(); ++i) {
    if (listed[i]) continue;
    const std::string dir = directoryOf(prefixes[i].prefix);
    std::vector<std::pair<size_t, std::string>> here;  // a prefix and the start of its names
    for (size_t j = i; j < prefixes.size(); ++j)
      if (!listed[j] && directoryOf(prefixes[j].prefix) == dir) {
        here.emplace_back(j, baseOf(prefixes[j].prefix) + ".");
        listed[j] = true;
      }
    DIR* d = ::opendir(dir.c_str());
    if (!d) continue;
    while (const struct dirent* e = ::readdir(d))
      for (const auto& [j, start] : here)
        if (std::optional<Leftover> l = leftoverNamed(dir, e->d_name, start, prefixes[j].kind))
          of[j].push_back(std::move(*l));
    ::closedir(d);
  }
  std::vector<Leftover> found;
  for (std::vector<Leftover>& some : of) std::move(some.begin(), some.end(), std::back_inserter(found));
  return found;
}


// Whether `file` is what writes from the file's start, of one of the two
// texts over the other, leave when they are cut short: at each byte the old
// text's or the new one's, and the old text's length, the new one's, or one
// between them where the new text is longer (a write grows the file and is
// cut to its length only at its end). A write cut short leaves the new
// text's start and the old text's rest; putting the copy back, cut short in
// its turn, leaves the old text's start over that; a power cut may keep some
// pages of a write and not others.
bool mixOfTheTwo(std::string_view file, std::string_view older, std::string_view newer) {
  const size_t length = file.size();
  if (length != older.size() && length != newer.size() && !(length > older.size() && length < newer.size()))
    return false;
  for (size_t i = 0; i < file.size(); ++i)
    if (!(i < older.size() && file[i] == older[i]) && !(i < newer.size() && file[i] == newer[i])) return false;
  return true;
}

}  // namespace

TextRecord recordOf(std::string_view bytes) {
  return {static_cast<long long>(bytes.size()), hashBytes(kFnvStart, bytes)};
}

std::vector<Leftover> findLeftovers(const std::string& name, const std::vector<std::string>& copyPlaces) {
  std::string target;
  try {
    target = resolveLinks(name);
  } catch (const Failure&) {
    return {};  // a link to nothing: no file was written there
  }
  std::vector<LeftoverPrefix> prefixes{{beside(directoryOf(target), "." + baseOf(target)), Leftover::Temporary}};
  for (const std::string& place : copyPlacesOf(target, copyPlaces)) {
    prefixes.push_back({place + ".old", Leftover::Copy});
    prefixes.push_back({copyTemporaryPrefix(place), Leftover::CopyTemporary});
  }
  return collectLeftovers(prefixes);
}

CopyText readCopy(const std::string& path) {
  const std::string bytes = readWhole(path);
  CopyText copy{false, bytes, {}};
  // The header: its first line, a record for each text, a blank line.
  std::string_view rest = bytes;
  const auto line = [&rest](std::string_view key) -> std::optional<std::string_view> {
    const size_t end = rest.find('\n');
    if (end == std::string_view::npos || !rest.starts_with(key)) return std::nullopt;
    const std::string_view value = rest.substr(key.size(), end - key.size());
    rest.remove_prefix(end + 1);
    return value;
  };
  std::optional<TextRecord> oldRecord, newRecord;
  if (line(kCopyHeader) != "" || !(oldRecord = parseRecord(line("old ").value_or(""))) ||
      !(newRecord = parseRecord(line("new ").value_or(""))) || line("") != "")
    return copy;  // an earlier version's copy: the old text alone
  const size_t oldLength = static_cast<size_t>(oldRecord->length);
  copy.oldText = rest.substr(0, oldLength);
  if (rest.size() != oldLength + static_cast<size_t>(newRecord->length) || recordOf(copy.oldText) != *oldRecord)
    return copy;
  copy.newText = rest.substr(oldLength);
  copy.whole = recordOf(copy.newText) == *newRecord;
  if (!copy.whole) copy.newText.clear();
  return copy;
}

CopyVerdict judgeCopy(const CopyText& copy, const std::optional<std::string>& file) {
  if (!copy.whole) return CopyVerdict::Unproved;
  if (!file) return CopyVerdict::FileGone;
  if (*file == copy.oldText || *file == copy.newText) return CopyVerdict::Needless;
  return mixOfTheTwo(*file, copy.oldText, copy.newText) ? CopyVerdict::CutShort : CopyVerdict::Other;
}

void putBackCopy(const std::string& name, const std::string& copy) {
  const std::string target = resolveLinks(name);
  const CopyText text = readCopy(copy);
  if (!text.whole) fail(kBadFileMode, "the copy is not whole");
  // Without waiting: a FIFO put in the file's place would block.
  const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) failErrno(errno);
  try {
    struct stat st {};
    if (::fstat(fd, &st) != 0) failErrno(errno);
    if (!S_ISREG(st.st_mode)) fail(kPathFileAccessError, kNotRegular);
    overwrite(fd, text.oldText);
  } catch (const Failure&) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) failErrno(errno);
  ::unlink(copy.c_str());
}

void deleteFile(const std::string& name) {
  checkFault(FileStep::Delete);
  if (name.empty()) fail(kBadFileName);
  if (::unlink(name.c_str()) != 0) failErrno(errno);
}

void injectFileFault(FileStep step, int nth, int errnoValue) {
  std::erase_if(faults, [step](const Fault& f) { return f.step == step; });
  faults.push_back({step, nth, errnoValue});
}
void injectFileFaultFrom(FileStep step, int nth, int errnoValue) {
  injectFileFault(step, nth, errnoValue);
  faults.back().kind = Fault::FromThen;
}
void injectLostReply(FileStep step, int nth, int errnoValue) {
  injectFileFault(step, nth, errnoValue);
  faults.back().kind = Fault::LostReply;
}
void injectFileAction(FileStep step, int nth, std::function<void()> action) {
  injectFileFault(step, nth, 0);
  faults.back().kind = Fault::Action;
  faults.back().action = std::move(action);
}
void injectFileKill(FileStep step, int nth) { injectFileFault(step, nth, kKillHere); }
void clearFileFault() { faults.clear(); }
int injectedFileFault(FileStep step) {
  const int err = injectedErrno(step);
  if (err == kKillHere) killHere();
  return err;
}

bool replaceSmallFile(const std::string& path, std::string_view bytes, mode_t mode, Durability durability) {
  const std::string temporary = path + ".new";
  constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
  int fd = ::open(temporary.c_str(), kCreate, mode);
  if (fd < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0) fd = ::open(temporary.c_str(), kCreate, mode);
  if (fd < 0) return false;
  bool written = ::fchmod(fd, mode) == 0;
  try {
    if (written) writeAll(fd, bytes, FileStep::SmallWrite);
  } catch (const Failure&) {
    written = false;
  }
  if (written && durability == Durability::Synced) written = ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  const int renameFault = written && closed ? injectedErrno(FileStep::SmallRename) : 0;
  if (renameFault == kKillHere) killHere();
  if (!written || !closed || renameFault != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  if (durability == Durability::Synced) syncDirectory(directoryOf(path));
  return true;
}

void removeSmallFile(const std::string& path, Durability durability) {
  ::unlink(path.c_str());
  if (durability == Durability::Synced) syncDirectory(directoryOf(path));
}

bool renameSmallFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  syncDirectory(directoryOf(to));
  return true;
}

int openSmallFileToAppend(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
}

bool appendToSmallFile(int fd, std::string_view bytes) {
  try {
    writeAll(fd, bytes, FileStep::SmallWrite);
  } catch (const Failure&) {
    return false;
  }
  return ::fdatasync(fd) == 0;
}

std::string readSmallFile(const std::string& path, size_t limit, struct stat* status) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= limit) {
    text.resize(static_cast<size_t>(st.st_size));
    if (::read(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) text.clear();
  }
  if (status) *status = st;
  ::close(fd);
  return text;
}

}  // namespace wordsets
