// Screen synchronisation: editing happens on the screen, in the cursor's row;
// the row becomes its line again when it is read back (commitLine). The other
// way, redrawWindow paints the window from the line buffer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "editor/editor_state.h"
#include "text/text.h"

namespace wordsets {

// The 79 cells of the cursor's row (columns 1-79) on the screen, the
// console's unless told. Column 80 is never read, so the end-of-text arrow
// never enters a line.
Text readScreenRow(const Editor& e, const Screen& s = screen());

// The row's text: the row cut after its last non-blank, or, while the row is
// its line as it stands (not typed on), after the line's own trailing blanks,
// which a file may hold. The blanks that fill a row to column 79 are no text.
Text rowTextOf(const Editor& e, const Text& row, int line);

// Writes the cursor's row, as the screen shows it, back into its line
// unconditionally (trailing blanks removed); the text grows to that line.
void storeRow(Editor& e, const Screen& s = screen());

// Writes the row back if it changed; a changed row also ends a block highlight.
void commitLine(Editor& e);

// The text as it stands now, a line at a time in place (no copy of the
// buffer): lines 1..lineCount, and the row being typed as the screen shows
// it while the editor waits for a key in its window (at other times a box
// may cover that row, and its line is the best known).
void visitTextNow(const Editor& e, const std::function<void(TextView)>& visit);

// Column 80 of every window row: the arrow below the last line, else blank.
void drawEndMarker(Editor& e);

// Paints one window row with one line, blank to column 80.
void paintRow(Editor& e, int row, int line);

// Clears the screen and paints the status rows and the whole window.
void redrawWindow(Editor& e);
// The window after the view moved from line `oldTop` + 1 to e.viewTop + 1:
// as redrawWindow paints it, the rows still on the screen moved instead of
// painted again when the window shows what was last painted there.
void scrollWindow(Editor& e, int oldTop);

// The column just after line n, or the left margin when that lies beyond
// the screen.
int columnAfterLine(const Editor& e, int n);

// Whether a line from a file can be shown and read back as it stands: at
// most 79 characters, no tab, and every character one cell wide (no wide,
// combining or zero-width ones). Every other control code (1-31, 127) is
// drawn as its code page 437 glyph and read back as itself, so a save
// writes it as it was; a tab's width is no one cell, and it becomes a blank.
enum class LineFit { Fits, TooLong, Tab, NotOneCell };
LineFit lineFit(TextView line, Encoding encoding);
// The first character of the line that is not one cell wide (a code page
// 437 byte always is); 0 when there is none.
char32_t firstNotOneCell(TextView line, Encoding encoding);

// The line made to fit: cut to 79 characters, each tab a blank (a line with
// characters not one cell wide is never opened).
Text fittedLine(Text line);

}  // namespace wordsets
