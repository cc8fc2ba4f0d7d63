// Text files read whole and written safely: the catalog, the word files, a
// merged file and a kept text.
//
// Reading: a line ends at CR (an LF right after it is skipped) or at a lone LF
// (files made by Unix tools); NUL bytes are dropped; code 26 ends the file;
// the last line needs no line end; lines have no length limit. Each file keeps
// its encoding: valid UTF-8 is read as UTF-8, anything else as code page 437
// byte for byte, unless the user chose otherwise (ReadAs: Latin-1 and
// Windows-1252 too) or the file is UTF-8 but for a few bytes (StrayByte).
// UTF-16 and UTF-32 are named and refused, never read a byte at a time.
//
// Only regular files are read (a FIFO or a device would block or never end),
// and none larger than kMaxInputBytes.
//
// Writing keeps the file whole and keeps its identity. A TextFileWriter
// writes a temporary file beside the target; commit() flushes it to disk and
// renames it over the target, or links it to a new name that must be free.
// Until then the old file is untouched. Only an explicit commit() installs
// the new text: a writer that ends without one (its flow left early, or a
// failure or a signal is unwinding past it) drops it and leaves the old file
// as it was, and a writer whose write failed never commits. A symbolic link
// is written through: the target is replaced and the link stays. The new file
// takes the old one's owner, group and mode; where a rename cannot keep them
// (another owner, a group we are not in, hard links, a directory we may not
// write) the file is written in place behind a full copy of the old one (see
// commitInPlace). A file we may not write is never replaced.
//
// Many hands: a file read or written here leaves a FileBase, what the file
// was then. A commit given that base installs the new text only while the
// file is still what the base says, so that a save never replaces what
// another program (or another copy of this one) put there meanwhile.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace wordsets {

// The largest file read: far above 1000 lines of any length a person types,
// small enough to read whole.
constexpr long long kMaxInputBytes = 16LL * 1024 * 1024;

// What reading a file left out of its lines: NUL bytes, and text after the
// code-26 end mark (a lone end mark with line ends is no text).
struct InputLosses {
  long long nulCount = 0;
  bool textAfterEnd = false;
};

// What a file was when it was last read or written here: the file itself
// (a symbolic link followed) and its bytes. A file written in place keeps
// its device and inode, and another file may take its size and time, so the
// hash of the bytes is what tells those apart.
struct FileBase {
  bool exists = false;        // no file stood there (a new name)
  dev_t device = 0;
  ino_t inode = 0;
  long long size = 0;
  long long modifiedNs = 0;   // the modification time in nanoseconds
  std::uint64_t hash = 0;     // FNV-1a of every byte
  bool operator==(const FileBase&) const = default;
};

// How the file stands now (its bytes read for the hash; a file that is not
// a plain file is told apart by its identity alone). A missing file gives a
// base that does not exist; other failures to look fail as the system does.
FileBase currentBase(const std::string& name);

// Whether a file is still the one `base` says with the same bytes: a new
// modification time alone (touch, a sync tool) is no change.
bool sameFileAndBytes(const FileBase& now, const FileBase& base);

// How a file without a byte-order mark is read (--read-as). Guess: valid
// UTF-8 as UTF-8, anything else as code page 437, a mixed file too but with
// its stray byte told (the caller asks). Cp437: byte for byte as code page
// 437 (an old list whose bytes happen to form valid UTF-8: "x\xE1\x81\x82y"
// is xßüéy). Latin1, Cp1252: byte for byte in that set. Utf8: as UTF-8, and
// a file that is not is refused, naming its line (never U+FFFD, which an
// unchanged save would write). Utf8OrLatin1: a mixed file as UTF-8, its
// stray bytes as Latin-1 (fromUtf8OrLatin1), once the user agreed. A file
// with a byte-order mark is read as UTF-8 unless it is not UTF-8 (then it
// is mixed).
enum class ReadAs { Guess, Cp437, Utf8, Utf8OrLatin1, Latin1, Cp1252 };

// A value of --read-as or WORDSETS_READ_AS ("cp437", "utf8", "latin1",
// "cp1252", in any case; "UTF-8", "ISO-8859-1", "Windows-1252" too): the
// choice, or a message naming `source` that says what it takes, the value
// shown as a cell shows it (an escape sequence in it never reaches the
// terminal).
struct ReadAsValue {
  ReadAs readAs = ReadAs::Guess;
  std::string error;  // empty when the value is known
};
ReadAsValue readAsNamed(std::string_view source, std::string_view value);

