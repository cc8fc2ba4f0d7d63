/*
 * Holds the run's dictionary cache, the word checker that remembers its verdicts, and the reading
 * of a word file into lines. readWordFileLines yields the lines, and unknownWords passes each word
 * of them through a WordChecker. The checker asks the set's accepted words first and then each
 * Dictionary in turn.
 */
#include "spell/checker.h"

#include <algorithm>

#include "text/failure.h"

namespace wordsets {

// The first attempt's outcome, Opened or not, is stored; std::map never moves its elements, so the
// returned reference stays valid as more dictionaries are added.
const OpenedDictionary& Dictionaries::open(const std::string& language) {
  auto found = opened_.find(language);
  if (found == opened_.end()) found = opened_.emplace(language, Dictionary::open(language, directories_)).first;
  return found->second;
}

// Verdicts are memoised by dictionaryForm, so equal forms are looked up once. Dictionaries are
// asked in order until one accepts; a TooLong from any of them replaces Unknown. Unknown then
// TooLong gives TooLong, and TooLong then Accepted gives Accepted.
WordChecker::Verdict WordChecker::check(TextView word) {
  const std::string form = dictionaryForm(word);
  if (const auto known = verdicts_.find(form); known != verdicts_.end()) return known->second;
  Verdict verdict = accepted_.accepts(form) ? Verdict::Accepted : Verdict::Unknown;
  for (size_t i = 0; i < dictionaries_.size() && verdict != Verdict::Accepted; ++i) {
    const Dictionary::Verdict v = dictionaries_[i]->check(form);
    if (v == Dictionary::Verdict::Accepted) verdict = Verdict::Accepted;
    if (v == Dictionary::Verdict::TooLong) verdict = Verdict::TooLong;
  }
  verdicts_.emplace(form, verdict);
  return verdict;
}

// Earlier dictionaries' suggestions come first, and a suggestion already taken from another
// dictionary is dropped. Once `most` are held (8 from runCheck), the rest are passed over.
std::vector<std::string> WordChecker::suggest(TextView word, size_t most) {
  const std::string form = dictionaryForm(word);
  std::vector<std::string> suggestions;
  for (Dictionary* dictionary : dictionaries_)
    for (std::string& s : dictionary->suggest(form))
      if (suggestions.size() < most && std::find(suggestions.begin(), suggestions.end(), s) == suggestions.end())
        suggestions.push_back(std::move(s));
  return suggestions;
}

std::vector<Text> readWordFileLines(const std::string& path, ReadAs readAs, bool lookForCopies) {
  TextFileReader reader(path, readAs);
  // A file that would need a question fails before any line is read.
  if (reader.strayByte().line > 0)
    fail(kBadFileMode, strayByteText(reader.strayByte()) +
                           " wordsets asks how to read it: open it in wordsets, or "
                           "choose with --read-as cp437 or --read-as utf8");
  std::vector<Text> lines;
  while (!reader.atEnd()) lines.push_back(reader.readLine());
  // A copy made before a save in place, beside the file: the program puts
  // it back, or asks, before it reads the file.
  if (!lookForCopies) return lines;
  // A copy that cannot be read or judged stays Unproved and does not fail the read; only CutShort
  // or Other does. It is judged against the bytes the reader took from the file.
  for (const Leftover& leftover : findLeftovers(path, {})) {
    if (leftover.kind != Leftover::Copy) continue;
    CopyVerdict verdict = CopyVerdict::Unproved;
    try {
      verdict = judgeCopy(readCopy(leftover.path), reader.bytes());
    } catch (const Failure&) {
    }
    if (verdict == CopyVerdict::CutShort || verdict == CopyVerdict::Other)
      fail(kBadFileMode, "a save of it was cut short, or is being made; open it in wordsets, which settles it");
  }
  return lines;
}

std::vector<UnknownWord> unknownWords(const std::vector<Text>& lines, WordChecker& checker) {
  std::vector<UnknownWord> unknown;
  // Line numbers are the index plus one; the word's text is moved out, since the list of words is
  // not used again.
  for (size_t i = 0; i < lines.size(); ++i)
    for (WordAt& word : wordsToCheck(lines[i])) {
      const WordChecker::Verdict verdict = checker.check(word.text);
      if (verdict != WordChecker::Verdict::Accepted)
        unknown.push_back(
            {static_cast<int>(i) + 1, word.column, std::move(word.text), verdict == WordChecker::Verdict::TooLong});
    }
  return unknown;
}

}  // namespace wordsets
