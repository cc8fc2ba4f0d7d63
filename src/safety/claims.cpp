#include "safety/claims.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

#include "safety/state_directory.h"
#include "safety/unparsable_files.h"
#include "console/console.h"
#include "dialogs/message_box.h"
#include "files/text_files.h"
#include "text/numbers.h"
#include "text/text.h"

namespace wordsets {

namespace {

const char* const kClaimHeader = "wordsets claim";
constexpr std::string_view kClaimSuffix = ".claim";
// A claim on its way (makeClaim): the claim's name and ".new". No reader
// takes it for a claim (its name does not end in ".claim"), and no word file
// may be named so (isSetFileName).
constexpr std::string_view kClaimTemporarySuffix = ".claim.new";
// A claim whose text does not read back whole and that has not changed for
// this long is no one's: a copy that writes its claim before anyone may see
// it never shows it so, and one that writes it in place (an older version)
// has long finished.
constexpr long long kUnreadableClaimSeconds = 60;

// The files read here are small (/proc's, /etc/passwd) and read whole with
// plain system calls: a stream would set up the C++ locale's facets, whose
// code is most of what a start-up would otherwise never touch.
std::string smallFile(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char chunk[4096];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

// The text's lines, as getline reads them: a line feed ends each, and a last
// line without one counts.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    lines.push_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

std::string firstLineOf(const char* path) {
  const std::string text = smallFile(path);
  return text.substr(0, text.find('\n'));
}

bool parseNumber(const std::string& s, long long& n) {
  if (s.empty() || s.size() > 18 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  n = std::stoll(s);
  return true;
}

// Field 22 of /proc/PID/stat, counted after the command's closing parenthesis
// (the command itself may hold blanks and parentheses).
std::optional<long long> processStartTime(long long pid) {
  const std::string stat = firstLineOf(("/proc/" + std::to_string(pid) + "/stat").c_str());
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  const std::vector<std::string> fields = blankSeparatedWords(std::string_view(stat).substr(close + 1));
  long long start = 0;
  return fields.size() >= 20 && parseNumber(fields[19], start) ? std::optional<long long>(start) : std::nullopt;
}



bool printable(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c > ' ' && c < 127; });
}

// A number that kill() takes for one process (0 and negative numbers name groups).
bool isPid(long long n) { return n > 0 && n <= std::numeric_limits<pid_t>::max(); }

// A claim found beside the word file or in the state directory. One that
// cannot be read or is not a whole claim is judged by what its name and the
// file itself tell: the host and pid, its owner, its time.
struct FoundClaim {
  std::string path;
  ClaimHolder holder;
  bool whole = false;      // holder read from the claim's text
  long long modified = 0;  // the file's modification time, in seconds since the epoch
};

// A claim whose text does not parse is remembered as it stands
// (unparsable_files.h) and judged by its name and file without reading it again.
std::optional<FoundClaim> readClaim(const std::string& path, const std::string& nameHost, long long namePid) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;  // gone meanwhile
  FoundClaim found{.path = path,
                   .holder = {userName(st.st_uid), nameHost, namePid, {}, 0, st.st_mtime},
                   .whole = false,
                   .modified = st.st_mtime};
  if (!S_ISREG(st.st_mode) || knownUnparsable(path, st)) return found;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);  // a FIFO must not block
  if (fd < 0) return found;
  std::string text(4096, '\0');
  const ssize_t n = ::read(fd, text.data(), text.size());
  ::close(fd);
  if (n < 0) return found;
  text.resize(static_cast<size_t>(n));
  if (const std::optional<ClaimHolder> holder = parseClaim(text);
      holder && hostForName(holder->host) == nameHost && holder->pid == namePid) {
    found.holder = *holder;
    found.whole = true;
  } else if (n == st.st_size) {
    rememberUnparsable(path, st);
  }
  return found;
}

// Removes the temporaries of claims in `dir` that a process killed between
// writing and renaming (makeClaim) left, so that they do not pile up: only
// this host's, and only of a process that has ended (its pid free, or, for a
// temporary written whole, of another boot or started at another time). A
// live process's may be about to be renamed, and another host's cannot be
// judged from here. One of our own pid is a leftover: ours is renamed or
// removed before claims are looked at.
void removeEndedTemporaries(const Place& place, const ClaimHolder& self) {
  for (const Companion& c : companionsAmong(place, kClaimTemporarySuffix)) {
    if (c.host != hostForName(self.host)) continue;
    const std::optional<FoundClaim> temporary = readClaim(c.path, c.host, c.pid);
    if (temporary && (c.pid == self.pid || !holderRuns(temporary->holder, temporary->whole ? HolderKnown::Whole : HolderKnown::ByNameOnly, self)))
      ::unlink(c.path.c_str());
  }
}

