#include "safety/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <cstdlib>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <exception>
#include <sstream>
#include <utility>

#include "console/console.h"
#include "dialogs/message_box.h"
#include "safety/claims.h"
#include "safety/save_file.h"
#include "safety/state_directory.h"
#include "safety/unparsable_files.h"
#include "editor/editor_state.h"
#include "editor/line_buffer.h"
#include "text/cp437.h"
#include "text/failure.h"
#include "text/hash.h"
#include "text/numbers.h"

namespace wordsets {

namespace {

const char* const kJournalHeader = "wordsets journal";
constexpr std::string_view kJournalSuffix = ".journal";
// A journal on its way (replaceSmallFile): the journal's name and ".new".
constexpr std::string_view kJournalTemporarySuffix = ".journal.new";
// A journal on its way whose header does not read back (a crash of the
// machine in its write) and that has not changed for this long is no one's:
// a write and its rename take milliseconds.
constexpr long long kUnreadableTemporarySeconds = 60;
constexpr size_t kLargestJournal = 4 * 1024 * 1024;  // 1000 lines of 79 characters are far below it

// A line's hash: its characters, then its end as a code no character has.
std::uint64_t lineHash(TextView line) {
  std::uint64_t h = kFnvStart;
  for (char32_t c : line) h = fnvStep(h, c);
  return fnvStep(h, 0x110000);
}

// A line's hash into a text's hash, a byte at a time: a text's hash is
// FNV-1a of its lines' hashes, so that a journal's reader, which keeps the
// hash of each line, checks a change of a few lines without hashing them all.
std::uint64_t foldLine(std::uint64_t h, std::uint64_t line) {
  for (int shift = 0; shift < 64; shift += 8) h = fnvStep(h, (line >> shift) & 0xFF);
  return h;
}

std::uint64_t bytesHash(std::string_view bytes) {
  std::uint64_t h = kFnvStart;
  for (char b : bytes) h = fnvStep(h, static_cast<unsigned char>(b));
  return h;
}

std::string hex(std::uint64_t n) {
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(n));
  return digits;
}

// A change appended to a journal after its whole part, one for each write
// after the first (journal.h tells the form):
//   change SEQ SINCE FIRST REMOVED INSERTED TEXTHASH
//   the INSERTED lines
//   check HASH
constexpr std::string_view kRecordStart = "change ";
constexpr std::string_view kRecordCheck = "check ";

// The numbers of a record's first line, all of them, in decimal (the text's
// hash in 16 hex digits); nothing when the line is not of that form.
struct RecordHead {
  long long seq = 0, since = 0, first = 0, removed = 0, inserted = 0;
  std::uint64_t textHash = 0;
};
bool takeNumber(std::string_view& words, long long& n) {
  const size_t space = words.find(' ');
  const std::string_view word = words.substr(0, space);
  const auto [end, err] = std::from_chars(word.data(), word.data() + word.size(), n);
  if (word.empty() || err != std::errc() || end != word.data() + word.size() || n < 0) return false;
  words = space == std::string_view::npos ? std::string_view() : words.substr(space + 1);
  return true;
}
bool parseHex(std::string_view word, std::uint64_t& n) {
  if (word.size() != 16) return false;
  const auto [end, err] = std::from_chars(word.data(), word.data() + word.size(), n, 16);
  return err == std::errc() && end == word.data() + word.size();
}
std::optional<RecordHead> parseRecordHead(std::string_view line) {
  if (!line.starts_with(kRecordStart)) return std::nullopt;
  line.remove_prefix(kRecordStart.size());
  RecordHead r;
  if (!takeNumber(line, r.seq) || !takeNumber(line, r.since) || !takeNumber(line, r.first) ||
      !takeNumber(line, r.removed) || !takeNumber(line, r.inserted) || !parseHex(line, r.textHash) || r.first < 1)
    return std::nullopt;
  return r;
}

// Applies the records after a journal's whole part (`rest`) to its text, in
// order, up to the first that is not whole: cut short (a write torn by a
// power cut), its check not matching its bytes, out of sequence, or making
// a text other than the one it names by its hash. What follows that one is
// ignored: the text is that of the last write that was completed.
void applyRecords(std::string_view rest, JournalFile& j) {
  if (rest.empty()) return;
  std::vector<std::uint64_t> hashes;
  hashes.reserve(j.lines.size());
  for (const Text& line : j.lines) hashes.push_back(lineHash(line));
  long long seq = 0;
  while (!rest.empty()) {
    const size_t headEnd = rest.find('\n');
    if (headEnd == std::string_view::npos) return;
    const std::optional<RecordHead> r = parseRecordHead(rest.substr(0, headEnd));
    const long long count = static_cast<long long>(j.lines.size());
    if (!r || r->seq != seq + 1 || r->first - 1 + r->removed > count || r->inserted > kMaxLines ||
        count - r->removed + r->inserted > kMaxLines)
      return;
    std::vector<Text> inserted;
    std::vector<std::uint64_t> insertedHashes;
    size_t at = headEnd + 1;
    for (long long k = 0; k < r->inserted; ++k) {
      const size_t end = rest.find('\n', at);
      if (end == std::string_view::npos) return;
      inserted.push_back(fromUtf8(std::string(rest.substr(at, end - at))));
      if (lineFit(inserted.back(), j.encoding.encoding) != LineFit::Fits) return;
      insertedHashes.push_back(lineHash(inserted.back()));
      at = end + 1;
    }
    const size_t checkEnd = rest.find('\n', at);
    std::uint64_t check = 0;
    if (checkEnd == std::string_view::npos || !rest.substr(at).starts_with(kRecordCheck) ||
        !parseHex(rest.substr(at + kRecordCheck.size(), checkEnd - at - kRecordCheck.size()), check) ||
        check != bytesHash(rest.substr(0, at)))
      return;
    // The text the record makes, told by its hash before it is made.
    const size_t first = static_cast<size_t>(r->first - 1), removed = static_cast<size_t>(r->removed);
    std::uint64_t h = kFnvStart;
    for (size_t k = 0; k < first; ++k) h = foldLine(h, hashes[k]);
    for (const std::uint64_t line : insertedHashes) h = foldLine(h, line);
    for (size_t k = first + removed; k < hashes.size(); ++k) h = foldLine(h, hashes[k]);
    if (h != r->textHash) return;
    const auto lines = j.lines.begin() + static_cast<std::ptrdiff_t>(first);
    j.lines.insert(j.lines.erase(lines, lines + static_cast<std::ptrdiff_t>(removed)),
                   std::make_move_iterator(inserted.begin()), std::make_move_iterator(inserted.end()));
    const auto hs = hashes.begin() + static_cast<std::ptrdiff_t>(first);
    hashes.insert(hashes.erase(hs, hs + static_cast<std::ptrdiff_t>(removed)), insertedHashes.begin(), insertedHashes.end());
    j.holder.since = r->since;
    seq = r->seq;
    rest.remove_prefix(checkEnd + 1);
  }
}

// The journal's text: one UTF-8 line each, ended by a line feed. A run of
// ASCII, most of any word list, goes in a byte a character without a call.
void appendLine(std::string& body, TextView line) {
  const size_t at = body.size();
  body.resize(at + line.size());
  size_t k = 0;
  for (; k < line.size() && line[k] < 0x80; ++k) body[at + k] = static_cast<char>(line[k]);
  if (k < line.size()) {
    body.resize(at + k);
    for (; k < line.size(); ++k) appendUtf8(body, line[k]);
  }
  body += '\n';
}

// The encoding's word in a journal; the first word of a journal's line is
// one of these (journals before Latin-1 and Windows-1252 wrote the first two).
constexpr std::pair<Encoding, std::string_view> kEncodingWords[] = {
    {Encoding::Utf8, "utf8"}, {Encoding::Cp437, "cp437"}, {Encoding::Latin1, "latin1"}, {Encoding::Cp1252, "cp1252"}};

// Who wrote a journal, from its header (the lines a claim has, and more);
// nothing when the header is not whole.
std::optional<ClaimHolder> journalWriter(const std::string& text) {
  const size_t split = text.find("\n\n");
  if (split == std::string::npos || !text.starts_with(std::string(kJournalHeader) + "\n")) return std::nullopt;
  const std::string header = text.substr(0, split + 1);
  return parseClaim("wordsets claim\n" + header.substr(header.find('\n') + 1));
}

std::optional<JournalFile> parseJournal(const std::string& text) {
  const size_t split = text.find("\n\n");
  if (split == std::string::npos) return std::nullopt;
  const std::string header = text.substr(0, split + 1);
  const std::optional<ClaimHolder> holder = journalWriter(text);
  if (!holder) return std::nullopt;
  JournalFile j;
  j.holder = *holder;
  long long count = -1;
  std::istringstream in(header);
  for (std::string line; std::getline(in, line);) {
    const size_t space = line.find(' ');
    const std::string key = line.substr(0, space), value = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "new") j.newFile = value == "1";
    if (key == "description") j.description = value;
    if (key == "file") j.fullPath = value;
    if (key == "encoding") j.encoding = parseEncoding(value);
    if (key == "base" && !parseBase(value, j.base)) return std::nullopt;
    if (key == "lines") count = std::atoll(value.c_str());
  }
  // The whole part: `count` lines, then "end".
  if (count < 0 || count > kMaxLines) return std::nullopt;
  size_t at = split + 2;
  for (long long k = 0; k < count; ++k) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) return std::nullopt;
    j.lines.push_back(fromUtf8(text.substr(at, end - at)));
    at = end + 1;
  }
  if (std::string_view(text).substr(at, 4) != "end\n") return std::nullopt;
  // Only lines the editor can hold and show: the file may have been made by anyone.
  for (const Text& line : j.lines)
    if (lineFit(line, j.encoding.encoding) != LineFit::Fits) return std::nullopt;
  applyRecords(std::string_view(text).substr(at + 4), j);
  return j;
}

