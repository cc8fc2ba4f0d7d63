#include "safety/save_file.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "safety/state_directory.h"
#include "safety/write_trail.h"
#include "text/failure.h"
#include "files/text_files.h"
#include "editor/editor_state.h"

namespace wordsets {

namespace {

constexpr int kKeptNames = 1000;  // W.save, W.1.save ... W.999.save

const Editor* heldText = nullptr;  // the editor whose text a flow holds

std::string keptBase(const Editor& editor) {
  return editor.fileDiskName.empty() ? "wordsets" : editor.fileDiskName;
}

std::string keptName(const std::string& base, int n) {
  return n == 0 ? base + ".save" : base + "." + std::to_string(n) + ".save";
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

// The kept copies of `base` in use hold these bytes: the one that does.
std::optional<std::string> identicalKept(const std::string& base, const std::optional<std::string>& bytes) {
  for (int n = 0; n < kKeptNames; ++n) {
    const std::optional<std::string> kept = bytesOnDisk(keptName(base, n));
    if (same(kept, bytes)) return keptName(base, n);
    if (!kept && !std::filesystem::exists(keptName(base, n))) break;
  }
  return std::nullopt;
}

// A new <base>[.n].save, its text from `write`; the failure of a directory
// that takes no new file is thrown on, any other name conflict tries the
// next name.
std::string writeKept(const std::string& base, FileEncoding encoding,
                      const std::function<void(TextFileWriter&)>& write) {
  for (int n = 0; n < kKeptNames; ++n) {
    const std::string name = keptName(base, n);
    try {
      TextFileWriter file(name, encoding, WriteMode::CreateNew, writeTrail(name));
      write(file);
      file.commit();
      return name;
    } catch (const Failure& failure) {
      if (failure.code != kFileAlreadyExists) throw;
    }
  }
  fail(kFileAlreadyExists, "no free name");
}

// `bytes` kept beside `base`, or where the directory refuses a new file, in
// the state directory; an identical kept copy is named instead.
std::string keepAt(const std::string& base, const std::optional<std::string>& bytes, FileEncoding encoding,
                   const std::function<void(TextFileWriter&)>& write) {
  if (const std::optional<std::string> kept = identicalKept(base, bytes)) return *kept;
  try {
    return writeKept(base, encoding, write);
  } catch (const Failure& failure) {
    const std::string dir = stateDirectory();
    // Only a directory that takes no new file sends the copy elsewhere; a
    // full or failing disk is reported.
    if (failure.code != kPermissionDenied || dir.empty() || !makeStateDirectory(dir)) throw;
    const std::string elsewhere = dir + "/" + stateKey(fullPathOf(base));
    if (const std::optional<std::string> kept = identicalKept(elsewhere, bytes)) return *kept;
    return writeKept(elsewhere, encoding, write);
  }
}

}  // namespace

std::optional<std::string> fileBytes(const std::vector<Text>& lines, FileEncoding encoding, EmptyLines empty) {
  std::string out = encoding.byteOrderMark ? "\xEF\xBB\xBF" : "";
  for (const Text& line : lines) {
    if (empty == EmptyLines::Dropped && line.empty()) continue;
    if (!encode(line, encoding.encoding, out)) return std::nullopt;
    out += "\r\n";
  }
  return out;
}

std::string keepLines(const std::string& base, FileEncoding encoding, const std::vector<Text>& lines) {
  return keepAt(base, fileBytes(lines, encoding, EmptyLines::Kept), encoding, [&lines](TextFileWriter& file) {
    for (const Text& line : lines) file.writeLine(line);
  });
}

std::string keepBytes(const std::string& base, const std::string& bytes) {
  return keepAt(base, bytes, FileEncoding{}, [&bytes](TextFileWriter& file) { file.writeBytes(bytes); });
}

std::string keepEditorText(const Editor& editor) {
  return keepLines(keptBase(editor), editor.fileEncoding, editor.text.lines());
}

std::string keepEditorText(const Editor& editor, std::string& error) {
  try {
    return keepEditorText(editor);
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
  std::string error;
  const std::string kept = keepEditorText(editor, error);
  if (kept.empty()) return "wordsets: the text could not be kept: " + error + " (its journal stays)";
  forgetJournalOfKeptText(editor);
  return "wordsets: the text is kept in " + kept;
}

void forgetJournalOfKeptText(const Editor& editor) {
  if (!editor.journalLeft.empty()) removeSmallFile(editor.journalLeft, Durability::Synced);
}

}  // namespace wordsets
