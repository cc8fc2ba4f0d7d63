#include "safety/kept_texts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "dialogs/message_box.h"
#include "editor/editor_state.h"
#include "editor/line_buffer.h"
#include "safety/claims.h"
#include "safety/journal.h"
#include "safety/unparsable_files.h"
#include "text/failure.h"
#include "text/numbers.h"

namespace wordsets {

namespace {

constexpr size_t kLargestSidecar = 64 * 1024;

// What a sidecar (its lstat `st`) says; nothing for one that does not parse,
// which is remembered as it stands (unparsable_files.h) and not read again so.
std::optional<KeptAbout> readSidecar(const std::string& path, struct stat& st) {
  if (knownUnparsable(path, st)) return std::nullopt;
  const std::string text = readSmallFile(path, kLargestSidecar, &st);
  std::optional<KeptAbout> about = parseKeptAbout(text);
  if (!about && text.size() == static_cast<size_t>(st.st_size)) rememberUnparsable(path, st);
  return about;
}

// A kept file as the editor would hold it; nothing for one it cannot hold
// whole (it stays where it is, for another editor).
std::optional<KeptText> readKeptFile(const std::string& path) {
  KeptText kept;
  kept.path = path;
  // A sidecar speaks for the text only when the text's owner wrote it.
  struct stat text {}, side {};
  const std::string sidecar = keptSidecarPath(path);
  if (::stat(path.c_str(), &text) != 0) return std::nullopt;
  if (::lstat(sidecar.c_str(), &side) == 0 && side.st_uid == text.st_uid)
    if (const std::optional<KeptAbout> about = readSidecar(sidecar, side)) {
      kept.about = *about;
      kept.aboutKnown = true;
    }
  try {
    TextFileReader reader(path, kept.aboutKnown && kept.about.encoding.encoding == Encoding::Cp437 ? ReadAs::Cp437
                                                                                                 : ReadAs::Guess);
    if (!kept.aboutKnown) kept.about.encoding = reader.encoding();
    while (!reader.atEnd()) {
      kept.lines.push_back(reader.readLine());
      if (kept.lines.size() > static_cast<size_t>(kMaxLines) ||
          lineFit(kept.lines.back(), reader.encoding().encoding) != LineFit::Fits)
        return std::nullopt;
    }
    if (reader.losses().nulCount > 0 || reader.losses().textAfterEnd) return std::nullopt;
  } catch (const Failure&) {
    return std::nullopt;
  }
  kept.owner = text.st_uid;
  if (!kept.aboutKnown) kept.about.writer.since = text.st_mtime;
  kept.about.writer.user = userName(text.st_uid);
  return kept;
}

// Its lines as a save of them writes them (an add's without trailing blanks).
std::vector<Text> linesAsSaved(const KeptText& kept) {
  std::vector<Text> lines = kept.lines;
  if (kept.about.newFile)
    for (Text& line : lines) line = trimRight(line);
  return lines;
}

bool mine(const KeptText& kept) { return kept.owner == ::geteuid(); }

// "your session", or another user's.
std::string whose(const KeptText& kept) {
  return mine(kept) ? "your session" : "the session of " + kept.about.writer.user;
}

// The question's first line: what the text is and when it was kept.
std::string firstLine(const KeptText& kept, const std::string& shownName) {
  const std::string when = keptWhen(kept);
  if (kept.elsewhere)
    return lineNaming("", shownName, " has a copy of " + (mine(kept) ? std::string("your") : kept.about.writer.user + "'s") +
                                         " text from " + kept.about.writer.host + ", written " + when + ".");
  if (!kept.aboutKnown) return lineNaming("", shownName, " has text kept on " + when + " by " + kept.about.writer.user + ".");
  switch (kept.about.why) {
    case KeptWhy::NotReplaced:
      return lineNaming("", shownName, " has text " + (mine(kept) ? std::string("you") : kept.about.writer.user) +
                                           " kept on " + when + " instead of replacing it.");
    case KeptWhy::BeforeSave:
      return lineNaming("", shownName, " has its text from before a save cut short on " + when + ".");
    case KeptWhy::SessionEnded: break;
  }
  return lineNaming("", shownName, " has text kept from " + whose(kept) + " that ended " + when + ".");
}

// A journal that the user let be becomes a kept file beside W, which any
// editor opens; it stays a journal when that cannot be made.
void keepJournalAsFile(const std::string& diskName, const KeptText& kept) {
  try {
    keepLines(diskName, kept.lines, kept.about);
    ::unlink(kept.path.c_str());
  } catch (const Failure&) {
    // offered again, as a journal, next time
  }
}

}  // namespace

std::string keptWhen(const KeptText& kept) { return localTime(kept.about.writer.since, "%Y-%m-%d %H:%M"); }

namespace {

// W's kept texts among its places as listed a moment ago.
std::vector<KeptText> keptTextsAmong(const std::string& diskName, const std::vector<Place>& places) {
  std::vector<KeptText> found;
  const std::string here = hostForName(thisProcess().host);
  for (const JournalFile& j : endedJournalsOf(diskName, places)) {
    KeptText kept{KeptText::Kind::Journal, j.path, aboutOf(j), true, j.owner, hostForName(j.holder.host) != here, j.lines};
    kept.about.writer.user = userName(j.owner);
    if (kept.elsewhere) {  // its session's time may not be this host's: the file's last write is
      struct stat st {};
      if (::stat(j.path.c_str(), &st) == 0) kept.about.writer.since = st.st_mtime;
    }
    found.push_back(std::move(kept));
  }
  for (const std::string& path : keptFilesAmong(places))
    if (std::optional<KeptText> kept = readKeptFile(path)) found.push_back(std::move(*kept));
  saveUnparsableMemory();
  std::stable_sort(found.begin(), found.end(), [](const KeptText& a, const KeptText& b) {
    return a.about.writer.since > b.about.writer.since;
  });
  return found;
}

}  // namespace

std::vector<KeptText> keptTextsOf(const std::string& diskName) { return keptTextsAmong(diskName, listPlacesOf(diskName)); }

void removeKeptText(const KeptText& kept) {
  // Another host's journal: its host's copy of the program may still want
  // it. Another user's file is never moved.
  if (kept.elsewhere || kept.owner != ::geteuid()) return;
  if (kept.kind == KeptText::Kind::Journal) {
    removeSmallFile(kept.path, Durability::Synced);
    return;
  }
  ::unlink(kept.path.c_str());
  ::unlink(keptSidecarPath(kept.path).c_str());
}

std::optional<RecoveredText> offerKeptTexts(const std::string& diskName, const std::string& shownName,
                                            const std::vector<Text>& loaded, SaidOnce& said,
                                            const std::vector<std::string>& justNamed) {
  // Both questions of W's places at one moment, before any message waits
  // for the user: each place is listed once for the two.
  const std::vector<Place> places = listPlacesOf(diskName);
  std::vector<KeptText> texts = keptTextsAmong(diskName, places);
  const std::vector<UnreadableJournal> unreadable = unreadableJournalsOf(places);
  std::erase_if(texts, [&justNamed](const KeptText& kept) {
    return std::find(justNamed.begin(), justNamed.end(), kept.path) != justNamed.end();
  });
  // Only this user's texts, and those of W's owner, are offered: anyone who
  // may write in the folder could plant a text for y and F7 to save into W.
  struct stat word {};
  const bool wordKnown = ::stat(diskName.c_str(), &word) == 0;
  std::erase_if(texts, [&](const KeptText& kept) {
    if (mine(kept) || (wordKnown && kept.owner == word.st_uid)) return false;
    if (said.first(kept.path))
      showMessage({lineNaming("A text of ", shownName, " kept by " + kept.about.writer.user + " is not offered:"),
                   "only your own and the file owner's are. It is left where it is."});
    return true;
  });
  for (const UnreadableJournal& j : unreadable) {
    if (!said.first(j.path)) continue;
    const std::string user = userName(j.owner);
    showMessage({lineNaming(user + "'s session that ended " + localTime(j.written, "%Y-%m-%d %H:%M") + " left unsaved text of ",
                            shownName, ";"),
                 "only " + user + " can open it."});
  }
  // W holds it already, as its save writes it: nothing to give back.
  std::erase_if(texts, [&loaded](const KeptText& kept) {
    if (!sameWhenSaved(linesAsSaved(kept), loaded)) return false;
    removeKeptText(kept);
    return true;
  });
  if (texts.empty()) return std::nullopt;
  const FileBase now = currentBase(diskName);  // reads and hashes W: only when a text is to be offered
  for (size_t k = 0; k < texts.size(); ++k) {
    const KeptText& kept = texts[k];
    const bool changed = kept.about.base && !sameFileAndBytes(now, *kept.about.base);
    const std::string count =
        texts.size() > 1 ? " (" + std::to_string(k + 1) + " of " + std::to_string(texts.size()) + ")" : "";
    const std::string line2 = (changed ? "The file changed since; open" : "Open") + std::string(" it instead of the file") + count;
    if (askYesNo({firstLine(kept, shownName), line2}) == YesNo::Yes) {
      // A base it does not know matches no file: its save asks first.
      FileBase base = kept.about.base.value_or(FileBase{.exists = true, .size = -1});
      return RecoveredText{base, kept};
    }
    if (kept.kind == KeptText::Kind::Journal && !kept.elsewhere && mine(kept)) keepJournalAsFile(diskName, kept);
  }
  return std::nullopt;
}

}  // namespace wordsets