// A value of WORDSETS_ENCODING: the encoding of plain-ASCII and new files
// (the same names), or a message as above.
struct EncodingValue {
  Encoding encoding = Encoding::Utf8;
  std::string error;
};
EncodingValue newFileEncodingNamed(std::string_view source, std::string_view value);

// The first byte that is not UTF-8 in a file that otherwise is (it holds a
// valid sequence of two or more bytes, or a byte-order mark): a UTF-8 list
// with one Latin-1 ï, byte EF. Reading it as code page 437 would show every
// other accent as box characters, and add code page 437 bytes to it.
struct StrayByte {
  int line = 0;            // the line of the file, 1-based, blank lines counted; 0: none
  unsigned char byte = 0;
};

// "Line 2 is not UTF-8 (byte EF)."
std::string strayByteText(StrayByte stray);

// The text of UTF-16 or UTF-32 (16 or 32 bits a character), told by its
// byte-order mark or, without one, by its NUL bytes: in UTF-16 nearly every
// other byte of Latin text is NUL, in UTF-32 three of every four. Empty for
// any other text, a text with a few stray NULs too.
std::string wideTextKind(std::string_view bytes);
// The reason a reader refuses such a file with: "it is UTF-16: save it as
// UTF-8 with another program to edit it here".
std::string wideTextReason(const std::string& kind);

// A file read whole when it is opened (it is at most 16 MiB), so that its
// encoding and losses are known before its first line is handed out.
class TextFileReader {
 public:
  // Fails as the system does for the name (53 for a missing file), with 75
  // for a directory, a device, a FIFO or a file over 16 MiB, and with 54 for
  // a file read as UTF-8 that is not (the reason is its strayByteText) and
  // for a UTF-16 or UTF-32 file (wideTextReason), which read a byte at a
  // time is NULs and byte soup.
  explicit TextFileReader(const std::string& name, ReadAs readAs = ReadAs::Guess);

  bool atEnd() const { return pos_ >= end_; }
  // The next line in the file's own encoding, decoded; past the end it fails (62).
  Text readLine();
  // What the file was found to be: valid UTF-8 (plain ASCII too, with or
  // without a byte-order mark, which is never read as text) or code page 437.
  FileEncoding encoding() const { return encoding_; }
  // Read with ReadAs::Guess, a mixed file is code page 437 as any other
  // file that is not UTF-8, and this says where its first stray byte is.
  StrayByte strayByte() const { return stray_; }
  // Read as code page 437 by the guess alone (no byte-order mark, bytes
  // above 127 that are not UTF-8, no stray byte): a Latin-1 list looks so.
  bool guessedCp437() const { return guessedCp437_; }
  InputLosses losses() const { return losses_; }
  // The file as it was read: every byte, the end mark and what follows it included.
  const FileBase& base() const { return base_; }

  // The file as it is on disk, for a change of one line that keeps every
  // other byte: all its bytes (a byte-order mark and what follows the end
  // mark too), where its text ends (at the code-26 end mark, or the end),
  // and where the line last read stands: its text [begin, end) and its line
  // end up to next.
  struct LineSpan {
    size_t begin = 0;
    size_t end = 0;
    size_t next = 0;
  };
  const std::string& bytes() const { return data_; }
  size_t textEnd() const { return end_; }
  LineSpan lastLine() const { return last_; }

 private:
  void chooseEncoding(std::string_view text, ReadAs readAs, bool ascii);

  FileBase base_;     // what the file was when read
  std::string data_;  // every byte of the file
  size_t end_ = 0;    // the code-26 end mark, or the end
  size_t pos_ = 0;    // the next byte to read
  LineSpan last_;     // the line last read
  FileEncoding encoding_;
  StrayByte stray_;   // line 0 unless a mixed file was read as code page 437
  bool guessedCp437_ = false;
  InputLosses losses_;
};

// What an interrupted write (a crash, kill -9, a power cut) leaves behind is
// named so that a later run can tell whose it was and which file it belongs
// to: the temporary file `.<name>.<mark>.<record>.XXXXXX` beside the file
// (the record: the length and hash of the text it was to hold, so that one
// cut short is told from a whole one), and the full copy made before a write
// in place, `<name>.old.<mark>.XXXXXX` beside it, or where the file's
// directory cannot take it `<place>.old.<mark>.XXXXXX` at the first of the
// other places that does (each a path that names the file by its full path,
// as the state directory's names do). A copy is written whole under the
// temporary name `.<name>.<mark>.XXXXXX.old` (`.<place>...` elsewhere),
// synced, and only then takes its name: a copy under its name is whole, and
// the file is not touched before it is. <name> is the file written: a
// symbolic link's target.
struct WriteTrail {
  std::string mark;                     // the writer (host, pid, start time); "" names no one
  std::vector<std::string> copyPlaces;  // where else a copy may go, in turn
  // Makes a place's directory when a copy is first to go there (a
  // directory made only for copies is made only when one needs it); false
  // when it cannot be used. None: every place is used as it stands.
  std::function<bool(const std::string& place)> preparePlace = nullptr;
};

