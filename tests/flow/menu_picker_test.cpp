// The MenuPicker: layout, keys, scrolling and the scroll-bar mark.
#include "dialogs/menu_picker.h"

#include "app/app_state.h"
#include "console/console.h"
#include "dialogs/dialog_state.h"
#include "flow/test_support.h"

namespace wordsets::test {
namespace {

class MenuPickerTest : public FlowTest {
 protected:
  // Items "item 1" ... "item n"; the picker's geometry as the caller sets it.
  void items(int n, int top, int rows, int left = 10) {
    for (int k = 1; k <= n; ++k) menu.MenuItems[k] = "item " + std::to_string(k);
    menu.menuItemCount = n;
    dialog.boxTop = top;
    dialog.boxRows = rows;
    dialog.boxWidth = 0;
    menu.menuLeft = left;
  }
  // Runs the picker on the keys and returns the item shown on each window row.
  int pick(const std::string& script) {
    keys(script);
    return run([] { MenuPicker(); });
  }
  std::string windowRow(int r) const {
    std::string text = screen()
                           .row(dialog.boxTop + r)
                           .substr(static_cast<size_t>(dialog.boxLeft), static_cast<size_t>(dialog.boxWidth));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  int highlightedRow() const {
    for (int r = 1; r <= dialog.boxRows; ++r)
      if (colourAt(dialog.boxTop + r, dialog.boxLeft + 1) == "15/0") return r;
    return 0;
  }
};

TEST_F(MenuPickerTest, ThreeItemsWrapAround) {
  items(3, 10, 3);
  pick("{Up}");
  EXPECT_EQ(highlightedRow(), 3) << "Up on row 1 wraps to the last item";
  EXPECT_FALSE(menu.scrolling);
  pick("{Down}");
  EXPECT_EQ(highlightedRow(), 1) << "Down on row 3 wraps to the first";
  EXPECT_EQ(windowRow(1), "item 1");
  EXPECT_EQ(dialog.boxTop, 10);
}

TEST_F(MenuPickerTest, BoxTooLowMovesToTheTopBeforeRowsShrink) {
  items(3, 11, 19);
  pick("");
  EXPECT_EQ(dialog.boxTop, 1);
  EXPECT_EQ(dialog.boxRows, 3);
  EXPECT_EQ(windowRow(1), "item 1") << "window rows 2 to 4";
  items(25, 5, 20);
  pick("");
  EXPECT_EQ(dialog.boxTop, 1);
  EXPECT_EQ(dialog.boxRows, 20);
}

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
    dialog.DialogChoice = 0;
    pick(c.script);
    EXPECT_EQ(menu.firstVisible, c.firstShown) << c.script;
    EXPECT_EQ(highlightedRow(), c.highlighted) << c.script;
  }
  items(25, 2, 19);
  dialog.DialogChoice = 0;
  pick(times("{Down}", 19));
  EXPECT_EQ(menu.firstVisible, 2) << "Down on row 19 scrolls one item";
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
    dialog.DialogChoice = 0;
    pick(c.script);
    const int column = dialog.boxLeft + dialog.boxWidth + 1;
    EXPECT_EQ(menu.thumbRow, c.thumbRow) << c.items << " " << c.script;
    int marks = 0;
    for (int r = 3; r <= 21; ++r) marks += screen().cell(r, column).ch == U'\u2591';
    EXPECT_EQ(marks, 1) << "one mark; the border is restored where it was";
    EXPECT_EQ(screen().cell(c.thumbRow, column).ch, U'\u2591');
  }
}

TEST_F(MenuPickerTest, ResultsOfTheReturningKeys) {
  items(25, 2, 19);
  dialog.DialogChoice = 0;
  keys("{PgDn}{Down}{Down}{Down}{Enter}");
  run([] { MenuPicker(); });
  EXPECT_EQ(dialog.DialogStatus, Status::Chosen);
  EXPECT_EQ(dialog.DialogChoice, 10) << "row 4 of a window starting at item 7";
  for (const char* sideways : {"{Left}", "{Right}"}) {
    keys(std::string("{Down}") + sideways);
    run([] { MenuPicker(); });
    EXPECT_EQ(dialog.DialogStatus, Status::Sideways);
    EXPECT_EQ(dialog.DialogChoice, 1);
  }
  keys("{Down}{Esc}");
  run([] { MenuPicker(); });
  EXPECT_EQ(dialog.DialogStatus, Status::Cancelled);
  EXPECT_EQ(dialog.DialogChoice, 2) << "Esc leaves the highlighted row";
}

TEST_F(MenuPickerTest, TitleFooterAndEmphasis) {
  items(3, 10, 3, 3);
  menu.MenuItems[2] =
      "\u00a0"
      "special";
  dialog.boxWidth = 31;
  dialog.MenuTitle = "Choose file to EDIT OR ADD";
  dialog.MenuFooter = "Highlight option, Press Enter";
  pick("");
  EXPECT_EQ(utf8(screen().row(10).substr(0, 9)), "  ┌──Choo") << "title at column 4 + 2.5 rounded to even: 6";
  EXPECT_TRUE(dialog.MenuTitle.empty());
  EXPECT_TRUE(dialog.MenuFooter.empty());
  EXPECT_EQ(windowRow(2), "special") << "shown without its mark";
  EXPECT_EQ(colourAt(12, 4), "15/0");
}

TEST_F(MenuPickerTest, FooterForcesWidthAndWideItemsAreCut) {
  items(3, 10, 3);
  dialog.MenuFooter = std::string(29, 'f');
  pick("");
  EXPECT_EQ(dialog.boxWidth, 31);
  items(3, 10, 3, 1);
  menu.MenuItems[1] = std::string(80, 'w');
  pick("");
  EXPECT_EQ(dialog.boxWidth, 75);
  EXPECT_EQ(screen().cell(11, 77).ch, U'\u2502') << "right border in column 77";
  EXPECT_EQ(colourAt(11, 78), "7/0") << "shadow in column 78";
}

TEST_F(MenuPickerTest, HelpThenRedrawWithoutTitleFromItemOne) {
  items(25, 2, 19);
  dialog.DialogChoice = 0;
  dialog.MenuTitle = "Title";
  keys("{PgDn}{Down}{F1}{Esc}");
  run([] { MenuPicker(); });
  EXPECT_EQ(dialog.DialogStatus, Status::Normal) << "the Esc closed the help, not the picker";
  EXPECT_EQ(menu.firstVisible, 1);
  EXPECT_EQ(highlightedRow(), 2) << "the highlight stays on the same row";
  EXPECT_FALSE(rowHas(2, "Title"));
}

TEST_F(MenuPickerTest, EmptyListReturnsAsAfterEsc) {
  items(0, 10, 0);
  EXPECT_EQ(pick(""), kReturned);
  EXPECT_EQ(dialog.DialogStatus, Status::Cancelled);
}

TEST_F(MenuPickerTest, NarrowBoxFarRightStaysOnTheScreen) {
  for (int k = 1; k <= 3; ++k) menu.MenuItems[k] = "ab";
  menu.menuItemCount = 3;
  dialog.boxTop = 10;
  dialog.boxRows = 3;
  dialog.boxWidth = 0;
  menu.menuLeft = 39;
  dialog.MenuTitle = std::string(38, 't');
  pick("");
  EXPECT_EQ(dialog.boxWidth, 40);
  EXPECT_EQ(dialog.area.areaRight, 80) << "shadow in column 80";
}

}  // namespace
}  // namespace wordsets::test
