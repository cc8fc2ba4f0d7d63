// Hunspell dictionaries: where they are found, what is wrong with one that
// cannot be used, and one opened for checking words and suggesting others.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "spell/encodings.h"

class Hunspell;

namespace wordsets {

// Where dictionaries are looked for, in turn: the directories of
// WORDSETS_DICTIONARIES (`environment`, separated by ':'), else
// /usr/share/hunspell, where the system's hunspell-* packages put them.
std::vector<std::string> dictionaryDirectories(const char* environment);

// Whether a name has the shape of a dictionary's name: two or three small
// letters (the language), then parts of letters and digits each after a '_'
// or a '-' ("en_GB", "de_DE_frami", "sr-Latn"); at most 40 characters. Only
// such names are looked for, so that no name reaches outside the directories.
bool isLanguageName(std::string_view name);

// The dictionaries installed in the directories: each name that has both
// its .aff and its .dic file in one of them, once, by name. A directory that
// cannot be read has none.
std::vector<std::string> installedDictionaries(const std::vector<std::string>& directories);

// The Debian package that installs the dictionary ("hunspell-en-gb" for
// en_GB, "hunspell-fr" for fr_FR), or "" when none is known.
std::string dictionaryPackage(std::string_view language);

// A dictionary opened, or why it could not be.
class Dictionary;
struct OpenedDictionary {
  enum Kind { Opened, Missing, Broken } kind = Missing;
  std::unique_ptr<Dictionary> dictionary;  // Opened
  std::string problem;                     // Broken: the file and line, and what is wrong there
};

class Dictionary {
 public:
  // The dictionary `language` (`language`.aff and `language`.dic) from the
  // first directory that holds either file. Missing: neither is in any of
  // them. Broken: one of the two is missing, is no plain file or cannot be
  // read; the .aff names a character set not known here or has a table
  // (PFX, SFX, REP, MAP...) with fewer entries than its first line says;
  // the .dic does not begin with its count of words. Hunspell itself loads
  // what passes.
  static OpenedDictionary open(const std::string& language, const std::vector<std::string>& directories);
  ~Dictionary();
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;

  const std::string& language() const { return language_; }
  const std::string& affixPath() const { return affixPath_; }

  // What the dictionary makes of a word (dictionaryForm: UTF-8, NFC).
  // Hunspell takes words in the dictionary's own set and of at most
  // maxWordBytes() bytes there: a longer one is TooLong, one with a
  // character the set cannot hold Unencodable, and neither is accepted.
  enum class Verdict { Accepted, Unknown, TooLong, Unencodable };
  Verdict check(const std::string& word);
  // Hunspell's suggestions for a word (its best first), as UTF-8.
  std::vector<std::string> suggest(const std::string& word);
  size_t maxWordBytes() const;

 private:
  Dictionary(std::string language, std::string affixPath, const std::string& dicPath, DictionaryEncoding encoding);

  std::string language_;
  std::string affixPath_;
  DictionaryEncoding encoding_;
  std::unique_ptr<Hunspell> hunspell_;
};

// What is wrong with a dictionary's two files, as Dictionary::open finds
// it ("" when nothing is), and the character set its .aff names (`set`).
// For the tests and the fuzz target.
std::string dictionaryProblem(const std::string& affixPath, const std::string& dicPath, std::string& set);

}  // namespace wordsets
