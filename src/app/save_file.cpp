#include "app/save_file.h"

#include "app/catalog.h"
#include "text/failure.h"
#include "files/text_files.h"
#include "editor/editor_state.h"

namespace wordsets {

std::string keepEditorText() {
  const std::string base = editor.fileName.empty() ? "wordsets" : diskName(editor.fileName);
  for (int n = 0; n < 1000; ++n) {
    const std::string name = n == 0 ? base + ".save" : base + "." + std::to_string(n) + ".save";
    try {
      TextFileWriter file(name, editor.fileEncoding, WriteMode::CreateNew);
      for (int k = 1; k <= editor.lineCount && k <= kMaxLines; ++k) file.writeLine(lineAt(k));
      file.commit();
      return name;
    } catch (const Failure& failure) {
      if (failure.code != kFileAlreadyExists) throw;
    }
  }
  fail(kFileAlreadyExists, "no free name");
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
  std::string error;
  const std::string kept = keepEditorText(error);
  return kept.empty() ? "wordsets: the text could not be kept: " + error : "wordsets: the text is kept in " + kept;
}

}  // namespace wordsets
