#include "app/catalog.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "app/app_state.h"
#include "app/leftovers.h"
#include "app/locations.h"
#include "spell/set_settings.h"
#include "console/console.h"
#include "dialogs/message_box.h"
#include "text/failure.h"
#include "text/numbers.h"
#include "files/shared_file.h"
#include "files/text_files.h"

namespace wordsets {


std::vector<std::string> catalogMenuItems() {
  std::vector<std::string> items;
  items.reserve(catalog.entries.size());
  for (const CatalogEntry& entry : catalog.entries) items.push_back(entry.name + " " + entry.description);
  return items;
}

MenuPlacement placeCatalogMenu(int n, int centreWidth) {
  auto halfRounded = [](int value) { return static_cast<int>(roundHalfEven(value / 2.0)); };
  MenuPlacement placement;  // as wide as the longest item
  placement.top = n < 19 ? halfRounded(24 - n) : 2;
  placement.rows = n < 19 ? n : 19;
  placement.left = catalog.longestEntry < 70 ? halfRounded(centreWidth - catalog.longestEntry) : 1;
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

std::string catalogFileName() { return app.catalogMode + ".idx"; }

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

std::string catalogLockName() { return catalogFileName() + ".lock"; }

namespace {

// While another copy holds the catalog: a signal ends the wait as it ends a
// key wait; the message goes up once and is shown at once (the screen is
// otherwise shown only when the program waits for a key).
void waitingForCatalog(bool& shown) {
  if (const int signal = pendingTermination()) throw Termination{signal};
  if (shown) return;
  shown = true;
  showMessageNoWait({"Another copy of wordsets is using " + catalogFileName() + ";",
                     "waiting until it has finished . . ."});
  backend().present(screen());
}

}  // namespace

CatalogLock::CatalogLock(LockMode mode)
    : lock_(catalogLockName(), catalogFileName(), mode, [this] { waitingForCatalog(waited_); }) {
  // A read needs none (the catalog is replaced whole); a change does.
  if (mode == LockMode::Exclusive && !lock_.refusal().empty()) app.locksRefused = lock_.refusal();
}

void tellNoLocksOnce() {
  if (app.locksRefused.empty() || app.toldNoLocks) return;
  app.toldNoLocks = true;
  const std::string head = "This folder offers no file locks: ";
  showMessage({head + cutText(app.locksRefused, kBoxLineMax - head.size() - 1) + ".",
               "Each change of " + catalogFileName() + " is checked for other copies' lines."});
}

CatalogFile readCatalogFile() {
  TextFileReader reader(catalogFileName(), app.readAs);
  CatalogFile file{reader.bytes(), reader.encoding().byteOrderMark ? 3u : 0u, reader.textEnd(), reader.encoding(), {}, reader.base()};
  while (!reader.atEnd()) {
    const CatalogLine line = parseCatalogLine(toUtf8(reader.readLine()));
    file.lines.push_back({line, reader.lastLine()});
  }
  return file;
}

namespace {

std::string_view lineBytes(const CatalogFile& file, const CatalogFile::Line& line) {
  return std::string_view(file.bytes).substr(line.span.begin, line.span.end - line.span.begin);
}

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
SharedFile sharedCatalog() {
  return {catalogFileName(), catalogLockName(), catalogFileName(), writeTrail(catalogFileName())};
}

// Makes one change of the catalog (see changeSharedFile), waiting for
// another copy as CatalogLock does; a folder without locks is noted, so
// that the user is told.
void changeCatalog(const std::function<Change(bool again)>& make, const std::function<bool()>& stands) {
  bool waited = false;
  const SharedChange change = changeSharedFile(sharedCatalog(), make, stands, [&waited] { waitingForCatalog(waited); });
  if (!change.refusal.empty()) app.locksRefused = change.refusal;
  if (change.written) removeStaleCopies(catalogFileName());
}

// The entry lines whose bytes are `line`.
int linesAlike(const CatalogFile& file, const std::string& line) {
  return static_cast<int>(std::count_if(file.lines.begin(), file.lines.end(), [&](const CatalogFile::Line& l) {
    return l.parsed.kind == CatalogLine::Entry && lineBytes(file, l) == line;
  }));
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Another entry naming the file of `name` by its identity, or "".
std::string otherNameOf(const CatalogFile& file, const std::string& name, const CatalogFile::Line* except) {
  struct stat target {};
  if (!isSetFileName(name) || ::stat(diskName(name).c_str(), &target) != 0) return {};
  for (const CatalogFile::Line& line : file.lines) {
    struct stat other {};
    if (&line == except || line.parsed.kind != CatalogLine::Entry || !isSetFileName(line.parsed.name)) continue;
    if (::stat(diskName(line.parsed.name).c_str(), &other) == 0 && sameFile(target, other)) return line.parsed.name;
  }
  return {};
}

}  // namespace

Addition addCatalogLine(const std::string& name, const std::string& description) {
  Addition addition{Addition::AlreadyListed};
  const auto listed = [&name](const CatalogFile& file) {
    return std::any_of(file.lines.begin(), file.lines.end(), [&name](const CatalogFile::Line& line) {
      return line.parsed.kind == CatalogLine::Entry && line.parsed.name == name;
    });
  };
  // Made again (our line was written and then lost to another copy's
  // replace), it stays Added: a line of the name that is there now is
  // another copy's add of the same name, which needs no second one.
  changeCatalog(
      [&](bool again) -> Change {
        const CatalogFile file = readCatalogFile();
        const int entries = static_cast<int>(std::count_if(file.lines.begin(), file.lines.end(),
            [](const CatalogFile::Line& l) { return l.parsed.kind == CatalogLine::Entry; }));
        if (!again) addition = {Addition::AlreadyListed};
        if (listed(file)) return {file.base, std::nullopt};
        if (entries >= kMaxAddedEntries) {
          if (!again) addition = {Addition::Full, entries};
          return {file.base, std::nullopt};
        }
        std::string line;
        if (!encode(fromUtf8(name + ", " + description), keptEncoding(file.encoding).encoding, line))
          fail(kBadFileName, "a character that code page 437 cannot hold");
        addition = {Addition::Added};
        return {file.base, withLineAdded(file, line)};
      },
      [&] { return listed(readCatalogFile()); });
  return addition;
}

Removal removeCatalogLine(const std::string& line, int nth) {
  Removal removal;
  int left = 0;  // the lines alike that our removal left
  changeCatalog(
      [&](bool again) -> Change {
        const CatalogFile file = readCatalogFile();
        const CatalogFile::Line* found = nullptr;
        int seen = 0;
        for (const CatalogFile::Line& l : file.lines) {
          if (l.parsed.kind != CatalogLine::Entry || lineBytes(file, l) != line || seen == nth) continue;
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
        removal = {true, otherNameOf(file, found->parsed.name, found)};
        left = linesAlike(file, line) - 1;
        return {file.base, bytes};
      },
      [&] { return linesAlike(readCatalogFile(), line) <= left; });
  return removal;
}

bool catalogHasEntry(const std::string& name) {
  try {
    const CatalogLock lock(LockMode::Shared);
    const CatalogFile file = readCatalogFile();
    for (const CatalogFile::Line& line : file.lines)
      if (line.parsed.kind == CatalogLine::Entry && line.parsed.name == name) return true;
  } catch (const Failure&) {
    return true;
  }
  return false;
}

FileEncoding keptEncoding(FileEncoding read) {
  return read.plainAscii ? FileEncoding{app.plainEncoding, false, true} : read;
}

std::string diskName(const std::string& name) {
  std::string bytes;
  return encode(fromUtf8(name), catalog.encoding.encoding, bytes) ? bytes : name;
}

}  // namespace wordsets
