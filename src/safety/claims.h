// Who has a word file. From loading a word file until its text is saved or
// let go, each copy of the program holds a claim: a small file beside the
// word file, `.<name>.<host>.<pid>.claim`, mode 0644 so that other users'
// copies can read it. It appears only whole: its text is written to
// `.<name>.<host>.<pid>.claim.new` beside it, which no one takes for a claim,
// and that is renamed to the claim's name. A temporary that a process killed
// between the two steps left is removed by the next copy that looks at the
// claims, when it is of this host and its process has ended. Each copy has
// its own claim (several may hold one file at once) and removes only its
// own: when its flow ends, on an unwind (a failure, SIGTERM, SIGHUP) and in
// the handler of every other signal that ends the program. Where the
// directory cannot take it, the claim goes to the state directory
// (state_directory.h), named by the word file's full path, made the same
// way; only copies of the same user see it there.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "safety/places.h"

namespace wordsets {

// What a claim says about the copy of the program that made it.
struct ClaimHolder {
  std::string user;
  std::string host;
  long long pid = 0;
  std::string bootId;       // /proc/sys/kernel/random/boot_id: a pid of an earlier boot is no one's
  long long startTime = 0;  // clock ticks after boot (/proc/PID/stat): a reused pid is not the holder
  long long since = 0;      // when the claim was made, in seconds since the epoch
};

// The claim's text, one "key value" line each, and back: nullopt for a text
// that is not a whole claim.
std::string claimText(const ClaimHolder& holder, const std::string& fullPath);
std::optional<ClaimHolder> parseClaim(const std::string& text);

// The claim file's name for a word file (`key`: its name, or its full path
// in the state directory) and a holder's host and pid. The host goes in
// without dots, so the name reads back unambiguously after ".<key>.".
std::string claimFileName(const std::string& key, const std::string& host, long long pid);

// Files that belong to one copy of the program and one word file are named
// alike: `.<key>.<host>.<pid><suffix>` (a claim, a journal of unsaved text).
std::string companionFileName(const std::string& key, const std::string& host, long long pid,
                              std::string_view suffix);
struct Companion {
  std::string path;  // dir + "/" + its name
  std::string host;  // as the name gives it
  long long pid = 0;
};
std::vector<Companion> companionsIn(const std::string& dir, const std::string& key, std::string_view suffix);
// The same among the names of a place listed before (places.h).
std::vector<Companion> companionsAmong(const Place& place, std::string_view suffix);

// Whether the copy of the program that `holder` names has ended. On this
// host its process is gone, or was of an earlier boot, or the pid names
// another process now. Another host's cannot be seen from here: it counts as
// ended only when it holds no claim on the word file (`diskName`).
bool holderEnded(const ClaimHolder& holder, const std::string& diskName);

// Whether the holder is of this host (host names compared as claims' names hold them).
bool ofThisHost(const ClaimHolder& holder);

// A host name as it goes into a file's name: no dots, nothing but letters,
// digits, '-' and '_'.
std::string hostForName(const std::string& host);

// A user's name (from /etc/passwd), else the number.
std::string userName(uid_t uid);

// A moment (seconds since the epoch) as local time in strftime's format.
std::string localTime(long long seconds, const char* format);

// When a claim was made, as its questions name it: the time on the day it
// is `now`, the day and time in the same year ("Dec 13 10:59"), else the
// date alone (the question keeps its room for the names).
std::string claimTime(long long since, long long now);

// This process as a claim names it (since: now).
ClaimHolder thisProcess();

// Whether the process a holder names may still run, seen from `self`.
// Another host's cannot be seen from here: it may. On this host it is gone
// when its pid is free, or, for a holder known Whole (its boot id, where
// known, and its start time read), when it was of another boot or the pid
// now belongs to a process that started at another time. Of a holder known
// by its name only, only the pid is known: a pid that runs may be it, unless
// it is `self`.
enum class HolderKnown { Whole, ByNameOnly };
bool holderRuns(const ClaimHolder& holder, HolderKnown known, const ClaimHolder& self);

// A process as the files a write leaves name it (text_files.h's marks):
// "<host>.<pid>.<start time>", the host as in a claim's name; and back, as a
// holder of that host, pid and start time (no boot id): nullopt for a mark
// of any other form, such as another file's leftover whose name has a dot more.
std::string processMark(const ClaimHolder& holder);
std::optional<ClaimHolder> parseProcessMark(const std::string& mark);

// This process's claim on a word file; removing it loses nothing, so the
// destructor removes it on every way out, an unwind included.
class Claim {
 public:
  Claim() = default;  // none: no place could take it
  explicit Claim(std::string path);
  Claim(Claim&& other) noexcept;
  Claim& operator=(Claim&& other) = delete;
  Claim(const Claim&) = delete;
  ~Claim();
  const std::string& path() const { return path_; }

 private:
  std::string path_;  // the claim file; empty when there is none
};

// Claims the word file (`diskName`: its name on disk in the current
// directory) for this process. When another live process claims it too,
// asks "W is being edited by USER (process PID) since TIME." (claimTime) / "Edit it
// anyway" (W: `shownName`); nullopt when the answer was not y; after y
// the claims of other hosts, listed afresh, are taken over (a machine that
// went down cannot be told from here). Claims of
// processes that are gone are taken over without a word. A claim whose text
// reads back whole is judged by holderRuns (another host's stays live). One
// that does not (empty, cut short, damaged) is judged by its name and its
// file (owner, modification time): it is gone when its pid is gone on this
// host or is ours, or when the file is older than a minute (on any host);
// otherwise it is asked about, naming the file's owner and time.
std::optional<Claim> claimWordFile(const std::string& diskName, const std::string& shownName);

// Before W's file is deleted: a live copy's claim on it is asked about
// first, as opening it asks ("W is being edited by USER (process PID) since
// Dec 13 10:59." / "Delete it anyway"); true when no live copy claims it or
// the answer was y. Claims of processes that are gone go without a word.
bool deleteAnyway(const std::string& diskName, const std::string& shownName);

// At the start of a run, with the names the catalog lists (on disk): the
// claims of this host's copies that have ended, on files the catalog no
// longer lists, go (no opening of those files would take them over). Those
// on listed files wait for their file's opening, and another host's cannot
// be judged from here.
// `places`: the set's, as listSetPlaces (places.h) listed them.
void removeEndedClaimsOfUnlisted(const std::vector<Place>& places, const std::vector<std::string>& listedDiskNames);

}  // namespace wordsets
