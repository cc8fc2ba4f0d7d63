// The colour pairs that all screens draw with (PC colour numbers: 0 black,
// 7 light grey, 15 white).
#pragma once

namespace wordsets {

enum class Palette {
  Plain,          // the plain screen and a closed box's area: light grey on black
  Box,            // boxes, the editor's status rows and its highlights: black on light grey
  MenuHighlight,  // the menu's highlight bar and emphasised items: white on black
  Editor,         // the editor's text: light grey on black
};

void useColours(Palette palette);  // setColour with the palette's pair

}  // namespace wordsets
