#include "spell/set_settings.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files/shared_file.h"
#include "spell/dictionary.h"
#include "spell/words.h"
#include "text/failure.h"
#include "text/numbers.h"

namespace wordsets {

SetSettingsFiles setSettingsFiles(const std::string& mode) {
  return {mode + ".idx", mode + ".idx.lock", mode + ".lang", mode + ".accepted"};
}

bool isSetSettingsName(const std::string& name) {
  const std::string upper = upperCase(name);
  return upper == "SPELL.LANG" || upper == "TYPE.LANG" || upper == "SPELL.ACCEPTED" || upper == "TYPE.ACCEPTED";
}

const std::vector<std::string>* SetLanguages::forFile(const std::string& name) const {
  if (const auto own = files.find(name); own != files.end()) return &own->second;
  return set ? &*set : nullptr;
}

namespace {

std::string at(const std::string& fileName, size_t line) { return fileName + " line " + std::to_string(line) + ": "; }

// A languages line: the name before its first comma without trailing
// blanks, as the catalog reads a line (an empty one for the set), and the
// languages after it; false for a line without a comma.
bool splitLanguagesLine(const std::string& line, std::string& name, std::vector<std::string>& languages) {
  const size_t comma = line.find(',');
  if (comma == std::string::npos) return false;
  name = trimRight(line.substr(0, comma));
  if (trimLeft(name).empty()) name.clear();
  std::string rest = line.substr(comma + 1);
  std::replace(rest.begin(), rest.end(), ',', ' ');
  languages = blankSeparatedWords(rest);
  return true;
}

// A line for the name (whose blanks the catalog would keep) in the shape
// it is read back in.
std::string languagesLine(const std::string& name, const std::vector<std::string>& languages) {
  std::string line = name + ",";
  for (const std::string& language : languages) line += " " + language;
  return line;
}

// Every line of a settings file as UTF-8; none when the file is missing.
// False, with the error said, when it cannot be read. Most sets have no
// such file: that is found without a failure thrown, since the program's
// first throw sorts the whole binary's unwind tables (a sixth of the CPU
// to the first screen).
bool readLines(const std::string& path, ReadAs readAs, std::vector<std::string>& lines, SettingsMessages& messages) {
  if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT) return true;
  try {
    TextFileReader reader(path, readAs);
    while (!reader.atEnd()) lines.push_back(toUtf8(reader.readLine()));
    return true;
  } catch (const Failure& failure) {
    if (failure.code == kFileNotFound) return true;
    messages.errors.push_back(path + ": " + plainText(failure));
    return false;
  }
}

}  // namespace

SetLanguages parseSetLanguages(const std::vector<std::string>& lines, const std::string& fileName,
                               SettingsMessages& messages) {
  SetLanguages result;
  std::map<std::string, size_t> seen;  // the line of each name, the set's as ""
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t number = i + 1;
    if (trimLeft(trimRight(lines[i])).empty()) continue;
    std::string name;
    std::vector<std::string> languages;
    if (!splitLanguagesLine(lines[i], name, languages)) {
      messages.errors.push_back(at(fileName, number) +
                                "no comma (a line is \"NAME, en_GB\", or \", en_GB\" for the whole set)");
      continue;
    }
    const auto bad =
        std::find_if(languages.begin(), languages.end(), [](const std::string& l) { return !isLanguageName(l); });
    if (bad != languages.end()) {
      messages.errors.push_back(at(fileName, number) + "\"" + printableText(*bad) +
                                "\" is not a dictionary's name (such as en_GB or fr_FR)");
      continue;
    }
    if (const auto [first, fresh] = seen.emplace(name, number); !fresh) {
      messages.errors.push_back(at(fileName, number) + (name.empty() ? "the set's" : printableText(name) + "'s") +
                                " languages again (first on line " + std::to_string(first->second) + ")");
      continue;
    }
    if (name.empty())
      result.set = std::move(languages);
    else
      result.files[name] = std::move(languages);
  }
  return result;
}

SetLanguages readSetLanguages(const std::string& path, ReadAs readAs, SettingsMessages& messages) {
  std::vector<std::string> lines;
  if (!readLines(path, readAs, lines, messages)) return {};
  return parseSetLanguages(lines, path, messages);
}

namespace {

bool isUpper(char32_t c) { return lowerCaseOf(c) != c; }
bool isLower(char32_t c) { return upperCaseOf(c) != c; }

}  // namespace

