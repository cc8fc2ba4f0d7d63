// Word files in UTF-8 and in code page 437: each keeps its encoding through
// loading, typing and saving; characters are counted, shown and typed as
// people write them.
#include <cstdlib>
#include <filesystem>

#include "app/start_up.h"
#include "console/console.h"
#include "flow/editor_support.h"

namespace wordsets::test {
namespace {

class EncodingsTest : public EditorTest {
 protected:
  void TearDown() override {
    ::unsetenv("WORDSETS_ENCODING");
    EditorTest::TearDown();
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
    prepareTables();
    EXPECT_EQ(editAndSave(c.bytes, ""), c.untouched) << c.name;
    EXPECT_EQ(editAndSave(c.bytes, "{End}\u00e9"), c.typed) << c.name;
  }
}

TEST_F(EncodingsTest, WhatAFileCannotHoldIsRefused) {
  // The euro sign has no code in code page 437; a wide character and a
  // combining accent take other than one cell: each beeps, nothing is typed.
  for (const char* refused : {"\u20ac", "\u4e00", "\u0301"}) {
    backend_.tunes.clear();
    EXPECT_EQ(editAndSave("caf\x82\r\n", std::string("{End}") + refused + "x"), "caf\x82x\r\n") << refused;
    EXPECT_EQ(backend_.tunes.size(), 1u) << refused;
  }
  EXPECT_EQ(editAndSave("caf\xc3\xa9\r\n", "{End}\u20ac"), "caf\xc3\xa9\xe2\x82\xac\r\n") << "UTF-8 holds it";
  // A file with a character wider than a cell is not opened.
  writeFile("SPELL.idx", "W, words\r\n");
  writeFile("W", "one\r\n\xe4\xb8\x80\xe4\xba\x8c\r\n");
  pass("{Enter}y\r");
  EXPECT_NE(screenRows(11, 14).find("Line 2 holds a character wider than a cell;"), std::string::npos)
      << screenRows(11, 14);
  pass("{Enter}y\r\r");
  EXPECT_EQ(readFile("W"), "one\r\n\xe4\xb8\x80\xe4\xba\x8c\r\n");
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
}

}  // namespace
}  // namespace wordsets::test
