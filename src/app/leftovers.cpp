#include "app/leftovers.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

#include "app/catalog.h"
#include "app/claims.h"
#include "app/journal.h"
#include "app/save_file.h"
#include "app/state_directory.h"
#include "app/word_file.h"
#include "dialogs/message_box.h"
#include "text/failure.h"
#include "text/text.h"

namespace wordsets {

namespace {

// The file a write of `diskName` writes: its symbolic links followed (a
// file that is not there yet: the name in its directory's real path).
std::string writtenFile(const std::string& diskName) {
  char* real = ::realpath(diskName.c_str(), nullptr);
  const std::string full = real ? real : fullPathOf(diskName);
  std::free(real);
  return full;
}

std::string directoryPart(const std::string& path) { return path.substr(0, std::max<size_t>(path.rfind('/'), 1)); }

// Where a copy of the file goes when its directory cannot take it, named by
// its full path. The state directory is made only for a directory we may
// not write, the one case where it is needed; the private temporary
// directory only for a write (`forWriting`), which may need it when the
// others fail.
std::vector<std::string> copyPlaces(const std::string& diskName, bool forWriting) {
  const std::string file = writtenFile(diskName);
  const std::string key = stateKey(file);
  std::vector<std::string> places;
  const std::string state = stateDirectory();
  if (!state.empty() && (::access(directoryPart(file).c_str(), W_OK) != 0 ? makeStateDirectory(state)
                                                                          : ::access(state.c_str(), W_OK) == 0))
    places.push_back(state + "/" + key);
  const std::string tmp = privateTempDirectory(forWriting);
  if (!tmp.empty()) places.push_back(tmp + "/" + key);
  return places;
}

// What writers that are gone left of the file (with `ownToo`, and what this
// process's own earlier writes left: a write in place that failed), the
// newest first.
std::vector<Leftover> leftoversOfTheGone(const std::string& diskName, bool ownToo = false) {
  const ClaimHolder self = thisProcess();
  const std::string own = processMark(self);
  std::vector<Leftover> found = findLeftovers(diskName, copyPlaces(diskName, false));
  std::erase_if(found, [&](const Leftover& l) {
    const std::optional<ClaimHolder> writer = parseProcessMark(l.mark);
    return !writer || (holderRuns(*writer, true, self) && !(ownToo && l.mark == own));
  });
  std::sort(found.begin(), found.end(), [](const Leftover& a, const Leftover& b) { return a.made > b.made; });
  return found;
}

std::optional<std::string> bytesOf(const std::string& path) {
  try {
    return TextFileReader(path).bytes();
  } catch (const Failure&) {
    return std::nullopt;
  }
}

// Whether the text an interrupted save by rename was writing is safe without
// its temporary file: the file holds it, or a journal of unsaved text does.
bool textIsSafe(const std::string& text, const std::string& diskName) {
  return bytesOf(diskName) == text || journalHolds(diskName, text);
}



// Keeps a leftover's bytes as a new kept file of the word file: W.save, else
// (a directory we may not write) in the state directory, named by W's full
// path; then removes the leftover. Where it is kept, W's part as the user
// knows its name; the leftover's own path when nothing could be made.
std::string keepLeftover(const Leftover& leftover, const std::string& bytes, const std::string& diskName,
                         const std::string& shownName) {
  try {
    const std::string kept = keepBytes(diskName, bytes);
    ::unlink(leftover.path.c_str());
    return kept.starts_with(diskName) ? shownName + kept.substr(diskName.size()) : kept;
  } catch (const Failure&) {
    return leftover.path;
  }
}

// Asks about a copy made before a write in place; false when y could not
// put it back.
bool offerCopy(const Leftover& copy, const std::string& diskName, const std::string& shownName, bool catalog) {
  constexpr size_t kQuestionLine = 62;
  const std::string question = " may be incomplete. Put back the copy made before it";
  const Message ask{lineNaming("A save of ", shownName, " was interrupted on " + localTime(copy.made, "%Y-%m-%d %H:%M") + ";"),
                    cutText(shownName, kQuestionLine - std::min(kQuestionLine, question.size())) + question};
  if (askYesNo(ask) == YesNo::Yes) {
    try {
      if (catalog) {
        const CatalogLock lock(LockMode::Exclusive);
        putBackCopy(diskName, copy.path);
      } else {
        putBackCopy(diskName, copy.path);
      }
      return true;
    } catch (const Failure& failure) {
      showMessage({lineNaming("The copy could not be put back in ", shownName, ":"), plainText(failure)});
      return false;
    }
  }
  const std::optional<std::string> bytes = bytesOf(copy.path);
  const std::string where = bytes ? keepLeftover(copy, *bytes, diskName, shownName) : copy.path;
  showMessage({lineNaming("The copy made before the save of ", shownName, " is kept in"), pathLine(where)});
  return true;
}

// A temporary file of a save by rename: its text goes only where it is safe.
void settleTemporary(const Leftover& temp, const std::string& diskName, const std::string& shownName) {
  const std::optional<std::string> bytes = bytesOf(temp.path);
  if (!bytes) return;  // not ours to read: left as it is
  if (textIsSafe(*bytes, diskName)) {
    ::unlink(temp.path.c_str());
    return;
  }
  showMessage({lineNaming("The text of an interrupted save of ", shownName, " is kept in"),
               pathLine(keepLeftover(temp, *bytes, diskName, shownName))});
}

bool offerLeftovers(const std::string& diskName, const std::string& shownName, bool catalog) {
  const std::vector<Leftover> gone = leftoversOfTheGone(diskName);
  for (const Leftover& l : gone)
    if (l.kind == Leftover::Copy && !offerCopy(l, diskName, shownName, catalog)) return false;
  for (const Leftover& l : gone)
    if (l.kind == Leftover::Temporary) settleTemporary(l, diskName, shownName);
  return true;
}

}  // namespace

WriteTrail writeTrail(const std::string& diskName) { return {processMark(thisProcess()), copyPlaces(diskName, true)}; }

bool offerInterruptedSave(const std::string& diskName, const std::string& shownName) {
  return offerLeftovers(diskName, shownName, false);
}

void offerInterruptedCatalogSave() { offerLeftovers(catalogFileName(), catalogFileName(), true); }

void removeStaleCopies(const std::string& diskName) {
  for (const Leftover& l : leftoversOfTheGone(diskName, true))
    if (l.kind == Leftover::Copy) ::unlink(l.path.c_str());
}

}  // namespace wordsets
