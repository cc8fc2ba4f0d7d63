#include "app/save_file.h"

#include <filesystem>
#include <functional>
#include <optional>

#include "app/catalog.h"
#include "app/leftovers.h"
#include "text/failure.h"
#include "files/text_files.h"
#include "editor/editor_state.h"

namespace wordsets {

namespace {

constexpr int kKeptNames = 1000;  // W.save, W.1.save ... W.999.save

std::string keptBase() { return editor.fileName.empty() ? "wordsets" : diskName(editor.fileName); }

std::string keptName(const std::string& base, int n) {
  return n == 0 ? base + ".save" : base + "." + std::to_string(n) + ".save";
}

// A new kept file of `base` at the first free name, its text from `write`.
std::string keepNew(const std::string& base, const std::function<void(TextFileWriter&)>& write,
                    FileEncoding encoding) {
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

// The bytes a file of the editor's lines gets (a save drops the empty ones);
// nothing when a line cannot be written in the file's encoding.
std::optional<std::string> editorBytes(bool dropEmpty) {
  std::string out = editor.fileEncoding.byteOrderMark ? "\xEF\xBB\xBF" : "";
  for (int k = 1; k <= editor.lineCount && k <= kMaxLines; ++k) {
    if (dropEmpty && lineAt(k).empty()) continue;
    if (!encode(lineAt(k), editor.fileEncoding.encoding, out)) return std::nullopt;
    out += "\r\n";
  }
  return out;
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

}  // namespace

std::string keepEditorText() {
  return keepNew(
      keptBase(),
      [](TextFileWriter& file) {
        for (int k = 1; k <= editor.lineCount && k <= kMaxLines; ++k) file.writeLine(lineAt(k));
      },
      editor.fileEncoding);
}

std::string keepBytes(const std::string& base, const std::string& bytes) {
  return keepNew(base, [&bytes](TextFileWriter& file) { file.writeBytes(bytes); }, FileEncoding{});
}

std::string keepEditorText(std::string& error) {
  try {
    return keepEditorText();
  } catch (const Failure& failure) {
    error = failure.code == kFileAlreadyExists ? "no free name" : errorText(failure.code);
    return {};
  }
}

std::string keepTextAfterSignal() {
  if (!editor.textHeld || editor.lineCount == 0) return {};
  // Nothing to keep when the word file already holds the text as a save would
  // write it, or a kept copy holds it already: repeated hang-ups of an
  // unchanged text leave no litter of identical copies.
  if (!editor.fileName.empty() && same(bytesOnDisk(keptBase()), editorBytes(true))) return {};
  const std::optional<std::string> text = editorBytes(false);
  for (int n = 0; n < kKeptNames; ++n) {
    const std::string name = keptName(keptBase(), n);
    const std::optional<std::string> kept = bytesOnDisk(name);
    if (same(kept, text)) return "wordsets: the text is kept in " + name;
    if (!kept && !std::filesystem::exists(name)) break;
  }
  std::string error;
  const std::string kept = keepEditorText(error);
  return kept.empty() ? "wordsets: the text could not be kept: " + error : "wordsets: the text is kept in " + kept;
}

}  // namespace wordsets
