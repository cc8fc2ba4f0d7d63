// The editor's text kept in a new file (<name>.save, or wordsets.save for a
// text without a name) when the program must start afresh or is told to end,
// so that no word is lost.
#pragma once

#include <string>

namespace wordsets {

// Writes lines 1..lineCount to a new file, created exclusively with mode
// 0600 (<name>.1.save, <name>.2.save ... when the name is taken), complete or
// not at all. Returns its name; "" with `error` set when it could not be written.
std::string keepEditorText(std::string& error);
// The same, failing as the write did (58 when no name is free).
std::string keepEditorText();

// Keeps bytes as they are in a new <base>.save (<base>.1.save ... when the
// name is taken), made as the editor's text is; returns its name, or fails as
// the write did.
std::string keepBytes(const std::string& base, const std::string& bytes);

// After SIGTERM, SIGHUP or an internal error: keeps the text when the editor
// holds one and says where (one line for the terminal once it is restored);
// "" otherwise, and "" too when the word file holds the text as a save would
// write it. A kept copy that holds the same text already is named, not made
// again.
std::string keepTextAfterSignal();

}  // namespace wordsets
