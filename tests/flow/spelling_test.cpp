// The editor and the set's languages: unknown words underlined in the window
// (never on the row being typed), and Ctrl-T's box: a suggestion put in as
// one undo step, a word accepted for the set, words skipped, a language
// chosen for a set without one. Against the hand-written test dictionaries.
#include "editor/spelling.h"

#include "console/console.h"
#include "flow/editor_support.h"
#include "spell/set_settings.h"

namespace wordsets::test {
namespace {

class SpellingTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    startAfresh();
    writeFile("SPELL.idx", "WORDS, test words\r\n");
  }
  // The editor checks the SPELL set's words with the dictionaries of `directory`.
  void inSet(const std::string& languages, const std::string& directory = WORDSETS_TEST_DICTIONARIES) {
    if (!languages.empty()) writeFile("SPELL.lang", languages);
    useSpellingSet(editor_, {setSettingsFiles("SPELL"), ReadAs::Guess, {directory}, "en_GB"});
  }
  // A window row's underlined cells as '^', the rest blank, cut after the last '^'.
  static std::string marks(int row) {
    std::string shown;
    for (int c = 1; c <= kScreenColumns; ++c) shown += screen().cell(row, c).underline ? '^' : ' ';
    return shown.substr(0, shown.find_last_of('^') + 1);
  }
  static bool screenHas(const std::string& text) { return screen().toText().find(text) != std::string::npos; }
};

TEST_F(SpellingTest, UnknownWordsUnderlinedButNotOnTheRowBeingTyped) {
  inSet(", en_TEST\r\n");
  const std::vector<std::string> words = {"the cat sat", "teh dog", "don't 3rd café", "Paris PARIS paris"};
  text(words);
  edit("");
  EXPECT_EQ(marks(2), "        ^^^");
  EXPECT_EQ(marks(3), "^^^");
  EXPECT_EQ(marks(4), "") << "known words with an apostrophe or an accent, and no word with a digit";
  EXPECT_EQ(marks(5), "            ^^^^^") << "a name in capitals is known, in small letters it is not";

  text(words);
  edit("{Down}zz");
  EXPECT_EQ(marks(3), "") << "a half-typed word is no error";
  EXPECT_EQ(marks(2), "        ^^^");
  text(words);
  edit("{Down}zz{Down}");
  EXPECT_EQ(line(2), "zzh dog");
  EXPECT_EQ(marks(3), "^^^") << "written back, the row is checked";
}

// A set without a language, or a file its languages file leaves unchecked,
// shows every cell as before, colours and all.
TEST_F(SpellingTest, FilesNotCheckedLookAsBefore) {
  const std::vector<std::string> words = {"teh cat", "zork"};
  text(words);
  edit("{Down}ab");
  const Screen before = screen();
  for (const char* languages : {"", "WORDS,\r\n, en_TEST\r\n"}) {
    startAfresh();
    inSet(languages);
    text(words);
    edit("{Down}ab");
    for (int r = 1; r <= kScreenRows; ++r)
      EXPECT_EQ(screen().rowCells(r), before.rowCells(r)) << "row " << r << " with \"" << languages << "\"";
  }
}

TEST_F(SpellingTest, ASuggestionReplacesTheWordAsOneUndoStep) {
  inSet(", en_TEST\r\n");
  text({"a recieve the cat", "the dog"});
  edit("{Down}{Ctrl-T}");
  const BoxGeometry box = boxOnScreen();
  ASSERT_GT(box.width, 0) << screen().toText();
  EXPECT_TRUE(box.top > 2 || box.top + box.rows + 2 < 2) << "the box stays off the word's row";
  EXPECT_TRUE(rowHas(box.top, "recieve")) << "the word in the title";
  EXPECT_TRUE(rowHas(box.top + 1, "receive")) << "the best suggestion first, highlighted";
  EXPECT_TRUE(rowHas(box.top + box.rows - 1, "Accept for this set"));
  EXPECT_TRUE(rowHas(box.top + box.rows, "Skip"));

  edit("{Down}{Ctrl-T}{Enter}");
  EXPECT_EQ(line(1), "a receive the cat");
  EXPECT_EQ(marks(2), "");
  EXPECT_EQ(place().editColumn, 10) << "the cursor after the word put in";
  edit("{Ctrl-U}");
  EXPECT_EQ(line(1), "a recieve the cat") << "one step undoes the replacement";
  EXPECT_EQ(marks(2), "  ^^^^^^^");
  edit("{Ctrl-R}");
  EXPECT_EQ(line(1), "a receive the cat");
}

TEST_F(SpellingTest, AcceptedWordsAreWrittenForTheSetAndUnmarkedEverywhere) {
  inSet(", en_TEST\r\n");
  text({"zork cat", "the zork", "ZORK"});
  edit("{Ctrl-T}{Up}{Up}{Enter}");  // up from the first item: Skip, then Accept
  EXPECT_EQ(readFile("SPELL.accepted"), "zork\r\n");
  EXPECT_EQ(marks(2) + marks(3) + marks(4), "");
  edit("{Ctrl-T}");
  EXPECT_TRUE(screenHas("No unknown words"));
}

