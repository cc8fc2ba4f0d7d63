// The spelling layer: words, the dictionaries' character sets, dictionaries
// (the hand-written fixtures in tests/dictionaries, never the system's) and
// what is wrong with a broken one, the set's settings read and written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "files/file_lock.h"
#include "spell/checker.h"
#include "spell/dictionary.h"
#include "spell/encodings.h"
#include "spell/set_settings.h"
#include "spell/words.h"
#include "text/failure.h"

namespace wordsets {
namespace {

namespace fs = std::filesystem;

// Directories the fixture dictionaries are searched in, taken from a build-time macro; later tests
// index element 0, so the list must hold at least one entry.
const std::vector<std::string> kFixtures{WORDSETS_TEST_DICTIONARIES};

// Binary mode keeps CR LF and any invalid UTF-8 byte for byte, so expectations can compare exact
// file contents.
std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is flushed and closed at the end of this full expression, so a following
// readFile or open sees every byte; binary mode stops line-end translation.
void writeFile(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

// A fresh directory, removed at the end.
class TempDir {
 public:
  // The process id plus a per-process counter keeps directories from parallel test runs and from
  // several TempDirs in one run apart; remove_all first clears anything left under the same name.
  TempDir()
      : path_(fs::temp_directory_path() /
              ("wordsets-spell-" + std::to_string(::getpid()) + "-" + std::to_string(made_++))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  // Returns a string rather than a path, so a call such as dir / "x" + ": ..." joins first (/
  // binds tighter than +) and then appends text to the joined path.
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const fs::path& path() const { return path_; }

 private:
  // Shared by all instances and only ever incremented, so each directory in a run gets a new
  // number.
  static inline int made_ = 0;
  fs::path path_;
};

// Renders each word as "column:text" joined by single spaces; an empty list gives "", which the
// no-word cases compare against.
std::string wordsText(const std::vector<WordAt>& words) {
  std::string out;
  for (const WordAt& w : words) out += (out.empty() ? "" : " ") + std::to_string(w.column) + ":" + toUtf8(w.text);
  return out;
}

// Columns count characters from 1, not UTF-8 bytes: in "Straße żółw", ß is one column, so żółw
// starts at 8. Inner apostrophes and hyphens stay, edge and doubled ones split, and any word
// holding a digit is dropped whole.
TEST(Words, AReaderTakesThem) {
  struct Case {
    const char* line;
    const char* words;
  } cases[] = {
      {"cat dog", "1:cat 5:dog"},
      {"  cat,dog.", "3:cat 7:dog"},
      {"don't well-known", "1:don't 7:well-known"},
      {"rock\u2019n\u2019roll well\u2010known", "1:rock\u2019n\u2019roll 13:well\u2010known"},
      {"'quoted' --dash-- end- -start", "2:quoted 12:dash 19:end 25:start"},
      {"a--b a''b", "1:a 4:b 6:a 9:b"},
      {"3rd H2O 1-2-3 abc x2-y", "15:abc"},
      {"asdf jkl;", "1:asdf 6:jkl"},
      {"Stra\u00dfe \u017c\u00f3\u0142w \u03ba\u03cc\u03c3\u03bc\u03bf\u03c2",
       "1:Stra\u00dfe 8:\u017c\u00f3\u0142w 13:\u03ba\u03cc\u03c3\u03bc\u03bf\u03c2"},
      {"cafe\u0301 x", "1:cafe\u0301 7:x"},
      {"\u0301 \u0301\u0301", ""},
      {"\u00bd \u2167 \u0663", ""},  // a fraction, a Roman numeral, an Arabic-Indic digit: digits
      {"x_y a/b c\u00b7d", "1:x 3:y 5:a 7:b 9:c 11:d"},
      {"", ""},
  };
  // The line is streamed as the failure message so a broken case names itself.
  for (const Case& c : cases) EXPECT_EQ(wordsText(wordsToCheck(fromUtf8(c.line))), c.words) << c.line;
  // A code page 437 file's characters as shown: its code 1 is a glyph, not a letter.
  EXPECT_EQ(wordsText(wordsToCheck(fromCp437("\x01"
                                             "abc \x82l\x8Ave"))),
            "2:abc 6:\u00e9l\u00e8ve");
}

// Combining sequences are composed (e plus U+0301 becomes é), and U+2010 and U+2011 hyphens become
// ASCII '-', but the curly apostrophe is left alone.
TEST(Words, DictionaryFormIsComposedWithPlainHyphens) {
  EXPECT_EQ(dictionaryForm(fromUtf8("cafe\u0301")), "caf\u00e9");
  EXPECT_EQ(dictionaryForm(fromUtf8("well\u2010known\u2011x")), "well-known-x");
  EXPECT_EQ(dictionaryForm(fromUtf8("don\u2019t")), "don\u2019t");
  EXPECT_EQ(dictionaryForm(fromUtf8("plain")), "plain");
}

// Each of ESC, BEL, the C1 control U+009B and DEL becomes '?', while é passes through. The
// literals are split because "\x07b" would read b as a further hex digit.
TEST(Words, PrintableText) {
  EXPECT_EQ(printableText("a\x1b]0;x\x07"
                          "b\u009bc\x7f"
                          "d"),
            "a?]0;x?b?c?d");
  EXPECT_EQ(printableText("caf\u00e9"), "caf\u00e9");
}

// The result is used as a pointer-like value: it tests false for a name with no known set, and
// that includes the empty name and "latin1", whatever the spelling.
TEST(Encodings, NamedAsHunspellNamesThem) {
  EXPECT_TRUE(DictionaryEncoding::named("UTF-8")->utf8());
  EXPECT_TRUE(DictionaryEncoding::named("utf8")->utf8());
  for (const char* name : {"ISO8859-1", "iso-8859-2", "ISO8859-15", "KOI8-R", "microsoft-cp1251", "TIS620-2533"})
    EXPECT_TRUE(DictionaryEncoding::named(name) && !DictionaryEncoding::named(name)->utf8()) << name;
  for (const char* name : {"EBCDIC", "", "ISCII-DEVANAGARI", "latin1"})
    EXPECT_FALSE(DictionaryEncoding::named(name)) << name;
}

// encode reports through its return value and writes into its out parameter; after the failed
// Latin-1 call the bytes are overwritten before they are checked again. An undefined byte decodes
// to U+FFFD.
TEST(Encodings, WordsInTheSetAndBack) {
  std::string bytes;
  const DictionaryEncoding latin1 = *DictionaryEncoding::named("ISO8859-1");
  ASSERT_TRUE(latin1.encode("\u00e9l\u00e8ve", bytes));
  EXPECT_EQ(bytes, "\xE9l\xE8ve");
  EXPECT_EQ(latin1.decode(bytes), "\u00e9l\u00e8ve");
  EXPECT_FALSE(latin1.encode("\u017c\u00f3\u0142w", bytes)) << "no \u017c in Latin-1";
  const DictionaryEncoding latin2 = *DictionaryEncoding::named("ISO8859-2");
  ASSERT_TRUE(latin2.encode("\u017c\u00f3\u0142w", bytes));
  EXPECT_EQ(bytes, "\xBF\xF3\xB3w");
  const DictionaryEncoding koi8 = *DictionaryEncoding::named("KOI8-R");
  ASSERT_TRUE(koi8.encode("\u043c\u0438\u0440", bytes));
  EXPECT_EQ(koi8.decode(bytes), "\u043c\u0438\u0440");
  EXPECT_EQ(DictionaryEncoding::named("ISO8859-7")->decode("\xAE"), "\uFFFD") << "a byte the set leaves undefined";
}

// Rejected names show the rules: a lowercase language part, no empty parts, no path pieces,
// blanks, commas or dots, and a length limit. An unknown language maps to an empty package name. A
// null or empty path list falls back to one default directory, while empty entries are dropped and
// trailing slashes kept.
TEST(Dictionaries, NamesDirectoriesAndPackages) {
  for (const char* name : {"en_GB", "de_DE_frami", "sr-Latn", "eo", "gug", "ca-valencia", "en_TEST"})
    EXPECT_TRUE(isLanguageName(name)) << name;
  for (const char* name : {"", "e", "english", "EN_gb", "en_", "en__GB", "../en_GB", "en_GB/..", "en GB", "en_GB.aff",
                           "fr_FR,de_DE", "en_GBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"})
    EXPECT_FALSE(isLanguageName(name)) << name;
  EXPECT_EQ(dictionaryPackage("en_GB"), "hunspell-en-gb");
  EXPECT_EQ(dictionaryPackage("en_US"), "hunspell-en-us");
  EXPECT_EQ(dictionaryPackage("fr_FR"), "hunspell-fr");
  EXPECT_EQ(dictionaryPackage("de_DE"), "hunspell-de-de");
  EXPECT_EQ(dictionaryPackage("de_DE_frami"), "hunspell-de-de-frami");
  EXPECT_EQ(dictionaryPackage("es_ES"), "hunspell-es");
  EXPECT_EQ(dictionaryPackage("pl_PL"), "hunspell-pl");
  EXPECT_EQ(dictionaryPackage("nb_NO"), "hunspell-no");
  EXPECT_EQ(dictionaryPackage("eo"), "myspell-eo");
  EXPECT_EQ(dictionaryPackage("xx_YY"), "");
  EXPECT_EQ(dictionaryDirectories(nullptr), std::vector<std::string>{"/usr/share/hunspell"});
  EXPECT_EQ(dictionaryDirectories(""), std::vector<std::string>{"/usr/share/hunspell"});
  EXPECT_EQ(dictionaryDirectories("/a::/b/"), (std::vector<std::string>{"/a", "/b/"}));
}

// Words are passed in UTF-8. A lowercase entry also accepts its capitalised and all-caps forms,
// but a proper noun rejects its lowercase form.
TEST(Dictionaries, TheUtf8Fixture) {
  OpenedDictionary opened = Dictionary::open("en_TEST", kFixtures);
  ASSERT_EQ(opened.kind, OpenedDictionary::Opened) << opened.problem;
  Dictionary& en = *opened.dictionary;
  using V = Dictionary::Verdict;
  struct Case {
    const char* word;
    V verdict;
  } cases[] = {
      {"cat", V::Accepted},     {"cats", V::Accepted},       {"Cats", V::Accepted},       {"COLOURS", V::Accepted},
      {"berries", V::Accepted}, {"grey", V::Accepted},       {"received", V::Accepted},   {"believed", V::Accepted},
      {"don't", V::Accepted},   {"don\u2019t", V::Accepted}, {"well-known", V::Accepted}, {"caf\u00e9", V::Accepted},
      {"Paris", V::Accepted},   {"PARIS", V::Accepted},      {"paris", V::Unknown},       {"recieve", V::Unknown},
      {"gray", V::Unknown},     {"well-knwn", V::Unknown},
  };
  // The word is streamed so a failing case is named.
  for (const Case& c : cases) EXPECT_EQ(en.check(c.word), c.verdict) << c.word;
  EXPECT_EQ(en.check(dictionaryForm(fromUtf8("cafe\u0301"))), V::Accepted) << "a combining accent, composed";
  const std::vector<std::string> suggestions = en.suggest("recieve");
  ASSERT_FALSE(suggestions.empty());
  EXPECT_EQ(suggestions[0], "receive");
  // A word of exactly maxWordBytes (299) is still checked and comes back Unknown. One byte more
  // gives TooLong, and suggest then returns nothing.
  EXPECT_EQ(en.maxWordBytes(), 299u);
  EXPECT_EQ(en.check(std::string(299, 'a')), V::Unknown);
  EXPECT_EQ(en.check(std::string(300, 'a')), V::TooLong);
  EXPECT_TRUE(en.suggest(std::string(300, 'a')).empty());
}

// The checks still take UTF-8 and encode it into the dictionary's Latin-1 set. A word with ż
// cannot be encoded, so it is Unencodable, not Unknown, and suggestions come back decoded to
// UTF-8. This dictionary's limit (99) differs from the UTF-8 one.
TEST(Dictionaries, TheLatin1FixtureTakesWordsInItsSet) {
  OpenedDictionary opened = Dictionary::open("fr_TEST", kFixtures);
  ASSERT_EQ(opened.kind, OpenedDictionary::Opened) << opened.problem;
  Dictionary& fr = *opened.dictionary;
  EXPECT_EQ(fr.check("\u00e9l\u00e8ve"), Dictionary::Verdict::Accepted);
  EXPECT_EQ(fr.check("\u00c9L\u00c8VE"), Dictionary::Verdict::Accepted);
  EXPECT_EQ(fr.check("gar\u00e7on"), Dictionary::Verdict::Accepted);
  EXPECT_EQ(fr.check("\u017c\u00f3\u0142w"), Dictionary::Verdict::Unencodable);
  EXPECT_EQ(fr.check("eleve"), Dictionary::Verdict::Unknown);
  const std::vector<std::string> suggestions = fr.suggest("hotel");
  EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), "h\u00f4tel"), suggestions.end())
      << "decoded from Latin-1";
  EXPECT_EQ(fr.maxWordBytes(), 99u);
  EXPECT_EQ(fr.check(std::string(100, 'a')), Dictionary::Verdict::TooLong);
}

// A dotted path as a name is Broken, not Missing. The broken-file messages are matched after the
// directory prefix. A count that runs out is blamed on its header line, while a line that
// interrupts the entries, blank ones included, is blamed on itself.
TEST(Dictionaries, MissingAndBroken) {
  EXPECT_EQ(Dictionary::open("de_TEST", kFixtures).kind, OpenedDictionary::Missing);
  EXPECT_EQ(Dictionary::open("../dictionaries/en_TEST", kFixtures).kind, OpenedDictionary::Broken);
  TempDir dir;
  struct Case {
    const char* aff;
    const char* dic;
    const char* problem;  // after the directory
  } cases[] = {
      {"SET EBCDIC\n", "1\nx\n", "/xx_XX.aff line 1: the character set EBCDIC is not one wordsets knows"},
      {"# c\nSET\n", "1\nx\n", "/xx_XX.aff line 2: SET names no character set"},
      {"SFX A Y 3\nSFX A 0 s .\n", "1\nx\n", "/xx_XX.aff line 1: SFX A promises 3 entries; the file ends after 1"},
      {"SFX A Y 2\nSFX A 0 s .\nPFX B 0 re .\n", "1\nx\n",
       "/xx_XX.aff line 3: not an entry of SFX A (line 1 promises 2)"},
      {"SFX A Y 2\nSFX A 0 s .\n\nSFX A 0 es .\n", "1\nx\n",
       "/xx_XX.aff line 3: not an entry of SFX A (line 1 promises 2)"},
      {"PFX A Y x\n", "1\nx\n", "/xx_XX.aff line 1: PFX A: its count of entries is not a number"},
      {"REP 2\nREP a b\n", "1\nx\n", "/xx_XX.aff line 1: REP promises 2 entries; the file ends after 1"},
      {"MAP 1\nREP a b\n", "1\nx\n", "/xx_XX.aff line 2: not an entry of MAP (line 1 promises 1)"},
      {"SET UTF-8\n", "abc\ncat\n", "/xx_XX.dic line 1: not the count of the words that follow (a number above 0)"},
      {"SET UTF-8\n", "0\n", "/xx_XX.dic line 1: not the count of the words that follow (a number above 0)"},
      {"SET UTF-8\n", "", "/xx_XX.dic line 1: not the count of the words that follow (a number above 0)"},
      // Shapes that are right: a byte-order mark and comments before SET (as en_GB's), CR LF lines.
      {"\xEF\xBB\xBF# comment\r\nSET UTF-8\r\nSFX A Y 1\r\nSFX A 0 s .\r\nREP 0\r\n",
       "\xEF\xBB\xBF"
       "1\r\ncat/A\r\n",
       ""},
  };
  // Both files are rewritten for every case, so each case fully replaces the one before.
  for (const Case& c : cases) {
    writeFile(dir / "xx_XX.aff", c.aff);
    writeFile(dir / "xx_XX.dic", c.dic);
    const OpenedDictionary opened = Dictionary::open("xx_XX", {dir.path().string()});
    // An empty expected problem marks the case that must open, and its "cat/A" with SFX A must
    // then accept "cats".
    if (*c.problem) {
      EXPECT_EQ(opened.kind, OpenedDictionary::Broken) << c.aff;
      EXPECT_EQ(opened.problem, dir.path().string() + c.problem) << c.aff;
    } else {
      ASSERT_EQ(opened.kind, OpenedDictionary::Opened) << opened.problem;
      EXPECT_EQ(opened.dictionary->check("cats"), Dictionary::Verdict::Accepted);
    }
  }
  // One file of the two, a directory, a FIFO (never waited on).
  fs::remove(dir / "xx_XX.dic");
  // With one file of the pair missing, the problem names that file and the system's error text.
  EXPECT_EQ(Dictionary::open("xx_XX", {dir.path().string()}).problem,
            dir / "xx_XX.dic" + ": No such file or directory");
  fs::create_directory(dir / "xx_XX.dic");
  EXPECT_EQ(Dictionary::open("xx_XX", {dir.path().string()}).problem, dir / "xx_XX.dic" + ": not a plain file");
  fs::remove(dir / "xx_XX.dic");
  // Opening a FIFO for reading would block until a writer appeared, so the test only finishes if
  // the file's type is rejected before it is opened.
  ASSERT_EQ(::mkfifo((dir / "xx_XX.dic").c_str(), 0600), 0);
  EXPECT_EQ(Dictionary::open("xx_XX", {dir.path().string()}).problem, dir / "xx_XX.dic" + ": not a plain file");
  // The first directory that holds either file is the one.
  EXPECT_EQ(Dictionary::open("en_TEST", {dir.path().string(), kFixtures[0]}).kind, OpenedDictionary::Opened);
}

TEST(SetSettings, Names) {
  const SetSettingsFiles files = setSettingsFiles("SPELL");
  EXPECT_EQ(files.catalog, "SPELL.idx");
  EXPECT_EQ(files.lock, "SPELL.idx.lock");
  EXPECT_EQ(files.languages, "SPELL.lang");
  EXPECT_EQ(files.accepted, "SPELL.accepted");
  for (const char* name : {"SPELL.lang", "spell.LANG", "TYPE.lang", "SPELL.accepted", "Type.Accepted"})
    EXPECT_TRUE(isSetSettingsName(name)) << name;
  for (const char* name : {"SPELL", "LANG", "SPELL.lang2", "x.lang", "SPELL.idx"})
    EXPECT_FALSE(isSetSettingsName(name)) << name;
}

// A null list means no line applies and prints "(none)", kept apart from an empty list (a line
// naming no language), which prints "".
std::string languagesText(const std::vector<std::string>* languages) {
  if (!languages) return "(none)";
  std::string out;
  for (const std::string& l : *languages) out += (out.empty() ? "" : " ") + l;
  return out;
}

// A line is "NAME, languages", with languages split by commas or blanks, and a leading comma means
// the whole set. Blank lines are skipped. forFile falls back to the set's line, so LEVEL1, which
// has no line, gets en_GB.
TEST(SetSettings, LanguagesLines) {
  SettingsMessages messages;
  const SetLanguages languages = parseSetLanguages(
      {", en_GB", "", "   ", "ACCENTS, fr_FR de_DE,es_ES  pl_PL", "My List , en_US", " Lead, en_US", "TYPING,"},
      "SPELL.lang", messages);
  // gtest evaluates the streamed message only when the check fails, so errors[0] is read only when
  // there is one.
  EXPECT_TRUE(messages.errors.empty()) << messages.errors[0];
  EXPECT_EQ(languagesText(languages.forFile("LEVEL1")), "en_GB") << "the set's";
  EXPECT_EQ(languagesText(languages.forFile("ACCENTS")), "fr_FR de_DE es_ES pl_PL");
  EXPECT_EQ(languagesText(languages.forFile("My List")), "en_US") << "blanks in a name, trailing ones dropped";
  EXPECT_EQ(languagesText(languages.forFile(" Lead")), "en_US") << "leading blanks kept, as the catalog keeps them";
  EXPECT_EQ(languagesText(languages.forFile("TYPING")), "") << "a line naming none";
  EXPECT_EQ(languagesText(SetLanguages{}.forFile("LEVEL1")), "(none)");

  SettingsMessages bad;
  parseSetLanguages({"en_GB", "X, english", "Y, en_GB", "Y, en_US", " , en_GB", ", fr_FR", "Z, en_GB ../x"},
                    "SPELL.lang", bad);
  const std::vector<std::string> expected{
      "SPELL.lang line 1: no comma (a line is \"NAME, en_GB\", or \", en_GB\" for the whole set)",
      "SPELL.lang line 2: \"english\" is not a dictionary's name (such as en_GB or fr_FR)",
      "SPELL.lang line 4: Y's languages again (first on line 3)",
      "SPELL.lang line 6: the set's languages again (first on line 5)",
      "SPELL.lang line 7: \"../x\" is not a dictionary's name (such as en_GB or fr_FR)"};
  EXPECT_EQ(bad.errors, expected);
}

// Blanks around a word are trimmed, the empty line is skipped (5 of 6 lines), and the accent is
// composed. A lowercase word also accepts its capitalised and all-caps forms, while a mixed-case
// or all-caps word accepts only itself.
TEST(SetSettings, AcceptedWords) {
  SettingsMessages messages;
  const AcceptedWords accepted =
      parseAcceptedWords({"paris", "  Nantes ", "", "cafe\u0301", "McDonald", "ÉCOLE"}, "SPELL.accepted", messages);
  EXPECT_TRUE(messages.errors.empty());
  EXPECT_EQ(accepted.size(), 5u);
  struct Case {
    const char* word;
    bool accepted;
  } cases[] = {
      {"paris", true},     {"Paris", true},     {"PARIS", true},      {"pAris", false},      {"Nantes", true},
      {"NANTES", true},    {"nantes", false},   {"caf\u00e9", true},  {"Caf\u00e9", true},   {"McDonald", true},
      {"MCDONALD", false}, {"Mcdonald", false}, {"\u00c9COLE", true}, {"\u00e9cole", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(accepted.accepts(c.word), c.accepted) << c.word;

  SettingsMessages bad;
  parseAcceptedWords({"one", "two words"}, "SPELL.accepted", bad);
  EXPECT_EQ(bad.errors, std::vector<std::string>{"SPELL.accepted line 2: more than one word (one word a line)"});

  std::vector<std::string> many;
  for (int i = 0; i <= kMaxAcceptedWords; ++i) many.push_back("w" + std::to_string(i));
  many.insert(many.begin(), "");
  SettingsMessages capped;
  const AcceptedWords cut = parseAcceptedWords(many, "SPELL.accepted", capped);
  EXPECT_TRUE(capped.errors.empty());
  EXPECT_EQ(cut.size(), static_cast<size_t>(kMaxAcceptedWords));
  EXPECT_EQ(capped.notes, std::vector<std::string>{"SPELL.accepted: only its first 10000 words are used; line 10002 "
                                                   "and those after it are not"});
}

// Missing files are not errors. A languages file that is not UTF-8 is read as code page 437, where
// byte 0x90 is É. An accepted-words file with a bad byte is an error instead. For a directory only
// the path prefix is checked, since the system's text varies.
TEST(SetSettings, ReadFromFiles) {
  TempDir dir;
  SettingsMessages messages;
  EXPECT_FALSE(readSetLanguages(dir / "SPELL.lang", ReadAs::Guess, messages).set) << "no file: no languages";
  EXPECT_EQ(readAcceptedWords(dir / "SPELL.accepted", messages).size(), 0u);
  EXPECT_TRUE(messages.errors.empty());
  writeFile(dir / "SPELL.lang", ", en_GB\r\nCAF\x90, fr_FR\r\n");  // 90 is not UTF-8
  const SetLanguages cp437 = readSetLanguages(dir / "SPELL.lang", ReadAs::Guess, messages);
  EXPECT_TRUE(messages.errors.empty());
  EXPECT_EQ(languagesText(cp437.forFile("CAF\u00c9")), "fr_FR") << "a code page 437 file, as the catalog is read";
  writeFile(dir / "SPELL.accepted", "grey\r\nna\xEFve\r\n");
  readAcceptedWords(dir / "SPELL.accepted", messages);
  EXPECT_EQ(messages.errors, std::vector<std::string>{dir / "SPELL.accepted" + ": Line 2 is not UTF-8 (byte EF)."});
  fs::remove(dir / "SPELL.accepted");
  fs::create_directory(dir / "SPELL.accepted");
  SettingsMessages directory;
  readAcceptedWords(dir / "SPELL.accepted", directory);
  ASSERT_EQ(directory.errors.size(), 1u);
  EXPECT_EQ(directory.errors[0].rfind(dir / "SPELL.accepted: ", 0), 0u) << directory.errors[0];
}

// Writing the settings: in a set's directory, under the catalog's lock.
class SettingsWrites : public ::testing::Test {
 protected:
  // The settings names are relative, so the writes land in the temporary directory. The catalog is
  // written first, since the writes lock it.
  void SetUp() override {
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
    writeFile("SPELL.idx", "LEVEL1, words\r\n");
  }
  // Leaving the directory before TempDir's destructor removes it means the working directory is
  // never deleted under the process.
  void TearDown() override { (void)::chdir("/"); }
  TempDir dir_;
  const SetSettingsFiles files_ = setSettingsFiles("SPELL");
  const std::function<void()> noWait_ = [] {};
};

// An existing line for the name is replaced in place and a new one is appended. nullopt deletes
// the line, and an empty list writes "NAME,". A new file gets CR LF, and the lock file is left
// behind.
TEST_F(SettingsWrites, LanguagesLineByLine) {
  writeSetLanguages(files_, "", std::vector<std::string>{"en_GB"}, noWait_);
  EXPECT_EQ(readFile("SPELL.lang"), ", en_GB\r\n");
  writeSetLanguages(files_, "ACCENTS", std::vector<std::string>{"fr_FR", "de_DE"}, noWait_);
  EXPECT_EQ(readFile("SPELL.lang"), ", en_GB\r\nACCENTS, fr_FR de_DE\r\n");
  writeSetLanguages(files_, "", std::vector<std::string>{"en_US"}, noWait_);
  EXPECT_EQ(readFile("SPELL.lang"), ", en_US\r\nACCENTS, fr_FR de_DE\r\n");
  writeSetLanguages(files_, "TYPING", std::vector<std::string>{}, noWait_);
  EXPECT_EQ(readFile("SPELL.lang"), ", en_US\r\nACCENTS, fr_FR de_DE\r\nTYPING,\r\n");
  writeSetLanguages(files_, "ACCENTS", std::nullopt, noWait_);
  EXPECT_EQ(readFile("SPELL.lang"), ", en_US\r\nTYPING,\r\n");
  EXPECT_TRUE(fs::exists("SPELL.idx.lock")) << "written under the catalog's lock";

  // Every other byte stays: LF line ends, an odd line, no line end at the end.
  writeFile("SPELL.lang", "odd line\n  , en_GB\nA, en_US\nA, fr_FR\nB, de_DE");
  // The first line for A is rewritten and the second is removed. Its LF ending matches the file's
  // own.
  writeSetLanguages(files_, "A", std::vector<std::string>{"pl_PL"}, noWait_);
  EXPECT_EQ(readFile("SPELL.lang"), "odd line\n  , en_GB\nA, pl_PL\nB, de_DE") << "a second line for A goes";
  // The last line had no line end, so one is added before the appended line, both in the file's LF
  // style.
  writeSetLanguages(files_, "C", std::vector<std::string>{"es_ES"}, noWait_);
  EXPECT_EQ(readFile("SPELL.lang"), "odd line\n  , en_GB\nA, pl_PL\nB, de_DE\nC, es_ES\n");
  // Only the set's line is rewritten, losing its leading blanks; the odd line is kept.
  writeSetLanguages(files_, "", std::vector<std::string>{"en_US"}, noWait_);
  EXPECT_EQ(readFile("SPELL.lang"), "odd line\n, en_US\nA, pl_PL\nB, de_DE\nC, es_ES\n");

  // Each bad name (comma, control byte, all blanks, trailing blank) or bad language must throw
  // kBadFileName before anything is written, so the file stays byte for byte as before.
  const std::string before = readFile("SPELL.lang");
  for (const auto& [name, language] : std::vector<std::pair<std::string, std::string>>{
           {"A,B", "en_GB"}, {"A\x1b", "en_GB"}, {"   ", "en_GB"}, {"A ", "en_GB"}, {"A", "english"}, {"A", "../x"}}) {
    try {
      writeSetLanguages(files_, name, std::vector<std::string>{language}, noWait_);
      ADD_FAILURE() << name << " " << language;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code, kBadFileName);
    }
  }
  EXPECT_EQ(readFile("SPELL.lang"), before);
}

// The new name is written in the file's own code page 437, so É becomes byte 0x90 like the
// existing line. A file that is valid UTF-8 apart from one byte is refused with kBadFileMode
// rather than guessed.
TEST_F(SettingsWrites, LanguagesInACodePage437File) {
  writeFile("SPELL.lang", "CAF\x90, fr_FR\r\n");
  writeSetLanguages(files_, "\u00c9T\u00c9", std::vector<std::string>{"fr_FR"}, noWait_);
  EXPECT_EQ(readFile("SPELL.lang"), "CAF\x90, fr_FR\r\n\x90T\x90, fr_FR\r\n") << "in the file's own encoding";
  writeFile("SPELL.lang", "caf\xc3\xa9, fr_FR\r\nna\xefve, fr_FR\r\n");
  try {
    writeSetLanguages(files_, "X", std::vector<std::string>{"fr_FR"}, noWait_);
    ADD_FAILURE() << "a file that is UTF-8 but for a byte is not guessed at";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code, kBadFileMode);
  }
}

// Words are stored composed, and a word already covered (paris covers Paris) is not written again.
// The file's byte-order mark and LF style are kept, and a missing final line end is added. A file
// with only a mark gives no style, so CR LF is used.
TEST_F(SettingsWrites, AcceptedWords) {
  EXPECT_EQ(acceptWord(files_, "paris", noWait_), Acceptance::Added);
  EXPECT_EQ(acceptWord(files_, "cafe\u0301", noWait_), Acceptance::Added);
  EXPECT_EQ(readFile("SPELL.accepted"), "paris\r\ncaf\u00e9\r\n") << "stored composed";
  EXPECT_EQ(acceptWord(files_, "Paris", noWait_), Acceptance::AlreadyAccepted) << "paris accepts Paris";
  EXPECT_EQ(acceptWord(files_, "caf\u00e9", noWait_), Acceptance::AlreadyAccepted);
  writeFile("SPELL.accepted", "\xEF\xBB\xBFgrey\nx");
  EXPECT_EQ(acceptWord(files_, "Nantes", noWait_), Acceptance::Added);
  EXPECT_EQ(readFile("SPELL.accepted"), "\xEF\xBB\xBFgrey\nx\nNantes\n");
  writeFile("SPELL.accepted", "\xEF\xBB\xBF");
  EXPECT_EQ(acceptWord(files_, "grey", noWait_), Acceptance::Added);
  EXPECT_EQ(readFile("SPELL.accepted"), "\xEF\xBB\xBFgrey\r\n");
  // Empty, multi-word, blank-led, tab and control-byte words throw kBadFileName.
  for (const char* word : {"", "two words", " lead", "tab\t", "esc\x1b"}) {
    try {
      acceptWord(files_, word, noWait_);
      ADD_FAILURE() << word;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code, kBadFileName);
    }
  }
  // With exactly kMaxAcceptedWords lines, one more word is refused as Full and the file is not
  // touched.
  std::string full;
  for (int i = 0; i < kMaxAcceptedWords; ++i) full += "w" + std::to_string(i) + "\n";
  writeFile("SPELL.accepted", full);
  EXPECT_EQ(acceptWord(files_, "more", noWait_), Acceptance::Full);
  EXPECT_EQ(readFile("SPELL.accepted"), full);
}