// The claims of `key` in `dir`, apart from `own`; the temporaries of ended
// processes are removed on the way.
// The directory is listed once for both.
std::vector<FoundClaim> claimsIn(const std::string& dir, const std::string& key, const std::string& own,
                                 const ClaimHolder& self) {
  const Place place{dir, key, namesIn(dir)};
  removeEndedTemporaries(place, self);
  std::vector<FoundClaim> claims;
  for (const Companion& c : companionsAmong(place, kClaimSuffix)) {
    if (c.path == own) continue;
    if (std::optional<FoundClaim> found = readClaim(c.path, c.host, c.pid)) claims.push_back(*found);
  }
  saveUnparsableMemory();
  return claims;
}

// Whether a claim stands: its holder may still run. A whole claim names its
// holder (holderRuns). One that is not whole (empty, cut short, damaged, or
// still being written in place by an older version) has only its name and
// its file to go by: older than kUnreadableClaimSeconds it is no one's;
// younger, it stands while the pid of its name may run, which on this host
// is a pid that runs and is not ours (our own claim is never looked at, so
// one of our pid is a leftover) and on another host cannot be seen from here.
bool claimStands(const FoundClaim& claim, const ClaimHolder& self, long long now) {
  if (claim.whole) return holderRuns(claim.holder, HolderKnown::Whole, self);
  return now - claim.modified <= kUnreadableClaimSeconds && holderRuns(claim.holder, HolderKnown::ByNameOnly, self);
}

// The claim of a process that is gone. Its file goes, where we may remove it.
// What it left to recover is in its journal, which opening the file offers next.
void takeOver(const FoundClaim& stale) { ::unlink(stale.path.c_str()); }


// A name cut to `length` characters in its middle, so that both its ends
// stay in sight (a host's name tells most by its start and its domain).
std::string cutInTheMiddle(const std::string& text, size_t length) {
  const size_t whole = textLength(text);
  if (whole <= length) return text;
  if (length < 3) return cutText(text, length);
  const size_t head = (length - 2) / 2, tail = length - 2 - head;
  const std::string start = cutText(text, head);
  const std::string upToTail = cutText(text, whole - tail);
  return start + ".." + text.substr(upToTail.size());
}

// Cuts the longer of two names, a character at a time, until both fit
// `room`: the file's name at its end, who holds it (USER@HOST) in its middle.
void fitNames(std::string& name, std::string& who, size_t room) {
  size_t ln = textLength(name), lw = textLength(who);
  while (ln + lw > room) (ln >= lw ? ln : lw)--;
  name = cutText(name, ln);
  who = cutInTheMiddle(who, lw);
}

// Asks about a claim of a live process; true for y. `action`: what y does
// ("Edit it anyway", "Delete it anyway").
bool askAboutClaim(const FoundClaim& claim, const std::string& shownName, const ClaimHolder& self,
                   const std::string& action) {
  const ClaimHolder& h = claim.holder;
  std::string who = h.user + (hostForName(h.host) == hostForName(self.host) ? "" : "@" + h.host);
  std::string name = shownName;
  const std::string middle = " is being edited by ";
  const std::string tail =
      " (process " + std::to_string(h.pid) + ") since " + claimTime(h.since, std::time(nullptr)) + ".";
  fitNames(name, who, kBoxLineMax - middle.size() - tail.size());
  return askYesNo({name + middle + who + tail, action}) == YesNo::Yes;
}

// The claims of W in both places, apart from `own`, the oldest first.
std::vector<FoundClaim> claimsOf(const std::string& diskName, const std::string& own, const ClaimHolder& self) {
  std::vector<FoundClaim> found = claimsIn(".", diskName, own, self);
  if (const std::string stateDir = stateDirectory(); !stateDir.empty()) {
    std::vector<FoundClaim> more = claimsIn(stateDir, stateKey(fullPathOf(diskName)), own, self);
    found.insert(found.end(), more.begin(), more.end());
  }
  std::sort(found.begin(), found.end(),
            [](const FoundClaim& a, const FoundClaim& b) { return a.holder.since < b.holder.since; });
  return found;
}

