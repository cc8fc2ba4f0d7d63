// Numbered text files: 1 serves the catalog and word files, 7 a merged file.
//
// Reading: a line ends at CR (an LF right after it is skipped) or at a lone LF
// (files made by Unix tools); NUL bytes are dropped; code 26 ends the file; the
// last line needs no line end; lines have no length limit. Each file keeps
// its encoding: valid UTF-8 is read as UTF-8, anything else as code page 437
// byte for byte.
//
// Only regular files are read (a FIFO or a device would block or never end),
// and none larger than kMaxInputBytes.
//
// Writing keeps the file whole and keeps its identity. openForOutput writes a
// temporary file beside the target; closeFile flushes it to disk and renames
// it over the target, or links it to a new name that must be free. Until then
// the old file is untouched; a file whose write failed is discarded on
// closing, never renamed. A symbolic link is written through: the target is
// replaced and the link stays. The new file takes the old one's owner, group
// and mode; where a rename cannot keep them (another owner, a group we are not
// in, hard links, a directory we may not write) the file is written in place
// behind a full copy of the old one (see commitInPlace). A file we may not
// write is never replaced.
#pragma once

#include <string>
#include <string_view>

#include "text/text.h"

namespace wordsets {

constexpr int kMaxFileNumber = 15;

// The largest file read: far above 1000 lines of any length a person types,
// small enough to read whole.
constexpr long long kMaxInputBytes = 16LL * 1024 * 1024;

// Replace: the new file takes the old one's place (and permissions).
// CreateNew: the file must not exist yet; it is created with mode 0600 and
// closing fails with 58 ("File already exists") when the name was taken.
enum class WriteMode { Replace, CreateNew };

void openForInput(int number, const std::string& name);
void openForOutput(int number, const std::string& name, WriteMode mode = WriteMode::Replace);
void closeFile(int number);  // an output file is committed here
void closeAllFiles();        // commits every sound output file
void discardAllFiles();      // closes every file; outputs are dropped
bool atEndOfFile(int number);
// A line in the file's own encoding, decoded.
Text readLine(int number);
// What an input file was found to be: valid UTF-8 (plain ASCII too, with or
// without a byte-order mark, which is never read as text) or code page 437.
FileEncoding inputEncoding(int number);
// How an output file is written (UTF-8 until set); a byte-order mark goes first.
void setOutputEncoding(int number, FileEncoding encoding);
// The text and CR LF; a character the encoding cannot hold fails (64).
void writeLine(int number, TextView text);
void deleteFile(const std::string& name);

// What reading an input file so far has left out of its lines: NUL bytes, and
// text after the code-26 end mark (a lone end mark with line ends is no text).
struct InputLosses {
  long long nulCount = 0;
  bool textAfterEnd = false;
};
InputLosses inputLosses(int number);

// Failure injection for tests: the nth time (1-based) the step of a write
// (or a deletion) runs from now on, it fails with the errno value. One fault at a time; clearFileFault ends it.
enum class FileStep { Open, Write, Flush, Sync, Rename, Delete, Copy };
void injectFileFault(FileStep step, int nth, int errnoValue);
void clearFileFault();

}  // namespace wordsets