TEST_F(SettingsWrites, WaitForTheCatalogsLock) {
  // Another copy holds the catalog: the write waits, and the waiting may give up.
  const FileLock held("SPELL.idx.lock", "SPELL.idx", LockMode::Exclusive, [] {});
  int waits = 0;
  const auto giveUp = [&waits] {
    ++waits;
    throw std::runtime_error("gave up");
  };
  EXPECT_THROW(writeSetLanguages(files_, "", std::vector<std::string>{"en_GB"}, giveUp), std::runtime_error);
  EXPECT_THROW(acceptWord(files_, "grey", giveUp), std::runtime_error);
  EXPECT_EQ(waits, 2);
  EXPECT_FALSE(fs::exists("SPELL.lang"));
  EXPECT_FALSE(fs::exists("SPELL.accepted"));
}

TEST(Checker, UnknownWordsAndTheirPlaces) {
  // Dictionaries keeps what it opened, so the same name gives the same object, and the raw
  // pointers stay valid while it lives.
  Dictionaries dictionaries(kFixtures);
  Dictionary* en = dictionaries.open("en_TEST").dictionary.get();
  Dictionary* fr = dictionaries.open("fr_TEST").dictionary.get();
  ASSERT_TRUE(en && fr);
  EXPECT_EQ(&dictionaries.open("en_TEST"), &dictionaries.open("en_TEST")) << "opened once";
  SettingsMessages messages;
  const AcceptedWords accepted = parseAcceptedWords({"nantes"}, "SPELL.accepted", messages);
  // A word known to either dictionary, or accepted by the list (nantes covers Nantes), is not
  // reported.
  WordChecker both({en, fr}, accepted);
  const std::vector<Text> lines{
      fromUtf8("cat \u00e9l\u00e8ve recieve"), {}, fromUtf8("Nantes 3rd gray"), fromUtf8(std::string(300, 'a'))};
  const std::vector<UnknownWord> unknown = unknownWords(lines, both);
  ASSERT_EQ(unknown.size(), 3u);
  EXPECT_EQ(unknown[0].line, 1);
  EXPECT_EQ(unknown[0].column, 11);
  EXPECT_EQ(toUtf8(unknown[0].word), "recieve");
  EXPECT_EQ(unknown[1].line, 3) << "blank lines counted";
  EXPECT_EQ(unknown[1].column, 12);
  EXPECT_FALSE(unknown[1].tooLong);
  EXPECT_EQ(unknown[2].line, 4);
  EXPECT_TRUE(unknown[2].tooLong);
  // The second argument caps how many suggestions come back.
  EXPECT_EQ(both.suggest(fromUtf8("recieve"), 8)[0], "receive");
  EXPECT_LE(both.suggest(fromUtf8("hotel"), 1).size(), 1u);
}

