// Framed boxes with a drop shadow, centred texts, and the blanking of a box's
// area when it closes. The screen under a box is not saved. Used by the
// dialogs only; lastBox() is there for the geometry tests.
#pragma once

#include <string_view>

namespace wordsets {

// The frame's characters: code page 437's 218, 191, 192, 217, 196, 179 and
// the scroll mark 176, in UTF-8.
constexpr std::string_view kTopLeft = "\u250C", kTopRight = "\u2510";
constexpr std::string_view kBottomLeft = "\u2514", kBottomRight = "\u2518";
constexpr std::string_view kHorizontal = "\u2500", kVertical = "\u2502";
constexpr std::string_view kScrollMark = "\u2591";

// A box as drawn: the frame's top-left corner and the inner size. The frame
// takes rows top to top + rows + 1; the shadow one more row and column.
struct BoxGeometry {
  int top = 0;
  int left = 0;
  int width = 0;
  int rows = 0;
};

BoxGeometry lastBox();  // the box drawn last (read by nothing in the program)

// The widest box: its frame in columns 1 and 79, its shadow in column 80.
constexpr int kWidestBox = 77;

// A box that its centring would put left of column 1 (its text is wider
// than the usual boxes hold) is drawn as the widest box instead, its text
// centred in it: so that no text is cut that the screen can show.
BoxGeometry onScreen(BoxGeometry box);

void drawBox(const BoxGeometry& box);  // frame and shadow in the Box colours (set by the caller)
void centreText(const BoxGeometry& box, std::string_view text, int rowOffset);
void clearBoxArea(const BoxGeometry& box);  // blanks frame and shadow in the Plain colours

}  // namespace wordsets
