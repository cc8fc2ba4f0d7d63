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
#include "text/failure.h"
#include "text/numbers.h"

namespace wordsets {

namespace {

constexpr size_t kLargestSidecar = 64 * 1024;

// A small file's text; "" when it is missing, not a plain file or too large.
std::string smallText(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= kLargestSidecar) {
    text.resize(static_cast<size_t>(st.st_size));
    if (::read(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) text.clear();
  }
  ::close(fd);
  return text;
}

// A kept file as the editor would hold it; nothing for one it cannot hold
// whole (it stays where it is, for another editor).
std::optional<KeptText> readKeptFile(const std::string& path) {
  KeptText kept;
  kept.path = path;
  if (const std::optional<KeptAbout> about = parseKeptAbout(smallText(keptSidecarPath(path)))) {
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
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  kept.owner = st.st_uid;
  if (!kept.aboutKnown) {
    kept.about.writer.user = userName(st.st_uid);
    kept.about.writer.since = st.st_mtime;
  }
  return kept;
}

// Whether two bases hold the same bytes (a new time alone is no change).
bool sameText(const FileBase& a, const FileBase& b) {
  return a.exists == b.exists && (!a.exists || (a.size == b.size && a.hash == b.hash));
}

// Its lines as a save of them writes them (an add's without trailing blanks).
std::vector<Text> linesAsSaved(const KeptText& kept) {
  std::vector<Text> lines = kept.lines;
  if (kept.about.newFile)
    for (Text& line : lines) line = trimRight(line);
  return lines;
}

// "your session", or another user's.
std::string whose(const KeptText& kept) {
  const std::string& user = kept.about.writer.user;
  return user == thisProcess().user ? "your session" : "the session of " + user;
}

// The question's first line: what the text is and when it was kept.
std::string firstLine(const KeptText& kept, const std::string& shownName) {
  const std::string when = keptWhen(kept);
  if (!kept.aboutKnown) return lineNaming("", shownName, " has text kept on " + when + " by " + kept.about.writer.user + ".");
  switch (kept.about.why) {
    case KeptWhy::NotReplaced:
      return lineNaming("", shownName, " has text kept on " + when + " instead of replacing it.");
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

std::vector<KeptText> keptTextsOf(const std::string& diskName) {
  std::vector<KeptText> found;
  for (const JournalFile& j : endedJournalsOf(diskName))
    found.push_back({KeptText::Kind::Journal, j.path, aboutOf(j), true, j.owner, j.lines});
  for (const std::string& path : keptFilesOf(diskName))
    if (std::optional<KeptText> kept = readKeptFile(path)) found.push_back(std::move(*kept));
  std::stable_sort(found.begin(), found.end(), [](const KeptText& a, const KeptText& b) {
    return a.about.writer.since > b.about.writer.since;
  });
  return found;
}

void removeKeptText(const KeptText& kept) {
  if (kept.kind == KeptText::Kind::Journal) {
    removeSmallFile(kept.path, Durability::Synced);
    return;
  }
  ::unlink(kept.path.c_str());
  ::unlink(keptSidecarPath(kept.path).c_str());
}

std::optional<RecoveredText> offerKeptTexts(const std::string& diskName, const std::string& shownName,
                                            const std::vector<Text>& loaded, const std::vector<std::string>& justNamed) {
  std::vector<KeptText> texts = keptTextsOf(diskName);
  std::erase_if(texts, [&justNamed](const KeptText& kept) {
    return std::find(justNamed.begin(), justNamed.end(), kept.path) != justNamed.end();
  });
  // W holds it already, as its save writes it: nothing to give back.
  std::erase_if(texts, [&loaded](const KeptText& kept) {
    if (!sameWhenSaved(linesAsSaved(kept), loaded)) return false;
    removeKeptText(kept);
    return true;
  });
  const FileBase now = currentBase(diskName);
  for (size_t k = 0; k < texts.size(); ++k) {
    const KeptText& kept = texts[k];
    const bool changed = kept.about.base && !sameText(*kept.about.base, now);
    const std::string count =
        texts.size() > 1 ? " (" + std::to_string(k + 1) + " of " + std::to_string(texts.size()) + ")" : "";
    const std::string line2 = (changed ? "The file changed since; open" : "Open") + std::string(" it instead of the file") + count;
    if (askYesNo({firstLine(kept, shownName), line2}) == YesNo::Yes) {
      // A base it does not know matches no file: its save asks first.
      FileBase base = kept.about.base.value_or(FileBase{.exists = true, .size = -1});
      return RecoveredText{base, kept};
    }
    if (kept.kind == KeptText::Kind::Journal) keepJournalAsFile(diskName, kept);
  }
  return std::nullopt;
}

}  // namespace wordsets
