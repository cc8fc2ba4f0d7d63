// Word files: plain text lines with CR LF, empty lines dropped on loading and
// never written, at most 1000 lines in the editor.
#pragma once

#include "editor/editor_state.h"

#include <functional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "files/text_files.h"
#include "text/failure.h"
#include "text/text.h"

namespace wordsets {

// A failure after a merge in the editor's run: the program starts afresh,
// the editor's text kept first (the catalog loop catches it).
struct RestartAfterMerge {
  Failure failure;
};

// What the editor cannot hold of a word file, and saving it would therefore
// lose: the user is asked before the editor opens. Lines are named as lines
// of the file, blank lines counted (the numbers any other editor shows).
struct LoadReport {
  int linesBeyond = 0;         // non-empty lines after the 1000 kept: counted, never stored
  int lastKeptLine = 0;        // the line of the file that the 1000th kept line is
  int longLines = 0;           // lines longer than 79 characters: cut to 79
  int firstLongLine = 0;       // the first of them
  int tabLines = 0;            // lines with tabs, which become blanks (other control codes stay)
  int firstTabLine = 0;        // the first of them
  long long nulCount = 0;      // NUL characters, dropped in reading
  bool textAfterEnd = false;   // text after a code-26 end mark, never read
  int firstUnshownLine = 0;    // the first line with a character not one cell wide: never opened
  char32_t unshownCharacter = 0;  // the first such character in it
  bool whole() const { return linesBeyond == 0 && longLines == 0 && tabLines == 0 && nulCount == 0 && !textAfterEnd; }
};

// A word file as loaded, for the editor (openText).
struct LoadedFile {
  std::vector<Text> lines;  // the non-empty lines, at most 1000, each one the editor can hold and show
  FileEncoding encoding;    // the file's, kept when the text is written back
  LoadReport report;        // what the editor cannot hold of the file
  FileBase base;            // the file as read: a save checks it is still that file
  StrayByte stray;          // a mixed file, read as code page 437: ask before it is opened
  bool guessedCp437 = false;  // read as code page 437 by the guess alone: tellReadAs
};

// Loads the non-empty lines of the word file (its name on disk), read as
// `readAs` says, and makes every line one the editor can hold and show (see
// LoadReport); a file of plain ASCII is written back in `plain`, the
// encoding of new files (keptEncoding).
LoadedFile loadWordFile(const std::string& name, ReadAs readAs, Encoding plain);

// Asks whether the stray bytes of a mixed file are to be read as Latin-1
// (the usual cause: one word typed in another editor), and the file then
// saved as UTF-8; true for yes. No leaves the file as it is. `name` names
// the file in the question (the catalog's; a word file's is known).
bool askAboutStrayBytes(StrayByte stray, const std::string& name = {});

// Once a run, for a file read as code page 437 by the guess alone (bytes
// above 127 that are not UTF-8, no byte-order mark): says so, how to read
// it as Latin-1 instead (such a file may as well be Latin-1), and how to say
// it is code page 437, which no longer guesses and so says nothing.
void tellReadAs(Settings& settings, const std::string& name);

// Asks "Saving would lose ... Edit anyway?", naming every kind of loss of
// the report; true for yes.
bool askAboutLosses(const LoadReport& report);

// Writes the editor's non-empty lines to its word file (atomic), but
// never over a file that is no longer what `base` says: then it asks whether
// to replace what another program left there (or put the file back where it
// was deleted), and N keeps the text in a new kept text instead, saying so.
// A file that appeared under a new name is asked about the same way. After
// each of our writes `base` is what we wrote. The add flow's form first
// removes trailing blanks from each line, and its questions speak of a name
// chosen, not of a file opened.
enum class SaveForm { KeepBlanks, TrimBlanks };
enum class SaveEnd { Written, Kept };  // in the file, or kept in a .save file beside it
SaveEnd saveWordFile(Editor& editor, SaveForm form, FileBase& base);

// Keeps the editor's text as a kept text of its word file (a dated
// <name>.….save beside it, saved against `base` when it is opened again)
// and says where, with W left as another program left it; a text that
// cannot be kept fails.
void keepTextAside(const Editor& editor, const FileBase& base);

// A flow's hold on the editor's text (from openText) while it is the user's
// and not on disk: a hang-up keeps it. When the hold ends with a return, the
// text is saved or let go (letGoOfText). An unwind leaves it held on purpose:
// after SIGHUP or SIGTERM main keeps the text, and after a failure that
// followed a merge the catalog loop restarts with the text kept.
class UnsavedText {
 public:
  explicit UnsavedText(Editor& editor);
  ~UnsavedText();
  UnsavedText(const UnsavedText&) = delete;
  UnsavedText& operator=(const UnsavedText&) = delete;

 private:
  Editor& editor_;
  const Editor* before_;  // the text held before this hold began (a hold within a hold)
  int unwinding_;         // exceptions in flight when the hold began
};

// Runs the editor on the text handed to it (openText) and the save question
// until the text is saved, left unsaved or abandoned, then lets go of it.
// Only an answer beginning with n leaves it unsaved; Enter, Esc or any other
// answer but y goes back into the editor where the user left it. A failed
// save keeps the text: the editor's recovery shows the failure and the
// editor runs again from line 1, and leaving it asks again; after a merge in
// the editor's run the failure goes on to the catalog loop, which keeps the
// text and starts afresh.
// `saveLine2` is the save question's second line; `save` writes the files.
// Returns how it ended; after a merge, throws RestartAfterMerge.
enum class EditEnd { Saved, NotSaved, Abandoned };  // saved; n at the save question; Esc's abandon
EditEnd editAndSave(Editor& editor, const std::string& saveLine2, const std::function<void()>& save);

}  // namespace wordsets
