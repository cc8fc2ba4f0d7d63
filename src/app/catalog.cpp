#include "app/catalog.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "app/locations.h"
#include "console/console.h"
#include "dialogs/message_box.h"
#include "files/text_files.h"
#include "safety/write_trail.h"
#include "spell/set_settings.h"
#include "text/failure.h"
#include "text/numbers.h"
#include "files/shared_file.h"

namespace wordsets {

const CatalogEntry* Catalog::find(const std::string& name) const {
  for (const CatalogEntry& entry : entries)
    if (entry.name == name) return &entry;
  return nullptr;
}

std::string Catalog::diskName(const std::string& name) const {
  if (const CatalogEntry* entry = find(name)) return entry->disk;
  std::string bytes;
  return encode(fromUtf8(name), encoding.encoding, bytes) ? bytes : std::string();
}

std::string Catalog::nameOf(const std::string& disk) const {
  for (const CatalogEntry& entry : entries)
    if (entry.disk == disk) return entry.name;
  return encoding.encoding == Encoding::Utf8 ? disk : toUtf8(decode(disk, encoding.encoding));
}

std::vector<std::string> Catalog::menuItems() const {
  std::vector<std::string> items;
  items.reserve(entries.size());
  for (const CatalogEntry& entry : entries) items.push_back(entry.name + " " + entry.description);
  return items;
}

int Catalog::longestItem() const {
  int longest = 1;
  for (const CatalogEntry& entry : entries)
    longest = std::max(longest, static_cast<int>(textLength(entry.name + " " + entry.description)));
  return longest;
}

MenuPlacement placeCatalogMenu(int n, int centreWidth, int longestItem) {
  auto halfRounded = [](int value) { return static_cast<int>(roundHalfEven(value / 2.0)); };
  MenuPlacement placement;  // as wide as the longest item
  placement.top = n < 19 ? halfRounded(24 - n) : 2;
  placement.rows = n < 19 ? n : 19;
  placement.left = longestItem < 70 ? halfRounded(centreWidth - longestItem) : 1;
  return placement;
}

CatalogLine parseCatalogLine(const std::string& line) {
  const size_t comma = line.find(',');
  if (comma == std::string::npos)
    return {trimRight(line).empty() ? CatalogLine::Skip : CatalogLine::FormatError, {}, {}};
  std::string name = trimRight(line.substr(0, comma));
  if (trimLeft(name).empty()) return {CatalogLine::Skip, {}, {}};
  return {CatalogLine::Entry, name, trimLeft(trimRight(line.substr(comma + 1)))};
}

bool isSetFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ',' || u < 32 || u == 127) return false;
  }
  const std::string upper = upperCase(name);
  const bool savedText = upper.size() >= 5 && upper.ends_with(".SAVE");
  const bool catalogFile = upper == "SPELL.IDX" || upper == "TYPE.IDX";
  const bool lockFile = upper == "SPELL.IDX.LOCK" || upper == "TYPE.IDX.LOCK";
  const bool companion = upper.ends_with(".CLAIM") || upper.ends_with(".JOURNAL") || upper.ends_with(".JOURNAL.NEW") ||
                         upper.ends_with(".CLAIM.NEW");
  return !catalogFile && !lockFile && !savedText && !companion && !isSetSettingsName(name);
}

namespace {

// While another copy holds the catalog: a signal ends the wait as it ends a
// key wait; the message goes up once and is shown at once (the screen is
// otherwise shown only when the program waits for a key).
void waitingForCatalog(const std::string& catalogFile, bool& shown) {
  if (const int signal = pendingTermination()) throw Termination{signal};
  if (shown) return;
  shown = true;
  showMessageNoWait({"Another copy of wordsets is using " + catalogFile + ";",
                     "waiting until it has finished . . ."});
  backend().present(screen());
}

}  // namespace

CatalogLock::CatalogLock(const Settings& settings, LockMode mode)
    : lock_(settings.catalogLockName(), settings.catalogFileName(), mode,
            [this, file = settings.catalogFileName()] { waitingForCatalog(file, waited_); }) {}

std::string_view CatalogFile::bytesOf(const Line& line) const {
  return std::string_view(bytes).substr(line.span.begin, line.span.end - line.span.begin);
}

void tellNoLocksOnce(Settings& settings) {
  if (settings.locksRefused.empty() || settings.toldNoLocks) return;
  settings.toldNoLocks = true;
  const std::string head = "This folder offers no file locks: ";
  showMessage({head + cutText(settings.locksRefused, kBoxLineMax - head.size() - 1) + ".",
               "Each change of " + settings.catalogFileName() + " is checked for other copies' lines."});
}

