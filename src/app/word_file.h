// Word files: plain text lines with CR LF, empty lines dropped on loading and
// never written, at most 1000 lines in the editor.
#pragma once

#include <string>

namespace wordsets {

// Loads the non-empty lines of the word file into the line buffer, emptying
// the rest. Returns how many non-empty lines lie beyond the 1000 kept
// (0 when the file fits); those are counted, never stored.
int loadWordFile(const std::string& name);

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