// Makes the claim file so that it appears only whole: its text goes into a
// temporary beside it (kClaimTemporarySuffix), which is then renamed to the
// claim's name. A copy opening the file at the same moment finds no claim or
// the whole one, never an empty or partial file that it could only judge by
// its name. A file of the claim's name, or of its temporary's, is a leftover
// of an earlier process with our pid (we make one claim at a time): the
// rename replaces it. A claim that cannot be written whole is not made at
// all, and the temporary goes; one that a kill between the two steps leaves
// is removed by the next copy that looks (removeEndedTemporaries). Nothing
// is synced: after a crash of the machine the boot id, or the age of a claim
// that did not reach the disk whole, tells that its holder is gone.
bool makeClaim(const std::string& path, const std::string& text) {
  // 0644 whatever the umask: other users' copies must read it.
  return replaceSmallFile(path, text, 0644, Durability::Unsynced);
}

}  // namespace

std::string claimText(const ClaimHolder& h, const std::string& fullPath) {
  return std::string(kClaimHeader) + "\nuser " + h.user + "\nhost " + h.host + "\npid " + std::to_string(h.pid) +
         "\nboot " + h.bootId + "\nstart " + std::to_string(h.startTime) + "\nsince " + std::to_string(h.since) +
         "\nfile " + fullPath + "\n";
}

std::optional<ClaimHolder> parseClaim(const std::string& text) {
  const std::vector<std::string_view> lines = linesOf(text);
  if (lines.empty() || lines.front() != kClaimHeader) return std::nullopt;
  ClaimHolder h;
  int seen = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const size_t space = line.find(' ');
    const std::string key(line.substr(0, space));
    const std::string value(space == std::string::npos ? "" : line.substr(space + 1));
    std::string* word = key == "user" ? &h.user : key == "host" ? &h.host : key == "boot" ? &h.bootId : nullptr;
    long long* number = key == "pid" ? &h.pid : key == "start" ? &h.startTime : key == "since" ? &h.since : nullptr;
    if (!word && !number) continue;  // "file", and what a later version may add
    if (word ? !printable(value) : !parseNumber(value, *number)) return std::nullopt;
    if (word) *word = value;
    ++seen;
  }
  if (seen != 6 || h.user.empty() || h.host.empty() || !isPid(h.pid)) return std::nullopt;
  return h;
}

std::string companionFileName(const std::string& key, const std::string& host, long long pid,
                              std::string_view suffix) {
  return "." + key + "." + hostForName(host) + "." + std::to_string(pid) + std::string(suffix);
}

std::string claimFileName(const std::string& key, const std::string& host, long long pid) {
  return companionFileName(key, host, pid, kClaimSuffix);
}

std::vector<Companion> companionsIn(const std::string& dir, const std::string& key, std::string_view suffix) {
  return companionsAmong({dir, key, namesIn(dir)}, suffix);
}

std::vector<Companion> companionsAmong(const Place& place, std::string_view suffix) {
  std::vector<Companion> found;
  const std::string prefix = "." + place.key + ".";
  for (const std::string& name : place.names) {
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
      continue;
    const std::string rest = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const size_t dot = rest.rfind('.');
    long long pid = 0;
    if (dot == std::string::npos || dot == 0 || !parseNumber(rest.substr(dot + 1), pid) || !isPid(pid)) continue;
    const std::string host = rest.substr(0, dot);
    if (hostForName(host) != host) continue;  // another file's, whose name has a dot more
    found.push_back({place.dir + "/" + name, host, pid});
  }
  return found;
}

namespace {

// Whether a claim of that host and pid is listed in `dir`. The directory is
// listed afresh: a name looked up on its own may be answered from a network
// file system's cache of names found missing.
bool claimListed(const std::string& dir, const std::string& key, const ClaimHolder& holder) {
  const std::vector<Companion> claims = companionsIn(dir, key, kClaimSuffix);
  return std::any_of(claims.begin(), claims.end(), [&holder](const Companion& c) {
    return c.host == hostForName(holder.host) && c.pid == holder.pid;
  });
}

}  // namespace

bool ofThisHost(const ClaimHolder& holder) { return hostForName(holder.host) == hostForName(thisProcess().host); }

bool holderEnded(const ClaimHolder& holder, const std::string& diskName) {
  const ClaimHolder self = thisProcess();
  if (hostForName(holder.host) == hostForName(self.host)) return !holderRuns(holder, HolderKnown::Whole, self);
  const std::string stateDir = stateDirectory();
  return !claimListed(".", diskName, holder) &&
         (stateDir.empty() || !claimListed(stateDir, stateKey(fullPathOf(diskName)), holder));
}