bool AcceptedWords::accepts(const std::string& word) const {
  if (words_.empty()) return false;
  if (words_.contains(word)) return true;
  const Text text = fromUtf8(word);
  if (text.empty() || !isUpper(text[0])) return false;
  const bool allCapitals = std::none_of(text.begin(), text.end(), isLower);
  const bool capitalOnly = std::none_of(text.begin() + 1, text.end(), isUpper);
  if (!allCapitals && !capitalOnly) return false;
  Text lower = text;
  for (char32_t& c : lower) c = lowerCaseOf(c);
  if (words_.contains(toUtf8(lower))) return true;
  if (!allCapitals || text.size() < 2) return false;
  lower[0] = text[0];
  return words_.contains(toUtf8(lower));
}

namespace {

// The word of an accepted-words line, composed; "" for a blank line, and
// false for a line of more than one word.
bool acceptedWordOf(const std::string& line, std::string& word) {
  const std::vector<std::string> words = blankSeparatedWords(line);
  word = words.empty() ? std::string() : dictionaryForm(fromUtf8(words[0]));
  return words.size() <= 1;
}

}  // namespace

AcceptedWords parseAcceptedWords(const std::vector<std::string>& lines, const std::string& fileName,
                                 SettingsMessages& messages) {
  AcceptedWords accepted;
  int count = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string word;
    if (!acceptedWordOf(lines[i], word)) {
      messages.errors.push_back(at(fileName, i + 1) + "more than one word (one word a line)");
      continue;
    }
    if (word.empty()) continue;
    if (count == kMaxAcceptedWords) {
      messages.notes.push_back(fileName + ": only its first " + std::to_string(kMaxAcceptedWords) +
                               " words are used; line " + std::to_string(i + 1) + " and those after it are not");
      break;
    }
    ++count;
    accepted.add(word);
  }
  return accepted;
}

AcceptedWords readAcceptedWords(const std::string& path, SettingsMessages& messages) {
  std::vector<std::string> lines;
  if (!readLines(path, ReadAs::Utf8, lines, messages)) return {};
  return parseAcceptedWords(lines, path, messages);
}

namespace {

// A settings file as it stands, for a change of its lines that keeps every
// other byte: its bytes, encoding and lines (as UTF-8, with where each
// stands in the bytes). Nothing when it is missing.
struct SettingsFile {
  std::string bytes;
  size_t textEnd = 0;
  FileEncoding encoding;
  std::vector<std::pair<std::string, TextFileReader::LineSpan>> lines;
  FileBase base;  // as read: a change is installed only over it
};

SettingsFile readSettingsFile(const std::string& path, ReadAs readAs) {
  SettingsFile file;
  try {
    TextFileReader reader(path, readAs);
    if (reader.strayByte().line > 0) fail(kBadFileMode, path + ": " + strayByteText(reader.strayByte()));
    file.bytes = reader.bytes();
    file.textEnd = reader.textEnd();
    file.encoding = reader.encoding();
    file.base = reader.base();
    while (!reader.atEnd()) {
      std::string line = toUtf8(reader.readLine());
      file.lines.emplace_back(std::move(line), reader.lastLine());
    }
  } catch (const Failure& failure) {
    if (failure.code != kFileNotFound) throw;
  }
  return file;
}

// The file's own line end: its first one, else CR LF (as the catalog's).
std::string lineEndOf(const SettingsFile& file) {
  for (const auto& [text, span] : file.lines)
    if (span.next > span.end) return file.bytes.substr(span.end, span.next - span.end);
  return "\r\n";
}

// The line in the file's encoding (UTF-8 unless it holds another's bytes).
std::string encodedLine(const SettingsFile& file, const std::string& line) {
  if (file.encoding.encoding == Encoding::Utf8 || file.encoding.plainAscii) return line;
  std::string bytes;
  if (!encode(fromUtf8(line), file.encoding.encoding, bytes))
    fail(kBadFileName, std::string("a character that ") + encodingName(file.encoding.encoding) + " cannot hold");
  return bytes;
}

// The bytes with `line` after the last line (before a code-26 end mark).
std::string withLineAdded(const SettingsFile& file, const std::string& line) {
  const size_t at = file.lines.empty() ? file.textEnd : file.lines.back().second.next;
  std::string end = lineEndOf(file);
  std::string added;
  if (at > 0 && file.bytes[at - 1] != '\r' && file.bytes[at - 1] != '\n' && !(at == 3 && file.encoding.byteOrderMark))
    added = end;
  added += line + end;
  std::string bytes = file.bytes;
  bytes.insert(at, added);
  return bytes;
}

// The settings file `path` as a file that every copy changes, under the
// catalog's lock (shared_file.h).
SharedFile sharedSettings(const SetSettingsFiles& files, const std::string& path, const WriteTrail& trail) {
  return {path, files.lock, files.catalog, trail};
}

// The languages file with the name's line set (see writeSetLanguages).
std::string withLanguages(const SettingsFile& file, const std::string& name,
                          const std::optional<std::vector<std::string>>& languages) {
  // The lines for the name, the last first, so that each change leaves the
  // places of those before it.
  std::vector<TextFileReader::LineSpan> spans;
  for (const auto& [text, span] : file.lines) {
    std::string lineName;
    std::vector<std::string> ignored;
    if (splitLanguagesLine(text, lineName, ignored) && lineName == name) spans.insert(spans.begin(), span);
  }
  std::string bytes = file.bytes;
  for (size_t i = 0; i < spans.size(); ++i) {
    const TextFileReader::LineSpan& span = spans[i];
    if (i + 1 == spans.size() && languages)
      bytes.replace(span.begin, span.end - span.begin, encodedLine(file, languagesLine(name, *languages)));
    else
      bytes.erase(span.begin, span.next - span.begin);
  }
  if (spans.empty() && languages) bytes = withLineAdded(file, encodedLine(file, languagesLine(name, *languages)));
  return bytes;
}

bool hasControl(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
}

}  // namespace