// A journal file's bytes (none for anything but a regular file of at most
// kLargestJournal), and its status.
std::string journalBytes(const std::string& path, struct stat& st) { return readSmallFile(path, kLargestJournal, &st); }

// A journal as read back; nothing for one that does not parse, which is
// remembered as it stands (unparsable_files.h) and not read again so.
std::optional<JournalFile> readJournal(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || knownUnparsable(path, st)) return std::nullopt;
  const std::string bytes = journalBytes(path, st);
  std::optional<JournalFile> j = parseJournal(bytes);
  if (!j) {
    if (bytes.size() == static_cast<size_t>(st.st_size)) rememberUnparsable(path, st);
    return j;
  }
  j->path = path;
  j->owner = st.st_uid;
  return j;
}

// Where this process's journal of W goes: beside W, else the state directory.
std::vector<std::string> journalPlaces(const std::string& diskName, const std::string& fullPath,
                                       const ClaimHolder& self) {
  std::vector<std::string> places{"./" + companionFileName(diskName, self.host, self.pid, kJournalSuffix)};
  const std::string dir = stateDirectory();
  if (!dir.empty())
    places.push_back(dir + "/" + companionFileName(stateKey(fullPath), self.host, self.pid, kJournalSuffix));
  return places;
}

// The holder's lines of a claim, without the claim's own first line.
std::string holderLines(const ClaimHolder& self, const std::string& fullPath) {
  const std::string claim = claimText(self, fullPath);
  return claim.substr(claim.find('\n') + 1);
}


