/*
 * Runs the --check command: it spots the command among the arguments, parses its mode, file names,
 * --lang and --suggest, and then checks each requested word file against the dictionaries of its
 * languages. runCheck opens each dictionary at most once through one Dictionaries object. It
 * shares one WordChecker per distinct list of languages, so verdicts found for one file are reused
 * by later files with the same list. Missing dictionaries and files without a language are
 * gathered during the loop and reported after it, and together with the unknown words they decide
 * the exit status.
 */
#include "spell/check_command.h"

#include <algorithm>
#include <map>
#include <memory>

#include "spell/checker.h"
#include "spell/dictionary.h"
#include "spell/words.h"
#include "text/failure.h"
#include "text/numbers.h"

namespace wordsets {

// Scanning stops at "--", so a file name "--check" given after "--" does not make the run a check;
// "--check" anywhere before it counts, even after other options.
bool isCheckCommand(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--") return false;
    if (argument == "--check") return true;
  }
  return false;
}

namespace {

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  // The separator is added only once `out` holds something, so {"a", "b"} with ", " gives "a, b".
  for (const std::string& part : parts) out += (out.empty() ? "" : separator) + part;
  return out;
}

// The languages of --lang's value ("en_GB" or "fr_FR,de_DE"); false, with
// what is wrong, for a value that is not such a list.
bool languagesOf(const std::string& value, std::vector<std::string>& languages, std::string& error) {
  // Commas become blanks, so the list is split like any blank-separated words.
  std::string list = value;
  std::replace(list.begin(), list.end(), ',', ' ');
  languages = blankSeparatedWords(list);
  if (languages.empty()) {
    error = "--lang takes the dictionaries' names, such as --lang en_GB or --lang fr_FR,de_DE";
    return false;
  }
  // The first name without a dictionary name's shape is reported; the caller uses `languages` only
  // when this returns true.
  for (const std::string& language : languages)
    if (!isLanguageName(language)) {
      error = "--lang: \"" + printableText(language) + "\" is not a dictionary's name (such as en_GB or fr_FR)";
      return false;
    }
  return true;
}

}  // namespace

// Walks the arguments once and stops at the first error. Options are recognised only before "--",
// and every plain word must come after --check. Only the first plain word after --check may be the
// mode: "--check type a b" gives mode TYPE and names a and b, while "--check a type" gives the
// names a and type.
CheckArguments parseCheckArguments(const std::vector<std::string>& arguments) {
  CheckArguments parsed;
  bool afterCheck = false;
  bool options = true;   // "--" not met yet
  bool modeOpen = true;  // the next word may be the mode
  for (size_t i = 0; i < arguments.size() && parsed.error.empty(); ++i) {
    const std::string& argument = arguments[i];
    // The upper-cased form makes the mode, --read-as and --cp437 case-blind; --check, --suggest
    // and --lang must match exactly.
    const std::string upper = upperCase(argument);
    if (options && argument == "--") {
      options = false;
      continue;
    }
    if (options && argument.starts_with("--")) {
      if (argument == "--check") {
        afterCheck = true;
      } else if (argument == "--suggest") {
        parsed.suggest = true;
      } else if (argument == "--lang" || argument.starts_with("--lang=")) {
        // "--lang=" carries its value inline from offset 7, the length of "--lang="; a bare
        // "--lang" needs a following argument.
        const bool inline_ = argument.starts_with("--lang=");
        if (!inline_ && i + 1 == arguments.size()) {
          parsed.error = "--lang takes the dictionaries' names, such as --lang en_GB or --lang fr_FR,de_DE";
          break;
        }
        std::vector<std::string> languages;
        // On failure languagesOf fills parsed.error, which ends the loop; on success a later
        // --lang replaces an earlier one.
        if (languagesOf(inline_ ? argument.substr(7) : arguments[++i], languages, parsed.error))
          parsed.languages = std::move(languages);
      } else if (upper == "--READ-AS") {
        // The value is skipped here; when "--read-as" is last, i passes the end and the loop
        // stops.
        ++i;  // its value: main has read it
      } else if (!upper.starts_with("--READ-AS=") && upper != "--CP437") {
        parsed.error = "--check does not take " + printableText(argument);
      }
      continue;
    }
    // Options may come before --check, but a plain word may not.
    if (!afterCheck) {
      parsed.error = "the mode and the file names come after --check, not before it: " + printableText(argument);
      break;
    }
    if (modeOpen && (upper == "SPELL" || upper == "TYPE")) {
      parsed.mode = upper;
      modeOpen = false;
      continue;
    }
    // A file name also closes the mode slot, so no later word can be taken as the mode.
    modeOpen = false;
    parsed.names.push_back(argument);
  }
  return parsed;
}

namespace {

// Names for a message: all of them up to five, else five and how many more.
std::string namesText(const std::vector<std::string>& names) {
  // Called only with at least one name. Seven names give "a, b, c, d, e and 2 more", three give
  // "a, b and c", and one gives that name alone.
  std::vector<std::string> shown;
  for (size_t i = 0; i < names.size() && i < 5; ++i) shown.push_back(printableText(names[i]));
  if (names.size() > 5) return joined(shown, ", ") + " and " + std::to_string(names.size() - 5) + " more";
  if (shown.size() == 1) return shown[0];
  const std::string last = shown.back();
  shown.pop_back();
  return joined(shown, ", ") + " and " + last;
}

// Names every directory searched and, when dictionaryPackage knows one, the package to install;
// otherwise it gives a search hint.
std::string missingText(const std::string& language, const std::vector<std::string>& directories) {
  const std::string package = dictionaryPackage(language);
  return "no dictionary " + language + " in " + joined(directories, ", ") +
         (package.empty() ? "; no Debian package known here holds it (apt-cache search hunspell)"
                          : ": install " + package + " (apt-get install " + package + ")");
}

}  // namespace

