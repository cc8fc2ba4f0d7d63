// The catalog shared by several copies of the program: each add or delete is
// made on the catalog as it is when the change is made, not as the menu
// showed it, and keeps every byte it does not change.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/catalog_loop.h"
#include "flow/editor_support.h"

namespace wordsets::test {
namespace {

class CatalogChangesTest : public EditorTest {
 protected:
  // Keys that open the add flow on a menu of n entries and save "words" as NEW.
  static std::string addNew(int n) { return times("{Down}", n) + "{Enter}NEW\rd\ry\r"; }
  // Keys that ask to delete entry k on a menu of n entries.
  static std::string deleteEntry(int n, int k) {
    return times("{Down}", n + 1) + "{Enter}" + times("{Down}", k - 1) + "{Enter}";
  }
};

// Another copy changes the catalog while this one's editor holds the new text.
TEST_F(CatalogChangesTest, AnAddMadeOnTheCatalogAsItIsNow) {
  std::string full, longer;
  for (int k = 1; k <= kMaxAddedEntries; ++k) full += "F" + std::to_string(k) + ", f\r\n";
  for (int k = 1; k <= 120; ++k) longer += "F" + std::to_string(k) + ", f\r\n";
  struct Case {
    const char* name;
    std::string meanwhile;  // the catalog another copy left
    std::string after;
    const char* shown;  // the message on row 12, or ""
  } cases[] = {
      {"another copy added a line: both stay", "CAT, animals\r\nDOG, dogs\r\n",
       "CAT, animals\r\nDOG, dogs\r\nNEW, d\r\n", ""},
      {"another copy deleted the only line", "", "NEW, d\r\n", ""},
      {"another copy added the same name: one line", "CAT, animals\r\nNEW, theirs\r\n",
       "CAT, animals\r\nNEW, theirs\r\n", "NEW was added to the catalog meanwhile;"},
      {"the catalog filled up", full, full, "The catalog is full: it holds 97 entries."},
      {"the catalog grew past the limit", longer, longer, "The catalog holds 120 entries; adding stops at 97."},
  };
  for (const Case& c : cases) {
    writeFile("SPELL.idx", "CAT, animals\r\n");
    std::filesystem::remove("NEW");
    std::vector<Step> steps = {
        {addNew(1), {}, kWaitingForKeys, [&] { writeFile("SPELL.idx", c.meanwhile); }},
        {"words{F7}y\r", {}, *c.shown ? kWaitingForKeys : kReturned},
    };
    if (*c.shown) {
      steps.back().rows = {{12, c.shown}};
      steps.push_back({"\r", {}, kReturned});
    }
    runInSteps([this] { return catalogPass(editor_, settings_, 0); }, steps);
    EXPECT_EQ(readFile("SPELL.idx"), c.after) << c.name;
    EXPECT_EQ(readFile("NEW"), "words\r\n") << c.name << ": the text is kept either way";
  }
}

// Another copy changes the catalog while this one asks whether to delete BBB.
TEST_F(CatalogChangesTest, ADeleteFindsItsLineByItsBytes) {
  struct Case {
    const char* name;
    const char* meanwhile;
    const char* after;
    bool fileGoes;
    const char* shown;
  } cases[] = {
      {"another copy deleted a line above", "BBB, b\r\nCCC, c\r\n", "CCC, c\r\n", true, "Deleted SPELL File named BBB"},
      {"another copy moved the lines", "CCC, c\r\nBBB, b\r\nAAA, a\r\n", "CCC, c\r\nAAA, a\r\n", true,
       "Deleted SPELL File named BBB"},
      {"another copy added lines around it", "ZZZ, z\r\nAAA, a\r\nBBB, b\r\nCCC, c\r\nDDD, d\r\n",
       "ZZZ, z\r\nAAA, a\r\nCCC, c\r\nDDD, d\r\n", true, "Deleted SPELL File named BBB"},
      {"another copy deleted the line", "AAA, a\r\nCCC, c\r\n", "AAA, a\r\nCCC, c\r\n", false,
       "The catalog line for BBB was changed or removed"},
      {"another copy changed the line", "AAA, a\r\nBBB, bees\r\nCCC, c\r\n", "AAA, a\r\nBBB, bees\r\nCCC, c\r\n",
       false, "The catalog line for BBB was changed or removed"},
  };
  for (const Case& c : cases) {
    writeFile("SPELL.idx", "AAA, a\r\nBBB, b\r\nCCC, c\r\n");
    writeFile("BBB", "b\r\n");
    const auto meanwhile = [&] { writeFile("SPELL.idx", c.meanwhile); };
    runInSteps([this] { return catalogPass(editor_, settings_, 0); },
               {
                   {deleteEntry(3, 2), {{13, "BBB (y/N)"}}, kWaitingForKeys, meanwhile},
                   {"y\r", {{12, c.shown}}},
               });
    EXPECT_EQ(readFile("SPELL.idx"), c.after) << c.name;
    EXPECT_EQ(fileExists("BBB"), !c.fileGoes) << c.name;
    if (!c.fileGoes) {
      EXPECT_TRUE(rowHas(13, "by another copy meanwhile. Nothing was deleted.")) << c.name;
    }
  }
}

// Two lines naming one file: deleting one line leaves the file to the other.
TEST_F(CatalogChangesTest, AFileAnotherLineStillNamesIsKept) {
  struct Case {
    const char* name;
    const char* catalog;
    int entry;  // the one deleted
    const char* after;
    const char* link;  // made as a hard link ("=") or symbolic link ("@") to AAA, or ""
    const char* shown;
  } cases[] = {
      {"the same name twice", "AAA, a\r\nAAA, again\r\n", 1, "AAA, again\r\n", "",
       "No file was touched: AAA names it too."},
      {"the same line twice, the second deleted", "AAA, a\r\nBBB, b\r\nAAA, a\r\n", 3, "AAA, a\r\nBBB, b\r\n", "",
       "No file was touched: AAA names it too."},
      {"a hard link", "AAA, a\r\nLINK, l\r\n", 2, "AAA, a\r\n", "=", "No file was touched: AAA names it too."},
      {"a symbolic link, its target deleted", "AAA, a\r\nLINK, l\r\n", 1, "LINK, l\r\n", "@",
       "No file was touched: LINK names it too."},
  };
  for (const Case& c : cases) {
    for (const char* f : {"AAA", "LINK", "BBB"}) std::filesystem::remove(f);
    writeFile("SPELL.idx", c.catalog);
    writeFile("AAA", "a\r\n");
    if (*c.link == '=') std::filesystem::create_hard_link("AAA", "LINK");
    if (*c.link == '@') std::filesystem::create_symlink("AAA", "LINK");
    const int entries = static_cast<int>(std::count(c.catalog, c.catalog + std::strlen(c.catalog), '\n'));
    menuPass(deleteEntry(entries, c.entry) + "y\r");
    EXPECT_TRUE(rowHas(13, c.shown)) << c.name;
    EXPECT_EQ(readFile("SPELL.idx"), c.after) << c.name;
    EXPECT_EQ(readFile("AAA"), "a\r\n") << c.name;
    if (*c.link) {
      EXPECT_EQ(readFile("LINK"), "a\r\n") << c.name;
    }
  }
}

// Only the changed line differs, in catalogs of every shape: line ends,
// blank and odd lines, NULs, a byte-order mark and what follows a code-26
// end mark stay as they were. Each catalog gets NEW added, and (afresh)
// loses one entry.
TEST_F(CatalogChangesTest, EveryOtherByteIsKept) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string before;
    int entries;
    std::string added;  // after NEW was added
    int deleted;        // the entry deleted; 0: none
    std::string afterDelete;
  } cases[] = {
      {"CR LF", "A, a\r\nB, b\r\n", 2, "A, a\r\nB, b\r\nNEW, d\r\n", 1, "B, b\r\n"},
      {"LF", "A, a\nB, b\n", 2, "A, a\nB, b\nNEW, d\n", 2, "A, a\n"},
      {"CR", "A, a\rB, b\r", 2, "A, a\rB, b\rNEW, d\r", 1, "B, b\r"},
      {"mixed: a new line takes the first line end", "A, a\rB, b\nC, c\r\n", 3, "A, a\rB, b\nC, c\r\nNEW, d\r", 2,
       "A, a\rC, c\r\n"},
      {"a lone CR line end before a blank line's LF", "A, a\rB, b\n\n", 2, "A, a\rB, b\nNEW, d\r\n\n", 1,
       "B, b\n\n"},
      {"no last line end", "A, a\nB, b\nC, c", 3, "A, a\nB, b\nC, c\nNEW, d\n", 3, "A, a\nB, b\n"},
      {"no line end at all", "A, a", 1, "A, a\r\nNEW, d\r\n", 1, ""},
      {"blank lines", "\nA, a\n\n\nB,   b  \n\n", 2, "\nA, a\n\n\nB,   b  \nNEW, d\n\n", 1, "\n\n\nB,   b  \n\n"},
      {"lines of blanks, the last without a line end", "A, a\r\n   \r\nB, b\r\n    ", 2,
       "A, a\r\n   \r\nB, b\r\nNEW, d\r\n    ", 2, "A, a\r\n   \r\n    "},
      {"empty names", "  , none\r\nA, a\r\n, none\r\n", 1, "  , none\r\nA, a\r\nNEW, d\r\n, none\r\n", 1,
       "  , none\r\n, none\r\n"},
      {"NULs", "A\0, a\r\n\0\r\nB, b\0\r\n"s, 2, "A\0, a\r\n\0\r\nB, b\0\r\nNEW, d\r\n"s, 1, "\0\r\nB, b\0\r\n"s},
      {"a code-26 tail naming an entry",
       "A, a\r\nB, b\r\n\x1a"
       "A, a\r\nno comma\r\n",
       2,
       "A, a\r\nB, b\r\nNEW, d\r\n\x1a"
       "A, a\r\nno comma\r\n",
       1,
       "B, b\r\n\x1a"
       "A, a\r\nno comma\r\n"},
      {"code 26 right after an entry", "A, a\x1atail", 1, "A, a\r\nNEW, d\r\n\x1atail", 1, "\x1atail"},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "A, \xC3\xA4\r\nB, b\r\n",
       2,
       "\xEF\xBB\xBF"
       "A, \xC3\xA4\r\nB, b\r\nNEW, d\r\n",
       1,
       "\xEF\xBB\xBF"
       "B, b\r\n"},
      {"only a byte-order mark", "\xEF\xBB\xBF", 0, "\xEF\xBB\xBFNEW, d\r\n", 0, ""},
      {"empty", "", 0, "NEW, d\r\n", 0, ""},
      {"one line end", "\n", 0, "\nNEW, d\n", 0, ""},
      {"only blank lines", "  \r\n\r\n", 0, "  \r\n\r\nNEW, d\r\n", 0, ""},
      {"code page 437", "A, \x84\r\nB, b\r\n", 2, "A, \x84\r\nB, b\r\nNEW, d\r\n", 2, "A, \x84\r\n"},
  };
  settings_.toldReadAs = true;  // the code page 437 catalog's note on --read-as is EncodingsTest's
  for (const Case& c : cases) {
    writeFile("SPELL.idx", c.before);
    std::filesystem::remove("NEW");
    menuPass(addNew(c.entries) + "words{F7}y\r");
    EXPECT_EQ(readFile("SPELL.idx"), c.added) << c.name << ": add";
    if (c.deleted == 0) continue;
    writeFile("SPELL.idx", c.before);
    menuPass(deleteEntry(c.entries, c.deleted) + "y\r");
    EXPECT_TRUE(rowHas(12, "Deleted SPELL File named")) << c.name;
    EXPECT_EQ(readFile("SPELL.idx"), c.afterDelete) << c.name << ": delete";
  }
}

}  // namespace
}  // namespace wordsets::test
