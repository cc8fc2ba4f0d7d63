// The menu picker: layout, keys, scrolling and the scroll-bar mark.
#include "dialogs/menu_picker.h"

#include "console/console.h"
#include "dialogs/box.h"
#include "flow/test_support.h"

namespace wordsets::test {
namespace {

// Each helper feeds the next: items() fills request, pick() runs the picker on it with scripted
// keys, and windowRow(), firstShown() and highlightedRow() read the result back from the screen
// inside lastBox().
class MenuPickerTest : public FlowTest {
 protected:
  // Items "item 1" ... "item n" and the placement as the caller gives it.
  void items(int n, int top, int rows, int left = 10) {
    // Cleared first because several tests call items() again on the same fixture, and a title,
    // footer, highlightedRow or clearAfter left from the previous case would change the next
    // layout.
    request = {};
    for (int k = 1; k <= n; ++k) request.items.push_back("item " + std::to_string(k));
    // Width 0 leaves the box width to the picker; cases that need a fixed width set
    // placement.width afterwards.
    request.placement = {.top = top, .left = left, .width = 0, .rows = rows};
  }
  // Runs the picker on the keys; the answer is kept when it returned.
  int pick(const std::string& script) {
    keys(script);
    // answer is assigned only when pickFromMenu returns, so after kWaitingForKeys it still holds
    // the previous value.
    return run([this] { answer = pickFromMenu(request); });
  }
  // r counts inner rows below the top border, so with box.top 10, r 1 reads screen row 11. A blank
  // row gives "", since npos + 1 wraps to 0.
  std::string windowRow(int r) const {
    const BoxGeometry box = lastBox();
    std::string text =
        screen().row(box.top + r).substr(static_cast<size_t>(box.left), static_cast<size_t>(box.width));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // substr(5) skips "item ", so "item 7" gives 7. This only works on rows holding the generated
  // names.
  int firstShown() const { return std::stoi(windowRow(1).substr(5)); }  // the item on the window's first row
  int highlightedRow() const {
    const BoxGeometry box = lastBox();
    // A row counts as highlighted when its first inner cell is drawn in 15/0; 0 means no row
    // matched.
    for (int r = 1; r <= box.rows; ++r)
      if (colourAt(box.top + r, box.left + 1) == "15/0") return r;
    return 0;
  }

  MenuRequest request;
  MenuAnswer answer;
};

TEST_F(MenuPickerTest, ThreeItemsWrapAround) {
  items(3, 10, 3);
  pick("{Up}");
  EXPECT_EQ(highlightedRow(), 3) << "Up on row 1 wraps to the last item";
  EXPECT_EQ(scrollMarkRow(), 0);
  // The request is reused without items(), so only the starting row changes for the next run.
  request.highlightedRow = 3;
  pick("{Down}");
  EXPECT_EQ(highlightedRow(), 1) << "Down on row 3 wraps to the first";
  EXPECT_EQ(windowRow(1), "item 1");
  EXPECT_EQ(lastBox().top, 10);
}

TEST_F(MenuPickerTest, BoxTooLowMovesToTheTopBeforeRowsShrink) {
  items(3, 11, 19);
  pick("");
  EXPECT_EQ(lastBox().top, 1);
  EXPECT_EQ(lastBox().rows, 3);
  EXPECT_EQ(windowRow(1), "item 1") << "window rows 2 to 4";
  items(25, 5, 20);
  pick("");
  EXPECT_EQ(lastBox().top, 1);
  EXPECT_EQ(lastBox().rows, 20);
}

// With 25 items in 19 rows, the last possible start is 25 - 19 + 1 = 7, so End shows items 7 to 25
// with the highlight on row 19.
TEST_F(MenuPickerTest, ScrollingKeys) {
  struct Case {
    const char* script;
    int firstShown;
    int highlighted;  // window row
  } cases[] = {
      {"", 1, 1},
      {"{End}{Home}", 1, 1},
      {"{PgDn}", 7, 1},  // 1 + 9 exceeds the last start 7
      {"{PgDn}{PgUp}", 1, 1},
      {"{End}", 7, 19},
      {"{End}{Down}", 7, 19},
      {"{End}{Up}", 7, 18},
      {"{End}{Down}{Down}", 7, 19},
  };
  for (const Case& c : cases) {
    items(25, 2, 19);
    pick(c.script);
    EXPECT_EQ(firstShown(), c.firstShown) << c.script;
    EXPECT_EQ(highlightedRow(), c.highlighted) << c.script;
  }
  items(25, 2, 19);
  // Eighteen Downs reach row 19. The nineteenth scrolls the list by one item, so items 2 to 20 are
  // shown.
  pick(times("{Down}", 19));
  EXPECT_EQ(firstShown(), 2) << "Down on row 19 scrolls one item";
  EXPECT_EQ(windowRow(19), "item 20");
  EXPECT_EQ(highlightedRow(), 19);
}

TEST_F(MenuPickerTest, ScrollBarMarkRows) {
  struct Case {
    int items;
    const char* script;
    int thumbRow;
  } cases[] = {
      {25, "", 3},                                             // 2.76 rounds to 3
      {25, "{PgDn}{Down}{Down}{Down}{Down}{Down}{Down}", 12},  // item 13: 11.88
      {25, "{End}", 21},                                       // the last inner row
      {38, "", 3},                                             // 2.5 rounds to the even 2 = boxTop, so 3
      {38, "{Down}{Down}{Down}{Down}", 4},                     // item 5: 4.5 rounds to 4
  };
  for (const Case& c : cases) {
    items(c.items, 2, 19);
    pick(c.script);
    // The mark's column is the box's right edge, one past the last inner column.
    const int column = lastBox().left + lastBox().width + 1;
    EXPECT_EQ(scrollMarkRow(), c.thumbRow) << c.items << " " << c.script;
    int marks = 0;
    // Rows 3 to 21 are the inner rows of a box at top 2 with 19 rows. Exactly one mark must remain
    // after every move.
    for (int r = 3; r <= 21; ++r) marks += screen().cell(r, column).ch == U'\u2591';
    EXPECT_EQ(marks, 1) << "one mark; the border is restored where it was";
  }
}

TEST_F(MenuPickerTest, ResultsOfTheReturningKeys) {
  struct Case {
    const char* script;
    MenuExit exit;
    int choice;
  } cases[] = {
      {"{PgDn}{Down}{Down}{Down}{Enter}", MenuExit::Chosen, 10},  // row 4 of a window starting at item 7
      {"{Down}{Left}", MenuExit::Sideways, 1},
      {"{Down}{Right}", MenuExit::Sideways, 1},
      {"{Down}{Esc}", MenuExit::Esc, 2},  // Esc leaves the highlighted row
  };
  for (const Case& c : cases) {
    items(25, 2, 19);
    EXPECT_EQ(pick(c.script), kReturned) << c.script;
    EXPECT_EQ(answer.exit, c.exit) << c.script;
    EXPECT_EQ(answer.choice, c.choice) << c.script;
  }
}

// A paste is no key to a menu: nothing moves, nothing is chosen, whatever
// the pasted text holds (line ends, an Esc, a cursor key's bytes).
TEST_F(MenuPickerTest, APasteIsIgnored) {
  items(25, 2, 19);
  // The first run waits with the highlight on row 2. Its screen is the reference for the run that
  // adds a paste.
  EXPECT_EQ(pick("{Down}"), kWaitingForKeys);
  const std::string before = screenRows(1, 25);
  EXPECT_EQ(pick("{Down}{Paste}\r\x1b[B\x1b\r{/Paste}"), kWaitingForKeys);
  EXPECT_EQ(screenRows(1, 25), before);
  EXPECT_EQ(pick("{Down}{Paste}x\r{/Paste}{Enter}"), kReturned);
  EXPECT_EQ(answer.exit, MenuExit::Chosen);
  EXPECT_EQ(answer.choice, 2);
  // An empty tunes list means the paste played no sound.
  EXPECT_TRUE(backend_.tunes.empty());
}

TEST_F(MenuPickerTest, TitleFooterAndEmphasis) {
  items(3, 10, 3, 3);
  // The leading no-break space marks the item for emphasis. The picker draws the item without it.
  request.items[1] =
      "\u00a0"
      "special";
  request.placement.width = 31;
  request.title = "Choose file to EDIT OR ADD";
  request.footer = "Highlight option, Press Enter";
  pick("");
  EXPECT_EQ(utf8(screen().row(10).substr(0, 9)), "  ┌──Choo") << "title at column 4 + 2.5 rounded to even: 6";
  EXPECT_TRUE(rowHas(14, "Highlight option, Press Enter"));
  EXPECT_EQ(windowRow(2), "special") << "shown without its mark";
  // Row 12 is inner row 2 (top 10) and column 4 is left 3 + 1, so the marked item gets 15/0
  // although the highlight is on row 1.
  EXPECT_EQ(colourAt(12, 4), "15/0");
}

TEST_F(MenuPickerTest, FooterForcesWidthAndWideItemsAreCut) {
  items(3, 10, 3);
  request.footer = std::string(29, 'f');
  pick("");
  EXPECT_EQ(lastBox().width, 31);
  items(3, 10, 3, 1);
  request.items[0] = std::string(80, 'w');
  pick("");
  // Left 1 plus width 75 puts the right border in column 77, and the shadow fills column 78.
  EXPECT_EQ(lastBox().width, 75);
  EXPECT_EQ(screen().cell(11, 77).ch, U'\u2502') << "right border in column 77";
  EXPECT_EQ(colourAt(11, 78), "7/0") << "shadow in column 78";
}

TEST_F(MenuPickerTest, HelpThenRedrawWithoutTitleFromItemOne) {
  items(25, 2, 19);
  request.title = "Title";
  EXPECT_EQ(pick("{PgDn}{Down}{F1}{Esc}"), kWaitingForKeys) << "the Esc closed the help, not the picker";
  EXPECT_EQ(firstShown(), 1);
  // F1 then Esc redraws the list from item 1 and keeps row 2, even though PgDn had scrolled it.
  EXPECT_EQ(highlightedRow(), 2) << "the highlight stays on the same row";
  EXPECT_FALSE(rowHas(2, "Title"));
}

TEST_F(MenuPickerTest, EmptyListReturnsAsAfterEsc) {
  // With no items the picker returns at once, without waiting for a key.
  items(0, 10, 0);
  request.highlightedRow = 5;
  EXPECT_EQ(pick(""), kReturned);
  EXPECT_EQ(answer.exit, MenuExit::Esc);
  EXPECT_EQ(answer.choice, 5) << "the choice it was given";
}

TEST_F(MenuPickerTest, ClearedOnRequest) {
  items(3, 10, 3);
  request.clearAfter = true;
  pick("{Enter}");
  // Rows 10 to 15 cover the top border, the three items, the bottom border and the shadow row
  // below.
  for (int r = 10; r <= 15; ++r) EXPECT_EQ(screenRow(r), std::string(80, ' ')) << "row " << r;
}

TEST_F(MenuPickerTest, NarrowBoxFarRightStaysOnTheScreen) {
  items(3, 10, 3, 39);
  for (std::string& item : request.items) item = "ab";
  request.title = std::string(38, 't');
  pick("");
  EXPECT_EQ(lastBox().width, 40);
  // A 40-wide box must start at column 38, not 39, so that left + width + 2 lands on column 80.
  EXPECT_EQ(lastBox().left + lastBox().width + 2, 80) << "shadow in column 80";
}

}  // namespace
}  // namespace wordsets::test
