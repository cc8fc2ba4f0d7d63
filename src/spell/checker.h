// Checking the words of word files: the run's dictionaries, each opened once
// when a file first needs it, and a checker for each set of languages that
// remembers what it found.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/text_files.h"
#include "spell/dictionary.h"
#include "spell/set_settings.h"
#include "spell/words.h"

namespace wordsets {

class Dictionaries {
 public:
  explicit Dictionaries(std::vector<std::string> directories) : directories_(std::move(directories)) {}
  // The dictionary, opened the first time it is asked for; what became of
  // opening it (a missing or broken one is not tried again).
  const OpenedDictionary& open(const std::string& language);
  // Whether the dictionary was opened (or tried) before.
  bool tried(const std::string& language) const { return opened_.contains(language); }
  // A dictionary opened elsewhere (on another thread, so that a slow load
  // can be told about), kept as open would keep it.
  const OpenedDictionary& keep(const std::string& language, OpenedDictionary opened) {
    return opened_.emplace(language, std::move(opened)).first->second;
  }
  const std::vector<std::string>& directories() const { return directories_; }

 private:
  std::vector<std::string> directories_;
  std::map<std::string, OpenedDictionary> opened_;
};

// The words of one set of dictionaries and the set's accepted words.
class WordChecker {
 public:
  WordChecker(std::vector<Dictionary*> dictionaries, const AcceptedWords& accepted)
      : dictionaries_(std::move(dictionaries)), accepted_(accepted) {}

  // Accepted: the set accepted it, or a dictionary did. TooLong: no
  // dictionary did, and one of them found it longer than it takes.
  enum class Verdict { Accepted, Unknown, TooLong };
  Verdict check(TextView word);
  // The dictionaries' suggestions in their order, each once, at most `most`.
  std::vector<std::string> suggest(TextView word, size_t most);

 private:
  std::vector<Dictionary*> dictionaries_;
  const AcceptedWords& accepted_;
  std::unordered_map<std::string, Verdict> verdicts_;  // by dictionaryForm
};

// A word file's words that were not accepted.
struct UnknownWord {
  int line = 0;    // the line of the file, blank lines counted
  int column = 0;  // in characters
  Text word;
  bool tooLong = false;
};

// Reads a word file (its name on disk) as the program reads it to edit it
// without a question: as `readAs` says, and a file that is UTF-8 but for a
// few bytes, which the program asks about, fails (54, naming its line); so
// does one whose save was interrupted and whose copy, beside it, is not yet
// settled (the program would put it back, or ask); such copies are looked
// for only with `lookForCopies` (false: the caller knows that no name in the
// directory could be one). Every line is read, as the file holds it: the
// words of a line past 1000, or past column 79, count too. Fails as
// TextFileReader does.
std::vector<Text> readWordFileLines(const std::string& path, ReadAs readAs, bool lookForCopies = true);

// The unknown words of the lines (the file's first line is line 1).
std::vector<UnknownWord> unknownWords(const std::vector<Text>& lines, WordChecker& checker);

}  // namespace wordsets
