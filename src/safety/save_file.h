// The editor's text kept in a new file (<name>.save, or wordsets.save for a
// text without a name) when the program must start afresh or is told to end,
// so that no word is lost.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "text/text.h"

namespace wordsets {

// The bytes a file of `lines` gets in `encoding` (a save drops the empty
// ones); nothing when a line cannot be written in it.
enum class EmptyLines { Kept, Dropped };
std::optional<std::string> fileBytes(const std::vector<Text>& lines, FileEncoding encoding, EmptyLines empty);

// Keeps lines in a new file named after the file `base` (its name on disk):
// <base>.save, else <base>.1.save ... <base>.999.save, created exclusively
// with mode 0600, complete or not at all. A kept copy that holds the same
// bytes already is named instead of made again. Where the directory cannot
// take a new file, the copy goes to the state directory (state_directory.h),
// named by the full path. Returns the kept file's path; fails as the write
// did (58 when no name is free).
std::string keepLines(const std::string& base, FileEncoding encoding, const std::vector<Text>& lines);
// The same for bytes as they are (a leftover's text).
std::string keepBytes(const std::string& base, const std::string& bytes);

// Keeps the editor's lines so (keepLines; wordsets.save for a text without
// a name). Returns the path; "" with `error` set when it could not be
// written.
std::string keepEditorText(const Editor& editor, std::string& error);
// The same, failing as the write did.
std::string keepEditorText(const Editor& editor);

// The editor whose text a flow holds (UnsavedText), which a hang-up keeps;
// nothing when no text is held. An unwind leaves it named, so that whoever
// catches it can still keep the text: the editor must outlive that.
void holdTextOf(const Editor* editor);
const Editor* textHeldNow();

// After SIGTERM, SIGHUP or an internal error: keeps the text when a flow
// holds one (holdTextOf) and says where (one line for the terminal once it is restored);
// "" otherwise, and "" too when the word file holds the text as a save would
// write it. A kept copy that holds the same text already is named, not made
// again.
std::string keepTextAfterSignal();

// After an unwind kept the editor's text (or found it in W already): the
// journal the unwind left (journal.h) has nothing more to recover and goes.
void forgetJournalOfKeptText(const Editor& editor);

}  // namespace wordsets