void writeSetLanguages(const SetSettingsFiles& files, const std::string& name,
                       const std::optional<std::vector<std::string>>& languages, const std::function<void()>& waiting,
                       const WriteTrail& trail) {
  if (name.find(',') != std::string::npos || hasControl(name) || (!name.empty() && trimLeft(name).empty()) ||
      trimRight(name) != name)
    fail(kBadFileName, "not a word file's name: " + printableText(name));
  for (const std::string& language : languages.value_or(std::vector<std::string>{}))
    if (!isLanguageName(language)) fail(kBadFileName, "not a dictionary's name: " + printableText(language));
  // The change stands while making it again would change nothing.
  const auto make = [&files, &name, &languages](bool) -> Change {
    const SettingsFile file = readSettingsFile(files.languages, ReadAs::Guess);
    std::string bytes = withLanguages(file, name, languages);
    if (bytes == file.bytes) return {file.base, std::nullopt};
    return {file.base, std::move(bytes)};
  };
  changeSharedFile(sharedSettings(files, files.languages, trail), make, [&make] { return !make(false).bytes; },
                   waiting);
}

Acceptance acceptWord(const SetSettingsFiles& files, const std::string& word, const std::function<void()>& waiting,
                      const WriteTrail& trail) {
  const std::string composed = dictionaryForm(fromUtf8(word));
  if (composed.empty() || hasControl(composed) || blankSeparatedWords(composed).size() != 1 ||
      blankSeparatedWords(composed)[0] != composed)
    fail(kBadFileName, "not one word: " + printableText(word));
  Acceptance acceptance = Acceptance::AlreadyAccepted;
  const auto accepted = [&files](const SettingsFile& file, SettingsMessages& messages) {
    std::vector<std::string> lines;
    for (const auto& [text, span] : file.lines) lines.push_back(text);
    return parseAcceptedWords(lines, files.accepted, messages);
  };
  // Made again (our word was written and then lost), it stays Added.
  changeSharedFile(
      sharedSettings(files, files.accepted, trail),
      [&](bool again) -> Change {
        const SettingsFile file = readSettingsFile(files.accepted, ReadAs::Utf8);
        SettingsMessages messages;
        const AcceptedWords words = accepted(file, messages);
        if (!again) acceptance = Acceptance::AlreadyAccepted;
        if (words.accepts(composed)) return {file.base, std::nullopt};
        if (words.size() >= static_cast<size_t>(kMaxAcceptedWords) || !messages.notes.empty()) {
          if (!again) acceptance = Acceptance::Full;
          return {file.base, std::nullopt};
        }
        acceptance = Acceptance::Added;
        return {file.base, withLineAdded(file, composed)};
      },
      [&] {
        SettingsMessages messages;
        return accepted(readSettingsFile(files.accepted, ReadAs::Utf8), messages).accepts(composed);
      },
      waiting);
  return acceptance;
}

}  // namespace wordsets
