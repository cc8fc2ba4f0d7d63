#include "safety/save_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>

#include "safety/journal.h"
#include "safety/places.h"
#include "safety/state_directory.h"
#include "safety/write_trail.h"
#include "text/failure.h"
#include "files/text_files.h"
#include "editor/editor_state.h"

namespace wordsets {

namespace {

constexpr int kKeptNames = 1000;  // per minute: <stamp>.save, <stamp>.2.save ... <stamp>.999.save
const char* const kKeptHeader = "wordsets kept text";
constexpr std::string_view kKeptSuffix = ".save";
constexpr std::string_view kSidecarSuffix = ".about";

const Editor* heldText = nullptr;  // the editor whose text a flow holds

std::string keptBase(const Editor& editor) {
  return editor.fileDiskName.empty() ? "wordsets" : editor.fileDiskName;
}

// <base>.<stamp>.save, <base>.<stamp>.2.save ...
std::string keptName(const std::string& base, const std::string& stamp, int n) {
  return base + "." + stamp + (n == 0 ? "" : "." + std::to_string(n + 1)) + std::string(kKeptSuffix);
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "2026-12-13T2242", as keptName's stamp is made.
bool isStamp(std::string_view s) {
  return s.size() == 15 && allDigits(s.substr(0, 4)) && s[4] == '-' && allDigits(s.substr(5, 2)) && s[7] == '-' &&
         allDigits(s.substr(8, 2)) && s[10] == 'T' && allDigits(s.substr(11, 4));
}

// Whether `middle` (a name between "<base>." and ".save") is a kept text's:
// a stamp with or without its number, or an earlier version's number alone.
bool isKeptMiddle(std::string_view middle) {
  if (allDigits(middle) && middle.size() <= 3) return true;
  if (isStamp(middle)) return true;
  return middle.size() > 16 && isStamp(middle.substr(0, 15)) && middle[15] == '.' && allDigits(middle.substr(16)) &&
         middle.size() <= 19;
}

// A file's bytes; nothing when it is missing or cannot be read.
std::optional<std::string> bytesOnDisk(const std::string& name) {
  try {
    return TextFileReader(name).bytes();
  } catch (const Failure&) {
    return std::nullopt;
  }
}

bool same(const std::optional<std::string>& a, const std::optional<std::string>& b) { return a && b && *a == *b; }

// The kept text of `base` in `dir` that holds these bytes already.
std::optional<std::string> identicalKept(const std::string& dir, const std::string& base,
                                         const std::optional<std::string>& bytes) {
  for (const std::string& path : keptFilesIn(dir, base))
    if (same(bytesOnDisk(path), bytes)) return path.starts_with("./") ? path.substr(2) : path;
  return std::nullopt;
}

// A new dated kept text of `base` (a path), its text from `write`, its
// sidecar (naming `wordFile`, W's full path) after it; the failure of a directory that takes no new file is
// thrown on, any other name conflict tries the next name.
std::string writeKept(const std::string& base, const std::string& wordFile, const KeptAbout& about,
                      const std::function<void(TextFileWriter&)>& write) {
  const std::string stamp = localTime(about.writer.since, "%Y-%m-%dT%H%M");
  for (int n = 0; n < kKeptNames; ++n) {
    const std::string name = keptName(base, stamp, n);
    try {
      TextFileWriter file(name, about.encoding, WriteMode::CreateNew, writeTrail(name));
      write(file);
      file.commit();
    } catch (const Failure& failure) {
      if (failure.code != kFileAlreadyExists) throw;
      continue;
    }
    // The sidecar only adds what the file cannot say; a text kept without
    // one is still offered (as its file's owner's, saved after a question).
    replaceSmallFile(keptSidecarPath(name), keptAboutText(about, wordFile), 0600, Durability::Synced);
    return name;
  }
  fail(kFileAlreadyExists, "no free name");
}

// `bytes` kept beside `base`, or where the directory refuses a new file, in
// the state directory; an identical kept copy is named instead.
std::string keepAt(const std::string& base, const std::optional<std::string>& bytes, const KeptAbout& about,
                   const std::function<void(TextFileWriter&)>& write) {
  if (const std::optional<std::string> kept = identicalKept(".", base, bytes)) return *kept;
  const std::string wordFile = fullPathOf(base);
  try {
    return writeKept(base, wordFile, about, write);
  } catch (const Failure& failure) {
    const std::string dir = stateDirectory();
    // Only a directory that takes no new file sends the copy elsewhere; a
    // full or failing disk is reported.
    if (failure.code != kPermissionDenied || dir.empty() || !makeStateDirectory(dir)) throw;
    const std::string key = stateKey(wordFile);
    if (const std::optional<std::string> kept = identicalKept(dir, key, bytes)) return *kept;
    return writeKept(dir + "/" + key, wordFile, about, write);
  }
}

std::string whyText(KeptWhy why) {
  switch (why) {
    case KeptWhy::SessionEnded: return "ended";
    case KeptWhy::NotReplaced: return "not-replaced";
    case KeptWhy::BeforeSave: return "before-save";
  }
  return "ended";
}

}  // namespace

KeptAbout keptNow(KeptWhy why, std::optional<FileBase> base) {
  KeptAbout about;
  about.writer = thisProcess();
  about.why = why;
  about.base = base;
  return about;
}

std::string keptSidecarPath(const std::string& keptPath) {
  const size_t slash = keptPath.rfind('/');
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  return keptPath.substr(0, nameAt) + "." + keptPath.substr(nameAt) + std::string(kSidecarSuffix);
}

std::string keptAboutText(const KeptAbout& about, const std::string& fullPath) {
  const std::string claim = claimText(about.writer, fullPath);
  std::string text = std::string(kKeptHeader) + "\n" + claim.substr(claim.find('\n') + 1);
  text += "why " + whyText(about.why) + "\nencoding " + encodingText(about.encoding) + "\n";
  if (about.base) text += "base " + baseText(*about.base) + "\n";
  text += "new " + std::to_string(about.newFile) + "\n";
  if (about.newFile) text += "description " + oneLine(about.description) + "\n";
  return text + "end\n";
}

std::optional<KeptAbout> parseKeptAbout(const std::string& text) {
  if (!text.starts_with(std::string(kKeptHeader) + "\n") || !text.ends_with("\nend\n")) return std::nullopt;
  const std::string lines = text.substr(text.find('\n') + 1);
  const std::optional<ClaimHolder> writer = parseClaim("wordsets claim\n" + lines);
  if (!writer) return std::nullopt;
  KeptAbout about;
  about.writer = *writer;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    const size_t space = line.find(' ');
    const std::string key = line.substr(0, space), value = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "why") about.why = value == "not-replaced" ? KeptWhy::NotReplaced
                                  : value == "before-save" ? KeptWhy::BeforeSave
                                                           : KeptWhy::SessionEnded;
    if (key == "encoding") about.encoding = parseEncoding(value);
    if (key == "base") {
      FileBase base;
      if (!parseBase(value, base)) return std::nullopt;
      about.base = base;
    }
    if (key == "new") about.newFile = value == "1";
    if (key == "description") about.description = value;
  }
  return about;
}