// The journals of W in its places (listPlacesOf), whoever wrote them.
std::vector<Companion> journalsAmong(const std::vector<Place>& places) {
  std::vector<Companion> found;
  for (const Place& place : places) {
    std::vector<Companion> more = companionsAmong(place, kJournalSuffix);
    found.insert(found.end(), more.begin(), more.end());
  }
  return found;
}

// Every journal file in a directory (hidden, ending in .journal), and into
// `temporaries` every journal on its way.
std::vector<std::string> journalsIn(const Place& place, std::vector<std::string>& temporaries) {
  std::vector<std::string> paths;
  for (const std::string& name : place.names) {
    if (!name.starts_with(".")) continue;
    if (name.ends_with(kJournalSuffix)) paths.push_back(place.dir + "/" + name);
    if (name.ends_with(kJournalTemporarySuffix)) temporaries.push_back(place.dir + "/" + name);
  }
  return paths;
}

// The writer a journal's temporary file names, `.<key>.<host>.<pid>.journal.new`
// whatever its key: its host (as names hold it) and pid; nothing for a name
// of another form.
std::optional<ClaimHolder> namedWriter(const std::string& path) {
  const std::string name = path.substr(path.rfind('/') + 1);
  const std::string stem = name.substr(0, name.size() - kJournalTemporarySuffix.size());
  const size_t pidDot = stem.rfind('.');
  const size_t hostDot = pidDot == std::string::npos || pidDot == 0 ? std::string::npos : stem.rfind('.', pidDot - 1);
  if (hostDot == std::string::npos) return std::nullopt;
  const std::string pid = stem.substr(pidDot + 1);
  if (pid.empty() || pid.size() > 9 || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  ClaimHolder writer;
  writer.host = stem.substr(hostDot + 1, pidDot - hostDot - 1);
  writer.pid = std::atoll(pid.c_str());
  return writer;
}

// A journal on its way that a kill between its write and its rename left
// (or before its write: empty), once its writer has ended. Whole, it is the
// journal its writer was about to have: it takes the journal's name (the
// rename the kill cut short; a whole write follows the journal's last
// record, so it is the newer) unless the journal there is whole and newer,
// which stays; then, or when it is not whole, it goes, so that kills leave
// no hidden copies of the user's text. Its header names the writer (one of
// our pid is a leftover of an earlier process: ours is renamed or removed
// before we look; another host's cannot be judged from here); without a
// header, its name does, by host and pid alone, and a minute without a
// change (a write and its rename take milliseconds) ends it too. Only the
// user's own are looked at. True when it became the journal.
bool settleEndedJournalTemporary(const std::string& path, const ClaimHolder& self) {
  struct stat st {};
  const std::string text = journalBytes(path, st);
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
  bool ended = false;
  if (const std::optional<ClaimHolder> writer = journalWriter(text)) {
    ended = (writer->host == self.host && writer->pid == self.pid) || !holderRuns(*writer, HolderKnown::Whole, self);
  } else {
    const std::optional<ClaimHolder> named = namedWriter(path);
    ended = (named && !holderRuns(*named, HolderKnown::ByNameOnly, self)) ||
            std::time(nullptr) - st.st_mtime >= kUnreadableTemporarySeconds;
  }
  if (!ended) return false;
  const std::string journal = path.substr(0, path.size() - (kJournalTemporarySuffix.size() - kJournalSuffix.size()));
  if (const std::optional<JournalFile> j = parseJournal(text)) {
    const std::optional<JournalFile> there = readJournal(journal);
    if (!(there && there->holder.since > j->holder.since) && renameSmallFile(path, journal)) return true;
  }
  ::unlink(path.c_str());
  return false;
}

// A journal this host may remove: its own. Another host's may be of a copy
// that still runs there (its claim taken over after a question, or not yet
// seen through a share's cache): it is kept or offered as a copy and left
// for that host to remove.
std::string removablePath(const JournalFile& j) { return ofThisHost(j.holder) ? j.path : std::string(); }

// Keeps a journal's text as a kept text of W and removes the journal (this
// host's); the kept path.
std::string keepJournal(const std::string& diskName, const JournalFile& j) {
  const std::string kept = keepLines(diskName, j.lines, aboutOf(j));
  if (ofThisHost(j.holder)) ::unlink(j.path.c_str());
  return kept;
}

}  // namespace