CatalogFile readCatalogFile(const Settings& settings) {
  TextFileReader reader(settings.catalogFileName(), settings.catalogReadAs.value_or(settings.readAs));
  CatalogFile file{reader.bytes(),         reader.encoding().byteOrderMark ? 3u : 0u,
                   reader.textEnd(),       reader.encoding(),
                   {},                     reader.strayByte(),
                   reader.guessedCp437(), reader.base()};
  while (!reader.atEnd()) {
    const CatalogLine line = parseCatalogLine(toUtf8(reader.readLine()));
    file.lines.push_back({line, reader.lastLine()});
  }
  return file;
}

namespace {

// A name's bytes as the line holds them: before the first comma, without
// trailing blanks (which no encoding read here gives another meaning).
std::string nameBytes(std::string_view line) {
  return trimRight(line.substr(0, line.find(',')));
}

}  // namespace

CatalogRead readCatalog(const Settings& settings) {
  FailureStep step(loc::kCatalogOpen);
  CatalogFile file;
  {
    const CatalogLock lock(settings, LockMode::Shared);
    file = readCatalogFile(settings);
  }
  step.moveTo(loc::kCatalogRead);
  CatalogRead read;
  read.stray = file.stray;
  read.guessedCp437 = file.guessedCp437;
  Catalog& catalog = read.catalog;
  catalog.encoding = keptEncoding(file.encoding, settings.plainEncoding);
  for (size_t i = 0; i < file.lines.size(); ++i) {
    const CatalogFile::Line& line = file.lines[i];
    const std::string lineNumber = "Line" + numberText(static_cast<long long>(i + 1));
    if (line.parsed.kind == CatalogLine::FormatError) {
      read.error = lineNumber + " has no comma between a name and its description.";
      return read;
    }
    if (line.parsed.kind == CatalogLine::Skip) continue;
    if (catalog.count() == kMaxCatalogEntries) {
      read.error = lineNumber + " holds entry" + numberText(kMaxCatalogEntries + 1) + "; a catalog holds at most" +
                   numberText(kMaxCatalogEntries) + " entries.";
      return read;
    }
    const std::string_view bytes = file.bytesOf(line);
    catalog.entries.push_back({line.parsed.name, line.parsed.description, std::string(bytes), nameBytes(bytes)});
  }
  return read;
}

