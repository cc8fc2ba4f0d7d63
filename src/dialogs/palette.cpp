/*
 * Sets the console colours for a palette by passing its fixed pair to setColour; no state is kept
 * between calls.
 */
#include "dialogs/palette.h"

#include "console/console.h"

namespace wordsets {

void useColours(Palette palette) {
  switch (palette) {
    case Palette::Plain: setColour(7, 0); return;
    case Palette::Box: setColour(0, 7); return;
    case Palette::MenuHighlight: setColour(15, 0); return;
    case Palette::Editor: setColour(7, 0); return;
  }
}

}  // namespace wordsets
