// Checking the words of the text being edited: in a set that names a
// language, the words its dictionaries do not know are underlined in the
// window, and Ctrl-T goes to the next one to fix it, accept it for the set
// or skip it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "files/text_files.h"
#include "spell/set_settings.h"

namespace wordsets {

// The set whose word files the editor edits, as the app knows it.
struct SpellingSet {
  SetSettingsFiles files;                        // its catalog, the catalog's lock and the two settings files
  ReadAs readAs = ReadAs::Guess;                 // how the languages file is read (as the catalog is)
  std::vector<std::string> directories;          // where dictionaries are looked for
  std::string userLanguage;                      // the locale's ("en_GB"): first in the menu of dictionaries
  std::chrono::milliseconds loadingNotice{100};  // a dictionary that takes longer to load says so (0: always)
};

// From now on the words of the texts the editor is handed are checked as
// the set says (SPELL.lang, SPELL.accepted). Its dictionaries, once loaded,
// stay loaded for the run.
void useSpellingSet(Editor& e, SpellingSet set);

// Before the editor waits for a key: every window row shows the words that
// the text's dictionaries and the set's accepted words do not know
// underlined, and nothing else, except the row being typed, which shows
// none until it is written back (a half-typed word is no error). The first
// call for a text reads the set's settings and loads the dictionaries. A
// row is looked at again only when it was written since; a line's words
// are checked once.
void markUnknownWords(Editor& e);

// Ctrl-T: from the cursor to the next unknown word (wrapping once to the
// top), and a menu box off its row: up to 8 suggestions the file can hold,
// "Accept for this set", "Skip". Enter on a suggestion puts it in place of
// the word (one undo step), refused when the line would pass the right
// margin; Accept adds the word to the set's accepted words; Skip goes on to
// the next unknown word; Esc closes. A set without a language is offered
// the dictionaries installed, and the one chosen becomes the set's.
Next nextUnknownWord(Editor& e);

}  // namespace wordsets