namespace {

// The file's own line end: its first one, or CR LF in a file without any.
std::string_view lineEndOf(const CatalogFile& file) {
  for (const CatalogFile::Line& line : file.lines)
    if (line.span.next > line.span.end)
      return std::string_view(file.bytes).substr(line.span.end, line.span.next - line.span.end);
  return "\r\n";
}

// The bytes with `line` after the last entry line (or at the end of the
// text, before a code-26 end mark, when there is none), with the file's line
// end, and a line end added to the line before it where that lacks one.
std::string withLineAdded(const CatalogFile& file, const std::string& line) {
  size_t at = file.textEnd;
  for (const CatalogFile::Line& l : file.lines)
    if (l.parsed.kind == CatalogLine::Entry) at = l.span.next;
  std::string_view end = lineEndOf(file);
  // A lone CR would take the LF of a blank line after it for its own line end.
  if (end == "\r" && at < file.bytes.size() && file.bytes[at] == '\n') end = "\r\n";
  std::string added;
  if (at > file.textBegin && file.bytes[at - 1] != '\r' && file.bytes[at - 1] != '\n') added = end;
  added += line;
  added += end;
  std::string bytes = file.bytes;
  bytes.insert(at, added);
  return bytes;
}

// The catalog as a file that every copy changes (shared_file.h).
SharedFile sharedCatalog(const Settings& settings) {
  const std::string file = settings.catalogFileName();
  return {file, settings.catalogLockName(), file, writeTrail(file)};
}

// Makes one change of the catalog (see changeSharedFile), waiting for
// another copy as CatalogLock does; returns why no lock was found ("" when
// one was), so that the user is told.
std::string changeCatalog(const Settings& settings, const std::function<Change(bool again)>& make,
                          const std::function<bool()>& stands) {
  bool waited = false;
  const std::string file = settings.catalogFileName();
  const SharedChange change =
      changeSharedFile(sharedCatalog(settings), make, stands, [&waited, &file] { waitingForCatalog(file, waited); });
  if (change.written) removeStaleCopies(file);
  return change.refusal;
}

// The entry lines whose bytes are `line`.
int linesAlike(const CatalogFile& file, const std::string& line) {
  return static_cast<int>(std::count_if(file.lines.begin(), file.lines.end(), [&](const CatalogFile::Line& l) {
    return l.parsed.kind == CatalogLine::Entry && file.bytesOf(l) == line;
  }));
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Another entry naming the file of the entry `removed` by its identity, or "".
std::string otherNameOf(const CatalogFile& file, const CatalogFile::Line& removed) {
  struct stat target {};
  if (!isSetFileName(removed.parsed.name) || ::stat(nameBytes(file.bytesOf(removed)).c_str(), &target) != 0) return {};
  for (const CatalogFile::Line& line : file.lines) {
    struct stat other {};
    if (&line == &removed || line.parsed.kind != CatalogLine::Entry || !isSetFileName(line.parsed.name)) continue;
    if (::stat(nameBytes(file.bytesOf(line)).c_str(), &other) == 0 && sameFile(target, other)) return line.parsed.name;
  }
  return {};
}

}  // namespace

Addition addCatalogLine(const Settings& settings, const std::string& name, const std::string& description) {
  Addition addition{Addition::AlreadyListed};
  const auto listed = [&name](const CatalogFile& file) {
    return std::any_of(file.lines.begin(), file.lines.end(), [&name](const CatalogFile::Line& line) {
      return line.parsed.kind == CatalogLine::Entry && line.parsed.name == name;
    });
  };
  // Made again (our line was written and then lost to another copy's
  // replace), it stays Added: a line of the name that is there now is
  // another copy's add of the same name, which needs no second one.
  const std::string refused = changeCatalog(
      settings,
      [&](bool again) -> Change {
        const CatalogFile file = readCatalogFile(settings);
        const int entries = static_cast<int>(std::count_if(file.lines.begin(), file.lines.end(),
            [](const CatalogFile::Line& l) { return l.parsed.kind == CatalogLine::Entry; }));
        if (!again) addition = {Addition::AlreadyListed};
        if (listed(file)) return {file.base, std::nullopt};
        if (entries >= kMaxAddedEntries) {
          if (!again) addition = {Addition::Full, entries};
          return {file.base, std::nullopt};
        }
        std::string line;
        const Encoding encoding = keptEncoding(file.encoding, settings.plainEncoding).encoding;
        if (!encode(fromUtf8(name + ", " + description), encoding, line))
          fail(kBadFileName, std::string("a character that ") + encodingName(encoding) + " cannot hold");
        addition = {Addition::Added};
        return {file.base, withLineAdded(file, line)};
      },
      [&] { return listed(readCatalogFile(settings)); });
  addition.locksRefused = refused;
  return addition;
}

Removal removeCatalogLine(const Settings& settings, const std::string& line, int nth) {
  Removal removal;
  int left = 0;  // the lines alike that our removal left
  const std::string refused = changeCatalog(
      settings,
      [&](bool again) -> Change {
        const CatalogFile file = readCatalogFile(settings);
        const CatalogFile::Line* found = nullptr;
        int seen = 0;
        for (const CatalogFile::Line& l : file.lines) {
          if (l.parsed.kind != CatalogLine::Entry || file.bytesOf(l) != line || seen == nth) continue;
          found = &l;
          ++seen;
        }
        if (!found) {
          if (!again) removal = {};
          return {file.base, std::nullopt};
        }
        std::string bytes = file.bytes;
        bytes.erase(found->span.begin, found->span.next - found->span.begin);
        // Whether the file must stay is read from the same fresh catalog.
        removal = {true, otherNameOf(file, *found)};
        left = linesAlike(file, line) - 1;
        return {file.base, bytes};
      },
      [&] { return linesAlike(readCatalogFile(settings), line) <= left; });
  removal.locksRefused = refused;
  return removal;
}

bool catalogHasEntry(const Settings& settings, const std::string& name) {
  try {
    const CatalogLock lock(settings, LockMode::Shared);
    const CatalogFile file = readCatalogFile(settings);
    for (const CatalogFile::Line& line : file.lines)
      if (line.parsed.kind == CatalogLine::Entry && line.parsed.name == name) return true;
  } catch (const Failure&) {
    return true;
  }
  return false;
}

FileEncoding keptEncoding(FileEncoding read, Encoding plain) {
  return read.plainAscii ? FileEncoding{.encoding = plain, .plainAscii = true} : read;
}

}  // namespace wordsets
