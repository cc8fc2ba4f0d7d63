// A set's settings for checking its words: two small plain-text files beside
// its catalog, named after the set.
//
// SPELL.lang (TYPE.lang) names the dictionaries, in the catalog's own shape:
// "NAME, fr_FR de_DE es_ES pl_PL" for the word file NAME (a name may hold
// blanks, as in the catalog; the languages are separated by blanks or
// commas), and one line with an empty name, ", en_GB", for the whole set,
// which no word file's name can be mistaken for. A word passes when any of
// the dictionaries accepts it. A file's own line wins over the set's; a line
// naming no language ("NAME,") keeps that file from being checked. A set
// without a language is never checked (the TYPE set's drills hold non-words
// such as "asdf jkl;").
//
// SPELL.accepted holds the words the user accepted for the set, one word a
// line, UTF-8.
//
// Both are changed like the catalog (files/shared_file.h): under the
// catalog's lock, on a fresh read, written atomically, and where the folder
// offers no lock, checked before and after the write; their names are refused as word
// files' names, and the drills never read them (no catalog line names them).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "files/text_files.h"

namespace wordsets {

// The files of the set `mode` ("SPELL", "TYPE"), in the current directory.
struct SetSettingsFiles {
  std::string catalog;    // SPELL.idx
  std::string lock;       // SPELL.idx.lock
  std::string languages;  // SPELL.lang
  std::string accepted;   // SPELL.accepted
};
SetSettingsFiles setSettingsFiles(const std::string& mode);

// Whether a name is one of the settings files' (SPELL.lang, TYPE.lang,
// SPELL.accepted, TYPE.accepted, in any case): never a word file's name.
bool isSetSettingsName(const std::string& name);

// What reading the settings found wrong, each naming the file and the line:
// errors (the settings cannot be used) and notes (they are used, but not
// all of them).
struct SettingsMessages {
  std::vector<std::string> errors;
  std::vector<std::string> notes;
};

struct SetLanguages {
  std::optional<std::vector<std::string>> set;            // the set's line
  std::map<std::string, std::vector<std::string>> files;  // a word file's own line, by its catalog name
  // The file's languages: its own line's, else the set's; null when neither
  // names any.
  const std::vector<std::string>* forFile(const std::string& name) const;
};

// The lines of a languages file (UTF-8, the first one line 1; `fileName`
// names it in messages). Errors: a line without a comma, a name that is not
// a dictionary's ("english" for en_GB), a second line for the set or for a
// file. Blank lines are skipped.
SetLanguages parseSetLanguages(const std::vector<std::string>& lines, const std::string& fileName,
                               SettingsMessages& messages);
// The file read as the catalog is (`readAs`); none when there is no file.
SetLanguages readSetLanguages(const std::string& path, ReadAs readAs, SettingsMessages& messages);

// The most accepted words a set keeps: the rest of a longer file is not
// read, and a note says so.
constexpr int kMaxAcceptedWords = 10000;

class AcceptedWords {
 public:
  // Whether the word (UTF-8, composed: dictionaryForm) was accepted: as it
  // stands, or, as dictionaries take case, a word accepted in small letters
  // when it is written with a capital or in capitals ("paris" accepts
  // "Paris" and "PARIS"), one accepted with a capital when it is in capitals.
  bool accepts(const std::string& word) const;
  void add(const std::string& word) { words_.insert(word); }
  size_t size() const { return words_.size(); }

 private:
  std::unordered_set<std::string> words_;
};

// The lines of an accepted-words file (as parseSetLanguages). Blanks around
// a word are dropped and blank lines skipped; a line of two words is an
// error.
AcceptedWords parseAcceptedWords(const std::vector<std::string>& lines, const std::string& fileName,
                                 SettingsMessages& messages);
// The file read as UTF-8 (a byte that is not is an error naming the line);
// none when there is no file.
AcceptedWords readAcceptedWords(const std::string& path, SettingsMessages& messages);

// Sets the languages of the word file `name` (for "", of the whole set):
// its line is replaced, or added after the last line; nothing for
// `languages` removes it (the set's then count for the file). Every other
// byte of the file stays. Under the catalog's exclusive lock
// (`waiting`: as FileLock takes it), written atomically (`trail`: as
// TextFileWriter takes it). A name with a comma or a control code, or a
// language that is not a dictionary's name, fails (64), and so does a file
// that is UTF-8 but for a few bytes (54): it is not guessed at.
void writeSetLanguages(const SetSettingsFiles& files, const std::string& name,
                       const std::optional<std::vector<std::string>>& languages, const std::function<void()>& waiting,
                       const WriteTrail& trail = {});

// Adds a word (UTF-8; stored composed) to the accepted words, after the
// last line, the same way. A word with a blank or a control code in it, or
// none, fails (64).
enum class Acceptance { Added, AlreadyAccepted, Full };
Acceptance acceptWord(const SetSettingsFiles& files, const std::string& word, const std::function<void()>& waiting,
                      const WriteTrail& trail = {});

}  // namespace wordsets