// The length and hash (FNV-1a of every byte) of a text a write was to install.
struct TextRecord {
  long long length = 0;
  std::uint64_t hash = 0;
  bool operator==(const TextRecord&) const = default;
};
TextRecord recordOf(std::string_view bytes);

// Something an earlier write of a file left: a temporary file (a write by
// rename that never got to its rename), a copy (a write in place that never
// got to its end, or failed) or a copy that never took its name (the file
// was not touched yet).
struct Leftover {
  enum Kind { Temporary, Copy, CopyTemporary } kind;
  std::string path;
  std::string mark;     // its writer, as its name gives it
  long long made = 0;   // when it was last written, in seconds since the epoch
  std::optional<TextRecord> record;  // a temporary file's: the text it was to hold
  uid_t owner = 0;      // the user whose write left it
};

// The leftovers of writes of the file `name` (a symbolic link followed) that
// its directory and `copyPlaces` hold, found by their names alone.
std::vector<Leftover> findLeftovers(const std::string& name, const std::vector<std::string>& copyPlaces);

// What a copy made before a write in place holds: the old text and the new
// text the write was installing, each with its record, so that the copy
// proves itself whole. A copy of an earlier version (the old text alone) or
// one cut short is not whole: its old text is what it holds, as far as it goes.
struct CopyText {
  bool whole = false;
  std::string oldText;  // the file before the write
  std::string newText;  // what the write was installing (a whole copy's)
};
CopyText readCopy(const std::string& path);  // fails as the system does
// The bytes of a whole copy of these texts, as a write in place makes it.
std::string copyFileBytes(std::string_view oldText, std::string_view newText);

// How the file stands beside a copy an interrupted write in place left
// (`file`: its bytes, nothing when it is gone):
// - Unproved: the copy is not whole: never put back;
// - Needless: the file holds the old text or the new one, whole;
// - CutShort: the file is the new text's start and then the old text's rest,
//   as a write from the start of the file leaves it when it is cut short (or
//   at each byte one of the two texts', as a put-back cut short over that,
//   or a power cut in the write, leaves it);
// - Other: the file holds something else (another program wrote it since);
// - FileGone: there is no file to put it back into.
enum class CopyVerdict { Unproved, Needless, CutShort, Other, FileGone };
CopyVerdict judgeCopy(const CopyText& copy, const std::optional<std::string>& file);

// Writes a whole copy's old text over the file itself, in place (so that its
// owner, group, mode and hard links stay, as the write that made the copy
// kept them), syncs it, then removes the copy. On a failure, or for a copy
// that is not whole (fails 54), the copy stays.
void putBackCopy(const std::string& name, const std::string& copy);

// Replace: the new file takes the old one's place (and permissions).
// CreateNew: the file must not exist yet; it is created with mode 0600 and
// the commit fails with 58 ("File already exists") when the name was taken.
enum class WriteMode { Replace, CreateNew };

struct OutputFile;  // the new text on its way to disk (text_files.cpp)

// A new text for a file, installed only by commit() (see above).
class TextFileWriter {
 public:
  // Starts the new text in `encoding` (a byte-order mark first when it has
  // one); what an interrupted write leaves is named after `trail`.
  TextFileWriter(const std::string& name, FileEncoding encoding, WriteMode mode = WriteMode::Replace,
                 const WriteTrail& trail = {});
  ~TextFileWriter();  // without a commit: the new text is dropped

  // The text and CR LF; a character the encoding cannot hold fails (64).
  void writeLine(TextView text);
  // Bytes as they stand, with no encoding and no line end added: a file
  // changed one line at a time keeps all its other bytes (start such a
  // writer without a byte-order mark; the bytes hold the file's own).
  void writeBytes(std::string_view bytes);
  // Flushes, syncs and installs the new file. On a failure the old file
  // stays as it was and the new text is gone. Either way the writer is done:
  // writing to it again fails (54).
  void commit();
  // The same, only while the file is still what `base` says, looked at just
  // before it is replaced: a base that does not exist is installed under a
  // name that must still be free, never over a file that appeared. Returns
  // false, with nothing written, when the file changed, vanished, appeared
  // or is another file now. After a commit `base` is the new file; after a
  // failed write in place, whatever that write left (the file changed, and
  // not by another program).
  [[nodiscard]] bool commit(FileBase& base);

