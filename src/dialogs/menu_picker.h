// The scrolling pick list: a framed box with title and footer, a highlight bar
// moved by the cursor keys and a scroll-bar mark when the list is longer than
// the window. Inputs: MenuItems, menuItemCount, menuLeft, boxWidth, boxTop,
// boxRows, MenuTitle, MenuFooter, DialogChoice. Results: DialogStatus 1 (Esc),
// 2 (Enter, DialogChoice = item) or 7 (Left/Right, DialogChoice = 1).
#pragma once

namespace wordsets {

void MenuPicker();

}  // namespace wordsets
