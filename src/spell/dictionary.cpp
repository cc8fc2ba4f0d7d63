/*
 * Finds, validates and opens Hunspell dictionaries. dictionaryDirectories and isLanguageName
 * decide where to look and which names may be looked for, installedDictionaries lists what is
 * present, and dictionaryPackage names a package for a missing one. Dictionary::open checks both
 * files with dictionaryProblem before Hunspell loads them. check and suggest then convert each
 * word to and from the dictionary's character set.
 */
#include "spell/dictionary.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <cstring>
#include <hunspell.hxx>
#include <utility>

namespace wordsets {

// Empty pieces are dropped: "a::b:" gives a and b. A null variable, or one of colons only, gives
// the default directory.
std::vector<std::string> dictionaryDirectories(const char* environment) {
  std::vector<std::string> directories;
  if (environment) {
    std::string_view rest = environment;
    while (!rest.empty()) {
      const size_t colon = rest.find(':');
      const std::string_view part = rest.substr(0, colon);
      if (!part.empty()) directories.emplace_back(part);
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  if (directories.empty()) directories.emplace_back("/usr/share/hunspell");
  return directories;
}

// Traces: "en_GB" has two small letters, then '_' and "GB": true. "e_GB" has too few letters,
// "en_" ends with an empty part, and "english" has seven letters: all false. Only ASCII small
// letters count for the language.
bool isLanguageName(std::string_view name) {
  if (name.size() > 40) return false;
  size_t i = 0;
  while (i < name.size() && name[i] >= 'a' && name[i] <= 'z') ++i;
  if (i < 2 || i > 3) return false;
  while (i < name.size()) {
    if (name[i] != '_' && name[i] != '-') return false;
    const size_t start = ++i;
    while (i < name.size() && std::isalnum(static_cast<unsigned char>(name[i]))) ++i;
    if (i == start) return false;
  }
  return true;
}

namespace {

bool isFile(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a plain file counts as one.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// The std::set drops names found in several directories and sorts them. A name counts only when
// both its files are in the same directory.
std::vector<std::string> installedDictionaries(const std::vector<std::string>& directories) {
  std::set<std::string> names;
  for (const std::string& directory : directories) {
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) continue;
    const std::string base = directory + (directory.ends_with('/') ? "" : "/");
    while (const dirent* entry = ::readdir(dir)) {
      const std::string file = entry->d_name;
      if (!file.ends_with(".aff")) continue;
      const std::string name = file.substr(0, file.size() - 4);
      if (isLanguageName(name) && isFile(base + file) && isFile(base + name + ".dic")) names.insert(name);
    }
    ::closedir(dir);
  }
  return {names.begin(), names.end()};
}

namespace {

// Debian's dictionary packages, by what follows "hunspell-" or "myspell-"
// in their names (apt-cache search hunspell, Debian 12; the transitional
// packages left out).
constexpr const char* kHunspellPackages[] = {
    "af", "an",    "ar",    "be",          "bg",     "bn",          "bo",    "br",          "bs",     "ca",
    "cs", "da",    "de-at", "de-at-frami", "de-ch",  "de-ch-frami", "de-de", "de-de-frami", "de-med", "dz",
    "el", "en-au", "en-ca", "en-gb",       "en-med", "en-us",       "en-za", "es",          "eu",     "fr",
    "gd", "gl",    "gu",    "gug",         "he",     "hi",          "hr",    "hu",          "id",     "is",
    "it", "kk",    "kmr",   "ko",          "lo",     "lt",          "lv",    "ml",          "mn",     "ne",
    "nl", "no",    "oc",    "pl",          "pt-br",  "pt-pt",       "ro",    "ru",          "si",     "sk",
    "sl", "sr",    "sv",    "sw",          "te",     "th",          "tr",    "uk",          "uz",     "vi"};
constexpr const char* kMyspellPackages[] = {"eo", "et", "fo", "tl"};

bool listed(const std::string& key, const auto& list) {
  return std::any_of(std::begin(list), std::end(list), [&key](const char* p) { return key == p; });
}

}  // namespace

// "en_GB" becomes "en-gb", which is listed, giving hunspell-en-gb. "fr_FR" becomes "fr-fr", which
// is not, so it is cut back at its last '-' to "fr", giving hunspell-fr. A key cut down to its
// language with no match gives "".
std::string dictionaryPackage(std::string_view language) {
  if (!isLanguageName(language)) return {};
  std::string key;
  for (char c : language) key += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (key.starts_with("nb") || key.starts_with("nn")) key = "no";  // Norwegian Bokmål and Nynorsk
  for (;;) {
    if (listed(key, kHunspellPackages)) return "hunspell-" + key;
    if (listed(key, kMyspellPackages)) return "myspell-" + key;
    const size_t dash = key.rfind('-');
    if (dash == std::string::npos) return {};
    key.resize(dash);
  }
}

namespace {

// Reads at most `limit` bytes of a plain file; false, with what is wrong,
// when it cannot (`whole`: a file longer than the limit is wrong too).
bool readStart(const std::string& path, size_t limit, bool whole, std::string& bytes, std::string& problem) {
  // O_NONBLOCK keeps the open from waiting on a FIFO or device, which fstat then rejects as not a
  // plain file. With `whole` the size is checked before reading; otherwise only the first `limit`
  // bytes are read. EINTR is retried and end of file stops the loop. The MiB figure is limit
  // shifted right by 20.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem = path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) problem = path + ": " + std::strerror(errno);
  if (ok && !S_ISREG(st.st_mode)) {
    problem = path + ": not a plain file";
    ok = false;
  }
  if (ok && whole && static_cast<unsigned long long>(st.st_size) > limit) {
    problem = path + ": larger than " + std::to_string(limit >> 20) + " MiB";
    ok = false;
  }
  bytes.clear();
  char buffer[65536];
  while (ok && bytes.size() < limit) {
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = path + ": " + std::strerror(errno);
      ok = false;
    }
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return ok;
}

// Fields are split on spaces and tabs, and runs of them give no empty fields: "PFX A Y 2" has
// four.
std::vector<std::string_view> fieldsOf(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// At most nine digits, so stoul cannot overflow; "", "+3" and "-1" are not counts.
bool isCount(std::string_view field) {
  return !field.empty() && field.size() <= 9 &&
         std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A leading three-byte mark is dropped and a CR before each LF is removed. A final newline adds no
// empty line, but empty lines inside are kept, so indices stay line numbers minus one.
std::vector<std::string_view> linesOf(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
  }
  return lines;
}

// The tables whose first line gives the count of the lines after it.
constexpr const char* kCountedTables[] = {"REP",   "MAP", "ICONV", "OCONV",        "BREAK",
                                          "PHONE", "AF",  "AM",    "COMPOUNDRULE", "CHECKCOMPOUNDPATTERN"};

// What is wrong with an .aff file's text, naming the line; the SET line's set.
std::string affixProblem(const std::string& path, std::string_view bytes, std::string& set) {
  const std::vector<std::string_view> lines = linesOf(bytes);
  const auto at = [&path](size_t i) { return path + " line " + std::to_string(i + 1) + ": "; };
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string_view> f = fieldsOf(lines[i]);
    if (f.empty() || f[0].starts_with('#')) continue;
    if (f[0] == "SET") {
      if (f.size() < 2) return at(i) + "SET names no character set";
      set = f[1];
      if (!DictionaryEncoding::named(set)) return at(i) + "the character set " + set + " is not one wordsets knows";
      continue;
    }
    std::string_view key;  // a table's name
    size_t count = 0;
    size_t keyed = 1;  // the fields an entry repeats from the first line: the name (and an affix's flag)
    if ((f[0] == "PFX" || f[0] == "SFX") && f.size() >= 4 && (f[2] == "Y" || f[2] == "N")) {
      if (!isCount(f[3]))
        return at(i) + std::string(f[0]) + " " + std::string(f[1]) + ": its count of entries is not a number";
      key = f[0];
      count = std::stoul(std::string(f[3]));
      keyed = 2;
    } else if (f.size() == 2 && isCount(f[1]) &&
               std::any_of(std::begin(kCountedTables), std::end(kCountedTables),
                           [&f](const char* t) { return f[0] == t; })) {
      key = f[0];
      count = std::stoul(std::string(f[1]));
    }
    if (key.empty()) continue;
    const std::string table = std::string(key) + (keyed == 2 ? " " + std::string(f[1]) : "");
    for (size_t n = 1; n <= count; ++n) {
      if (i + n >= lines.size())
        return at(i) + table + " promises " + std::to_string(count) + " entries; the file ends after " +
               std::to_string(n - 1);
      const std::vector<std::string_view> e = fieldsOf(lines[i + n]);
      const bool entry = e.size() >= (keyed == 2 ? 4u : 2u) && e[0] == key && (keyed == 1 || e[1] == f[1]);
      if (!entry)
        return at(i + n) + "not an entry of " + table + " (line " + std::to_string(i + 1) + " promises " +
               std::to_string(count) + ")";
    }
    // The entries are skipped so that none is read as a header.
    i += count;
  }
  return {};
}

// What is wrong with the start of a .dic file: its first line is the count of its words.
std::string dicProblem(const std::string& path, std::string_view start) {
  // Only the first line is passed in; a count of 0 is refused like a non-number.
  const std::vector<std::string_view> lines = linesOf(start);
  const std::vector<std::string_view> f = lines.empty() ? std::vector<std::string_view>() : fieldsOf(lines[0]);
  if (f.empty() || !isCount(f[0]) || std::stoul(std::string(f[0])) == 0)
    return path + " line 1: not the count of the words that follow (a number above 0)";
  return {};
}

bool exists(const std::string& path) {
  struct stat st {};
  // A stat failure other than ENOENT, such as EACCES, still counts as present, so the file is
  // reported Broken with its read error rather than Missing.
  return ::stat(path.c_str(), &st) == 0 || errno != ENOENT;
}

constexpr size_t kMaxAffixBytes = 64u << 20;

}  // namespace

// `set` starts at Hunspell's default and is changed only by a SET line. Only the .dic file's first
// 4096 bytes are read, and only its first line is examined.
std::string dictionaryProblem(const std::string& affixPath, const std::string& dicPath, std::string& set) {
  set = "ISO8859-1";  // Hunspell's when there is no SET line
  std::string bytes;
  std::string problem;
  if (!readStart(affixPath, kMaxAffixBytes, true, bytes, problem)) return problem;
  if (std::string p = affixProblem(affixPath, bytes, set); !p.empty()) return p;
  if (!readStart(dicPath, 4096, false, bytes, problem)) return problem;
  return dicProblem(dicPath, bytes.substr(0, bytes.find('\n')));
}

// Directories are tried in order. The first that holds either file decides: if the other file is
// absent there, readStart reports it and the dictionary is Broken. A default OpenedDictionary
// means Missing.
OpenedDictionary Dictionary::open(const std::string& language, const std::vector<std::string>& directories) {
  if (!isLanguageName(language)) return {OpenedDictionary::Broken, nullptr, language + ": not a dictionary name"};
  for (const std::string& directory : directories) {
    const std::string base = directory + (directory.ends_with('/') ? "" : "/") + language;
    const std::string affix = base + ".aff";
    const std::string dic = base + ".dic";
    if (!exists(affix) && !exists(dic)) continue;
    std::string set;
    if (std::string problem = dictionaryProblem(affix, dic, set); !problem.empty())
      return {OpenedDictionary::Broken, nullptr, problem};
    std::unique_ptr<Dictionary> dictionary(new Dictionary(language, affix, dic, *DictionaryEncoding::named(set)));
    return {OpenedDictionary::Opened, std::move(dictionary), {}};
  }
  return {};
}

// hunspell_ receives affixPath_.c_str(); that works because affixPath_ is declared, and so
// initialised, before hunspell_. Reordering the members would hand Hunspell an unconstructed
// string.
Dictionary::Dictionary(std::string language, std::string affixPath, const std::string& dicPath,
                       DictionaryEncoding encoding)
    : language_(std::move(language)),
      affixPath_(std::move(affixPath)),
      encoding_(encoding),
      hunspell_(std::make_unique<Hunspell>(affixPath_.c_str(), dicPath.c_str())) {}

Dictionary::~Dictionary() = default;

// The limit is in encoded bytes: up to three bytes for each of Hunspell's MAXWORDLEN characters in
// UTF-8, one in single-byte sets, minus one.
size_t Dictionary::maxWordBytes() const { return encoding_.utf8() ? MAXWORDLEN * 3 - 1 : MAXWORDLEN - 1; }

// The word is encoded first, and one the set cannot hold, or too long once encoded, never reaches
// Hunspell.
Dictionary::Verdict Dictionary::check(const std::string& word) {
  std::string bytes;
  if (!encoding_.encode(word, bytes)) return Verdict::Unencodable;
  if (bytes.size() > maxWordBytes()) return Verdict::TooLong;
  if (hunspell_->spell(bytes)) return Verdict::Accepted;
  // A typographic apostrophe where the dictionary holds the typewriter's
  // (Hunspell's ICONV does this only in dictionaries that ask for it).
  const std::string curly = "\xE2\x80\x99";
  if (word.find(curly) == std::string::npos) return Verdict::Unknown;
  std::string straight = word;
  // Every curly apostrophe is replaced; "'" holds none, so searching on from `at` finds only later
  // ones.
  for (size_t at = straight.find(curly); at != std::string::npos; at = straight.find(curly, at))
    straight.replace(at, curly.size(), "'");
  return encoding_.encode(straight, bytes) && hunspell_->spell(bytes) ? Verdict::Accepted : Verdict::Unknown;
}

std::vector<std::string> Dictionary::suggest(const std::string& word) {
  std::string bytes;
  // A word the dictionary cannot take gets no suggestions; each suggestion is decoded back to
  // UTF-8.
  if (!encoding_.encode(word, bytes) || bytes.size() > maxWordBytes()) return {};
  std::vector<std::string> suggestions;
  for (const std::string& s : hunspell_->suggest(bytes)) suggestions.push_back(encoding_.decode(s));
  return suggestions;
}

}  // namespace wordsets