// A text as one line of the journal's header.
std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

std::string baseText(const FileBase& b) {
  return std::to_string(b.exists) + " " + std::to_string(b.device) + " " + std::to_string(b.inode) + " " +
         std::to_string(b.size) + " " + std::to_string(b.modifiedNs) + " " + std::to_string(b.hash);
}

bool parseBase(const std::string& text, FileBase& b) {
  std::istringstream in(text);
  int exists = 0;
  unsigned long long device = 0, inode = 0, hash = 0;
  if (!(in >> exists >> device >> inode >> b.size >> b.modifiedNs >> hash)) return false;
  b.exists = exists != 0;
  b.device = static_cast<dev_t>(device);
  b.inode = static_cast<ino_t>(inode);
  b.hash = hash;
  return true;
}

std::string encodingText(FileEncoding e) {
  std::string_view word = "utf8";
  for (const auto& [encoding, name] : kEncodingWords)
    if (encoding == e.encoding) word = name;
  return std::string(word) + (e.byteOrderMark ? " bom" : "") + (e.plainAscii ? " ascii" : "");
}

FileEncoding parseEncoding(const std::string& text) {
  FileEncoding e;
  const std::string_view first = std::string_view(text).substr(0, text.find(' '));
  for (const auto& [encoding, name] : kEncodingWords)
    if (first == name) e.encoding = encoding;
  e.byteOrderMark = text.find(" bom") != std::string::npos;
  e.plainAscii = text.find(" ascii") != std::string::npos;
  return e;
}