// Files are handled in request order, and each is reported, skipped or checked in turn. Notes on
// missing or broken dictionaries and on files without a language come only after the loop, so each
// is said once.
int runCheck(const CheckRequest& request, const CheckOutput& output) {
  bool error = false;
  bool unknown = false;
  Dictionaries dictionaries(request.directories);
  // Keyed by the whole ordered list, so {en_GB, fr_FR} and {fr_FR, en_GB} get separate checkers;
  // std::map also makes the later notes come in language order.
  std::map<std::vector<std::string>, std::unique_ptr<WordChecker>> checkers;
  std::map<std::string, std::vector<std::string>> notChecked;  // by the dictionary missing or broken
  std::vector<std::string> noLanguage;
  size_t considered = 0;  // the files that could have been checked
  for (const CheckFile& file : request.files) {
    // A file with a known problem is noted at once and counts toward the error status, but not
    // toward `considered`.
    if (!file.problem.empty()) {
      output.note(file.problem);
      error = true;
      continue;
    }
    ++considered;
    // --lang overrides whatever the set says; a null result from forFile puts the file among those
    // with no language.
    const std::vector<std::string>* languages =
        request.languages ? &*request.languages : request.setLanguages.forFile(file.name);
    if (!languages) {
      noLanguage.push_back(file.name);
      continue;
    }
    if (languages->empty()) continue;  // its line names none: not to be checked
    std::vector<Dictionary*> found;
    for (const std::string& language : *languages) {
      // open returns the cached result after the first call. A file with several unusable
      // dictionaries is listed under each of them.
      const OpenedDictionary& opened = dictionaries.open(language);
      if (opened.kind == OpenedDictionary::Opened)
        found.push_back(opened.dictionary.get());
      else
        notChecked[language].push_back(file.name);
    }
    // A file is checked only when all its dictionaries opened, since a word one of the missing
    // ones accepts would otherwise be reported.
    if (found.size() < languages->size()) continue;
    std::vector<Text> lines;
    try {
      // A failed read, such as a stray byte needing a question or an unsettled copy, is noted with
      // the file's name and the file is skipped.
      lines = readWordFileLines(file.path, request.readAs, request.lookForCopies);
    } catch (const Failure& failure) {
      output.note(printableText(file.name) + ": " + plainText(failure));
      error = true;
      continue;
    }
    // operator[] makes an empty slot for a new list. The checker is built on first use, and later
    // files with the same list get the same cached Dictionary pointers, so reusing it is
    // consistent.
    std::unique_ptr<WordChecker>& checker = checkers[*languages];
    if (!checker) checker = std::make_unique<WordChecker>(found, request.accepted);
    for (const UnknownWord& word : unknownWords(lines, *checker)) {
      unknown = true;
      const std::string place =
          printableText(file.name) + ":" + std::to_string(word.line) + ":" + std::to_string(word.column) + ":";
      std::string line = place + " " + toUtf8(word.word);
      // Suggestions are looked up only under --suggest and added only when there are some.
      if (request.suggest) {
        const std::vector<std::string> suggestions = checker->suggest(word.word, kMostSuggestions);
        if (!suggestions.empty()) line += " -> " + printableText(joined(suggestions, ", "));
      }
      output.report(line);
      // A too-long word is both reported as unknown and noted, but it does not set `error`.
      if (word.tooLong)
        output.note(place + " a word of " + std::to_string(word.word.size()) +
                    " characters, longer than the dictionaries take: not accepted");
    }
  }
  // One note per unusable language, followed by every file it held back; open only returns the
  // cached outcome here.
  for (const auto& [language, files] : notChecked) {
    const OpenedDictionary& opened = dictionaries.open(language);
    const std::string what =
        opened.kind == OpenedDictionary::Missing ? missingText(language, request.directories) : opened.problem;
    output.note(what + "; not checked: " + namesText(files));
    error = true;
  }
  // A set that names no language at all is said to have none, whatever it holds.
  const std::string langFile = setSettingsFiles(request.mode).languages;
  // Whole-set message: no --lang, and the languages file neither sets languages nor names any
  // file; or every considered file lacked one. With 3 considered and 3 without a language the set
  // is blamed; with 1 of 3, that file is named.
  const bool noneAtAll = !request.languages && !request.setLanguages.set && request.setLanguages.files.empty();
  if (noneAtAll || (!noLanguage.empty() && noLanguage.size() == considered)) {
    output.note("no language for the " + request.mode + " set: " + langFile +
                " names none; name one there (a line \", en_GB\") or give --lang en_GB");
    error = true;
  } else if (!noLanguage.empty()) {
    output.note("no language for " + namesText(noLanguage) + ": " + langFile +
                " names none for the set or for them (or give --lang)");
    error = true;
  }
  // Status 2 outranks 1, and 1 outranks 0.
  return error ? 2 : unknown ? 1 : 0;
}

}  // namespace wordsets