// Whether a directory entry is a kept text of `start` ("W."): "W.save" has
// nothing between; "W.2026-12-13T2242.2.save" a stamp and a number.
bool isKeptName(std::string_view name, std::string_view start) {
  if (!name.starts_with(start) || !name.ends_with(kKeptSuffix)) return false;
  const std::string_view rest = name.substr(start.size());
  return rest == kKeptSuffix.substr(1) ||
         (rest.size() > kKeptSuffix.size() && isKeptMiddle(rest.substr(0, rest.size() - kKeptSuffix.size())));
}

// A sidecar is written after its kept text and removed after it, so one
// without its text is what a kill between the two removals, or a kept text
// deleted by hand, left: this user's goes.
void removeOrphanSidecars(const std::vector<std::string>& sidecarsOf, const std::vector<std::string>& kept) {
  for (const std::string& path : sidecarsOf) {
    if (std::binary_search(kept.begin(), kept.end(), path)) continue;
    const std::string sidecar = keptSidecarPath(path);
    struct stat st {};
    if (::lstat(sidecar.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
      ::unlink(sidecar.c_str());
  }
}

std::vector<std::string> keptFilesIn(const std::string& dir, const std::string& base) {
  return keptFilesAmong({dir, base, namesIn(dir)});
}

std::vector<std::string> keptFilesAmong(const Place& place) {
  std::vector<std::string> found, sidecarsOf;  // sidecarsOf: the kept texts the sidecars name
  const std::string start = place.key + ".";
  for (std::string_view name : place.names) {
    if (isKeptName(name, start)) found.push_back(place.dir + "/" + std::string(name));
    if (name.starts_with('.') && name.ends_with(kSidecarSuffix)) {
      name = name.substr(1, name.size() - 1 - kSidecarSuffix.size());
      if (isKeptName(name, start)) sidecarsOf.push_back(place.dir + "/" + std::string(name));
    }
  }
  std::sort(found.begin(), found.end());
  removeOrphanSidecars(sidecarsOf, found);
  return found;
}

std::vector<std::string> keptFilesOf(const std::string& diskName) { return keptFilesAmong(listPlacesOf(diskName)); }

std::vector<std::string> keptFilesAmong(const std::vector<Place>& places) {
  std::vector<std::string> found;
  for (const Place& place : places) {
    std::vector<std::string> more = keptFilesAmong(place);
    found.insert(found.end(), more.begin(), more.end());
  }
  return found;
}

std::optional<std::string> fileBytes(const std::vector<Text>& lines, FileEncoding encoding, EmptyLines empty) {
  std::string out = encoding.byteOrderMark ? "\xEF\xBB\xBF" : "";
  for (const Text& line : lines) {
    if (empty == EmptyLines::Dropped && line.empty()) continue;
    if (!encode(line, encoding.encoding, out)) return std::nullopt;
    out += "\r\n";
  }
  return out;
}

std::string keepLines(const std::string& base, const std::vector<Text>& lines, const KeptAbout& about) {
  return keepAt(base, fileBytes(lines, about.encoding, EmptyLines::Kept), about, [&lines](TextFileWriter& file) {
    for (const Text& line : lines) file.writeLine(line);
  });
}

std::string keepBytes(const std::string& base, const std::string& bytes, const KeptAbout& about) {
  KeptAbout plain = about;
  plain.encoding = FileEncoding{};
  return keepAt(base, bytes, plain, [&bytes](TextFileWriter& file) { file.writeBytes(bytes); });
}

std::string keepEditorText(const Editor& editor, const KeptAbout& about) {
  KeptAbout its = about;
  its.encoding = editor.fileEncoding;
  return keepLines(keptBase(editor), editor.text.lines(), its);
}

std::string keepEditorText(const Editor& editor, const KeptAbout& about, std::string& error) {
  try {
    return keepEditorText(editor, about);
  } catch (const Failure& failure) {
    error = failure.code == kFileAlreadyExists ? "no free name" : errorText(failure.code);
    return {};
  }
}

void holdTextOf(const Editor* editor) { heldText = editor; }

const Editor* textHeldNow() { return heldText; }

std::string keepTextAfterSignal() {
  if (!heldText || !heldText->textHeld || heldText->text.count() == 0) return {};
  const Editor& editor = *heldText;
  // Nothing to keep when the word file already holds the text as a save would
  // write it, or a kept copy holds it already: repeated hang-ups of an
  // unchanged text leave no litter of identical copies.
  if (!editor.fileName.empty() &&
      same(bytesOnDisk(keptBase(editor)), fileBytes(editor.text.lines(), editor.fileEncoding, EmptyLines::Dropped))) {
    forgetJournalOfKeptText(editor);
    return {};
  }
  const KeptAbout about = aboutFromJournal(editor, KeptWhy::SessionEnded);
  // An add's journal names its catalog line: the next start offers it with
  // that line, which a kept file could not.
  if (about.newFile && !editor.journalLeft.empty()) return "wordsets: the text of " + editor.fileName + " stays in its journal; the next start offers it";
  std::string error;
  const std::string kept = keepEditorText(editor, about, error);
  if (kept.empty()) return "wordsets: the text could not be kept: " + error + " (its journal stays)";
  forgetJournalOfKeptText(editor);
  return "wordsets: the text is kept in " + kept;
}

void forgetJournalOfKeptText(const Editor& editor) {
  if (!editor.journalLeft.empty()) removeSmallFile(editor.journalLeft, Durability::Synced);
}

}  // namespace wordsets
