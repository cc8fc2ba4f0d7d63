// The catalog file and the catalog menu, checked on the screen.
#include "app/catalog.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/catalog_loop.h"
#include "app/start_up.h"
#include "console/console.h"
#include "dialogs/box.h"
#include "editor/editor_state.h"
#include "flow/test_support.h"

namespace wordsets::test {
namespace {

// Each line splits at its first comma; blanks around the name and the description are trimmed, and
// later commas stay in the description. An empty or blank-only name makes the line Skip, as does
// an empty or blank-only line, while a nonblank line without a comma is a FormatError with empty
// name and description.
TEST(CatalogLine, Parsing) {
  struct Case {
    const char* line;
    CatalogLine::Kind kind;
    const char* name;
    const char* description;
  } cases[] = {
      {"CAT, animals", CatalogLine::Entry, "CAT", "animals"},
      {"DOG,pets", CatalogLine::Entry, "DOG", "pets"},
      {"LEVEL1  ,  words, with, commas  ", CatalogLine::Entry, "LEVEL1", "words, with, commas"},
      {"EMPTY,", CatalogLine::Entry, "EMPTY", ""},
      {", no name", CatalogLine::Skip, "", ""},
      {"   , no name", CatalogLine::Skip, "", ""},
      {"no comma", CatalogLine::FormatError, "", ""},
      {"  no comma  ", CatalogLine::FormatError, "", ""},
      {"", CatalogLine::Skip, "", ""},
      {"    ", CatalogLine::Skip, "", ""},
  };
  for (const Case& c : cases) {
    CatalogLine parsed = parseCatalogLine(c.line);
    EXPECT_EQ(parsed.kind, c.kind) << c.line;
    EXPECT_EQ(parsed.name, c.name) << c.line;
    EXPECT_EQ(parsed.description, c.description) << c.line;
  }
}

// The cases expect TYPE when the command line holds "TYPE", whether it stands alone, starts a
// longer word ("TYPEWRITER") or follows another word ("SPELL TYPE"). The empty line, "SPELL" and
// "TY PE", split by a blank, all give SPELL.
TEST(CatalogMode, FromTheCommandLine) {
  struct Case {
    const char* line;
    const char* mode;
  } cases[] = {{"", "SPELL"},          {"TYPE", "TYPE"},   {"TYPEWRITER", "TYPE"},
               {"SPELL TYPE", "TYPE"}, {"SPELL", "SPELL"}, {"TY PE", "SPELL"}};
  for (const Case& c : cases) EXPECT_EQ(catalogModeFor(c.line), c.mode) << c.line;
}

// pass() queues the script's keys and runs one catalogPass with previous choice 0. Its result is
// kWaitingForKeys when the keys run out before the pass ends, and 0 when the program is to end.
class CatalogTest : public FlowTest {
 protected:
  int pass(const std::string& script) {
    keys(script);
    return run([this] { return catalogPass(editor_, settings_, 0); });
  }
};

// Two entries and three fixed items make five rows, which put the box's top border on row 10. Each
// entry's item is its name, a blank and its description.
TEST_F(CatalogTest, TwoEntriesMenu) {
  writeFile("SPELL.idx", "CAT, animals\r\nDOG,pets\r\n");
  EXPECT_EQ(pass(""), kWaitingForKeys);
  EXPECT_EQ(screenRows(10, 17),
            "                               ┌───Choose file to EDIT OR ADD──┐                \n"
            "                               │CAT animals                    │                \n"
            "                               │DOG pets                       │                \n"
            "                               │ADD NEW SPELL FILE             │                \n"
            "                               │Delete a SPELL file            │                \n"
            "                               │End This Procedure             │                \n"
            "                               └─Highlight option, Press Enter─┘                \n"
            "                                                                                ");
  // With previous choice 0 the first item is highlighted (15/0), other items are 0/7, and the
  // shadow falls one column right of the box and one row below it. The shadow starts on the first
  // item row, so the cell beside the top border stays a plain blank.
  EXPECT_EQ(colourAt(11, 33), "15/0") << "the first row is highlighted";
  EXPECT_EQ(colourAt(12, 33), "0/7");
  EXPECT_EQ(colourAt(10, 32), "0/7");
  EXPECT_EQ(colourAt(11, 65), "7/0") << "shadow column";
  EXPECT_EQ(colourAt(17, 33), "7/0") << "shadow row";
  EXPECT_EQ(colourAt(10, 65), "7/0") << "no shadow beside the top border";
  EXPECT_EQ(screen().cell(10, 65).ch, ' ');
  EXPECT_EQ(catalogNow().count(), 2);
}

TEST_F(CatalogTest, ChoiceAndEnd) {
  writeFile("SPELL.idx", "CAT, animals\r\nDOG,pets\r\n");
  pass("{Down}{Enter}");
  EXPECT_TRUE(rowHas(13, "DOG (y/N)")) << "the edit flow asks about the file chosen";
  // End highlights "End This Procedure". Choosing it returns 0 and blanks all 25 rows of 80
  // columns.
  EXPECT_EQ(pass("{End}{Enter}"), 0);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(screenRow(r), std::string(80, ' ')) << "row " << r << " is cleared";
}

TEST_F(CatalogTest, EscEndsTheProgram) {
  writeFile("SPELL.idx", "CAT, animals\r\n");
  EXPECT_EQ(pass("{Esc}"), 0);
}

// Without a catalog, row 1 names the missing file and row 2 echoes what is typed ("xy") until
// Enter returns 0. In TYPE mode the name becomes TYPE.IDX, and with no keys left the cursor waits
// at column 14, just after the 13 characters of "Press Enter: ".
TEST_F(CatalogTest, MissingCatalog) {
  EXPECT_EQ(pass("xy\r"), 0);
  EXPECT_EQ(screenRow(1).substr(0, 26), "SPELL.IDX FILE NOT FOUND  ");
  EXPECT_EQ(screenRow(2).substr(0, 16), "Press Enter: xy ");
  settings_.catalogMode = "TYPE";
  EXPECT_EQ(pass(""), kWaitingForKeys);
  EXPECT_EQ(screenRow(1).substr(0, 24), "TYPE.IDX FILE NOT FOUND ");
  EXPECT_EQ(screen().cursorRow(), 2);
  EXPECT_EQ(screen().cursorColumn(), 14) << "the cursor waits after the prompt";
}

// Blank lines and lines of blanks are no entries: a catalog of nothing else
// is an empty set ("echo > SPELL.idx" makes one).
TEST_F(CatalogTest, BlankLinesAreSkipped) {
  struct Case {
    const char* name;
    std::string bytes;
    int entries;
  } cases[] = {
      {"one line end", "\n", 0},
      {"blank lines and blanks", "\r\n   \r\n\r\n  ", 0},
      {"blank lines between entries", "\r\nCAT, animals\r\n\r\n   \r\nDOG, pets\r\n\r\n", 2},
      {"a line of NULs", std::string("CAT, animals\n\0\0\n", 16), 1},
  };
  // The "a line of NULs" bytes are built with an explicit length of 16 (13 for "CAT, animals\n"
  // plus 3 for "\0\0\n") so the NULs survive. That line counts as blank, giving one entry. ADD NEW
  // sits right after the last entry's row, so blank lines take no menu row.
  for (const Case& c : cases) {
    writeFile("SPELL.idx", c.bytes);
    EXPECT_EQ(pass(""), kWaitingForKeys) << c.name;
    EXPECT_EQ(catalogNow().count(), c.entries) << c.name;
    EXPECT_TRUE(rowHas(boxOnScreen().top + c.entries + 1, "ADD NEW SPELL FILE")) << c.name;
  }
}

// The first line as ever; the second names the line and what is wrong with it.
TEST_F(CatalogTest, MalformedCatalogs) {
  std::string longest;  // the most entries a catalog may hold, a blank line among them
  for (int i = 1; i <= kMaxCatalogEntries; ++i)
    longest += (i == 2 ? "\r\n" : "") + ("W" + std::to_string(i) + ", w\r\n");
  struct Case {
    const char* name;
    std::string bytes;
    const char* secondLine;
  } cases[] = {
      {"line without comma", "CAT animals\r\n", "Line 1 has no comma between a name and its description."},
      {"blank lines counted", "CAT, animals\n\n   \nDOG pets\n",
       "Line 4 has no comma between a name and its description."},
      {"a byte-order mark is no line", "\xEF\xBB\xBF" "CAT, a\r\nDOG\r\n",
       "Line 2 has no comma between a name and its description."},
      {"the last line without a line end", "CAT, a\rDOG", "Line 2 has no comma between a name and its description."},
      {"one entry too many", longest + "ONE, more\r\n",
       "Line 10002 holds entry 10001; a catalog holds at most 10000 entries."},
  };
  for (Case& c : cases) {
    writeFile("SPELL.idx", c.bytes);
    EXPECT_EQ(pass("\r"), 0) << c.name;
    EXPECT_EQ(screenRow(1).substr(0, 24), "ERROR IN SPELL.IDX FILE ") << c.name;
    EXPECT_EQ(screenRow(2), utf8(padText(c.secondLine, 80))) << c.name;
    EXPECT_TRUE(rowHas(3, "Press Enter: ")) << c.name;
  }
  // Exactly the maximum number of entries still opens the menu.
  writeFile("SPELL.idx", longest);
  EXPECT_EQ(pass(""), kWaitingForKeys) << "the most entries a catalog may hold";
  EXPECT_EQ(catalogNow().count(), kMaxCatalogEntries);
}

// Something that is no file under the catalog's name, or a file too large to
// read: the first line as for a missing catalog, the second says why. (A
// catalog we may not read: RealFilesTest.AsAnUnprivilegedUser.)
TEST_F(CatalogTest, ACatalogThatIsNoFile) {
  // Each of these catalogs gets the missing-catalog heading, with row 2 giving the reason. A
  // dangling symlink gets no reason, so the "Press Enter: " prompt itself moves up to row 2, and a
  // symlink to /dev/null is reported as a device.
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* secondLine;
  } cases[] = {
      {"a directory", [] { std::filesystem::create_directory("SPELL.idx"); }, "SPELL.idx is a directory, not a file."},
      {"a FIFO", [] { ::mkfifo("SPELL.idx", 0644); }, "SPELL.idx is a FIFO (named pipe), not a file."},
      {"a device", [] { std::filesystem::create_symlink("/dev/null", "SPELL.idx"); },
       "SPELL.idx is a device, not a file."},
      {"a link to nothing", [] { std::filesystem::create_symlink("gone", "SPELL.idx"); }, "Press Enter: "},
      {"larger than 16 MiB",
       [] {
         // The file starts as one valid line and is then extended to 16 << 20 plus 1 = 16,777,217
         // bytes, one byte over the limit.
         std::ofstream("SPELL.idx") << "W, words\r\n";
         std::filesystem::resize_file("SPELL.idx", (16 << 20) + 1);
       },
       "SPELL.idx: larger than 16 MiB"},
  };
  for (const Case& c : cases) {
    // remove_all is used because the previous case may have left a directory under the catalog's
    // name.
    std::filesystem::remove_all("SPELL.idx");
    c.make();
    EXPECT_EQ(pass("\r"), 0) << c.name;
    EXPECT_EQ(screenRow(1).substr(0, 26), "SPELL.IDX FILE NOT FOUND  ") << c.name;
    EXPECT_TRUE(rowHas(2, c.secondLine)) << c.name;
  }
}

// The cases' own comments trace the numbers. Sixteen entries plus three items fill 19 rows, and
// (24 - 19) / 2 = 2.5 gives top 2. Seventeen entries make 20 items in the same 19 rows, so the
// menu scrolls.
TEST_F(CatalogTest, GeometryByEntryCount) {
  struct Case {
    int entries;
    int nameLength;  // each item is the name, a blank and "d"
    int boxTop;
    int boxRows;
    int boxLeft;
    bool scrolls;
  } cases[] = {
      {0, 0, 10, 3, 37, false},   // empty: (24-3)/2 = 10.5 -> 10; (75-1)/2 = 37
      {16, 3, 2, 19, 35, false},  // n = 19
      {17, 3, 2, 19, 35, true},   // 20 items in 19 rows
      {1, 67, 10, 4, 3, false},   // longest 69: (75-69)/2 = 3
      {1, 68, 10, 4, 1, false},   // longest 70: column 1
  };
  for (const Case& c : cases) {
    std::string bytes;
    for (int i = 1; i <= c.entries; ++i) {
      // Each name begins with its entry number and is padded with 'n' to nameLength, so entry 16
      // of length 3 is "16n". Each item is then nameLength + 2 characters, for example 67 + 2 =
      // 69.
      std::string name = std::to_string(i);
      name.resize(static_cast<size_t>(c.nameLength), 'n');
      bytes += name + ", d\r\n";
    }
    writeFile("SPELL.idx", bytes);
    pass("");
    EXPECT_EQ(boxOnScreen().top, c.boxTop) << c.entries << " entries";
    EXPECT_EQ(boxOnScreen().rows, c.boxRows) << c.entries << " entries";
    EXPECT_EQ(boxOnScreen().left, c.boxLeft) << c.entries << " entries";
    EXPECT_EQ(scrollMarkRow() > 0, c.scrolls) << c.entries << " entries";
  }
}

// A catalog longer than the 97 entries that adding allows: every entry is
// reached by scrolling, and the last is edited and deleted; adding is
// refused naming the limit.
TEST_F(CatalogTest, ALongCatalog) {
  std::string bytes;
  for (int i = 1; i <= 300; ++i) bytes += "W" + std::to_string(i) + ", list " + std::to_string(i) + "\r\n";
  writeFile("SPELL.idx", bytes);
  writeFile("W300", "cat\r\n");

  // End highlights the last item, and three Ups reach W300, above ADD, Delete and End. The 19
  // visible rows then run from W285 to End, with the scroll mark ░ drawn on the box's right
  // border.
  EXPECT_EQ(pass("{End}{Up}{Up}{Up}"), kWaitingForKeys);
  EXPECT_EQ(catalogNow().count(), 300);
  EXPECT_EQ(screenRows(2, 6),
            "                              ┌──Choose file to EDIT OR ADD───┐                 \n"
            "                              │W285 list 285                  │                 \n"
            "                              │W286 list 286                  │                 \n"
            "                              │W287 list 287                  │                 \n"
            "                              │W288 list 288                  │                 ");
  EXPECT_EQ(screenRows(18, 22),
            "                              │W300 list 300                  │                 \n"
            "                              │ADD NEW SPELL FILE             │                 \n"
            "                              │Delete a SPELL file            │                 \n"
            "                              │End This Procedure             ░                 \n"
            "                              └─Highlight option, Press Enter─┘                 ");
  EXPECT_EQ(colourAt(18, 33), "15/0") << "W300 is highlighted";

  // Choosing W300, confirming with y, typing and saving with F7 then y returns kReturned. Editing
  // reaches the 300th entry even though adding is capped at 97.
  EXPECT_EQ(pass("{End}{Up}{Up}{Up}{Enter}y\rdog{F7}y\r"), kReturned);
  EXPECT_EQ(readFile("W300"), "dog\r\n") << "the last entry was edited and saved";

  // ADD NEW is refused at once by naming the limit, and no NEW file is made.
  EXPECT_EQ(pass("{End}{Up}{Up}{Enter}NEW\r"), kWaitingForKeys);
  EXPECT_TRUE(rowHas(12, "The catalog holds 300 entries; adding stops at 97."));
  EXPECT_FALSE(fileExists("NEW"));

  // In the delete menu, End highlights the box's last item row, top plus rows, and that row holds
  // W300. The delete menu therefore lists the entries with no fixed items after them.
  EXPECT_EQ(pass("{End}{Up}{Enter}{End}"), kWaitingForKeys);
  EXPECT_TRUE(rowHas(boxOnScreen().top, "Choose file to Delete or Esc to Cancel"));
  EXPECT_EQ(colourAt(boxOnScreen().top + boxOnScreen().rows, boxOnScreen().left + 1), "15/0");
  EXPECT_TRUE(rowHas(boxOnScreen().top + boxOnScreen().rows, "W300 list 300"));
  EXPECT_EQ(pass("{End}{Up}{Enter}{End}{Enter}y\r"), kWaitingForKeys);
  EXPECT_TRUE(rowHas(12, "Deleted SPELL File named W300"));
  // Only W300's line, the last one, is removed; every byte before it stays.
  EXPECT_EQ(readFile("SPELL.idx"), bytes.substr(0, bytes.find("W300, ")));
  EXPECT_FALSE(fileExists("W300"));
}

// With no entries, ADD NEW is the first item, so Right opens the add flow and its filename prompt
// on row 12.
TEST_F(CatalogTest, EmptyCatalogFirstItemIsAdd) {
  writeFile("SPELL.idx", "");
  pass("{Right}");
  EXPECT_TRUE(rowHas(12, "Enter a filename for new file")) << "Left or Right picks the first item: the add flow";
}

// The loop hands each pass the last choice: the catalog menu's, or the
// delete menu's when that ran.
TEST_F(CatalogTest, HighlightStartsOnThePreviousChoiceRow) {
  // Down Down picks C on row 3, and n declines editing it. Four Downs pick Delete, which opens the
  // delete menu, and the row left there (2 or 3) is the one highlighted when the catalog menu
  // comes back.
  struct Case {
    const char* script;  // ends with the catalog menu shown again
    int row;
  } cases[] = {
      {"{Down}{Down}{Enter}n\r", 3},                                  // C, not edited
      {"{Down}{Down}{Down}{Down}{Enter}{Down}{Esc}", 2},               // the delete menu left on its row 2
      {"{Down}{Down}{Down}{Down}{Enter}{Down}{Down}{Enter}n\r\r", 3},  // C, not deleted
  };
  for (const Case& c : cases) {
    writeFile("SPELL.idx", "A, a\r\nB, b\r\nC, c\r\n");
    keys(c.script);
    // catalogLoop keeps running passes, so with the keys used up it is still waiting on the
    // reshown catalog menu.
    EXPECT_EQ(run([this] { catalogLoop(editor_, settings_); }), kWaitingForKeys) << c.script;
    EXPECT_TRUE(rowHas(boxOnScreen().top, "Choose file to EDIT OR ADD")) << c.script;
    EXPECT_EQ(colourAt(boxOnScreen().top + c.row, boxOnScreen().left + 1), "15/0") << c.script;
  }
}

}  // namespace
}  // namespace wordsets::test
