// Adding and deleting word files through the catalog menu's flows.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "app/catalog.h"
#include "app/catalog_loop.h"
#include "safety/claims.h"
#include "app/flows.h"
#include "console/console.h"
#include "files/text_files.h"
#include "dialogs/box.h"
#include "flow/editor_support.h"

namespace wordsets::test {
namespace {

class AddDeleteTest : public EditorTest {
 protected:
  // A catalog pass reads the catalog; then the chosen flow runs on the keys.
  // Each starts with the highlight on the first row.
  int pass(const std::string& script) { return menuPass(script); }
};

TEST_F(AddDeleteTest, AddWritesTheFileThenTheCatalogLine) {
  writeFile("SPELL.idx", "CAT, animals\r\n");
  runInSteps([this] { return catalogPass(editor_, settings_, 0); },
             {
                 // CAT + 3 fixed items: ADD NEW is item 2.
                 {"{Down}{Enter}", {{12, "Enter a filename for new file"}, {13, "Must be a valid DOS filename"}}},
                 {"BIRDS\r", {{13, "words in the file BIRDS"}}},
                 {"small, and large\r", {{12, "FILE=BIRDS"}, {13, "DESCRIPTION = small, and large OK? (y/N)"}}},
                 // two blanks before the parenthesis
                 {"y\rrobin{Enter}wren  {Enter}{F7}", {{13, "to Disk  (y/N)"}}},
                 {"y\r", {}, kReturned},
             });
  EXPECT_EQ(readFile("BIRDS"), "robin\r\nwren\r\n") << "trailing blanks go; blank-only lines are not written";
  EXPECT_EQ(readFile("SPELL.idx"), "CAT, animals\r\nBIRDS, small, and large\r\n");
  pass("");
  EXPECT_TRUE(rowHas(boxOnScreen().top + 2, "BIRDS small, and large")) << "listed last";
}

TEST_F(AddDeleteTest, EmptyDescriptionAndEmptyText) {
  writeFile("SPELL.idx", "");
  EXPECT_EQ(pass("{Enter}NEW\r\ry\r   {F7}y\r"), kReturned);
  EXPECT_EQ(readFile("NEW"), "");
  EXPECT_EQ(readFile("SPELL.idx"), "NEW, \r\n") << "an empty description ends the line in \", \"";
}

TEST_F(AddDeleteTest, NothingIsWrittenWithoutTheYeses) {
  struct Case {
    const char* script;
    const char* shown;
  } cases[] = {
      {"{Enter}NEW\rd\rn\r", ""},
      {"{Enter}NEW\rd\rok\r", ""},
      {"{Enter}NEW\rd\ry\rwords{Esc}y\r", ""},
      {"{Enter}NEW\rd\ry\rwords{F7}n\r", "NOT SAVED"},
  };
  for (const Case& c : cases) {
    writeFile("SPELL.idx", "");
    pass(c.script);
    EXPECT_FALSE(fileExists("NEW")) << c.script;
    EXPECT_EQ(readFile("SPELL.idx"), "") << c.script;
    if (*c.shown) {
      EXPECT_TRUE(rowHas(12, c.shown)) << c.script;
    }
  }
}

TEST_F(AddDeleteTest, RefusedNames) {
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {
      {"", "Not a valid file name:"},
      {"../x", "Not a valid file name:"},
      {"a\\b", "Not a valid file name:"},
      {"a,b", "Not a valid file name:"},
      {".", "Not a valid file name:"},
      {"..", "Not a valid file name:"},
      {"SPELL.idx.lock", "Not a valid file name:"},
      {"type.IDX.LOCK", "Not a valid file name:"},
      {"SPELL.lang", "Not a valid file name:"},
      {"Type.Accepted", "Not a valid file name:"},
      {"CAT", "CAT is already in the catalog;"},
  };
  for (const Case& c : cases) {
    writeFile("SPELL.idx", "CAT, animals\r\n");
    pass(std::string("{Down}{Enter}") + c.name + "\r");
    EXPECT_TRUE(rowHas(12, c.shown)) << c.name << ": " << screenRow(12);
    EXPECT_EQ(pass(std::string("{Down}{Enter}") + c.name + "\r\r"), kReturned) << c.name;
    EXPECT_EQ(readFile("SPELL.idx"), "CAT, animals\r\n") << c.name;
  }
  writeFile("SPELL.idx", "CAT, animals\r\n");
  pass("{Down}{Enter}{Esc}");
  EXPECT_TRUE(rowHas(12, "Not a valid file name:")) << "Esc gives an empty name";
}

TEST_F(AddDeleteTest, AnExistingFileIsReplacedOnlyAfterYes) {
  writeFile("SPELL.idx", "");
  writeFile("OLD", "keep\r\n");
  pass("{Enter}OLD\r");
  struct stat old {};
  ::stat("OLD", &old);
  EXPECT_TRUE(rowHas(12, "A file named OLD exists, written " + localTime(old.st_mtime, "%Y-%m-%d %H:%M") + "."))
      << screenRow(12);
  EXPECT_EQ(pass("{Enter}OLD\rn\r"), kReturned);
  EXPECT_EQ(readFile("OLD"), "keep\r\n");
  EXPECT_EQ(pass("{Enter}OLD\ry\rd\ry\rnew{F7}y\r"), kReturned);
  EXPECT_EQ(readFile("OLD"), "new\r\n");
  EXPECT_EQ(readFile("SPELL.idx"), "OLD, d\r\n");
}

TEST_F(AddDeleteTest, AFailedCatalogWriteKeepsTheOldCatalogAndTheText) {
  writeFile("SPELL.idx", "CAT, animals\r\n");
  // The word file's rename is the first, the catalog's the second.
  injectFileFault(FileStep::Rename, 2, ENOSPC);
  runInSteps([this] { return catalogPass(editor_, settings_, 0); },
             {
                 {"{Down}{Enter}NEW\rd\ry\rwords{F7}y\r", {{12, "Error Detected Ref: 61: 203"}}},
                 {"\r{F7}", {{13, "to Disk  (y/N)"}}},  // asked again
                 {"y\r", {}, kReturned},                 // saved this time
             });
  EXPECT_EQ(readFile("SPELL.idx"), "CAT, animals\r\nNEW, d\r\n");
  EXPECT_EQ(readFile("NEW"), "words\r\n");
}

TEST_F(AddDeleteTest, DeleteMenuGeometry) {
  writeFile("SPELL.idx", "AAA, aaa\r\nBBB, bbb\r\nCCC, ccc ccc ccc ccc c\r\n");  // longest item 21
  pass("{Down}{Down}{Down}{Down}{Enter}");
  EXPECT_EQ(boxOnScreen().top, 10) << "(24 - 3) / 2 = 10.5 -> 10";
  EXPECT_EQ(boxOnScreen().rows, 3);
  EXPECT_EQ(boxOnScreen().left, 30) << "(80 - 21) / 2 = 29.5 -> 30";
  EXPECT_TRUE(rowHas(10, "Choose file to Delete or Esc to Cancel"));
}

TEST_F(AddDeleteTest, DeleteRemovesFileAndLine) {
  writeFile("SPELL.idx", "AAA, aaa\r\nBBB, bbb\r\nCCC, ccc\r\n");
  writeFile("BBB", "b\r\n");
  runInSteps([this] { return catalogPass(editor_, settings_, 0); },
             {
                 // 3 entries: "Delete a" is item 5.
                 {"{Down}{Down}{Down}{Down}{Enter}{Down}{Enter}", {{12, "Delete SPELL File named"}, {13, "BBB (y/N)"}}},
                 {"y\r", {{12, "Deleted SPELL File named BBB"}}},
             });
  EXPECT_FALSE(fileExists("BBB"));
  EXPECT_EQ(readFile("SPELL.idx"), "AAA, aaa\r\nCCC, ccc\r\n");
}

TEST_F(AddDeleteTest, DeleteAnswersAndEdges) {
  writeFile("SPELL.idx", "AAA, aaa\r\n");
  writeFile("AAA", "a\r\n");
  // 1 entry: "Delete a" is item 3.
  EXPECT_EQ(pass("{Down}{Down}{Enter}{Esc}"), kReturned);
  EXPECT_EQ(pass("{Down}{Down}{Enter}{Enter}n\r"), kWaitingForKeys);
  EXPECT_TRUE(rowHas(12, "File NOT deleted"));
  EXPECT_TRUE(fileExists("AAA"));
  EXPECT_EQ(pass("{Down}{Down}{Enter}{Enter}y\r\r"), kReturned);
  EXPECT_EQ(readFile("SPELL.idx"), "") << "the only entry gone: a zero-byte catalog";
  pass("");
  EXPECT_EQ(boxOnScreen().rows, 3);
  EXPECT_TRUE(rowHas(boxOnScreen().top + 1, "ADD NEW SPELL FILE")) << "the three fixed items only";
  EXPECT_EQ(pass("{Down}{Enter}"), kReturned) << "an empty catalog's delete menu returns at once";
}

// A box blanks its area when it closes, but the delete menu stays behind the
// question and the message after it: every cell of the menu that the
// message's frame does not cover shows as it did (its shadow keeps the
// characters too), the row under the box included.
TEST_F(AddDeleteTest, TheDeleteMenuStaysWholeBehindTheMessage) {
  std::string entries;  // enough to reach below the boxes, wide enough to stand under their shadows
  for (int i = 1; i <= 19; ++i) entries += "WORD" + std::to_string(i) + ", words of a level, long enough\r\n";
  struct Case {
    const char* answer;
    const char* message;
  } cases[] = {{"y\r", "Deleted SPELL File named WORD1"}, {"n\r", "File NOT deleted"}};
  for (const Case& c : cases) {
    writeFile("SPELL.idx", entries);
    writeFile("WORD1", "w\r\n");
    Screen menu;
    const auto menuStays = [&menu, &c] {
      const BoxGeometry box = boxOnScreen();
      for (int r = 1; r <= 25; ++r)
        for (int col = 1; col <= 80; ++col) {
          const bool framed =
              r >= box.top && r <= box.top + box.rows + 1 && col >= box.left && col <= box.left + box.width + 1;
          if (!framed) {
            ASSERT_EQ(screen().cell(r, col).ch, menu.cell(r, col).ch) << c.message << ": " << r << ", " << col;
          }
        }
    };
    runInSteps([this] { return catalogPass(editor_, settings_, 0); },
               {{"{End}{Up}{Enter}", {}, kWaitingForKeys, [&menu] { menu = screen(); }},
                {"{Enter}" + std::string(c.answer), {{12, c.message}}, kWaitingForKeys, menuStays}});
  }
}

TEST_F(AddDeleteTest, DeletingAnEntryWhoseFileIsMissing) {
  writeFile("SPELL.idx", "GONE, g\r\nAAA, a\r\n");
  pass("{Down}{Down}{Down}{Enter}{Enter}y\r");
  EXPECT_TRUE(rowHas(12, "Deleted SPELL File named GONE"));
  EXPECT_TRUE(rowHas(13, "(its word file was already missing)"));
  EXPECT_EQ(readFile("SPELL.idx"), "AAA, a\r\n");
}

TEST_F(AddDeleteTest, AFailedDeleteLeavesTheCatalog) {
  writeFile("SPELL.idx", "AAA, a\r\n");
  writeFile("AAA", "a\r\n");
  // The catalog goes first: when it cannot be rewritten, the file stays too.
  injectFileFault(FileStep::Rename, 1, EIO);
  pass("{Down}{Down}{Enter}{Enter}y\r");
  EXPECT_TRUE(rowHas(12, "Could not rewrite SPELL.idx:"));
  EXPECT_EQ(readFile("SPELL.idx"), "AAA, a\r\n") << "the old catalog byte for byte";
  EXPECT_EQ(readFile("AAA"), "a\r\n");

  // A file that cannot be deleted after the catalog was rewritten stays, and
  // the message says so.
  injectFileFault(FileStep::Delete, 1, EACCES);
  pass("{Down}{Down}{Enter}{Enter}y\r");
  EXPECT_TRUE(rowHas(12, "Removed from the catalog, but AAA stays:"));
  EXPECT_TRUE(rowHas(13, "Permission denied"));
  EXPECT_EQ(readFile("SPELL.idx"), "");
  EXPECT_EQ(readFile("AAA"), "a\r\n");
}

}  // namespace
}  // namespace wordsets::test
