// Adding and deleting word files through the catalog menu's flows.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "app/app_state.h"
#include "app/catalog.h"
#include "app/flows.h"
#include "console/console.h"
#include "console/text_files.h"
#include "dialogs/dialog_state.h"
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
  // CAT + 3 fixed items: ADD NEW is item 2.
  EXPECT_EQ(pass("{Down}{Enter}"), -1);
  EXPECT_NE(screenRow(12).find("Enter a filename for new file"), std::string::npos);
  EXPECT_NE(screenRow(13).find("Must be a valid DOS filename"), std::string::npos);
  EXPECT_EQ(pass("{Down}{Enter}BIRDS\r"), -1);
  EXPECT_NE(screenRow(13).find("words in the file BIRDS"), std::string::npos);
  EXPECT_EQ(pass("{Down}{Enter}BIRDS\rsmall, and large\r"), -1);
  EXPECT_NE(screenRow(12).find("FILE=BIRDS"), std::string::npos);
  EXPECT_NE(screenRow(13).find("DESCRIPTION = small, and large OK? (y/N)"), std::string::npos);
  EXPECT_EQ(pass("{Down}{Enter}BIRDS\rsmall, and large\ry\rrobin{Enter}wren  {Enter}{F7}"), -1);
  EXPECT_NE(screenRow(13).find("to Disk  (y/N)"), std::string::npos) << "two blanks before the parenthesis";
  EXPECT_EQ(pass("{Down}{Enter}BIRDS\rsmall, and large\ry\rrobin{Enter}wren  {Enter}{F7}y\r"), -2);
  EXPECT_EQ(readFile("BIRDS"), "robin\r\nwren\r\n") << "trailing blanks go; blank-only lines are not written";
  EXPECT_EQ(readFile("SPELL.idx"), "CAT, animals\r\nBIRDS, small, and large\r\n");
  pass("");
  EXPECT_EQ(menu.MenuItems[2], "BIRDS small, and large") << "listed last";
}

TEST_F(AddDeleteTest, EmptyDescriptionAndEmptyText) {
  writeFile("SPELL.idx", "");
  EXPECT_EQ(pass("{Enter}NEW\r\ry\r   {F7}y\r"), -2);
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
      EXPECT_NE(screenRow(12).find(c.shown), std::string::npos) << c.script;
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
      {"CAT", "CAT is already in the catalog;"},
  };
  for (const Case& c : cases) {
    writeFile("SPELL.idx", "CAT, animals\r\n");
    pass(std::string("{Down}{Enter}") + c.name + "\r");
    EXPECT_NE(screenRow(12).find(c.shown), std::string::npos) << c.name << ": " << screenRow(12);
    EXPECT_EQ(pass(std::string("{Down}{Enter}") + c.name + "\r\r"), -2) << c.name;
    EXPECT_EQ(readFile("SPELL.idx"), "CAT, animals\r\n") << c.name;
  }
  writeFile("SPELL.idx", "CAT, animals\r\n");
  pass("{Down}{Enter}{Esc}");
  EXPECT_NE(screenRow(12).find("Not a valid file name:"), std::string::npos) << "Esc gives an empty name";
}

TEST_F(AddDeleteTest, AnExistingFileIsReplacedOnlyAfterYes) {
  writeFile("SPELL.idx", "");
  writeFile("OLD", "keep\r\n");
  pass("{Enter}OLD\r");
  EXPECT_NE(screenRow(12).find("A file named OLD exists."), std::string::npos);
  EXPECT_EQ(pass("{Enter}OLD\rn\r"), -2);
  EXPECT_EQ(readFile("OLD"), "keep\r\n");
  EXPECT_EQ(pass("{Enter}OLD\ry\rd\ry\rnew{F7}y\r"), -2);
  EXPECT_EQ(readFile("OLD"), "new\r\n");
  EXPECT_EQ(readFile("SPELL.idx"), "OLD, d\r\n");
}

TEST_F(AddDeleteTest, AFailedCatalogWriteKeepsTheOldCatalogAndTheText) {
  writeFile("SPELL.idx", "CAT, animals\r\n");
  // The word file's rename is the first, the catalog's the second.
  injectFileFault(FileStep::Rename, 2, ENOSPC);
  EXPECT_EQ(pass("{Down}{Enter}NEW\rd\ry\rwords{F7}y\r"), -1);
  EXPECT_NE(screenRow(12).find("Error Detected Ref: 61: 203"), std::string::npos) << screenRow(12);
  EXPECT_EQ(readFile("SPELL.idx"), "CAT, animals\r\n");
  std::remove("NEW");
  injectFileFault(FileStep::Rename, 2, ENOSPC);
  EXPECT_EQ(pass("{Down}{Enter}NEW\rd\ry\rwords{F7}y\r\r{F7}y\r"), -2) << "asked again, saved this time";
  EXPECT_EQ(readFile("SPELL.idx"), "CAT, animals\r\nNEW, d\r\n");
  EXPECT_EQ(readFile("NEW"), "words\r\n");
}