// The user's name from /etc/passwd (the program may be linked statically,
// without the system's name services), else the number.
// A host name as it goes into a claim's file name: no dots, nothing but
// letters, digits, '-' and '_'.
std::string hostForName(const std::string& host) {
  std::string out = host;
  for (char& c : out)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  return out;
}

std::string userName(uid_t uid) {
  const std::string passwd = smallFile("/etc/passwd");
  const std::string id = std::to_string(uid);
  for (const std::string_view line : linesOf(passwd)) {
    const size_t first = line.find(':');
    const size_t second = line.find(':', first + 1);
    if (second != std::string::npos && line.compare(second + 1, id.size() + 1, id + ":") == 0)
      return std::string(line.substr(0, first));
  }
  return id;
}

std::string localTime(long long seconds, const char* format) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  struct tm local {};
  char text[64] = "an unknown time";
  if (::localtime_r(&t, &local)) std::strftime(text, sizeof text, format, &local);
  return text;
}

// The user, host, boot and start time do not change while the process runs:
// they are read once, and again only in a forked child or after a change of
// user (which the tests' helpers make).
ClaimHolder thisProcess() {
  static ClaimHolder facts;
  static uid_t factsUser = 0;
  const pid_t pid = ::getpid();
  const uid_t user = ::geteuid();
  if (facts.pid != pid || factsUser != user) {
    facts.user = userName(user);
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    facts.host = *host ? host : "localhost";
    facts.pid = pid;
    facts.bootId = firstLineOf("/proc/sys/kernel/random/boot_id");
    facts.startTime = processStartTime(pid).value_or(0);
    factsUser = user;
  }
  ClaimHolder self = facts;
  self.since = std::time(nullptr);
  return self;
}

bool holderRuns(const ClaimHolder& h, HolderKnown known, const ClaimHolder& self) {
  const bool whole = known == HolderKnown::Whole;
  if (hostForName(h.host) != hostForName(self.host)) return true;
  if (whole && !h.bootId.empty() && !self.bootId.empty() && h.bootId != self.bootId) return false;
  if (::kill(static_cast<pid_t>(h.pid), 0) != 0 && errno == ESRCH) return false;
  if (!whole) return h.pid != self.pid;
  const std::optional<long long> start = processStartTime(h.pid);
  return !start || *start == h.startTime;  // a start time we may not read: it may be the holder
}

std::string processMark(const ClaimHolder& h) {
  return hostForName(h.host) + "." + std::to_string(h.pid) + "." + std::to_string(h.startTime);
}

std::optional<ClaimHolder> parseProcessMark(const std::string& mark) {
  const size_t first = mark.find('.');
  const size_t second = first == std::string::npos ? first : mark.find('.', first + 1);
  if (second == std::string::npos || first == 0 || mark.find('.', second + 1) != std::string::npos) return std::nullopt;
  ClaimHolder h;
  h.host = mark.substr(0, first);
  if (hostForName(h.host) != h.host || !parseNumber(mark.substr(first + 1, second - first - 1), h.pid) ||
      !isPid(h.pid) || !parseNumber(mark.substr(second + 1), h.startTime))
    return std::nullopt;
  return h;
}

Claim::Claim(std::string path) : path_(std::move(path)) {
  if (!path_.empty()) removeAtFatalSignal(path_);
}