bool sameWhenSaved(const std::vector<Text>& a, const std::vector<Text>& b) {
  auto i = a.begin(), j = b.begin();
  for (;; ++i, ++j) {
    while (i != a.end() && i->empty()) ++i;
    while (j != b.end() && j->empty()) ++j;
    if (i == a.end() || j == b.end()) return i == a.end() && j == b.end();
    if (*i != *j) return false;
  }
}

std::vector<Text> savedLines(const JournalFile& j) {
  if (!j.newFile) return j.lines;
  std::vector<Text> lines = j.lines;
  for (Text& line : lines) line = trimRight(line);
  return lines;
}

KeptAbout aboutOf(const JournalFile& j) {
  KeptAbout about;
  about.writer = j.holder;
  about.why = KeptWhy::SessionEnded;
  about.base = j.base;
  about.encoding = j.encoding;
  about.newFile = j.newFile;
  about.description = j.description;
  return about;
}

KeptAbout aboutFromJournal(const Editor& editor, KeptWhy why) {
  KeptAbout about = keptNow(why);
  about.encoding = editor.fileEncoding;
  if (editor.journalLeft.empty()) return about;
  if (const std::optional<JournalFile> j = readJournal(editor.journalLeft)) {
    about.base = j->base;
    about.newFile = j->newFile;
    about.description = j->description;
  }
  saveUnparsableMemory();
  return about;
}

std::uint64_t textHash(const std::vector<Text>& lines) {
  std::uint64_t hash = kFnvStart;
  for (const Text& line : lines) hash = foldLine(hash, lineHash(line));
  return hash;
}

std::optional<JournalFile> journalFromBytes(const std::string& bytes) { return parseJournal(bytes); }

Journal::Journal(Editor& editor, std::string diskName, const FileBase& base, std::optional<std::string> added,
                 std::uint64_t openedHash)
    : editor_(editor),
      diskName_(std::move(diskName)),
      base_(base),
      added_(std::move(added)),
      self_(thisProcess()),
      fullPath_(fullPathOf(diskName_)),
      openedHash_(openedHash),
      asideHash_(openedHash_),
      unwinding_(std::uncaught_exceptions()) {
  setIdleWork([this] { putAside(); }, std::chrono::milliseconds(kJournalDelayMs));
}

Journal::~Journal() {
  clearIdleWork();
  if (std::uncaught_exceptions() > unwinding_) {
    try {
      putAside();
    } catch (...) {
      // what was put aside before stays
    }
    closeJournal();
    editor_.journalLeft = path_;
    return;
  }
  remove();
}

