// Arbitrary bytes as a word file, a languages file (SPELL.lang) and an
// accepted-words file (SPELL.accepted), against the hand-written test
// dictionaries (tests/dictionaries). The word splitter's words must stand in
// their lines where it says, hold no digit, begin and end with a letter or a
// mark, and be checked (and suggested for) without a fault; the settings
// readers must keep only dictionary names and at most the cap of words; a
// languages file that reads without an error must read the same after one
// line is set, but for that line.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "spell/check_command.h"
#include "spell/checker.h"
#include "spell/dictionary.h"
#include "spell/set_settings.h"
#include "spell/words.h"
#include "text/failure.h"

namespace {

using namespace wordsets;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void writeFile(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

Dictionaries& dictionaries() {
  static Dictionaries d({WORDSETS_TEST_DICTIONARIES});
  return d;
}

bool joiner(char32_t c) { return c == '\'' || c == '-' || c == 0x2019 || c == 0x2010 || c == 0x2011; }

void checkWords(const std::vector<Text>& lines, WordChecker& checker) {
  int suggested = 0;
  for (const Text& line : lines) {
    int after = 0;  // the column after the last word
    for (const WordAt& word : wordsToCheck(line)) {
      check(!word.text.empty() && word.column > after);
      check(static_cast<size_t>(word.column) - 1 + word.text.size() <= line.size());
      check(line.compare(static_cast<size_t>(word.column) - 1, word.text.size(), word.text) == 0);
      check(!joiner(word.text.front()) && !joiner(word.text.back()));
      for (char32_t c : word.text) check(!(c >= '0' && c <= '9') && c != ' ');
      after = word.column + static_cast<int>(word.text.size()) - 1;
      // Suggestions for one short word an input: Hunspell's search allocates
      // much, which the sanitizers make slow.
      if (checker.check(word.text) != WordChecker::Verdict::Accepted && word.text.size() <= 24 && suggested++ < 1)
        check(checker.suggest(word.text, kMostSuggestions).size() <= kMostSuggestions);
    }
  }
}

std::vector<Text> linesOf(const std::string& path, ReadAs readAs) {
  try {
    std::vector<Text> lines;
    TextFileReader reader(path, readAs);
    while (!reader.atEnd()) lines.push_back(reader.readLine());
    return lines;
  } catch (const Failure&) {
    return {};
  }
}

void checkLanguages(const SetLanguages& languages) {
  if (languages.set)
    for (const std::string& l : *languages.set) check(isLanguageName(l));
  for (const auto& [name, list] : languages.files) {
    check(!name.empty() && name.find(',') == std::string::npos);
    for (const std::string& l : list) check(isLanguageName(l));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto dir = std::filesystem::temp_directory_path() / ("wordsets-spell-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  writeFile("SPELL.idx", "W, words\r\n");
  check(dictionaries().open("en_TEST").kind == OpenedDictionary::Opened);
  check(dictionaries().open("fr_TEST").kind == OpenedDictionary::Opened);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const SetSettingsFiles files = setSettingsFiles("SPELL");

  // The accepted words, as read from the file.
  writeFile(files.accepted, bytes);
  SettingsMessages messages;
  const AcceptedWords accepted = readAcceptedWords(files.accepted, messages);
  check(accepted.size() <= static_cast<size_t>(kMaxAcceptedWords));

  // The words, as the file reads (as UTF-8 or code page 437, and as code page 437 byte for byte).
  writeFile("W", bytes);
  WordChecker checker(
      {dictionaries().open("en_TEST").dictionary.get(), dictionaries().open("fr_TEST").dictionary.get()}, accepted);
  checkWords(linesOf("W", ReadAs::Guess), checker);
  checkWords(linesOf("W", ReadAs::Cp437), checker);

  // The languages file, and one line of it set.
  writeFile(files.languages, bytes);
  SettingsMessages read;
  const SetLanguages before = readSetLanguages(files.languages, ReadAs::Guess, read);
  checkLanguages(before);
  // A file that reads without an error has one line set (a write is synced
  // to disk: slow, and only such a file has an outcome to hold it to).
  if (!read.errors.empty()) return 0;
  try {
    writeSetLanguages(files, "W", std::vector<std::string>{"en_TEST", "fr_TEST"}, [] {});
  } catch (const Failure&) {
    return 0;  // a file that is UTF-8 but for a few bytes, or a code page 437 one that cannot hold a name
  }
  SettingsMessages reread;
  const SetLanguages after = readSetLanguages(files.languages, ReadAs::Guess, reread);
  checkLanguages(after);
  check(reread.errors.empty());
  const std::vector<std::string>* w = after.forFile("W");
  check(w && *w == (std::vector<std::string>{"en_TEST", "fr_TEST"}));
  check(after.set == before.set);
  SetLanguages others = after;
  others.files.erase("W");
  SetLanguages expected = before;
  expected.files.erase("W");
  check(others.files == expected.files);
  return 0;
}
