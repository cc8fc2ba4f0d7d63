// Framed boxes with a drop shadow, centred texts, and the blanking of a box's
// area when it closes. The screen under a box is not saved.
#pragma once

#include <string_view>

namespace wordsets {

// Character codes of the frame (code page 437).
constexpr char kTopLeft = static_cast<char>(218), kTopRight = static_cast<char>(191);
constexpr char kBottomLeft = static_cast<char>(192), kBottomRight = static_cast<char>(217);
constexpr char kHorizontal = static_cast<char>(196), kVertical = static_cast<char>(179);
constexpr char kScrollMark = static_cast<char>(176);

void setBoxArea();  // BoxArea from the geometry: frame plus shadow
void drawBox();     // frame and shadow in colours 3/4 (set by the caller)
void shadowCell();  // the cell under the cursor, grey on black
void centreText(std::string_view text, int rowOffset);
void clearBoxArea();  // blanks BoxArea in colours 1/2

}  // namespace wordsets
