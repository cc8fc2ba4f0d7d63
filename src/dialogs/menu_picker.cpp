#include "dialogs/menu_picker.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "text/numbers.h"
#include "dialogs/box.h"
#include "dialogs/dialog_state.h"
#include "dialogs/message_box.h"

namespace wordsets {

namespace {

constexpr std::string_view kEmphasis = "\u00A0";  // code page 437's 255, in front of an item

bool emphasised(int k) { return menu.MenuItems[k].starts_with(kEmphasis); }

int itemLength(int k) { return static_cast<int>(textLength(menu.MenuItems[k])); }

int roundedHalf(double value) { return static_cast<int>(roundHalfEven(value)); }

int lastStart() { return menu.menuItemCount - dialog.boxRows + 1; }

void layOut() {
  if (dialog.boxWidth == 0)
    for (int k = 1; k <= menu.menuItemCount; ++k)
      dialog.boxWidth = std::max(dialog.boxWidth, itemLength(k));
  if (dialog.boxTop == 0) dialog.boxTop = 1;
  if (dialog.boxRows == 0) dialog.boxRows = 24;
  if (dialog.boxRows + dialog.boxTop > 23) {
    dialog.boxTop = 1;
    if (dialog.boxRows + dialog.boxTop > 23) dialog.boxRows = 23 - dialog.boxTop;
  }
  if (menu.menuItemCount < dialog.boxRows) dialog.boxRows = menu.menuItemCount;
  menu.scrolling = dialog.boxRows < menu.menuItemCount;
  if (dialog.boxWidth < 5)
    for (int k = 1; k <= menu.menuItemCount; ++k)
      if (itemLength(k) > dialog.boxWidth) dialog.boxWidth = itemLength(k) + 2;
  for (const std::string* text : {&dialog.MenuTitle, &dialog.MenuFooter})
    if (static_cast<int>(textLength(*text)) + 2 > dialog.boxWidth)
      dialog.boxWidth = static_cast<int>(textLength(*text)) + 2;
  if (dialog.boxWidth > 68) dialog.boxWidth = 76 - menu.menuLeft;
  if (dialog.boxWidth > 76) dialog.boxWidth = 76;
  dialog.boxLeft = menu.menuLeft;
  // A narrow list placed far right would put its shadow beyond column 80:
  // move the box left until the shadow stands in column 80.
  if (dialog.boxLeft + dialog.boxWidth + 2 > 80) dialog.boxLeft = 78 - dialog.boxWidth;
  setBoxArea();
}

void writeBorderText(std::string& text, int row) {
  if (text.empty()) return;
  locate(row, roundedHalf(dialog.boxLeft + 1 + (dialog.boxWidth - static_cast<double>(textLength(text))) / 2));
  print(text);
  text.clear();
}

// An item as the window shows it: without its emphasis mark, cut or padded
// to the inner width.
std::string shownItem(int k) {
  std::string_view text = menu.MenuItems[k];
  if (emphasised(k)) text.remove_prefix(kEmphasis.size());
  return padText(text, static_cast<size_t>(dialog.boxWidth));
}

void start() {
  dialog.DialogStatus = Status::Normal;
  menu.previousThumbRow = 0;
  layOut();
  useColours(3);
  drawBox();
  writeBorderText(dialog.MenuTitle, dialog.boxTop);
  writeBorderText(dialog.MenuFooter, dialog.boxTop + dialog.boxRows + 1);
  menu.firstVisible = 1;
  if (dialog.DialogChoice < 1 || dialog.DialogChoice > dialog.boxRows) dialog.DialogChoice = 1;
}

void normalise() {
  const bool wholeListVisible = dialog.boxRows >= menu.menuItemCount;
  if (dialog.DialogChoice < 1) {
    if (wholeListVisible) {
      dialog.DialogChoice = dialog.boxRows;
    } else {
      dialog.DialogChoice = 1;
      menu.firstVisible = std::max(1, menu.firstVisible - 1);
    }
  }
  if (dialog.DialogChoice > dialog.boxRows) {
    menu.firstVisible = std::min(lastStart(), menu.firstVisible + 1);
    dialog.DialogChoice = wholeListVisible ? 1 : dialog.boxRows;
  }
}

void drawWindow() {
  for (int r = 1; r <= dialog.boxRows; ++r) {
    int k = menu.firstVisible + r - 1;
    locate(dialog.boxTop + r, dialog.boxLeft + 1);
    useColours(emphasised(k) ? 5 : 3);
    print(shownItem(k));
  }
  useColours(1);
  int highlighted = menu.firstVisible + dialog.DialogChoice - 1;
  locate(dialog.boxTop + dialog.DialogChoice, dialog.boxLeft + 1);
  useColours(5);
  print(shownItem(highlighted));
  if (!menu.scrolling) return;
  const int column = dialog.boxLeft + dialog.boxWidth + 1;
  menu.thumbRow = dialog.boxTop + roundedHalf(static_cast<double>(highlighted) * dialog.boxRows / menu.menuItemCount);
  if (menu.thumbRow == dialog.boxTop) ++menu.thumbRow;
  if (menu.previousThumbRow > 0) {
    locate(menu.previousThumbRow, column);
    print(kVertical);
  }
  locate(menu.thumbRow, column, false);
  print(kScrollMark);
  menu.previousThumbRow = menu.thumbRow;
}

// What one key did: the window is redrawn, nothing happens, the picker
// returns, or it starts again (after the help box).
enum class KeyEffect { Redraw, Ignore, Return, Restart };

KeyEffect actOn(const std::string& k) {
  const int half = dialog.boxRows / 2;
  if (k == key::Up) {
    --dialog.DialogChoice;
  } else if (k == key::Down) {
    ++dialog.DialogChoice;
  } else if (k == key::PgUp) {
    menu.firstVisible = std::max(1, menu.firstVisible - half);
  } else if (k == key::PgDn) {
    menu.firstVisible = std::min(lastStart(), menu.firstVisible + half);
  } else if (k == key::Home) {
    menu.firstVisible = 1;
    dialog.DialogChoice = 1;
  } else if (k == key::End) {
    menu.firstVisible = lastStart();
    dialog.DialogChoice = dialog.boxRows;
  } else if (k == key::Left || k == key::Right) {
    dialog.DialogStatus = Status::Sideways;
    dialog.DialogChoice = 1;
    return KeyEffect::Return;
  } else if (k == key::Esc) {
    dialog.DialogStatus = Status::Cancelled;
    return KeyEffect::Return;
  } else if (k == key::Enter) {
    dialog.DialogStatus = Status::Chosen;
    dialog.DialogChoice = menu.firstVisible + dialog.DialogChoice - 1;
    return KeyEffect::Return;
  } else if (k == key::F(1)) {
    // The help box lays out its own box in the shared geometry; the picker
    // comes back with the geometry it had.
    const DialogState before = dialog;
    HelpBox();
    dialog.boxTop = before.boxTop;
    dialog.boxLeft = before.boxLeft;
    dialog.boxWidth = before.boxWidth;
    dialog.boxRows = before.boxRows;
    return KeyEffect::Restart;
  } else {
    return KeyEffect::Ignore;
  }
  return KeyEffect::Redraw;
}

}  // namespace

void MenuPicker() {
  if (menu.menuItemCount < 1) {  // nothing to pick: as if Esc was pressed
    dialog.DialogStatus = Status::Cancelled;
    dialog.MenuTitle.clear();
    dialog.MenuFooter.clear();
    return;
  }
  start();
  for (;;) {
    normalise();
    drawWindow();
    KeyEffect effect;
    do effect = actOn(waitForKey());
    while (effect == KeyEffect::Ignore);
    if (effect == KeyEffect::Return) return;
    if (effect == KeyEffect::Restart) start();
  }
}

MenuAnswer pickFromMenu(const MenuRequest& request) {
  const int count = std::min(static_cast<int>(request.items.size()), kMaxMenuItems);
  for (int k = 1; k <= count; ++k) menu.MenuItems[k] = request.items[static_cast<size_t>(k - 1)];
  menu.menuItemCount = count;
  menu.menuLeft = request.placement.left;
  dialog.boxTop = request.placement.top;
  dialog.boxWidth = request.placement.width;
  dialog.boxRows = request.placement.rows;
  dialog.MenuTitle = request.title;
  dialog.MenuFooter = request.footer;
  dialog.DialogChoice = request.highlightedRow;
  MenuPicker();
  if (request.clearAfter && count > 0) clearBoxArea();
  const MenuExit exit = dialog.DialogStatus == Status::Chosen     ? MenuExit::Chosen
                        : dialog.DialogStatus == Status::Sideways ? MenuExit::Sideways
                                                                  : MenuExit::Esc;
  return {exit, dialog.DialogChoice};
}

}  // namespace wordsets
