#include "safety/leftovers.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

#include "dialogs/message_box.h"
#include "safety/claims.h"
#include "safety/journal.h"
#include "safety/save_file.h"
#include "safety/state_directory.h"
#include "safety/write_trail.h"
#include "text/failure.h"
#include "text/text.h"

namespace wordsets {

namespace {

std::optional<std::string> bytesOf(const std::string& path) {
  try {
    return TextFileReader(path).bytes();
  } catch (const Failure&) {
    return std::nullopt;
  }
}

// Whether a text that a leftover holds (or was to hold) is safe without it:
// W holds it, or a journal of unsaved text does (`holds`: whether a file's
// bytes are that text).
bool heldElsewhere(const std::string& diskName, const std::function<bool(const std::string&)>& holds) {
  if (const std::optional<std::string> file = bytesOf(diskName); file && holds(*file)) return true;
  const std::vector<std::string> journals = journalTextsAsSaved(diskName);
  return std::any_of(journals.begin(), journals.end(), holds);
}

// Keeps a leftover's bytes as a new kept text of the word file (`why`: W's
// old text, or the text a save was writing) beside it, else
// (a directory we may not write) in the state directory, named by W's full
// path; then removes the leftover. Where it is kept, W's part as the user
// knows its name; the leftover's own path when nothing could be made.
std::string keepLeftover(const Leftover& leftover, const std::string& bytes, const std::string& diskName,
                         const std::string& shownName, KeptWhy why) {
  try {
    const std::string kept = keepBytes(diskName, bytes, keptNow(why));
    ::unlink(leftover.path.c_str());
    return kept.starts_with(diskName) ? shownName + kept.substr(diskName.size()) : kept;
  } catch (const Failure&) {
    return leftover.path;
  }
}

// Another user's leftover is never moved nor asked about (the question
// would come back at every opening, and its text is theirs): it is named
// once a run, saying whose it is.
void tellTheirs(const Leftover& leftover, SaidOnce& said) {
  if (!said.first(leftover.path)) return;
  const std::string name = leftover.path.substr(leftover.path.rfind('/') + 1);
  const size_t mark = name.find(leftover.mark);
  const std::string shown = mark == std::string::npos || mark == 0 ? name : name.substr(0, mark - 1) + "…";
  const std::string user = userName(leftover.owner);
  showMessage({lineNaming("", shown, " of " + user + "'s interrupted save;"),
               "only " + user + " or the folder's owner can deal with it."});
}

// Another user's leftover beside the file. The state directory and the
// private temporary directory are this user's own: what is there is ours.
bool theirs(const Leftover& leftover) {
  const auto in = [&leftover](const std::string& dir) { return !dir.empty() && leftover.path.starts_with(dir + "/"); };
  return leftover.owner != ::geteuid() && !in(stateDirectory()) && !in(privateTempPath());
}

void tellCopyKept(const Leftover& copy, const std::string& oldText, const std::string& diskName,
                  const std::string& shownName) {
  showMessage({lineNaming("The copy made before the save of ", shownName, " is kept in"),
               pathLine(keepLeftover(copy, oldText, diskName, shownName, KeptWhy::BeforeSave))});
}

// Puts a copy back; the catalog's under its lock, and only while the
// catalog still stands as it was judged (another copy may have written it
// since). False, after saying why, when it could not be put back.
bool putBack(const Leftover& copy, const std::string& diskName, const std::string& shownName,
             const CatalogLocker* catalog, std::optional<CopyVerdict> only) {
  try {
    if (catalog) {
      (*catalog)([&] {
        if (only && judgeCopy(readCopy(copy.path), bytesOf(diskName)) != *only) return;
        putBackCopy(diskName, copy.path);
      });
    } else {
      putBackCopy(diskName, copy.path);
    }
    return true;
  } catch (const Failure& failure) {
    showMessage({lineNaming("The copy could not be put back in ", shownName, ":"), plainText(failure)});
    return false;
  }
}

// A copy made before a write in place, whose writer is gone. The file
// holding either text whole: the copy has nothing more to give. A write cut
// short: the copy goes back without a question (the new text, where it was
// the user's, is in its journal, offered next). The file changed otherwise:
// asked. A copy that does not prove itself whole (an earlier version's, one
// cut short) is never put back: its text is kept. False when y could not put
// it back.
bool settleCopy(const Leftover& copy, const std::string& diskName, const std::string& shownName,
                const CatalogLocker* catalog, SaidOnce& said) {
  CopyText text;
  try {
    text = readCopy(copy.path);
  } catch (const Failure&) {
    if (theirs(copy)) tellTheirs(copy, said);
    return true;  // not ours to read: left as it is
  }
  const std::optional<std::string> file = bytesOf(diskName);
  if (!file && ::access(diskName.c_str(), F_OK) == 0) return true;  // W unreadable: its opening says why
  switch (judgeCopy(text, file)) {
    case CopyVerdict::Needless:
      ::unlink(copy.path.c_str());
      return true;
    case CopyVerdict::CutShort:
      return putBack(copy, diskName, shownName, catalog, CopyVerdict::CutShort);
    case CopyVerdict::Unproved:
    case CopyVerdict::FileGone:
      if (theirs(copy)) {
        tellTheirs(copy, said);
        return true;
      }
      tellCopyKept(copy, text.oldText, diskName, shownName);
      return true;
    case CopyVerdict::Other:
      break;
  }
  if (theirs(copy)) {
    tellTheirs(copy, said);
    return true;
  }
  const std::string question = " may be incomplete. Put back the copy made before it";
  const Message ask{lineNaming("A save of ", shownName, " was interrupted on " + localTime(copy.made, "%Y-%m-%d %H:%M") + ";"),
                    cutText(shownName, kQuestionLineMax - std::min(kQuestionLineMax, question.size())) + question};
  if (askYesNo(ask) == YesNo::Yes) return putBack(copy, diskName, shownName, catalog, std::nullopt);
  tellCopyKept(copy, text.oldText, diskName, shownName);
  return true;
}

// A temporary file of a save by rename. The catalog's goes: the catalog is
// replaced whole, so it stands old or new, and an add cut short is offered
// at the next start by its journal. A word file's goes when its text is
// safe elsewhere; one its record proves whole is kept as it is, one cut
// short (or that has no record to tell) is kept saying so.
void settleTemporary(const Leftover& temp, const std::string& diskName, const std::string& shownName,
                     const CatalogLocker* catalog, SaidOnce& said) {
  if (catalog) {
    ::unlink(temp.path.c_str());
    return;
  }
  const std::optional<std::string> bytes = bytesOf(temp.path);
  if (!bytes) {  // not ours to read: left as it is
    if (theirs(temp)) tellTheirs(temp, said);
    return;
  }
  const bool whole = temp.record && recordOf(*bytes) == *temp.record;
  const bool held =
      whole ? heldElsewhere(diskName, [&](const std::string& text) { return text == *bytes; })
      : temp.record ? heldElsewhere(diskName, [&](const std::string& text) { return recordOf(text) == *temp.record; })
                    : bytes->empty() || heldElsewhere(diskName, [&](const std::string& text) { return text.starts_with(*bytes); });
  if (held) {
    ::unlink(temp.path.c_str());
    return;
  }
  if (theirs(temp)) {
    tellTheirs(temp, said);
    return;
  }
  const std::string kept = keepLeftover(temp, *bytes, diskName, shownName, KeptWhy::SessionEnded);
  if (whole) {
    showMessage({lineNaming("The text of an interrupted save of ", shownName, " is kept in"), pathLine(kept)});
    return;
  }
  const std::string what = temp.record ? " (incomplete)" : " (may be incomplete)";
  showMessage({lineNaming("The text of an interrupted save of ", shownName, what), pathLine(kept, "is kept in ")});
}

// `catalog`: how the catalog is locked, for the catalog's leftovers; null for a word file's.
bool offerLeftovers(const std::vector<Leftover>& gone, const std::string& diskName, const std::string& shownName,
                    const CatalogLocker* catalog, SaidOnce& said) {
  for (const Leftover& l : gone)
    if (l.kind == Leftover::CopyTemporary) ::unlink(l.path.c_str());  // the file was not touched yet
  for (const Leftover& l : gone)
    if (l.kind == Leftover::Copy && !settleCopy(l, diskName, shownName, catalog, said)) return false;
  for (const Leftover& l : gone)
    if (l.kind == Leftover::Temporary) settleTemporary(l, diskName, shownName, catalog, said);
  return true;
}

}  // namespace

bool offerInterruptedSave(const std::string& diskName, const std::string& shownName, SaidOnce& said,
                          std::vector<std::string>& keptNow) {
  const std::vector<Leftover> gone = leftoversOf(diskName, LeftoversOf::TheGone);
  if (gone.empty()) return true;  // nothing to settle, nothing kept: W's places are not listed for it
  const std::vector<std::string> before = keptFilesOf(diskName);
  const bool settled = offerLeftovers(gone, diskName, shownName, nullptr, said);
  keptNow = keptFilesOf(diskName);
  std::erase_if(keptNow, [&before](const std::string& path) {
    return std::find(before.begin(), before.end(), path) != before.end();
  });
  return settled;
}

void offerInterruptedCatalogSave(const std::string& catalogFile, const CatalogLocker& lockCatalog, SaidOnce& said) {
  offerLeftovers(leftoversOf(catalogFile, LeftoversOf::TheGone), catalogFile, catalogFile, &lockCatalog, said);
}

void removeTemporariesOfAdd(const std::string& diskName, const std::string& text) {
  const TextRecord record = recordOf(text);
  for (const Leftover& l : leftoversOf(diskName, LeftoversOf::TheGone)) {
    if (l.kind != Leftover::Temporary) continue;
    if (l.record ? *l.record == record : bytesOf(l.path).value_or("?").empty()) ::unlink(l.path.c_str());
  }
}

}  // namespace wordsets
