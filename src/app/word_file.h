// Word files: plain text lines with CR LF, empty lines dropped on loading and
// never written, at most 1000 lines in the editor.
#pragma once

#include <string>

namespace wordsets {

// What the editor cannot hold of a word file, and saving it would therefore
// lose: the user is asked before the editor opens.
struct LoadReport {
  int linesBeyond = 0;         // non-empty lines after the 1000 kept: counted, never stored
  int longLines = 0;           // lines longer than 79 characters: cut to 79
  int firstLongLine = 0;       // the first of them
  int controlLines = 0;        // lines with tabs or other codes the window acts on: blanked
  int firstControlLine = 0;    // the first of them
  long long nulCount = 0;      // NUL characters, dropped in reading
  bool textAfterEnd = false;   // text after a code-26 end mark, never read
  int firstWideLine = 0;       // the first line with a character not one cell wide: never opened
  bool whole() const { return linesBeyond == 0 && longLines == 0 && controlLines == 0 && nulCount == 0 && !textAfterEnd; }
};

// Loads the non-empty lines of the word file (its name on disk) into the
// line buffer, emptying the rest, and makes every line one the editor can
// hold and show (see LoadReport). The file's encoding becomes the text's.
LoadReport loadWordFile(const std::string& name);

// Asks "Saving would lose ... Edit anyway?", naming every kind of loss of
// the report; true for yes.
bool askAboutLosses(const LoadReport& report);

// Writes the buffer's non-empty lines to the file (atomic). The add flow's
// form first removes trailing blanks from each line in the buffer.
enum class SaveForm { KeepBlanks, TrimBlanks };
void saveWordFile(const std::string& name, SaveForm form);

// Runs the editor and the save question until the text is saved, left
// unsaved or abandoned. A failed save keeps the text: the editor's recovery
// shows the failure and the editor runs again, and leaving it asks again.
// `saveLine2` is the save question's second line; `save` writes the files.
// Returns true when the text was saved.
bool editAndSave(const std::string& saveLine2, void (*save)());

}  // namespace wordsets
