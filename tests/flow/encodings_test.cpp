// Word files in UTF-8 and in code page 437: each keeps its encoding through
// loading, typing and saving; characters are counted, shown and typed as
// people write them.
#include <cstdlib>
#include <filesystem>

#include "app/start_up.h"
#include "console/console.h"
#include "text/cp437.h"
#include "flow/editor_support.h"

namespace wordsets::test {
namespace {

using namespace std::string_literals;

class EncodingsTest : public EditorTest {
 protected:
  void TearDown() override {
    ::unsetenv("WORDSETS_ENCODING");
    ::unsetenv("WORDSETS_READ_AS");
    EditorTest::TearDown();
  }
  // The options as start-up reads them: the command line and WORDSETS_READ_AS.
  void options(const std::string& commandLine, const char* readAs) {
    if (readAs)
      ::setenv("WORDSETS_READ_AS", readAs, 1);
    else
      ::unsetenv("WORDSETS_READ_AS");
    settings_ = settingsFrom(commandLine, std::getenv).settings;
  }
  int pass(const std::string& script) { return menuPass(script); }
  // The word file W, edited from the menu with the keys, then saved.
  std::string editAndSave(const std::string& bytes, const std::string& keysInEditor) {
    writeFile("SPELL.idx", "W, words\r\n");
    writeFile("W", bytes);
    pass("{Enter}y\r" + keysInEditor + "{F7}y\r");
    return readFile("W");
  }
};

TEST_F(EncodingsTest, EachFileKeepsItsEncodingAndTypingFollowsIt) {
  const std::string bom = "\xef\xbb\xbf";
  struct Case {
    const char* name;
    std::string bytes;
    bool cp437Option;
    std::string untouched;  // saved without a change
    std::string typed;      // after End and an e-acute typed on line 1
  } cases[] = {
      {"UTF-8", "caf\xc3\xa9\r\nna\xc3\xafve\r\n", false, "caf\xc3\xa9\r\nna\xc3\xafve\r\n",
       "caf\xc3\xa9\xc3\xa9\r\nna\xc3\xafve\r\n"},
      {"UTF-8 with a byte-order mark", bom + "caf\xc3\xa9\r\n", false, bom + "caf\xc3\xa9\r\n",
       bom + "caf\xc3\xa9\xc3\xa9\r\n"},
      {"code page 437", "caf\x82\r\nna\x8bve\r\n", false, "caf\x82\r\nna\x8bve\r\n", "caf\x82\x82\r\nna\x8bve\r\n"},
      {"plain ASCII", "cafe\n", false, "cafe\r\n", "cafe\xc3\xa9\r\n"},
      {"plain ASCII, code page 437 chosen", "cafe\r\n", true, "cafe\r\n", "cafe\x82\r\n"},
  };
  for (const Case& c : cases) {
    if (c.cp437Option)
      ::setenv("WORDSETS_ENCODING", "cp437", 1);
    else
      ::unsetenv("WORDSETS_ENCODING");
    settings_ = settingsFrom("", std::getenv).settings;
    EXPECT_EQ(editAndSave(c.bytes, ""), c.untouched) << c.name;
    EXPECT_EQ(editAndSave(c.bytes, "{End}\u00e9"), c.typed) << c.name;
  }
}

TEST(ReadAsOption, CommandLineThenEnvironment) {
  struct Case {
    const char* commandLine;
    const char* environment;
    ReadAs readAs;
    std::string error;
  } cases[] = {
      {"", nullptr, ReadAs::Guess, ""},
      {"TYPE", "", ReadAs::Guess, ""},
      {"--read-as cp437", nullptr, ReadAs::Cp437, ""},
      {"--READ-AS UTF8 TYPE", nullptr, ReadAs::Utf8, ""},
      {"--read-as=utf-8", nullptr, ReadAs::Utf8, ""},
      {" TYPE\t--read-as  \tcp437 ", nullptr, ReadAs::Cp437, ""},
      {"", "CP437", ReadAs::Cp437, ""},
      {"--read-as utf8", "cp437", ReadAs::Utf8, ""},
      {"--read-as latin1", "cp437", ReadAs::Latin1, ""},
      {"--read-as ISO-8859-1", nullptr, ReadAs::Latin1, ""},
      {"", "Windows-1252", ReadAs::Cp1252, ""},
      {"--read-as=cp1252", nullptr, ReadAs::Cp1252, ""},
      {"--read-as", nullptr, ReadAs::Guess, "--read-as takes cp437, utf8, latin1 or cp1252"},
      {"", "koi8", ReadAs::Guess, "WORDSETS_READ_AS takes cp437, utf8, latin1 or cp1252, not 'koi8'"},
      // A value reaches the terminal only as a cell draws it: no title set.
      {"--read-as x\x1b]2;T\x07", nullptr, ReadAs::Guess,
       "--read-as takes cp437, utf8, latin1 or cp1252, not 'x\u2190]2;T\u2022'"},
  };
  for (const Case& c : cases) {
    const ReadAsChoice choice = readAsChoice(c.commandLine, c.environment);
    EXPECT_EQ(choice.readAs, c.readAs) << c.commandLine;
    EXPECT_EQ(choice.error, c.error) << c.commandLine;
  }
}

// WORDSETS_ENCODING names the encoding of new and plain-ASCII files as
// --read-as names one, and a wrong value stops the program the same way.
TEST(NewFileEncodingOption, CommandLineThenEnvironment) {
  struct Case {
    const char* commandLine;
    const char* environment;
    Encoding encoding;
    std::string error;
  } cases[] = {
      {"", nullptr, Encoding::Utf8, ""},
      {"--cp437", "latin1", Encoding::Cp437, ""},
      {"", "cp437", Encoding::Cp437, ""},
      {"", "latin1", Encoding::Latin1, ""},
      {"", "cp1252", Encoding::Cp1252, ""},
      {"", "utf-8", Encoding::Utf8, ""},
      {"", "latin2", Encoding::Utf8, "WORDSETS_ENCODING takes cp437, utf8, latin1 or cp1252, not 'latin2'"},
      {"", "\x1b[2J", Encoding::Utf8, "WORDSETS_ENCODING takes cp437, utf8, latin1 or cp1252, not '\u2190[2J'"},
  };
  for (const Case& c : cases) {
    const NewFileEncodingChoice choice = newFileEncodingChoice(c.commandLine, c.environment);
    EXPECT_EQ(choice.encoding, c.encoding) << c.environment;
    EXPECT_EQ(choice.error, c.error) << c.environment;
  }
}

// Each file as the options read it: what the editor shows of it, and what
// an unchanged save writes (the same bytes), or why it is refused.
TEST_F(EncodingsTest, TheUserDecidesHowFilesAreRead) {
  const std::string cp437InUtf8 = "x\xe1\x81\x82y\r\n";  // xßüéy, and valid UTF-8 too
  const std::string mixed = "caf\xc3\xa9\r\nna\xefve\r\n";
  const std::string bom = "\xef\xbb\xbf";
  struct Case {
    const char* name;
    std::string bytes;
    std::string commandLine;
    const char* environment;  // WORDSETS_READ_AS
    std::string shown;        // row 2 of the editor, or the refusal's second line
  } cases[] = {
      {"guessed", cp437InUtf8, "", nullptr, "x\u1042y"},
      {"--read-as cp437", cp437InUtf8, "--read-as cp437", nullptr, "x\u00df\u00fc\u00e9y"},
      {"WORDSETS_READ_AS=cp437", cp437InUtf8, "", "cp437", "x\u00df\u00fc\u00e9y"},
      {"the command line wins", cp437InUtf8, "--read-as=UTF8", "cp437", "x\u1042y"},
      {"a byte-order mark outweighs cp437", bom + "caf\xc3\xa9\r\n", "--read-as cp437", nullptr, "caf\u00e9"},
      {"a mixed file read as cp437: no question", mixed, "--read-as cp437", nullptr, "caf\u251c\u2310"},
      {"utf8 refuses code page 437", "w\r\ncaf\x82\r\n", "--read-as utf8", nullptr, "Line 2 is not UTF-8 (byte 82)."},
      {"utf8 refuses a mixed file", mixed, "", "utf8", "Line 2 is not UTF-8 (byte EF)."},
  };
  for (const Case& c : cases) {
    options(c.commandLine, c.environment);
    writeFile("SPELL.idx", "W, words\r\n");
    writeFile("W", c.bytes);
    pass("{Enter}y\r");
    if (c.shown.starts_with("Line")) {
      EXPECT_TRUE(rowHas(12, "ERROR READING FILE W")) << c.name;
      EXPECT_TRUE(rowHas(13, c.shown)) << c.name;
    } else {
      EXPECT_EQ(shownRow(2), c.shown) << c.name;
      pass("{Enter}y\r{F7}y\r");
    }
    EXPECT_EQ(readFile("W"), c.bytes) << c.name;
  }
}

// Every kind of file a user brings, opened from the menu: what stops it or
// is asked first, what the editor shows, and the bytes after an unchanged
// save and after one character typed at the end of line 1.
TEST_F(EncodingsTest, EveryKindOfFileIsReadAsWhatItIs) {
  std::string controls = "a";  // every code that can stand in a line but the tab
  for (int code = 1; code < 32; ++code)
    if (code != '\t' && code != '\n' && code != '\r' && code != 26) controls += static_cast<char>(code);
  controls += "\x7f" "b";
  std::string glyphs = "a";
  for (char code : controls.substr(1, controls.size() - 2)) glyphs += toUtf8(Text(1, cp437Glyph(static_cast<unsigned char>(code))));
  glyphs += "b";
  const std::string refusal = "save it as UTF-8 with another program to edit it here";
  struct Case {
    const char* name;
    std::string bytes;
    std::string readAs;    // the command line
    std::string asked;     // what stops the file or is asked first ("" when nothing)
    std::string answer;    // the answer to it, on every open
    std::string shown;     // row 2 of the editor
    std::string typed;     // typed at the end of line 1
    std::string untouched;  // after an unchanged save ("" when the file cannot be opened)
    std::string edited;     // after the typing
  } cases[] = {
      {"UTF-16LE with its mark", "\xff\xfeh\0i\0\r\0\n\0"s, "", "it is UTF-16: " + refusal, {}, {}, {}, {}, {}},
      {"UTF-16BE with its mark", "\xfe\xff\0h\0i\0\r\0\n"s, "", "it is UTF-16: " + refusal, {}, {}, {}, {}, {}},
      {"UTF-16LE without a mark", std::string("c\0a\0f\0\xe9\0\r\0\n\0", 12), "--read-as latin1",
       "it is UTF-16: " + refusal, {}, {}, {}, {}, {}},
      {"UTF-32LE", std::string("\xff\xfe\0\0h\0\0\0", 8), "", "it is UTF-32: " + refusal, {}, {}, {}, {}, {}},
      {"UTF-32BE without a mark", std::string("\0\0\0h\0\0\0i\0\0\0\r\0\0\0\n", 16), "", "it is UTF-32: " + refusal, {}, {}, {}, {}, {}},
      {"Latin-1 as Latin-1", "caf\xe9 cr\xe8me\r\n", "--read-as latin1", "", "", "caf\u00e9 cr\u00e8me", "\u00ff",
       "caf\xe9 cr\xe8me\r\n", "caf\xe9 cr\xe8me\xff\r\n"},
      {"Windows-1252 as Windows-1252", "\x93" "caf\xe9\x94 \x80\r\n", "--read-as cp1252", "", "",
       "\u201ccaf\u00e9\u201d \u20ac", "\u2014", "\x93" "caf\xe9\x94 \x80\r\n", "\x93" "caf\xe9\x94 \x80\x97\r\n"},
      {"Latin-1 guessed: code page 437, and said so", "caf\xe9\r\n", "", "W is read as code page 437: --read-as latin1",
       "", "caf\u0398", "\u00e9", "caf\xe9\r\n", "caf\xe9\x82\r\n"},
      {"mixed, read as Latin-1 once asked", "caf\xc3\xa9\r\nna\xefve\r\n", "", "Line 2 is not UTF-8 (byte EF).", "y\r",
       "caf\u00e9", "s", "caf\xc3\xa9\r\nna\xc3\xafve\r\n", "caf\xc3\xa9s\r\nna\xc3\xafve\r\n"},
      {"every control code, and a tab", controls + "\r\nc\td\r\n", "", "the tabs in 1 line (first: line 2)", "y\r",
       glyphs, "x", controls + "\r\nc d\r\n", controls + "x\r\nc d\r\n"},
      {"control codes in code page 437", "\x07\x82\x1b\x7f\r\n", "--read-as cp437", "", "",
       "\u2022\u00e9\u2190\u2302", "\u00e9", "\x07\x82\x1b\x7f\r\n", "\x07\x82\x1b\x7f\x82\r\n"},
      {"control codes in Latin-1", "\x07\xe9\x1b\x7f\r\n", "--read-as latin1", "", "", "\u2022\u00e9\u2190\u2302",
       "\u00e9", "\x07\xe9\x1b\x7f\r\n", "\x07\xe9\x1b\x7f\xe9\r\n"},
  };
  for (const Case& c : cases) {
    options(c.readAs, nullptr);
    writeFile("SPELL.idx", "W, words\r\n");
    writeFile("W", c.bytes);
    pass("{Enter}y\r");
    EXPECT_NE(screenRows(11, 14).find(c.asked), std::string::npos) << c.name << "\n" << screenRows(11, 14);
    if (c.untouched.empty()) {
      EXPECT_TRUE(rowHas(12, "ERROR READING FILE W")) << c.name;
      EXPECT_EQ(readFile("W"), c.bytes) << c.name;
      continue;
    }
    const std::string open = "{Enter}y\r" + c.answer;
    pass(open);
    EXPECT_EQ(shownRow(2), c.shown) << c.name;
    pass(open + "{F7}y\r");
    EXPECT_EQ(readFile("W"), c.untouched) << c.name;
    writeFile("W", c.bytes);
    pass(open + "{End}" + c.typed + "{F7}y\r");
    EXPECT_EQ(readFile("W"), c.edited) << c.name;
  }
}

// Catalogs are read as word files are: each kind, what is asked or stops
// it, how the menu shows its first entry, and the catalog after an add
// (its description typed as "cr\u00e8me").
TEST_F(EncodingsTest, EveryKindOfCatalogIsReadAsWhatItIs) {
  struct Case {
    const char* name;
    std::string bytes;     // two entries
    std::string readAs;    // the command line
    std::string asked;     // what stops the catalog or is asked first ("" when nothing)
    std::string answer;    // the answer, at the next pass (a note is said once)
    std::string shown;     // the menu's first entry
    std::string added;     // the catalog after the add ("": nothing is added)
  } cases[] = {
      {"UTF-16", "\xff\xfe" "A\0,\0 \0a\0\r\0\n\0"s, "", "it is UTF-16: save it as UTF-8 with another program", {}, {}, {}},
      {"mixed, Latin-1 once asked", "A, caf\xc3\xa9\r\nB, na\xefve\r\n", "", "SPELL.idx: Line 2 is not UTF-8 (byte EF).",
       "y\r", "A caf\u00e9", "A, caf\xc3\xa9\r\nB, na\xefve\r\nNEW, cr\xc3\xa8me\r\n"},
      {"mixed, as it is", "A, caf\xc3\xa9\r\nB, na\xefve\r\n", "", "Read such bytes as Latin-1 (y/N)", "n\r",
       "A caf\u251c\u2310", "A, caf\xc3\xa9\r\nB, na\xefve\r\nNEW, cr\x8ame\r\n"},
      {"Latin-1 as Latin-1", "A, caf\xe9\r\nB, b\r\n", "--read-as latin1", "", "", "A caf\u00e9",
       "A, caf\xe9\r\nB, b\r\nNEW, cr\xe8me\r\n"},
      {"Latin-1 guessed", "A, caf\xe9\r\nB, b\r\n", "", "SPELL.idx is read as code page 437", "", "A caf\u0398",
       "A, caf\xe9\r\nB, b\r\nNEW, cr\x8ame\r\n"},
  };
  for (const Case& c : cases) {
    options(c.readAs, nullptr);
    settings_.toldReadAs = false;
    settings_.catalogReadAs.reset();  // a new run
    writeFile("SPELL.idx", c.bytes);
    std::filesystem::remove("NEW");
    pass("");
    EXPECT_NE(screenRows(1, 14).find(c.asked), std::string::npos) << c.name << "\n" << screenRows(1, 14);
    if (c.added.empty()) {
      EXPECT_TRUE(rowHas(1, "ERROR IN SPELL.IDX FILE")) << c.name;
      continue;
    }
    pass(c.answer);
    EXPECT_NE(screen().toText().find("\u2502" + c.shown + " "), std::string::npos) << c.name << "\n" << screen().toText();
    pass("{Down}{Down}{Enter}NEW\rcr\u00e8me\ry\rword{F7}y\r");
    EXPECT_EQ(readFile("SPELL.idx"), c.added) << c.name;
  }
  // A description the catalog's encoding cannot hold is named and asked again.
  options("--read-as latin1", nullptr);
  writeFile("SPELL.idx", "A, caf\xe9\r\n");
  std::filesystem::remove("NEW");
  pass("{Down}{Enter}NEW\r\u20ac\r");
  EXPECT_TRUE(rowHas(12, "SPELL.idx is in Latin-1, which cannot hold \u20ac;")) << screenRows(11, 14);
  pass("{Down}{Enter}NEW\r\u20ac\r\rEUR\ry\rword{F7}y\r");
  EXPECT_EQ(readFile("SPELL.idx"), "A, caf\xe9\r\nNEW, EUR\r\n");
}

// A name or description holding characters that are not one cell wide,
// invisible or direction marks is drawn with '?' for each: the box keeps
// its border where a plain catalog has it.
TEST_F(EncodingsTest, NamesAndDescriptionsNeverMoveABorder) {
  writeFile("SPELL.idx", "ABCDEF, plain words\r\n");
  pass("");
  const std::string plain = screen().toText();
  struct Case {
    const char* line;
    const char* shown;
  } cases[] = {
      {"A\u202eCDEF, plain words", "A?CDEF plain words"},  {"A\u4e00CDEF, plain words", "A?CDEF plain words"},
      {"ABCDEF, pl\U0001F600in words", "ABCDEF pl?in words"}, {"A\u200dCDEF, plain words", "A?CDEF plain words"},
      {"ABCDE\u0301, plain words", "ABCDE? plain words"},   {"A\u00adCDEF, plain words", "A?CDEF plain words"},
  };
  for (const Case& c : cases) {
    writeFile("SPELL.idx", std::string(c.line) + "\r\n");
    pass("");
    std::string expected = plain;
    expected.replace(expected.find("ABCDEF plain words"), 18, c.shown);
    EXPECT_EQ(screen().toText(), expected) << c.line;
  }
}

// A UTF-8 list with one Latin-1 byte: the user is asked before anything is
// read into the editor, and the answer decides.
TEST_F(EncodingsTest, AMixedFileIsNamedNotGuessed) {
  const std::string bytes = "caf\xc3\xa9\r\n\r\nna\xefve \x93ok\x94\r\n";
  struct Case {
    const char* answer;
    std::string saved;
  } cases[] = {
      {"y\r", "caf\xc3\xa9\r\nna\xc3\xafve \xe2\x80\x9cok\xe2\x80\x9d\r\n"},
      {"n\r", bytes},
      {"{Esc}", bytes},
      {"\r", bytes},
  };
  for (const Case& c : cases) {
    writeFile("SPELL.idx", "W, words\r\n");
    writeFile("W", bytes);
    pass("{Enter}y\r");
    EXPECT_TRUE(rowHas(12, "Line 3 is not UTF-8 (byte EF).")) << screenRows(11, 14);
    EXPECT_TRUE(rowHas(13, "Read such bytes as Latin-1 (y/N)")) << screenRows(11, 14);
    pass("{Enter}y\r" + std::string(c.answer) + "{F7}y\r");
    EXPECT_EQ(readFile("W"), c.saved) << c.answer;
  }
  // After yes, what the editor cannot hold is asked about next, naming the
  // lines of the file, blank ones counted.
  writeFile("W", bytes + std::string(80, 'x') + "\r\n");
  pass("{Enter}y\ry\r");
  EXPECT_TRUE(rowHas(12, "over 79 characters (first: line")) << screenRows(11, 14);
  EXPECT_TRUE(rowHas(13, "4). Edit anyway? (y/N)")) << screenRows(11, 14);
}

// A character that takes no cell of its own is named for what it is, on
// the line of the file it stands in.
TEST_F(EncodingsTest, OddCharactersAreNamed) {
  struct Case {
    const char* character;
    const char* named;
  } cases[] = {
      {"\u00ad", "a soft hyphen (U+00AD)"},
      {"\u200d", "a zero-width joiner (U+200D)"},
      {"\u200b", "a zero-width space (U+200B)"},
      {"\u200f", "a direction mark (U+200F)"},
      {"\u202e", "a direction control (U+202E)"},
      {"\ufeff", "a byte-order mark (U+FEFF)"},
      {"\u0301", "a combining accent (U+0301)"},
      {"\u0903", "a combining mark (U+0903)"},
      {"\ufe0f", "a variation selector (U+FE0F)"},
      {"\u2028", "a line separator (U+2028)"},
      {"\u2029", "a paragraph separator (U+2029)"},
      {"\uffff", "a non-character (U+FFFF)"},
      {"\ufdd0", "a non-character (U+FDD0)"},
      {"\u0378", "an unassigned character (U+0378)"},
      {"\u0085", "a control code (U+0085)"},
      {"\u2061", "an invisible format character (U+2061)"},
      {"\u4e00", "a character wider than a cell (U+4E00)"},
  };
  for (const Case& c : cases) {
    const std::string bytes = "one\r\n\r\na" + std::string(c.character) + "b\r\n";
    writeFile("SPELL.idx", "W, words\r\n");
    writeFile("W", bytes);
    pass("{Enter}y\r");
    EXPECT_TRUE(rowHas(12, "Line 3 holds " + std::string(c.named) + ";")) << c.named;
    EXPECT_TRUE(rowHas(13, "this editor cannot show it.")) << c.named;
    EXPECT_EQ(readFile("W"), bytes) << c.named;
  }
}

TEST_F(EncodingsTest, WhatAFileCannotHoldIsRefused) {
  settings_.toldReadAs = true;  // the note on code page 437 (TheUserDecidesHowFilesAreRead)
  // A wide character and a combining accent take other than one cell: each
  // beeps, nothing is typed.
  for (const char* refused : {"\u4e00", "\u0301"}) {
    backend_.tunes.clear();
    EXPECT_EQ(editAndSave("caf\x82\r\n", std::string("{End}") + refused + "x"), "caf\x82x\r\n") << refused;
    EXPECT_EQ(backend_.tunes.size(), 1u) << refused;
  }
  // A character the file's encoding has no code for is named, and the
  // window comes back as it was, the cursor where it stood.
  struct Case {
    const char* bytes;
    std::string readAs;
    const char* typed;
    std::string named;
  } cases[] = {
      {"caf\x82\r\n", "", "\u20ac", "This file is in code page 437, which cannot hold \u20ac;"},
      {"caf\xe9\r\n", "--read-as latin1", "\u20ac", "This file is in Latin-1, which cannot hold \u20ac;"},
      {"caf\xe9\r\n", "--read-as cp1252", "\u0142", "This file is in Windows-1252, which cannot hold \u0142;"},
  };
  for (const Case& c : cases) {
    options(c.readAs, nullptr);
    settings_.toldReadAs = true;
    writeFile("SPELL.idx", "W, words\r\n");
    writeFile("W", c.bytes);
    pass("{Enter}y\r{End}" + std::string(c.typed));
    EXPECT_TRUE(rowHas(12, c.named)) << c.named << "\n" << screenRows(11, 14);
    pass("{Enter}y\r{End}" + std::string(c.typed) + "\rx{F7}y\r");
    EXPECT_EQ(readFile("W"), std::string(c.bytes).insert(4, "x")) << c.named;
  }
  options("", nullptr);
  EXPECT_EQ(editAndSave("caf\xc3\xa9\r\n", "{End}\u20ac"), "caf\xc3\xa9\xe2\x82\xac\r\n") << "UTF-8 holds it";
  // A file with a character wider than a cell is not opened (OddCharactersAreNamed).
}

TEST_F(EncodingsTest, KeysThatLookAtLettersCountCharacters) {
  const TextCase cases[] = {
      {"Ctrl-A upper-cases an accented letter", {"\u00e9t\u00e9"}, "{Ctrl-A}{Ctrl-A}{Ctrl-A}", {"\u00c9T\u00c9"}},
      {"Ctrl-Z lower-cases it", {"\u0141\u00d3D\u0179"}, "{Ctrl-Z}{Ctrl-Z}", {"\u0142\u00f3D\u0179"}},
      {"centring counts characters", {"\u00e9t\u00e9"}, "{F6}", {std::string(36, ' ') + "\u00e9t\u00e9"}},
  };
  for (const TextCase& c : cases) expectText(c);
  text({"fa\u00e7ade \u017c\u00f3\u0142w"});
  edit("{Ctrl-S}\u017c\u00f3\u0142\rn");
  EXPECT_EQ(place().editColumn, 11) << "search finds characters: the cursor after the match's third";

  // A word wrap at the margin on a line of accented words does what it does
  // on the same line in plain letters.
  auto wrapped = [this](const std::string& word, const std::string& typed) {
    std::string line;
    for (int i = 0; i < 18; ++i) line += (i ? " " : "") + word;
    text({line});
    edit("{End}" + typed + "{F7}");
    return lines();
  };
  auto plain = wrapped("ete", "nandu");
  for (std::string& l : plain) {
    for (size_t at; (at = l.find("ete")) != std::string::npos;) l.replace(at, 3, "\u00e9t\u00e9");
    for (size_t at; (at = l.find("nandu")) != std::string::npos;) l.replace(at, 5, "\u00f1and\u00fa");
  }
  EXPECT_EQ(plain.size(), 2u);
  EXPECT_EQ(wrapped("\u00e9t\u00e9", "\u00f1and\u00fa"), plain);
}

TEST_F(EncodingsTest, NamesAndDescriptionsAreMeasuredInCharacters) {
  writeFile("SPELL.idx", "CAF\xc3\x89, caf\xc3\xa9 words\r\n");
  pass("");
  const std::string accented = screenRows(1, 25);
  writeFile("SPELL.idx", "CAFE, cafe words\r\n");
  pass("");
  const std::string plain = screenRows(1, 25);
  EXPECT_NE(accented.find("\u2502CAF\u00c9 caf\u00e9 words"), std::string::npos) << accented;
  // The same box to the cell: only the letters differ.
  std::string expected = plain;
  for (auto [from, to] : {std::pair<std::string, std::string>{"CAFE cafe", "CAF\u00c9 caf\u00e9"}})
    expected.replace(expected.find(from), from.size(), to);
  EXPECT_EQ(accented, expected);

  // A new name in UTF-8: the file on disk and the catalog line.
  writeFile("SPELL.idx", "W, words\r\n");
  pass("{Down}{Enter}caf\u00e9\rdes mots\ry\rmot{F7}y\r");
  EXPECT_EQ(readFile("caf\xc3\xa9"), "mot\r\n");
  EXPECT_EQ(readFile("SPELL.idx"), "W, words\r\ncaf\xc3\xa9, des mots\r\n");
  // A code page 437 catalog keeps its bytes, and names its files in them.
  writeFile("SPELL.idx", "caf\x82, old\r\n");
  writeFile("caf\x82", "x\r\n");
  pass("");
  EXPECT_TRUE(rowHas(12, "SPELL.idx is read as code page 437: --read-as latin1 reads it")) << screenRows(11, 14);
  EXPECT_TRUE(rowHas(13, "as Latin-1, and --read-as cp437 says it is code page 437.")) << screenRows(11, 14);
  pass("{Down}{Enter}NEW\rd\ry\rn{F7}y\r");
  EXPECT_EQ(readFile("SPELL.idx"), "caf\x82, old\r\nNEW, d\r\n");
  pass("{Enter}y\rX{F7}y\r");
  EXPECT_EQ(readFile("caf\x82"), "X\r\n");
  // A catalog beginning with a byte-order mark: the mark is no part of the first name.
  writeFile("SPELL.idx", "\xef\xbb\xbfW, words\r\n");
  writeFile("W", "w\r\n");
  pass("{Enter}y\r");
  EXPECT_EQ(shownRow(2), "w");
}

TEST_F(EncodingsTest, MergingConvertsOrRefuses) {
  writeFile("DOS", "caf\x82\r\n");
  writeFile("PL", "\xc5\xbc\xc3\xb3\xc5\x82w\r\n");
  text({"a"});
  edit("{Down}{F5}DOS\r\r{F7}");
  EXPECT_EQ(lines(), (std::vector<std::string>{"a", "caf\u00e9"})) << "code page 437 into UTF-8";
  text({"a"}, "WORDS", {Encoding::Cp437, false, false});
  edit("{Down}{F5}PL\r");
  EXPECT_NE(screenRows(11, 14).find("Line 1 holds \u017c, which this file cannot hold;"), std::string::npos)
      << screenRows(11, 14);
  edit("{Down}{F5}PL\r\r{F7}");
  EXPECT_EQ(lines(), std::vector<std::string>{"a"}) << "nothing merged";

  // What is refused names the line of the file, blank lines counted.
  writeFile("MIX", "caf\xc3\xa9\r\n\r\nna\xefve\r\n");
  writeFile("SHY", "\r\nsyl\xc2\xad" "la\xc2\xad" "ble\r\n");
  for (auto [file, why] : {std::pair<std::string, std::string>{"MIX", "Line 3 is not UTF-8 (byte EF)."},
                           {"SHY", "Line 2 holds a soft hyphen (U+00AD);"}}) {
    text({"a"});
    edit("{Down}{F5}" + file + "\r");
    EXPECT_TRUE(rowHas(12, why)) << screenRows(11, 14);
    EXPECT_TRUE(rowHas(13, "nothing was merged from " + file)) << screenRows(11, 14);
    text({"a"});
    edit("{Down}{F5}" + file + "\r\r{F7}");
    EXPECT_EQ(lines(), std::vector<std::string>{"a"}) << file;
  }
}

// A code page 437 file shows its codes 1-31 and 127 as glyphs: what the
// screen showed is what the save writes, in either encoding.
TEST_F(EncodingsTest, MergingKeepsTheGlyphsShown) {
  writeFile("DOS", "\x03 \x01 \x7f \x1b\x14\x82\r\n");
  struct Case {
    const char* name;
    Encoding into;
    std::string saved;
  } cases[] = {
      {"into UTF-8: the glyphs", Encoding::Utf8, "\xe2\x99\xa5 \xe2\x98\xba \xe2\x8c\x82 \xe2\x86\x90\xc2\xb6\xc3\xa9\r\n"},
      {"into code page 437: the same bytes", Encoding::Cp437, "\x03 \x01 \x7f \x1b\x14\x82\r\n"},
  };
  for (const Case& c : cases) {
    writeFile("SPELL.idx", "W, words\r\n");
    writeFile("W", "");
    settings_.plainEncoding = c.into;  // an empty file takes the encoding of new files
    pass("{Enter}y\r{F5}DOS\r\r{F7}y\r");
    EXPECT_EQ(readFile("W"), c.saved) << c.name;
  }
  // Merged under --read-as cp437, a file whose bytes happen to form UTF-8.
  writeFile("OLD", "x\xe1\x81\x82y\r\n");
  text({"a"});
  editor_.mergeReadAs = ReadAs::Cp437;
  edit("{Down}{F5}OLD\r\r{F7}");
  EXPECT_EQ(lines(), (std::vector<std::string>{"a", "x\u00df\u00fc\u00e9y"}));
}

}  // namespace
}  // namespace wordsets::test