// Every 2 s after a key, a cursor key too: whether the text changed is told
// by its hash, taken from the buffer in place a line at a time; only what
// changed is built. The lines that changed since the last write are
// appended as one record, synced by fdatasync; the whole text is written
// (as a new file renamed over the journal) at the first write, when what
// the header says changed (a save moved the base on, the encoding), when
// the records would pass the text's size, and after a failed append.
void Journal::putAside() {
  now_.clear();
  std::uint64_t hash = kFnvStart;
  size_t characters = 0;
  visitTextNow(editor_, [&](TextView line) {
    const std::uint64_t h = lineHash(line);
    now_.push_back(h);
    hash = foldLine(hash, h);
    characters += line.size();
  });
  if (hash == asideHash_) return;
  if (hash == openedHash_) {  // back to what W holds: nothing to recover
    remove();
    asideHash_ = hash;
    return;
  }
  self_.since = std::time(nullptr);  // when the text was put aside: the session's last known moment
  const std::string facts = "new " + std::to_string(added_.has_value()) + "\n" +
                            (added_ ? "description " + oneLine(*added_) + "\n" : std::string()) + "encoding " +
                            encodingText(editor_.fileEncoding) + "\nbase " + baseText(base_) + "\n";
  const size_t textBytes = characters + now_.size();
  if (!(fd_ >= 0 && facts == facts_ && appendChanges(hash, textBytes)) && !writeWhole(facts, textBytes)) return;
  asideHash_ = hash;
  written_.swap(now_);
}

bool Journal::appendChanges(std::uint64_t hash, size_t textBytes) {
  // The lines that differ: after the first `head` lines both texts share
  // and before the last `tail`.
  const size_t n = now_.size(), m = written_.size();
  size_t head = 0, tail = 0;
  while (head < n && head < m && now_[head] == written_[head]) ++head;
  while (tail < n - head && tail < m - head && now_[n - 1 - tail] == written_[m - 1 - tail]) ++tail;
  const size_t inserted = n - head - tail;
  std::string record = std::string(kRecordStart) + std::to_string(records_ + 1) + " " + std::to_string(self_.since) +
                       " " + std::to_string(head + 1) + " " + std::to_string(m - head - tail) + " " +
                       std::to_string(inserted) + " " + hex(hash) + "\n";
  size_t k = 0;
  visitTextNow(editor_, [&](TextView line) {
    if (k >= head && k < head + inserted) appendLine(record, line);
    ++k;
  });
  record += std::string(kRecordCheck) + hex(bytesHash(record)) + "\n";
  if (appended_ + record.size() > textBytes) return false;  // the whole text is shorter now
  if (!appendToSmallFile(fd_, record)) {
    closeJournal();  // what it added may stand cut short: the whole text goes next
    return false;
  }
  appended_ += record.size();
  ++records_;
  return true;
}

bool Journal::writeWhole(const std::string& facts, size_t textBytes) {
  const size_t lines = now_.size();
  std::string journal = std::string(kJournalHeader) + "\n" + holderLines(self_, fullPath_) + facts + "lines " +
                        std::to_string(lines) + "\n\n";
  journal.reserve(journal.size() + textBytes + 4);  // one string, grown only by letters above ASCII
  visitTextNow(editor_, [&journal](TextView line) { appendLine(journal, line); });
  journal += "end\n";
  closeJournal();
  if (!write(journal)) return false;
  fd_ = openSmallFileToAppend(path_);  // none: the next write is whole too
  facts_ = facts;
  appended_ = 0;
  records_ = 0;
  return true;
}

void Journal::closeJournal() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool Journal::write(const std::string& bytes) {
  if (!path_.empty() && replaceSmallFile(path_, bytes, 0600, Durability::Synced)) return true;
  for (const std::string& place : journalPlaces(diskName_, fullPath_, self_)) {
    if (place == path_) continue;
    if (place.find('/', 2) != std::string::npos) {  // the state directory: made when first needed
      const std::string dir = place.substr(0, place.rfind('/'));
      if (!makeStateDirectory(dir)) continue;
    }
    if (replaceSmallFile(place, bytes, 0600, Durability::Synced)) {
      remove();
      path_ = place;
      return true;
    }
  }
  return false;
}

void Journal::remove() {
  closeJournal();
  if (path_.empty()) return;
  removeSmallFile(path_, Durability::Synced);
  path_.clear();
}

std::vector<JournalFile> endedJournalsOf(const std::string& diskName) {
  return endedJournalsOf(diskName, listPlacesOf(diskName));
}