 private:
  std::unique_ptr<OutputFile> file_;  // null once committed or dropped
};

void deleteFile(const std::string& name);

// A small file of the program's own (a journal, a claim) that appears only
// whole: its bytes go into `path`.new (one left there by an earlier process
// with our name is replaced), which takes `mode` whatever the umask, and is
// then renamed over `path`; never written through a symbolic link. Synced:
// the file before its rename and the directory after it, so that what is on
// disk survives a power cut. False when a step failed: what stood at `path`
// stands, and the temporary is gone.
enum class Durability { Synced, Unsynced };
bool replaceSmallFile(const std::string& path, std::string_view bytes, mode_t mode, Durability durability);
// Removes such a file (synced: its directory after it).
void removeSmallFile(const std::string& path, Durability durability);
// Renames such a file over another in its directory and syncs the
// directory (the rename of replaceSmallFile that a kill cut short); false
// when the rename failed.
bool renameSmallFile(const std::string& from, const std::string& to);
// Such a file opened to have bytes added at its end (a journal's changes
// after its whole write), never through a symbolic link; -1 when it cannot be.
int openSmallFileToAppend(const std::string& path);
// Adds `bytes` at the end of the file open as `fd` and syncs its data
// (fdatasync: no rename, no directory sync). False when a step failed: the
// bytes may then stand cut short at the file's end, and the file is to be
// written whole again before anything more is added. Its write is a
// SmallWrite step (a kill there leaves the first half).
bool appendToSmallFile(int fd, std::string_view bytes);
// Such a file's bytes, read whole without following a symbolic link or
// waiting on a FIFO; "" when it is missing, not a plain file, larger than
// `limit` or not read whole. `status`: the file's, when it was opened.
std::string readSmallFile(const std::string& path, size_t limit, struct stat* status = nullptr);

// Failure injection for tests: the nth time (1-based) the step of a write
// (or a deletion) runs from now on, it fails with the errno value. One fault
// a step at a time (a new one replaces it); clearFileFault ends them all.
// Link and NoReplaceRename fail within the install of a new name (after
// Rename's turn): ENOTSUP or EINVAL there stands for a file system without
// hard links or without renameat2's RENAME_NOREPLACE.
// Copy runs once the copy's temporary file is made, CopyInstall before it
// takes its name, CopyRemove before a whole write in place removes it.
// SmallWrite and SmallRename are the steps of a small file of the program's
// own (replaceSmallFile: a claim, a journal), counted apart so that a fault
// meant for a save keeps its turn.
// The answers of network file systems: Lock is each flock(2) of a FileLock
// (EBADF, ENOLCK, EOPNOTSUPP: a folder without locks; ESTALE: a lock file
// replaced on the server), LockOpen the opening of its lock file for
// writing (EACCES: a lock file that is read-only for us), Read each read(2)
// of a file read whole (ESTALE: the file was replaced on the server after
// it was opened), Chown the new file taking the old one's owner (EPERM:
// a server that maps us to another user). Recheck runs before a change of a
// shared file made without a lock is read back (shared_file.h).
enum class FileStep {
  Open, Write, Flush, Sync, Rename, Delete, Copy, Link, NoReplaceRename, CopyInstall, CopyRemove, SmallWrite, SmallRename,
  Lock, LockOpen, Read, Chown, Recheck
};
void injectFileFault(FileStep step, int nth, int errnoValue);
// The same, at the nth run and at every run after it (a folder without locks).
void injectFileFaultFrom(FileStep step, int nth, int errnoValue);
// A reply lost on the network: the nth time, the step is done and then
// answers the errno value, as a request sent again answers when its first
// reply was lost (Link: EEXIST, Rename and NoReplaceRename: ENOENT).
void injectLostReply(FileStep step, int nth, int errnoValue);
// Another program at work: the nth time the step runs, `action` runs first.
void injectFileAction(FileStep step, int nth, std::function<void()> action);
// For tests of what a kill leaves: the process kills itself with SIGKILL
// the nth time the step runs; at Write, after writing the first half of
// what that write was given.
void injectFileKill(FileStep step, int nth);
void clearFileFault();
// The errno injected for the step when its turn has come, else 0; the
// caller then fails the step as the system would.
int injectedFileFault(FileStep step);

}  // namespace wordsets