TEST_F(AddDeleteTest, DeleteMenuGeometry) {
  writeFile("SPELL.idx", "AAA, aaa\r\nBBB, bbb\r\nCCC, ccc ccc ccc ccc c\r\n");  // longest item 21
  pass("{Down}{Down}{Down}{Down}{Enter}");
  EXPECT_EQ(dialog.boxTop, 10) << "(24 - 3) / 2 = 10.5 -> 10";
  EXPECT_EQ(dialog.boxRows, 3);
  EXPECT_EQ(dialog.boxLeft, 30) << "(80 - 21) / 2 = 29.5 -> 30";
  EXPECT_NE(screenRow(10).find("Choose file to Delete or Esc to Cancel"), std::string::npos);
}

TEST_F(AddDeleteTest, DeleteRemovesFileAndLine) {
  writeFile("SPELL.idx", "AAA, aaa\r\nBBB, bbb\r\nCCC, ccc\r\n");
  writeFile("BBB", "b\r\n");
  // 3 entries: "Delete a" is item 5.
  pass("{Down}{Down}{Down}{Down}{Enter}{Down}{Enter}");
  EXPECT_NE(screenRow(12).find("Delete SPELL File named"), std::string::npos);
  EXPECT_NE(screenRow(13).find("BBB (y/N)"), std::string::npos);
  EXPECT_EQ(pass("{Down}{Down}{Down}{Down}{Enter}{Down}{Enter}y\r"), -1);
  EXPECT_NE(screenRow(12).find("Deleted SPELL File named BBB"), std::string::npos);
  EXPECT_FALSE(fileExists("BBB"));
  EXPECT_EQ(readFile("SPELL.idx"), "AAA, aaa\r\nCCC, ccc\r\n");
}

TEST_F(AddDeleteTest, DeleteAnswersAndEdges) {
  writeFile("SPELL.idx", "AAA, aaa\r\n");
  writeFile("AAA", "a\r\n");
  // 1 entry: "Delete a" is item 3.
  EXPECT_EQ(pass("{Down}{Down}{Enter}{Esc}"), -2);
  EXPECT_EQ(pass("{Down}{Down}{Enter}{Enter}n\r"), -1);
  EXPECT_NE(screenRow(12).find("File NOT deleted"), std::string::npos);
  EXPECT_TRUE(fileExists("AAA"));
  EXPECT_EQ(pass("{Down}{Down}{Enter}{Enter}y\r\r"), -2);
  EXPECT_EQ(readFile("SPELL.idx"), "") << "the only entry gone: a zero-byte catalog";
  pass("");
  EXPECT_EQ(menu.menuItemCount, 3);
  EXPECT_EQ(pass("{Down}{Enter}"), -2) << "an empty catalog's delete menu returns at once";
}

TEST_F(AddDeleteTest, DeletingAnEntryWhoseFileIsMissing) {
  writeFile("SPELL.idx", "GONE, g\r\nAAA, a\r\n");
  pass("{Down}{Down}{Down}{Enter}{Enter}y\r");
  EXPECT_NE(screenRow(12).find("Deleted SPELL File named GONE"), std::string::npos);
  EXPECT_NE(screenRow(13).find("(its word file was already missing)"), std::string::npos);
  EXPECT_EQ(readFile("SPELL.idx"), "AAA, a\r\n");
}

TEST_F(AddDeleteTest, AFailedDeleteLeavesTheCatalog) {
  writeFile("SPELL.idx", "AAA, a\r\n");
  writeFile("AAA", "a\r\n");
  // The catalog goes first: when it cannot be rewritten, the file stays too.
  injectFileFault(FileStep::Rename, 1, EIO);
  pass("{Down}{Down}{Enter}{Enter}y\r");
  EXPECT_NE(screenRow(12).find("Could not rewrite SPELL.idx:"), std::string::npos) << screenRow(12);
  EXPECT_EQ(readFile("SPELL.idx"), "AAA, a\r\n") << "the old catalog byte for byte";
  EXPECT_EQ(readFile("AAA"), "a\r\n");

  // A file that cannot be deleted after the catalog was rewritten stays, and
  // the message says so.
  injectFileFault(FileStep::Delete, 1, EACCES);
  pass("{Down}{Down}{Enter}{Enter}y\r");
  EXPECT_NE(screenRow(12).find("Removed from the catalog, but AAA stays:"), std::string::npos) << screenRow(12);
  EXPECT_NE(screenRow(13).find("Permission denied"), std::string::npos);
  EXPECT_EQ(readFile("SPELL.idx"), "");
  EXPECT_EQ(readFile("AAA"), "a\r\n");
}

}  // namespace
}  // namespace wordsets::test