std::vector<JournalFile> endedJournalsOf(const std::string& diskName, const std::vector<Place>& places) {
  std::vector<JournalFile> ended;
  for (const Companion& c : journalsAmong(places)) {
    std::optional<JournalFile> j = readJournal(c.path);
    if (j && j->holder.pid == c.pid && holderEnded(j->holder, diskName)) ended.push_back(std::move(*j));
  }
  saveUnparsableMemory();
  return ended;
}

std::vector<UnreadableJournal> unreadableJournalsOf(const std::vector<Place>& places) {
  std::vector<UnreadableJournal> found;
  const ClaimHolder self = thisProcess();
  for (const Companion& c : journalsAmong(places)) {
    struct stat st {};
    if (::access(c.path.c_str(), R_OK) == 0 || errno != EACCES || ::lstat(c.path.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode) || st.st_uid == ::geteuid())
      continue;
    ClaimHolder named;
    named.host = c.host;
    named.pid = c.pid;
    if (c.host == hostForName(self.host) && holderRuns(named, HolderKnown::ByNameOnly, self)) continue;
    found.push_back({c.path, st.st_uid, static_cast<long long>(st.st_mtime)});
  }
  return found;
}

std::vector<std::string> journalTextsAsSaved(const std::string& diskName) {
  std::vector<std::string> texts;
  for (const Companion& c : journalsAmong(listPlacesOf(diskName)))
    if (const std::optional<JournalFile> j = readJournal(c.path))
      if (std::optional<std::string> bytes = fileBytes(savedLines(*j), j->encoding, EmptyLines::Dropped)) texts.push_back(std::move(*bytes));
  saveUnparsableMemory();
  return texts;
}

std::vector<AddCutShort> keepUnlistedJournals(const std::vector<Place>& places,
                                              const std::vector<std::string>& listedDiskNames, const LinesOnDisk& linesOf) {
  const std::string here = fullPathOf("x");
  const std::string hereDir = here.substr(0, here.size() - 1);  // this set's directory, with its '/'
  std::vector<std::string> kept;
  std::vector<AddCutShort> adds;
  const ClaimHolder self = thisProcess();
  for (const Place& place : places) {
    std::vector<std::string> temporaries;
    std::vector<std::string> journals = journalsIn(place, temporaries);
    for (const std::string& path : temporaries)
      if (settleEndedJournalTemporary(path, self)) {
        const std::string journal = path.substr(0, path.size() - (kJournalTemporarySuffix.size() - kJournalSuffix.size()));
        if (std::find(journals.begin(), journals.end(), journal) == journals.end()) journals.push_back(journal);
      }
    for (const std::string& path : journals) {
      const std::optional<JournalFile> j = readJournal(path);
      if (!j || !j->fullPath.starts_with(hereDir)) continue;
      const std::string name = j->fullPath.substr(hereDir.size());
      if (name.find('/') != std::string::npos || !holderEnded(j->holder, name) ||
          std::find(listedDiskNames.begin(), listedDiskNames.end(), name) != listedDiskNames.end())
        continue;
      // This user's add that never got its catalog line: offered, whether
      // or not its file was written.
      if (j->newFile && j->owner == ::geteuid()) {
        adds.push_back({name, j->description, savedLines(*j), j->encoding, j->base, j->holder.since, removablePath(*j)});
        continue;
      }
      try {
        if (sameWhenSaved(j->lines, linesOf(name))) {  // the file holds it
          if (ofThisHost(j->holder)) ::unlink(path.c_str());
          continue;
        }
        kept.push_back(keepJournal(name, *j));
      } catch (const Failure&) {
        // left where it is: the next start tries again
      }
    }
  }
  saveUnparsableMemory();
  std::sort(adds.begin(), adds.end(), [](const AddCutShort& a, const AddCutShort& b) { return a.since < b.since; });
  if (kept.empty()) return adds;
  std::string names = kept.front();
  for (size_t i = 1; i < kept.size(); ++i) names += ", " + kept[i];
  showMessage({"Unsaved text of files not in the catalog is kept in", pathLine(names)});
  return adds;
}

}  // namespace wordsets