TEST_F(SpellingTest, SkipGoesOnWrappingOnceToTheTop) {
  inSet(", en_TEST\r\n");
  text({"the cat", "zork", "the blah"});
  edit("{Down}{Down}{Ctrl-T}");
  EXPECT_TRUE(rowHas(boxOnScreen().top, "blah")) << "the first unknown word from the cursor";
  edit("{Down}{Down}{Ctrl-T}{Up}{Enter}");
  EXPECT_TRUE(rowHas(boxOnScreen().top, "zork")) << "past the end, from the top";
  EXPECT_EQ(editor_.editRow, 3) << "the cursor on it";
  edit("{Down}{Down}{Ctrl-T}{Up}{Enter}{Up}{Enter}");
  EXPECT_TRUE(screenHas("No more unknown words"));
  EXPECT_EQ(lines(), (std::vector<std::string>{"the cat", "zork", "the blah"}));
}

// A word as long as a line: its box, title cut, stays on the screen, off its row.
TEST_F(SpellingTest, ALongWordsBoxStaysOnTheScreen) {
  inSet(", en_TEST\r\n");
  text({"the " + std::string(70, 'q')});
  edit("{Ctrl-T}");
  const BoxGeometry box = boxOnScreen();
  ASSERT_GT(box.width, 0) << screen().toText();
  EXPECT_GE(box.left, 1);
  EXPECT_LE(box.left + box.width + 1, kScreenColumns);
  EXPECT_GT(box.top, 2);
  EXPECT_TRUE(rowHas(box.top, std::string(40, 'q')));
  EXPECT_EQ(shownRow(2), "the " + std::string(70, 'q')) << "the text row untouched";
}

TEST_F(SpellingTest, AReplacementThatWouldPassTheMarginIsRefused) {
  inSet(", en_TEST\r\n");
  std::string full;
  for (int i = 0; i < 17; ++i) full += "the ";
  full += "dog colr";  // 76 columns, past the margin (75) already: "colour" would take it further
  text({full});
  edit("{Ctrl-T}");
  ASSERT_TRUE(rowHas(boxOnScreen().top + 1, "colour")) << screen().toText();
  edit("{Ctrl-T}{Enter}");
  EXPECT_TRUE(screenHas("would pass the right margin")) << screen().toText();
  edit("{Ctrl-T}{Enter}{Enter}{Esc}");
  EXPECT_EQ(line(1), full);
}

TEST_F(SpellingTest, ASetWithoutALanguageChoosesOne) {
  inSet("");
  text({"teh cat"});
  edit("{Ctrl-T}");
  const BoxGeometry box = boxOnScreen();
  EXPECT_TRUE(rowHas(box.top, "Language of the SPELL set"));
  EXPECT_TRUE(rowHas(box.top + 1, "English en_TEST")) << "the user's language (en_GB) first, then the rest";
  EXPECT_TRUE(rowHas(box.top + 2, "French fr_TEST"));
  edit("{Ctrl-T}{Enter}");
  EXPECT_EQ(readFile("SPELL.lang"), ", en_TEST\r\n");
  EXPECT_TRUE(rowHas(boxOnScreen().top, "teh")) << "then on to the first unknown word";
  edit("");
  EXPECT_EQ(marks(2), "^^^");
}

TEST_F(SpellingTest, MissingDictionariesAreNamedWithTheirPackage) {
  struct Case {
    const char* name;
    std::string languages;
    std::string directory;
    std::string said;
  } cases[] = {
      {"none installed", "", dir_.string(), "install hunspell-en-gb"},
      {"the set's not installed", ", de_DE\r\n", WORDSETS_TEST_DICTIONARIES, "the package hunspell-de-de holds it"},
      {"settings in error", ", english\r\n", WORDSETS_TEST_DICTIONARIES, "\"english\" is not a dictionary's name"},
  };
  for (const Case& c : cases) {
    startAfresh();
    std::filesystem::remove("SPELL.lang");
    inSet(c.languages, c.directory);
    text({"teh cat"});
    edit("{Ctrl-T}");
    EXPECT_TRUE(screenHas(c.said)) << c.name << "\n" << screen().toText();
    EXPECT_EQ(marks(2), "") << c.name;
  }
}

// A load that takes a while says so while it lasts, and leaves the screen
// as it found it.
TEST_F(SpellingTest, ASlowLoadSaysSo) {
  struct Recording : HeadlessBackend {
    std::vector<std::string> shown;
    void present(const Screen& s) override { shown.push_back(s.toText()); }
  } recording;
  writeFile("SPELL.lang", ", en_TEST\r\n");
  useSpellingSet(editor_, {setSettingsFiles("SPELL"), ReadAs::Guess, {WORDSETS_TEST_DICTIONARIES}, "", {}});
  text({"teh cat"});
  const Screen before = screen();
  setBackend(&recording);
  markUnknownWords(editor_);
  setBackend(&backend_);
  ASSERT_EQ(recording.shown.size(), 1u);
  EXPECT_NE(recording.shown[0].find("Loading the en_TEST dictionary"), std::string::npos) << recording.shown[0];
  EXPECT_EQ(screen().toText(), before.toText());
}

}  // namespace
}  // namespace wordsets::test