Claim::Claim(Claim&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

Claim::~Claim() {
  if (path_.empty()) return;
  forgetAtFatalSignal(path_);
  ::unlink(path_.c_str());
}

// Our claim is made before the others are looked at: two copies opening the
// file at the same moment then each see the other's.
std::string claimTime(long long since, long long now) {
  const std::string day = localTime(since, "%Y-%m-%d");
  if (day == localTime(now, "%Y-%m-%d")) return localTime(since, "%H:%M");
  if (day.substr(0, 4) == localTime(now, "%Y")) return localTime(since, "%b %d %H:%M");
  return localTime(since, "%Y-%m-%d");
}

bool deleteAnyway(const std::string& diskName, const std::string& shownName) {
  const ClaimHolder self = thisProcess();
  const long long now = std::time(nullptr);
  for (const FoundClaim& other : claimsOf(diskName, {}, self)) {
    if (!claimStands(other, self, now)) {
      takeOver(other);
      continue;
    }
    return askAboutClaim(other, shownName, self, "Delete it anyway");
  }
  return true;
}

std::optional<Claim> claimWordFile(const std::string& diskName, const std::string& shownName) {
  const ClaimHolder self = thisProcess();
  const std::string fullPath = fullPathOf(diskName);
  const std::string key = stateKey(fullPath);
  const std::string text = claimText(self, fullPath);
  std::string own = "./" + claimFileName(diskName, self.host, self.pid);
  const std::string stateDir = stateDirectory();
  if (!makeClaim(own, text)) {
    own = stateDir + "/" + claimFileName(key, self.host, self.pid);
    if (stateDir.empty() || !makeStateDirectory(stateDir) || !makeClaim(own, text)) own.clear();
  }
  Claim claim(own);
  const auto others = [&] { return claimsOf(diskName, own, self); };
  std::optional<FoundClaim> live;
  const long long now = std::time(nullptr);
  for (const FoundClaim& other : others()) {
    if (!claimStands(other, self, now))
      takeOver(other);
    else if (!live)
      live = other;
  }
  if (live && !askAboutClaim(*live, shownName, self, "Edit it anyway")) return std::nullopt;
  // A claim of another host was asked about: it may be a machine that went
  // down with the file open, which no one here can tell. After y it is ours:
  // the claims are listed afresh (the question may have stood for long) and
  // another host's goes, so that the next copy is asked about ours instead
  // of that one's for ever. Its journal stays: offered as a copy, it is
  // never removed from here (journal.h).
  if (live)
    for (const FoundClaim& other : others())
      if (hostForName(other.holder.host) != hostForName(self.host)) takeOver(other);
  return claim;
}

namespace {

// The claims (and claims on their way) in `dir` of this host, with the key
// each names, found by their names: `.<key>.<host>.<pid>.claim[.new]`.
struct KeyedClaim {
  Companion companion;
  std::string key;
  bool temporary = false;
};
std::vector<KeyedClaim> thisHostsClaimsIn(const Place& place, const std::string& host) {
  std::vector<KeyedClaim> found;
  const std::string middle = "." + host + ".";
  for (const std::string& entry : place.names) {
    std::string_view name = entry;
    const bool temporary = name.ends_with(kClaimTemporarySuffix);
    if (!name.starts_with('.') || !(temporary || name.ends_with(kClaimSuffix))) continue;
    name.remove_suffix(temporary ? kClaimTemporarySuffix.size() : kClaimSuffix.size());
    const size_t dot = name.rfind('.');
    long long pid = 0;
    if (dot == std::string_view::npos || !parseNumber(std::string(name.substr(dot + 1)), pid) || !isPid(pid)) continue;
    const std::string_view front = name.substr(0, dot + 1);
    if (!front.ends_with(middle) || front.size() <= middle.size() + 1) continue;
    found.push_back({{place.dir + "/" + entry, host, pid}, std::string(front.substr(1, front.size() - middle.size() - 1)), temporary});
  }
  return found;
}

}  // namespace

void removeEndedClaimsOfUnlisted(const std::vector<Place>& places, const std::vector<std::string>& listedDiskNames) {
  const ClaimHolder self = thisProcess();
  const std::string host = hostForName(self.host);
  const long long now = std::time(nullptr);
  const auto sweep = [&](const Place& place, const std::function<bool(const std::string&)>& listed) {
    for (const KeyedClaim& c : thisHostsClaimsIn(place, host)) {
      if (listed(c.key)) continue;
      const std::optional<FoundClaim> claim = readClaim(c.companion.path, host, c.companion.pid);
      if (!claim) continue;
      const bool ended = c.temporary ? !holderRuns(claim->holder, claim->whole ? HolderKnown::Whole : HolderKnown::ByNameOnly, self)
                                     : !claimStands(*claim, self, now);
      if (ended && c.companion.pid != self.pid) ::unlink(c.companion.path.c_str());
    }
  };
  sweep(places.front(), [&](const std::string& key) {
    return std::find(listedDiskNames.begin(), listedDiskNames.end(), key) != listedDiskNames.end();
  });
  // In the state directory a claim's key is its word file's full path: only
  // those of this set's directory are judged (a long path's key, cut and
  // hashed, cannot be told; it stays).
  if (places.size() < 2) return;
  const std::string ofThisSet = stateKey(fullPathOf("x"));
  const std::string start = ofThisSet.substr(0, ofThisSet.size() - 1);
  sweep(places[1], [&](const std::string& key) {
    if (!key.starts_with(start) || key.find('~') != std::string::npos) return true;
    const std::string name = key.substr(start.size());
    if (name.find("%2F") != std::string::npos) return true;  // a file in a folder below
    return std::any_of(listedDiskNames.begin(), listedDiskNames.end(),
                       [&](const std::string& listed) { return stateKey(fullPathOf(listed)) == key; });
  });
}

}  // namespace wordsets