// In Guess mode a file mixing UTF-8 with another byte throws kBadFileMode, with a reason that
// begins as checked. Cp437 reads it anyway, with byte 0xEF shown as ∩.
TEST(Checker, ReadsAFileAsTheProgramDoesWithoutAQuestion) {
  TempDir dir;
  writeFile(dir / "MIXED", "caf\xc3\xa9\r\nna\xefve\r\n");
  try {
    readWordFileLines(dir / "MIXED", ReadAs::Guess);
    ADD_FAILURE() << "a file the program asks about";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code, kBadFileMode);
    EXPECT_EQ(failure.reason.rfind("Line 2 is not UTF-8 (byte EF). wordsets asks how to read it", 0), 0u)
        << failure.reason;
  }
  EXPECT_EQ(toUtf8(readWordFileLines(dir / "MIXED", ReadAs::Cp437)[1]), "na\u2229ve") << "as code page 437 shows it";
  // Every line, as the file holds it: 1100 lines, and one of 100 characters.
  std::string big(100, 'x');
  for (int i = 0; i < 1100; ++i) big += "\r\nw";
  writeFile(dir / "BIG", big);
  const std::vector<Text> lines = readWordFileLines(dir / "BIG", ReadAs::Guess);
  EXPECT_EQ(lines.size(), 1101u);
  EXPECT_EQ(lines[0].size(), 100u);
  // A save in place cut short: its copy beside the file is put back, or asked about, before the file is read.
  const std::string oldText = "cat cat cat\r\n";
  const std::string newText = "dog dog dog\r\n";
  writeFile(dir / "W", newText.substr(0, 4) + oldText.substr(4));
  writeFile(dir / "W.old.host.1.2.abcdef", copyFileBytes(oldText, newText));
  EXPECT_EQ(readWordFileLines(dir / "W", ReadAs::Guess, false).size(), 1u) << "not looked for";
  try {
    readWordFileLines(dir / "W", ReadAs::Guess);
    ADD_FAILURE() << "a save cut short";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code, kBadFileMode);
    EXPECT_NE(failure.reason.find("a save of it was cut short"), std::string::npos) << failure.reason;
  }
  writeFile(dir / "W", newText);
  EXPECT_EQ(readWordFileLines(dir / "W", ReadAs::Guess).size(), 1u) << "the new text whole: the copy is needless";
}

}  // namespace
}  // namespace wordsets
